#pragma once

// The choice lists of the parameter table. Their texts are the host's value
// texts and the controller's labels, so they are part of the program's face:
// never reorder them.

#include <juce_core/juce_core.h>

#include <array>

namespace pl::choice
{

inline constexpr std::array<const char*, 24> kWaves = {
    "BASALT", "OBSIDIAN",  "PRISMATIC", "SULFUR",  "TRAVERTINE",  "GEYSER",  "FUMAROLE", "MUDPOT",
    "BISON",  "LODGEPOLE", "AURORA",    "CRYSTAL", "THERMAL",     "EMBER",   "CANYON",   "LAMAR",
    "CHIME",  "STEAMBOAT", "FAITHFUL",  "BEEHIVE", "PUMICELIGHT", "MAMMOTH", "FIREHOLE", "RIVERSIDE"};

inline constexpr std::array<const char*, 7> kWarpModes = {"OFF",  "BEND", "PWM", "MIRROR",
                                                          "SYNC", "FM",   "RING"};
inline constexpr std::array<const char*, 4> kSubWaves = {"SINE", "TRIANGLE", "SQUARE", "SAW"};
inline constexpr std::array<const char*, 2> kSubOctaves = {"-1 OCT", "-2 OCT"};
inline constexpr std::array<const char*, 8> kSpringModels = {"STRING", "PIPE", "BELL",  "GLASS",
                                                             "BOWL",   "BAR",  "PLATE", "HARMONIC"};
inline constexpr std::array<const char*, 10> kFilter1Types = {
    "LP 24", "LP 12", "BP 12", "HP 12", "HP 24", "NOTCH", "PEAK", "FORMANT", "COMB +", "COMB -"};
inline constexpr std::array<const char*, 5> kFilter2Types = {"LP 12", "BP 12", "HP 12", "NOTCH", "PEAK"};
inline constexpr std::array<const char*, 2> kFilterRoutings = {"SERIAL", "PARALLEL"};
inline constexpr std::array<const char*, 7> kLfoShapes = {"SINE",   "TRIANGLE", "SAW UP", "SAW DOWN",
                                                          "SQUARE", "S&H",      "WANDER"};
inline constexpr std::array<const char*, 3> kLfoModes = {"NOTE", "FREE", "GLOBAL"};
inline constexpr std::array<const char*, 16> kDivisions = {"8 BAR", "4 BAR", "2 BAR", "1 BAR", "1/2", "1/2T",
                                                           "1/4D",  "1/4",   "1/4T",  "1/8D",  "1/8", "1/8T",
                                                           "1/16D", "1/16",  "1/16T", "1/32"};
inline constexpr std::array<const char*, 4> kGeyserTriggers = {"AUTO", "AUTO VOICE", "NOTE", "MANUAL"};
inline constexpr std::array<const char*, 8> kArpModes = {"UP",     "DOWN",  "UP-DOWN", "DOWN-UP",
                                                         "RANDOM", "ORDER", "CHORD",   "CASCADE"};
inline constexpr std::array<const char*, 9> kArpRates = {"1/4",   "1/4T", "1/8D",  "1/8", "1/8T",
                                                         "1/16D", "1/16", "1/16T", "1/32"};
inline constexpr std::array<const char*, 3> kArpVelocities = {"PLAYED", "FIXED", "ACCENT"};
inline constexpr std::array<const char*, 3> kVoiceModes = {"POLY", "MONO", "LEGATO"};
inline constexpr std::array<const char*, 3> kGlideModes = {"OFF", "ALWAYS", "LEGATO"};
inline constexpr std::array<const char*, 4> kDriveTypes = {"TUBE", "TAPE", "FOLD", "CRUSH"};
inline constexpr std::array<const char*, 4> kChorusTypes = {"CHORUS", "ENSEMBLE", "FLANGER", "PHASER"};
inline constexpr std::array<const char*, 3> kDelayModes = {"STEREO", "PING-PONG", "WIDE"};

// Modulation matrix sources (also the vias), full names and the short labels
// the controller's matrix screens use.
inline constexpr std::array<const char*, 24> kModSources = {
    "NONE",     "LFO 1",   "LFO 2",     "FILTER ENV", "AMP ENV",    "MOD ENV", "GEYSER",  "PRESSURE",
    "VELOCITY", "NOTE",    "MOD WHEEL", "AFTERTOUCH", "PITCH BEND", "RANDOM",  "MACRO 1", "MACRO 2",
    "MACRO 3",  "MACRO 4", "MACRO 5",   "MACRO 6",    "MACRO 7",    "MACRO 8", "MACRO 9", "MACRO 10"};
inline constexpr std::array<const char*, 24> kModSourcesShort = {
    "---",  "LFO1", "LFO2", "FENV", "AENV", "MENV", "GYSR", "PRES", "VEL", "NOTE", "WHL", "AT",
    "BEND", "RND",  "M1",   "M2",   "M3",   "M4",   "M5",   "M6",   "M7",  "M8",   "M9",  "M10"};

inline constexpr std::array<const char*, 38> kModDestinations = {
    "NONE",       "PITCH",      "A PITCH",    "B PITCH",     "A MORPH",    "B MORPH",   "A WARP",
    "B WARP",     "A LEVEL",    "B LEVEL",    "A DETUNE",    "B DETUNE",   "SUB LEVEL", "STEAM LVL",
    "STEAM TONE", "RING LEVEL", "SPRING MIX", "SPRG TUNE",   "SPRG DECAY", "SPRG TONE", "CUTOFF 1",
    "RESO 1",     "DRIVE",      "CUTOFF 2",   "RESO 2",      "AMP",        "PAN",       "LFO1 RATE",
    "LFO2 RATE",  "ATTACK",     "RELEASE",    "GEYSER RATE", "FX DRIVE",   "FX CHORUS", "FX DELAY",
    "FX DLY FB",  "FX REVERB",  "FX SHIMMER"};
inline constexpr std::array<const char*, 38> kModDestinationsShort = {
    "---", "PTCH", "APCH", "BPCH", "AMRF", "BMRF", "AWRP", "BWRP", "ALVL", "BLVL", "ADTN", "BDTN", "SUB",
    "STM", "STMT", "RING", "SPRG", "SPTN", "SPDC", "SPTO", "CUT1", "RES1", "DRV",  "CUT2", "RES2", "AMP",
    "PAN", "L1RT", "L2RT", "ATK",  "REL",  "GYRT", "XDRV", "XCHO", "XDLY", "XDFB", "XREV", "XSHM"};

// The names the controller's screens use for the two destination lists.
inline constexpr const auto& kModDests = kModDestinations;
inline constexpr const auto& kModDestsShort = kModDestinationsShort;

// Matrix destinations 1..31 act inside each voice; 32..37 on the effects.
inline constexpr int kFirstFxDestination = 32;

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
    const int i = index >= (float)last ? last : (index > 0.0f ? (int)(index + 0.5f) : 0);
    return kDivisionBeats[(size_t)i];
}

constexpr double arpRateBeats(float index) noexcept
{
    const int last = (int)kArpRateDivisions.size() - 1;
    const int i = index >= (float)last ? last : (index > 0.0f ? (int)(index + 0.5f) : 0);
    return kDivisionBeats[(size_t)kArpRateDivisions[(size_t)i]];
}

namespace detail
{
constexpr bool sameText(const char* a, const char* b) noexcept
{
    while (*a != 0 && *a == *b)
        ++a, ++b;
    return *a == *b;
}

constexpr bool arpRatesAreDivisions() noexcept
{
    for (size_t i = 0; i < kArpRates.size(); ++i)
        if (!sameText(kArpRates[i], kDivisions[(size_t)kArpRateDivisions[i]])) return false;
    return true;
}
} // namespace detail

static_assert(detail::arpRatesAreDivisions(), "an arp rate must name the division it maps to");

template <size_t N> juce::StringArray toStringArray(const std::array<const char*, N>& list)
{
    juce::StringArray result;
    for (auto* text : list)
        result.add(text);
    return result;
}

} // namespace pl::choice
