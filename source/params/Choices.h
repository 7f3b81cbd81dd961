/*
 * Expands lists of (name, text) pairs twice, into an int enum and into an array of texts, so an
 * enumerator's value is the index of its text. The modulation lists have a third column, which
 * gives a further array of short labels. Below the lists, divisions get their lengths in beats and
 * arpeggiator rates are mapped onto divisions, so a rate's length is found by way of its division.
 * Compile-time checks stop the build when the rate mapping or the first effects destination no
 * longer fits the lists.
 */
#pragma once

// The choice lists of the parameter table. Their texts are the host's value
// texts and the controller's labels, so they are part of the program's face:
// never reorder them.

#include <juce_core/juce_core.h>

#include <array>

namespace pl::choice
{

// Each list is written once, as (name, text) pairs: the texts make the
// table's choice list and the names the enum the engine, the voice and the
// factory bank use, so a name can never drift from its text.
// clang-format off
#define PL_CHOICE_NAME(name, text) name,
// The comma is part of each entry. A trailing comma is legal in an enum and in a braced list, and
// a closing count such as kNumModels can follow it directly.
#define PL_CHOICE_TEXT(name, text) text,

// X is the macro applied to each pair. The position in the list is the wave's number, 0 to 23 for
// these 24 entries.
#define PL_WAVES(X) \
    X(kBasalt, "BASALT") X(kObsidian, "OBSIDIAN") X(kPrismatic, "PRISMATIC") X(kSulfur, "SULFUR") \
    X(kTravertine, "TRAVERTINE") X(kGeyser, "GEYSER") X(kFumarole, "FUMAROLE") X(kMudpot, "MUDPOT") \
    X(kBison, "BISON") X(kLodgepole, "LODGEPOLE") X(kAurora, "AURORA") X(kCrystal, "CRYSTAL") \
    X(kThermal, "THERMAL") X(kEmber, "EMBER") X(kCanyon, "CANYON") X(kLamar, "LAMAR") \
    X(kChime, "CHIME") X(kSteamboat, "STEAMBOAT") X(kFaithful, "FAITHFUL") X(kBeehive, "BEEHIVE") \
    X(kPumicelight, "PUMICELIGHT") X(kMammoth, "MAMMOTH") X(kFirehole, "FIREHOLE") X(kRiverside, "RIVERSIDE")
namespace wave { enum Wave : int { PL_WAVES(PL_CHOICE_NAME) }; }
// Element type and length are both deduced: each literal decays to const char*, so texts of
// different lengths share one array, and its size follows the list.
inline constexpr std::array kWaves = {PL_WAVES(PL_CHOICE_TEXT)};

#define PL_WARP_MODES(X) \
    X(kOff, "OFF") X(kBend, "BEND") X(kPwm, "PWM") X(kMirror, "MIRROR") X(kSync, "SYNC") X(kFm, "FM") X(kRing, "RING")
namespace warp { enum Mode : int { PL_WARP_MODES(PL_CHOICE_NAME) }; }
inline constexpr std::array kWarpModes = {PL_WARP_MODES(PL_CHOICE_TEXT)};

#define PL_SUB_WAVES(X) X(kSine, "SINE") X(kTriangle, "TRIANGLE") X(kSquare, "SQUARE") X(kSaw, "SAW")
// Both sub enums are unscoped and sit in one namespace, so a name used in one list cannot appear
// in the other.
#define PL_SUB_OCTAVES(X) X(kOct1, "-1 OCT") X(kOct2, "-2 OCT")
namespace sub { enum Wave : int { PL_SUB_WAVES(PL_CHOICE_NAME) }; enum Octave : int { PL_SUB_OCTAVES(PL_CHOICE_NAME) }; }
inline constexpr std::array kSubWaves = {PL_SUB_WAVES(PL_CHOICE_TEXT)};
inline constexpr std::array kSubOctaves = {PL_SUB_OCTAVES(PL_CHOICE_TEXT)};

// kNumModels comes after the last entry and so equals the number of models, 8 here. It grows with
// the list and has no text of its own, so it is a bound and not a choice.
#define PL_SPRING_MODELS(X) \
    X(kString, "STRING") X(kPipe, "PIPE") X(kBell, "BELL") X(kGlass, "GLASS") \
    X(kBowl, "BOWL") X(kBar, "BAR") X(kPlate, "PLATE") X(kHarmonic, "HARMONIC")
namespace spring { enum Model : int { PL_SPRING_MODELS(PL_CHOICE_NAME) kNumModels }; }
inline constexpr std::array kSpringModels = {PL_SPRING_MODELS(PL_CHOICE_TEXT)};

#define PL_FILTER1_TYPES(X) \
    X(kLp24, "LP 24") X(kLp12, "LP 12") X(kBp12, "BP 12") X(kHp12, "HP 12") X(kHp24, "HP 24") \
    X(kNotch, "NOTCH") X(kPeak, "PEAK") X(kFormant, "FORMANT") X(kCombPlus, "COMB +") X(kCombMinus, "COMB -")
namespace filter1 { enum Type : int { PL_FILTER1_TYPES(PL_CHOICE_NAME) kNumTypes }; }
inline constexpr std::array kFilter1Types = {PL_FILTER1_TYPES(PL_CHOICE_TEXT)};

// The numbering is separate from filter 1's: LP 12 is 0 here but 1 there, and NOTCH is 3 here but
// 5 there. A type index must not be carried from one filter to the other.
#define PL_FILTER2_TYPES(X) X(kLp12, "LP 12") X(kBp12, "BP 12") X(kHp12, "HP 12") X(kNotch, "NOTCH") X(kPeak, "PEAK")
namespace filter2 { enum Type : int { PL_FILTER2_TYPES(PL_CHOICE_NAME) kNumTypes }; }
inline constexpr std::array kFilter2Types = {PL_FILTER2_TYPES(PL_CHOICE_TEXT)};

#define PL_FILTER_ROUTINGS(X) X(kSerial, "SERIAL") X(kParallel, "PARALLEL")
namespace routing { enum Routing : int { PL_FILTER_ROUTINGS(PL_CHOICE_NAME) }; }
inline constexpr std::array kFilterRoutings = {PL_FILTER_ROUTINGS(PL_CHOICE_TEXT)};

#define PL_LFO_SHAPES(X) \
    X(kSine, "SINE") X(kTriangle, "TRIANGLE") X(kSawUp, "SAW UP") X(kSawDown, "SAW DOWN") \
    X(kSquare, "SQUARE") X(kSampleHold, "S&H") X(kWander, "WANDER")
#define PL_LFO_MODES(X) X(kNote, "NOTE") X(kFree, "FREE") X(kGlobal, "GLOBAL")
namespace lfo { enum Shape : int { PL_LFO_SHAPES(PL_CHOICE_NAME) kNumShapes }; enum Mode : int { PL_LFO_MODES(PL_CHOICE_NAME) }; }
inline constexpr std::array kLfoShapes = {PL_LFO_SHAPES(PL_CHOICE_TEXT)};
inline constexpr std::array kLfoModes = {PL_LFO_MODES(PL_CHOICE_TEXT)};

// Entry i takes its length from kDivisionBeats[i], matched by position alone, so the two must be
// edited together. The order is not strictly from long to short: 1/2T (1.333 beats) stands before
// 1/4D (1.5), so comparing indices does not compare lengths.
#define PL_DIVISIONS(X) \
    X(kBar8, "8 BAR") X(kBar4, "4 BAR") X(kBar2, "2 BAR") X(kBar1, "1 BAR") X(kHalf, "1/2") X(kHalfT, "1/2T") \
    X(kQuarterD, "1/4D") X(kQuarter, "1/4") X(kQuarterT, "1/4T") X(kEighthD, "1/8D") X(kEighth, "1/8") \
    X(kEighthT, "1/8T") X(kSixteenthD, "1/16D") X(kSixteenth, "1/16") X(kSixteenthT, "1/16T") X(kThirtySecond, "1/32")
namespace division { enum Division : int { PL_DIVISIONS(PL_CHOICE_NAME) }; }
inline constexpr std::array kDivisions = {PL_DIVISIONS(PL_CHOICE_TEXT)};

#define PL_GEYSER_TRIGGERS(X) X(kAuto, "AUTO") X(kAutoVoice, "AUTO VOICE") X(kNote, "NOTE") X(kManual, "MANUAL")
namespace geyser { enum Mode : int { PL_GEYSER_TRIGGERS(PL_CHOICE_NAME) }; }
inline constexpr std::array kGeyserTriggers = {PL_GEYSER_TRIGGERS(PL_CHOICE_TEXT)};

#define PL_ARP_MODES(X) \
    X(kUp, "UP") X(kDown, "DOWN") X(kUpDown, "UP-DOWN") X(kDownUp, "DOWN-UP") \
    X(kRandom, "RANDOM") X(kOrder, "ORDER") X(kChord, "CHORD") X(kCascade, "CASCADE")
// These have their own numbers: arp::kQuarter is 0 while division::kQuarter is 7. Go through
// kArpRateDivisions to get from one to the other.
#define PL_ARP_RATES(X) \
    X(kQuarter, "1/4") X(kQuarterT, "1/4T") X(kEighthD, "1/8D") X(kEighth, "1/8") X(kEighthT, "1/8T") \
    X(kSixteenthD, "1/16D") X(kSixteenth, "1/16") X(kSixteenthT, "1/16T") X(kThirtySecond, "1/32")
#define PL_ARP_VELOCITIES(X) X(kPlayed, "PLAYED") X(kFixed, "FIXED") X(kAccent, "ACCENT")
namespace arp
{
enum Mode : int { PL_ARP_MODES(PL_CHOICE_NAME) };
enum Rate : int { PL_ARP_RATES(PL_CHOICE_NAME) };
enum VelocityMode : int { PL_ARP_VELOCITIES(PL_CHOICE_NAME) };
}
inline constexpr std::array kArpModes = {PL_ARP_MODES(PL_CHOICE_TEXT)};
inline constexpr std::array kArpRates = {PL_ARP_RATES(PL_CHOICE_TEXT)};
inline constexpr std::array kArpVelocities = {PL_ARP_VELOCITIES(PL_CHOICE_TEXT)};

#define PL_VOICE_MODES(X) X(kPoly, "POLY") X(kMono, "MONO") X(kLegato, "LEGATO")
// The names carry a Glide prefix because this enum shares its namespace with the voice modes,
// where a second kLegato would not compile. The texts need no such difference.
#define PL_GLIDE_MODES(X) X(kGlideOff, "OFF") X(kGlideAlways, "ALWAYS") X(kGlideLegato, "LEGATO")
namespace voice { enum Mode : int { PL_VOICE_MODES(PL_CHOICE_NAME) }; enum GlideMode : int { PL_GLIDE_MODES(PL_CHOICE_NAME) }; }
inline constexpr std::array kVoiceModes = {PL_VOICE_MODES(PL_CHOICE_TEXT)};
inline constexpr std::array kGlideModes = {PL_GLIDE_MODES(PL_CHOICE_TEXT)};

#define PL_DRIVE_TYPES(X) X(kTube, "TUBE") X(kTape, "TAPE") X(kFold, "FOLD") X(kCrush, "CRUSH")
namespace drive { enum Type : int { PL_DRIVE_TYPES(PL_CHOICE_NAME) kNumTypes }; }
inline constexpr std::array kDriveTypes = {PL_DRIVE_TYPES(PL_CHOICE_TEXT)};

#define PL_CHORUS_TYPES(X) X(kChorus, "CHORUS") X(kEnsemble, "ENSEMBLE") X(kFlanger, "FLANGER") X(kPhaser, "PHASER")
namespace chorus { enum Type : int { PL_CHORUS_TYPES(PL_CHOICE_NAME) kNumTypes }; }
inline constexpr std::array kChorusTypes = {PL_CHORUS_TYPES(PL_CHOICE_TEXT)};

#define PL_DELAY_MODES(X) X(kStereo, "STEREO") X(kPingPong, "PING-PONG") X(kWide, "WIDE")
namespace delay { enum Mode : int { PL_DELAY_MODES(PL_CHOICE_NAME) kNumModes }; }
inline constexpr std::array kDelayModes = {PL_DELAY_MODES(PL_CHOICE_TEXT)};

// Modulation matrix sources (also the vias): name, full text, and the short
// label the controller's matrix screens use.
#define PL_MOD_SOURCES(X) \
    X(kNone, "NONE", "---") X(kLfo1, "LFO 1", "LFO1") X(kLfo2, "LFO 2", "LFO2") \
    X(kFilterEnv, "FILTER ENV", "FENV") X(kAmpEnv, "AMP ENV", "AENV") X(kModEnv, "MOD ENV", "MENV") \
    X(kGeyser, "GEYSER", "GYSR") X(kPressure, "PRESSURE", "PRES") X(kVelocity, "VELOCITY", "VEL") \
    X(kNote, "NOTE", "NOTE") X(kModWheel, "MOD WHEEL", "WHL") X(kAftertouch, "AFTERTOUCH", "AT") \
    X(kPitchBend, "PITCH BEND", "BEND") X(kRandom, "RANDOM", "RND") \
    X(kMacro1, "MACRO 1", "M1") X(kMacro2, "MACRO 2", "M2") X(kMacro3, "MACRO 3", "M3") \
    X(kMacro4, "MACRO 4", "M4") X(kMacro5, "MACRO 5", "M5") X(kMacro6, "MACRO 6", "M6") \
    X(kMacro7, "MACRO 7", "M7") X(kMacro8, "MACRO 8", "M8") X(kMacro9, "MACRO 9", "M9") X(kMacro10, "MACRO 10", "M10")

// Modulation destinations: those before kFxDrive act inside each voice, the
// rest on the effects.
#define PL_MOD_DESTINATIONS(X) \
    X(kNoDest, "NONE", "---") X(kPitch, "PITCH", "PTCH") X(kAPitch, "A PITCH", "APCH") X(kBPitch, "B PITCH", "BPCH") \
    X(kAMorph, "A MORPH", "AMRF") X(kBMorph, "B MORPH", "BMRF") X(kAWarp, "A WARP", "AWRP") X(kBWarp, "B WARP", "BWRP") \
    X(kALevel, "A LEVEL", "ALVL") X(kBLevel, "B LEVEL", "BLVL") X(kADetune, "A DETUNE", "ADTN") \
    X(kBDetune, "B DETUNE", "BDTN") X(kSubLevel, "SUB LEVEL", "SUB") X(kSteamLevel, "STEAM LVL", "STM") \
    X(kSteamTone, "STEAM TONE", "STMT") X(kRingLevel, "RING LEVEL", "RING") X(kSpringMix, "SPRING MIX", "SPRG") \
    X(kSpringTune, "SPRG TUNE", "SPTN") X(kSpringDecay, "SPRG DECAY", "SPDC") X(kSpringTone, "SPRG TONE", "SPTO") \
    X(kCutoff1, "CUTOFF 1", "CUT1") X(kReso1, "RESO 1", "RES1") X(kDrive, "DRIVE", "DRV") \
    X(kCutoff2, "CUTOFF 2", "CUT2") X(kReso2, "RESO 2", "RES2") X(kAmp, "AMP", "AMP") X(kPan, "PAN", "PAN") \
    X(kLfo1Rate, "LFO1 RATE", "L1RT") X(kLfo2Rate, "LFO2 RATE", "L2RT") X(kAttack, "ATTACK", "ATK") \
    X(kRelease, "RELEASE", "REL") X(kGeyserRate, "GEYSER RATE", "GYRT") \
    X(kFxDrive, "FX DRIVE", "XDRV") X(kFxChorus, "FX CHORUS", "XCHO") X(kFxDelay, "FX DELAY", "XDLY") \
    X(kFxDelayFeedback, "FX DLY FB", "XDFB") X(kFxReverb, "FX REVERB", "XREV") X(kFxShimmer, "FX SHIMMER", "XSHM")

// These pick one column each from the three-column lists, so the enum, the full texts and the
// short labels come out in the same order and with the same length.
#define PL_MOD_NAME(name, text, label) name,
#define PL_MOD_TEXT(name, text, label) text,
#define PL_MOD_LABEL(name, text, label) label,
namespace mod
{
// kNone comes first, so source 0 means no source; kNumSources counts it too and is 24.
enum Source : int { PL_MOD_SOURCES(PL_MOD_NAME) kNumSources };
enum Destination : int
{
    PL_MOD_DESTINATIONS(PL_MOD_NAME) kNumDestinations,
    // Set explicitly, since it would otherwise continue from kNumDestinations. Its value of 32
    // includes kNoDest at 0, so an array of this size can be indexed directly by a voice
    // destination.
    kNumVoiceDestinations = kFxDrive
};
} // namespace mod
inline constexpr std::array kModSources = {PL_MOD_SOURCES(PL_MOD_TEXT)};
inline constexpr std::array kModSourcesShort = {PL_MOD_SOURCES(PL_MOD_LABEL)};
inline constexpr std::array kModDestinations = {PL_MOD_DESTINATIONS(PL_MOD_TEXT)};
inline constexpr std::array kModDestinationsShort = {PL_MOD_DESTINATIONS(PL_MOD_LABEL)};
// clang-format on

// The names the controller's screens use for the two destination lists.
inline constexpr const auto& kModDests = kModDestinations;
// A reference, so both names reach the same array and no second copy exists.
inline constexpr const auto& kModDestsShort = kModDestinationsShort;

// Matrix destinations 1..31 act inside each voice; 32..37 on the effects.
inline constexpr int kFirstFxDestination = mod::kFxDrive;
// Adding or removing a destination ahead of kFxDrive shifts the number of every effects
// destination, and the build stops here when that happens.
static_assert(kFirstFxDestination == 32);

// The divisions above as lengths in beats (quarter notes): the one table of
// note lengths, shared by the LFOs, the geyser, the delay and the arpeggiator.
inline constexpr std::array<double, 16> kDivisionBeats = {32.0,  16.0, 8.0,       4.0,  2.0, 4.0 / 3.0,
                                                          1.5,   1.0,  2.0 / 3.0, 0.75, 0.5, 1.0 / 3.0,
                                                          0.375, 0.25, 1.0 / 6.0, 0.125};

// The arpeggiator's rates are the short end of the divisions: arp rate i is
// division kArpRateDivisions[i].
inline constexpr std::array<int, 9> kArpRateDivisions = {7, 8, 9, 10, 11, 12, 13, 14, 15};

// Length in beats of a division index as a snapshot holds it (a float that
// may be anything); out-of-range indices are clamped to the list.
constexpr double divisionBeats(float index) noexcept
{
    const int last = (int)kDivisionBeats.size() - 1;
    // The order of the tests keeps NaN and huge values away from the cast to int, which would be
    // undefined for them: NaN fails both comparisons and gives 0. In between, the index is rounded
    // to the nearest entry: 6.4 gives 6 (1.5 beats) and 6.5 gives 7 (1 beat).
    const int i = index >= (float)last ? last : (index > 0.0f ? (int)(index + 0.5f) : 0);
    return kDivisionBeats[(size_t)i];
}

// Rounds and clamps as divisionBeats() does, but to the nine arp rates, then looks up twice: rate
// 3 is division 10, which is 0.5 beats.
constexpr double arpRateBeats(float index) noexcept
{
    const int last = (int)kArpRateDivisions.size() - 1;
    const int i = index >= (float)last ? last : (index > 0.0f ? (int)(index + 0.5f) : 0);
    return kDivisionBeats[(size_t)kArpRateDivisions[(size_t)i]];
}

namespace detail
{
// Compares by hand because std::strcmp cannot be used in a constant expression.
constexpr bool sameText(const char* a, const char* b) noexcept
{
    while (*a != 0 && *a == *b)
        ++a, ++b;
    // The loop ends at the first difference or at the end of a, so the texts match only if both
    // are at their terminators. "1/8" against "1/8T" stops at 0 and 'T' and is unequal.
    return *a == *b;
}

constexpr bool arpRatesAreDivisions() noexcept
{
    // The bound is the number of rate texts. A tenth rate without a mapping would index past
    // kArpRateDivisions, which constant evaluation rejects, so the build fails then too.
    for (size_t i = 0; i < kArpRates.size(); ++i)
        if (!sameText(kArpRates[i], kDivisions[(size_t)kArpRateDivisions[i]])) return false;
    return true;
}
} // namespace detail

// Only the texts are compared; the lengths in kDivisionBeats are not part of this check.
static_assert(detail::arpRatesAreDivisions(), "an arp rate must name the division it maps to");

// Copies a text list in its order, so an index into the result is still the enum's value. N is
// deduced from the array passed in.
template <size_t N> juce::StringArray toStringArray(const std::array<const char*, N>& list)
{
    juce::StringArray result;
    // juce::String takes a const char* as plain ASCII and asserts in debug builds on anything
    // else, so the list texts have to stay ASCII.
    for (auto* text : list)
        result.add(text);
    return result;
}

} // namespace pl::choice
