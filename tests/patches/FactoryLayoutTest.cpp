// The builder the recipes write through, and the macro layout and section
// fills that every factory patch gets after its recipe.

#include "params/Params.h"
#include "patches/FactoryChoices.h"
#include "patches/FactoryLayout.h"
#include "patches/FactoryLibrary.h"
#include "patches/FactoryPatches.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

namespace pl::factory
{
namespace
{

// A modulation slot read back from a patch, in the order the braces at each call fill it: source,
// via, destination, amount. The three ids are stored in the patch as floats and become ints here,
// so they compare exactly.
struct Route
{
    int source, via, destination;
    float amount;
};

// Slots are numbered from 1 in these tests and from 0 in the pid::modSlot functions, so slot 6
// here reads the parameters of index 5. There is no range check: a slot of 0 would ask for index
// -1.
Route routeOf(const Patch& p, int slot1Based)
{
    const int s = slot1Based - 1;
    return {(int)p.values[(size_t)pid::modSlotSource(s)], (int)p.values[(size_t)pid::modSlotVia(s)],
            (int)p.values[(size_t)pid::modSlotDest(s)], p.values[(size_t)pid::modSlotAmount(s)]};
}

// Compares field by field with EXPECT, not ASSERT, so one wrong slot reports each field that
// differs and the caller's remaining checks still run. The amount gets the float comparison, which
// tolerates the last few bits.
void expectRoute(const Patch& p, int slot, const Route& want)
{
    const auto got = routeOf(p, slot);
    EXPECT_EQ(got.source, want.source) << "slot " << slot;
    EXPECT_EQ(got.via, want.via) << "slot " << slot;
    EXPECT_EQ(got.destination, want.destination) << "slot " << slot;
    EXPECT_FLOAT_EQ(got.amount, want.amount) << "slot " << slot;
}

// ---- the builder ----

TEST(FactoryBuilder, SanitisesEveryValue)
{
    // The five values cover the ways set() changes what it is given: clamping at the top and the
    // bottom of the range, rounding a stepped parameter, and replacing a NaN, which no clamp or
    // rounding could repair, with the parameter's default.
    B b;
    b.set(pid::f1_cutoff, 1.0e9f)
        .set(pid::a_voices, 2.5f)
        .set(pid::b_semi, -0.5f)
        .set(pid::a_morph, std::numeric_limits<float>::quiet_NaN())
        .set(pid::mst_volume, -100.0f);
    EXPECT_FLOAT_EQ(b.get(pid::f1_cutoff), 20000.0f);
    EXPECT_FLOAT_EQ(b.get(pid::a_voices), 3.0f) << "halves round away from zero";
    // The negative half separates rounding away from zero, which gives -1, from rounding up or to
    // even, which would both give 0.
    EXPECT_FLOAT_EQ(b.get(pid::b_semi), -1.0f);
    EXPECT_FLOAT_EQ(b.get(pid::a_morph), params()[pid::a_morph].defaultValue);
    EXPECT_FLOAT_EQ(b.get(pid::mst_volume), -30.0f);
}

TEST(FactoryBuilder, SectionMethodsWriteTheirFixedValues)
{
    B b;
    // These parameters are first set away from the values expected below. Without that, a section
    // method that forgot to write one could still pass because the default happened to match.
    b.set(pid::f2_reso, 0.9f).set(pid::dr_bias, 0.9f).set(pid::ch_width, 0.1f).set(pid::dl_sync, 0.0f);
    b.set(pid::rv_mod, 0.9f).set(pid::arp_latch, 1.0f).set(pid::me_loop, 1.0f);
    b.f2(ft2::kLp12, 9000.0f, true)
        .drive(drivetype::kTape, 0.3f, 0.6f, 0.5f)
        .chorus(chorustype::kEnsemble, 0.35f, 0.55f, 0.35f, 0.0f)
        .delay(div::kEighth, 0.4f, 0.2f, delaymode::kWide, 0.5f, 0.1f)
        .reverb(0.4f, 5.0f, 0.8f, 0.4f, 0.2f, 0.02f)
        .arp(arpmode::kUp, arprate::kSixteenth, 2, 0.5f, 0.0f)
        .menv(0.0005f, 0.1f, 0.0f, 0.01f, 0.5f);
    EXPECT_FLOAT_EQ(b.get(pid::f2_on), 1.0f);
    // The last argument of f2() is the one that ends up in f2_route: true is stored as 1.
    EXPECT_FLOAT_EQ(b.get(pid::f2_route), 1.0f);
    EXPECT_FLOAT_EQ(b.get(pid::f2_reso), 0.1f);
    EXPECT_FLOAT_EQ(b.get(pid::f2_balance), 0.5f);
    EXPECT_FLOAT_EQ(b.get(pid::f2_env), 0.0f);
    EXPECT_FLOAT_EQ(b.get(pid::f2_ktrk), 0.0f);
    // None of drive()'s arguments is 0.2, so this value comes from the method itself and replaces
    // the 0.9 written above. The chorus width of 1 is the same kind of value.
    EXPECT_FLOAT_EQ(b.get(pid::dr_bias), 0.2f);
    EXPECT_FLOAT_EQ(b.get(pid::ch_width), 1.0f);
    EXPECT_FLOAT_EQ(b.get(pid::dl_sync), 1.0f);
    EXPECT_FLOAT_EQ(b.get(pid::rv_mod), 0.4f);
    EXPECT_FLOAT_EQ(b.get(pid::arp_latch), 0.0f);
    EXPECT_FLOAT_EQ(b.get(pid::me_loop), 0.0f);
    EXPECT_FLOAT_EQ(b.get(pid::dl_mode), (float)delaymode::kWide);
    for (int id : {pid::dr_on, pid::ch_on, pid::dl_on, pid::rv_on, pid::arp_on})
        EXPECT_FLOAT_EQ(b.get(id), 1.0f) << params()[(size_t)id].id;
}

TEST(FactoryBuilder, LfoMethodResetsSyncAndPhaseAndMarksTheLfo)
{
    B b;
    // lfo() has no argument for sync or phase, so a recipe that wants either must set it after the
    // call; anything set before, as here, is put back to 0.
    b.set(pid::l2_sync, 1.0f).set(pid::l2_phase, 0.5f);
    b.lfo(2, shape::kSquare, lfomode::kGlobal, 2.0f, 0.5f, 0.25f);
    // The mark is separate from the parameters. The layout cases further down rely on it: an LFO
    // that was only changed through set() counts as unused and is overwritten.
    EXPECT_TRUE(b.lfo2Used);
    EXPECT_FALSE(b.lfo1Used);
    EXPECT_FLOAT_EQ(b.get(pid::l2_shape), (float)shape::kSquare);
    EXPECT_FLOAT_EQ(b.get(pid::l2_mode), (float)lfomode::kGlobal);
    EXPECT_FLOAT_EQ(b.get(pid::l2_rate), 2.0f);
    EXPECT_FLOAT_EQ(b.get(pid::l2_delay), 0.5f);
    EXPECT_FLOAT_EQ(b.get(pid::l2_smooth), 0.25f);
    EXPECT_FLOAT_EQ(b.get(pid::l2_sync), 0.0f);
    EXPECT_FLOAT_EQ(b.get(pid::l2_phase), 0.0f);
}

TEST(FactoryBuilder, ModFillsSlotsOneToFiveAndDropsASixth)
{
    B b;
    // Each call takes the next free slot, with amounts 0.1 to 0.5 and five neighbouring
    // destination ids, so a slot that was skipped, swapped or written twice shows up as a
    // mismatch.
    for (int k = 0; k < 5; ++k)
        b.mod(src::kVelocity, dst::kCutoff1 + k, 0.1f * (float)(k + 1));
    // The sixth call differs from the first five in source, destination and amount, so it would be
    // noticed wherever it landed. Slots from 6 on belong to the macro layout.
    b.mod(src::kLfo1, dst::kPitch, 0.9f);

    EXPECT_EQ(b.modSlotsUsed, 5);
    for (int k = 0; k < 5; ++k)
        expectRoute(b.patch, k + 1, {src::kVelocity, src::kNone, dst::kCutoff1 + k, 0.1f * (float)(k + 1)});
    expectRoute(b.patch, 6, {src::kNone, src::kNone, dst::kNoDest, 0.0f});
    // If the dropped call still marked LFO 1, the layout would take it for the recipe's own and
    // leave it alone, although nothing in the patch uses it.
    EXPECT_FALSE(b.lfo1Used) << "a dropped call uses nothing";
}

TEST(FactoryBuilder, ModFromAnLfoMarksIt)
{
    B b;
    // Using an LFO as a source is enough to mark it, even when the recipe has not called lfo() and
    // plays it with its default settings.
    b.mod(src::kLfo1, dst::kAMorph, 0.2f);
    EXPECT_TRUE(b.lfo1Used);
    EXPECT_FALSE(b.lfo2Used);
    b.mod(src::kLfo2, dst::kAMorph, 0.2f);
    EXPECT_TRUE(b.lfo2Used);
}

// ---- the layout, rule by rule ----

struct LayoutCase
{
    // Becomes the last part of the test's name, so it must be unique in the table and hold only
    // letters, digits and underscores, as GoogleTest requires.
    const char* name;
    // Runs before the layout and stands in for a factory recipe; the check then sees the builder
    // after the layout.
    std::function<void(B&)> recipe;
    std::function<void(const B&)> check;
};

class FactoryLayout : public ::testing::TestWithParam<LayoutCase>
{
};

// Each case starts from a new builder, so cases cannot affect one another. The Glass model passed
// here is what the Spring case expects to find, so changing it means changing that case too.
TEST_P(FactoryLayout, FollowsTheRule)
{
    B b;
    GetParam().recipe(b);
    applyMacroLayout(b, model::kGlass);
    GetParam().check(b);
}

// The recipe for cases about the default sound, where the layout has to supply whatever is
// missing.
void nothing(B&)
{
}

const LayoutCase kLayoutCases[] = {
    {"ToneOpensALowPass", nothing,
     [](const B& b) {
         // Filter 1 is on and is no high pass in the default sound, which selects both the cutoff
         // destination and the positive amount.
         expectRoute(b.patch, 6, {src::kMacro1, src::kNone, dst::kCutoff1, 0.42f});
     }},
    {"ToneClosesAHighPass12", [](B& b) { b.f1(ft::kHp12, 300.0f, 0.1f, 0.0f, 0.0f, 0.0f, 0.0f); },
     [](const B& b) {
         // A high pass lets more through as its cutoff falls, so the amount turns negative to keep
         // the macro brightening the sound.
         expectRoute(b.patch, 6, {src::kMacro1, src::kNone, dst::kCutoff1, -0.35f});
     }},
    {"ToneClosesAHighPass24", [](B& b) { b.f1(ft::kHp24, 300.0f, 0.1f, 0.0f, 0.0f, 0.0f, 0.0f); },
     [](const B& b) {
         expectRoute(b.patch, 6, {src::kMacro1, src::kNone, dst::kCutoff1, -0.35f});
     }},
    {"ToneWarpsOscAWithoutAFilter", [](B& b) { b.set(pid::f1_on, 0.0f); },
     [](const B& b) {
         expectRoute(b.patch, 6, {src::kMacro1, src::kNone, dst::kAWarp, 0.42f});
     }},
    {"ToneAmountFollowsTheTypeOfAnIdleFilter",
     [](B& b) { b.set(pid::f1_on, 0.0f).set(pid::f1_type, (float)ft::kHp24); },
     [](const B& b) {
         // Two separate decisions: whether filter 1 is on picks the destination, and its type
         // picks the amount, even while it is off. Hence the warp destination together with the
         // high-pass amount.
         expectRoute(b.patch, 6, {src::kMacro1, src::kNone, dst::kAWarp, -0.35f});
     }},
    {"MorphRisesFromALowMorph", [](B& b) { b.set(pid::a_morph, 0.6f); },
     [](const B& b) {
         // The limit itself still counts as low: only a morph above 0.6 turns the direction, as
         // the next case shows with 0.61.
         expectRoute(b.patch, 7, {src::kMacro2, src::kNone, dst::kAMorph, 0.5f});
     }},
    {"MorphFallsFromAHighMorph", [](B& b) { b.set(pid::a_morph, 0.61f); },
     [](const B& b) {
         expectRoute(b.patch, 7, {src::kMacro2, src::kNone, dst::kAMorph, -0.5f});
     }},
    {"MorphMovesOscBWithoutOscA", [](B& b) { b.set(pid::a_on, 0.0f); },
     [](const B& b)
     {
         // With oscillator A off the two slots part ways: Macro 2 moves to oscillator B's morph,
         // but the LFO 2 route goes to the filter 1 cutoff and not to B.
         expectRoute(b.patch, 7, {src::kMacro2, src::kNone, dst::kBMorph, 0.5f});
         expectRoute(b.patch, 8, {src::kLfo2, src::kMacro3, dst::kCutoff1, 0.35f});
     }},
    {"MotionGetsAWanderingLfo2", [](B& b) { b.set(pid::l2_shape, (float)shape::kSquare); },
     [](const B& b)
     {
         // The square was written with set(), which does not mark LFO 2 as used, so the layout
         // replaces all of its settings. The next case writes the same shape through lfo() and
         // keeps it.
         EXPECT_FLOAT_EQ(b.get(pid::l2_shape), (float)shape::kWander);
         EXPECT_FLOAT_EQ(b.get(pid::l2_rate), 0.22f);
         EXPECT_FLOAT_EQ(b.get(pid::l2_mode), (float)lfomode::kFree);
         EXPECT_FLOAT_EQ(b.get(pid::l2_sync), 0.0f);
         EXPECT_FLOAT_EQ(b.get(pid::l2_delay), 0.0f);
         EXPECT_FLOAT_EQ(b.get(pid::l2_phase), 0.0f);
         EXPECT_FLOAT_EQ(b.get(pid::l2_smooth), 0.0f);
         expectRoute(b.patch, 8, {src::kLfo2, src::kMacro3, dst::kAMorph, 0.35f});
     }},
    {"MotionKeepsTheRecipesLfo2", [](B& b) { b.lfo(2, shape::kSquare, lfomode::kNote, 4.0f, 0.0f, 0.0f); },
     [](const B& b)
     {
         EXPECT_FLOAT_EQ(b.get(pid::l2_shape), (float)shape::kSquare);
         EXPECT_FLOAT_EQ(b.get(pid::l2_rate), 4.0f);
     }},
    {"EruptGetsAGeyser", nothing,
     [](const B& b)
     {
         EXPECT_FLOAT_EQ(b.get(pid::gy_on), 1.0f);
         EXPECT_FLOAT_EQ(b.get(pid::gy_trig), (float)trig::kAuto);
         EXPECT_FLOAT_EQ(b.get(pid::gy_interval), 7.0f);
         EXPECT_FLOAT_EQ(b.get(pid::gy_burst), 1.8f);
         EXPECT_FLOAT_EQ(b.get(pid::gy_shape), 0.35f);
         EXPECT_FLOAT_EQ(b.get(pid::gy_turb), 0.6f);
         // Macro 4 is the via and the geyser the source, so the macro sets how far the bursts
         // reach the cutoff and does not move the cutoff by itself.
         expectRoute(b.patch, 9, {src::kGeyser, src::kMacro4, dst::kCutoff1, 0.55f});
     }},
    {"EruptKeepsTheRecipesGeyser", [](B& b) { b.geyser(trig::kNote, 3.0f, 2.5f, 0.3f, 0.7f, 0.2f); },
     [](const B& b)
     {
         EXPECT_FLOAT_EQ(b.get(pid::gy_trig), (float)trig::kNote);
         EXPECT_FLOAT_EQ(b.get(pid::gy_interval), 3.0f);
         EXPECT_FLOAT_EQ(b.get(pid::gy_burst), 2.5f);
     }},
    {"SteamGetsASilentSource", nothing,
     [](const B& b)
     {
         EXPECT_FLOAT_EQ(b.get(pid::st_on), 1.0f);
         // The source is switched on at level 0, so the added section is not heard until Macro 5
         // raises the level through slot 10.
         EXPECT_FLOAT_EQ(b.get(pid::st_level), 0.0f);
         EXPECT_FLOAT_EQ(b.get(pid::st_color), 0.55f);
         EXPECT_FLOAT_EQ(b.get(pid::st_tone), 3200.0f);
         EXPECT_FLOAT_EQ(b.get(pid::st_focus), 0.15f);
         expectRoute(b.patch, 10, {src::kMacro5, src::kNone, dst::kSteamLevel, 0.55f});
     }},
    {"SteamKeepsTheRecipesSource",
     [](B& b) { b.steam(0.4f, 0.2f, 900.0f, 0.5f, 1.0f, 0.0f, 0.0f, 0.5f, 0.5f); },
     [](const B& b)
     {
         EXPECT_FLOAT_EQ(b.get(pid::st_level), 0.4f);
         EXPECT_FLOAT_EQ(b.get(pid::st_tone), 900.0f);
     }},
    {"SpringGetsTheCategoryModelAtZeroMix", nothing,
     [](const B& b)
     {
         EXPECT_FLOAT_EQ(b.get(pid::sp_on), 1.0f);
         EXPECT_FLOAT_EQ(b.get(pid::sp_mix), 0.0f);
         EXPECT_FLOAT_EQ(b.get(pid::sp_model), (float)model::kGlass);
         EXPECT_FLOAT_EQ(b.get(pid::sp_decay), 0.55f);
         EXPECT_FLOAT_EQ(b.get(pid::sp_tone), 0.6f);
         expectRoute(b.patch, 11, {src::kMacro6, src::kNone, dst::kSpringMix, 0.7f});
     }},
    {"SpringMacroPullsBackAWetSpring",
     [](B& b)
     {
         // Designated initialisers must follow the order in which the fields are declared. The mix
         // of 0.9 lies above the 0.6 at which Macro 6 changes direction, so the amount becomes
         // -0.5 where it is otherwise 0.7.
         b.spring({.model = model::kBar,
                   .tune = 0.0f,
                   .decay = 0.3f,
                   .tone = 0.5f,
                   .structure = 0.5f,
                   .position = 0.2f,
                   .width = 0.3f,
                   .mix = 0.9f});
     },
     [](const B& b)
     {
         EXPECT_FLOAT_EQ(b.get(pid::sp_model), (float)model::kBar);
         expectRoute(b.patch, 11, {src::kMacro6, src::kNone, dst::kSpringMix, -0.5f});
     }},
    {"AttackMacroScalesTheAttack", nothing,
     [](const B& b) {
         expectRoute(b.patch, 12, {src::kMacro7, src::kNone, dst::kAttack, 0.75f});
     }},
    {"WidthPansASingleVoice", nothing,
     [](const B& b) {
         // One voice has nothing to detune against, so Macro 8 lets LFO 2 move the pan instead.
         // From two voices on it controls the detune directly, as the next case shows.
         expectRoute(b.patch, 13, {src::kLfo2, src::kMacro8, dst::kPan, 0.6f});
     }},
    {"WidthDetunesAUnison", [](B& b) { b.set(pid::a_voices, 2.0f); },
     [](const B& b) {
         expectRoute(b.patch, 13, {src::kMacro8, src::kNone, dst::kADetune, 0.45f});
     }},
    {"EchoGetsASilentDelay", [](B& b) { b.set(pid::dl_div, (float)div::kQuarter).set(pid::dl_sync, 0.0f); },
     [](const B& b)
     {
         EXPECT_FLOAT_EQ(b.get(pid::dl_on), 1.0f);
         EXPECT_FLOAT_EQ(b.get(pid::dl_mix), 0.0f);
         EXPECT_FLOAT_EQ(b.get(pid::dl_sync), 1.0f);
         // The recipe's quarter and its sync setting are both overwritten, because a delay that
         // was not switched on does not count as the recipe's. Calling delay() switches it on, and
         // the next case keeps its settings.
         EXPECT_FLOAT_EQ(b.get(pid::dl_div), (float)div::kEighthD);
         EXPECT_FLOAT_EQ(b.get(pid::dl_fb), 0.35f);
         expectRoute(b.patch, 14, {src::kMacro9, src::kNone, dst::kFxDelay, 0.55f});
     }},
    {"EchoKeepsTheRecipesDelay",
     [](B& b) { b.delay(div::kQuarterD, 0.55f, 0.35f, delaymode::kStereo, 0.3f, 0.2f); },
     [](const B& b)
     {
         EXPECT_FLOAT_EQ(b.get(pid::dl_mix), 0.35f);
         EXPECT_FLOAT_EQ(b.get(pid::dl_div), (float)div::kQuarterD);
     }},
    {"SpaceGetsASilentReverb", [](B& b) { b.set(pid::rv_on, 0.0f); },
     [](const B& b)
     {
         EXPECT_FLOAT_EQ(b.get(pid::rv_on), 1.0f);
         // The reverb was off, so it is switched on with its mix at zero and the patch sounds as
         // before until Macro 10 moves. A reverb that is already on keeps its mix.
         EXPECT_FLOAT_EQ(b.get(pid::rv_mix), 0.0f);
         expectRoute(b.patch, 15, {src::kMacro10, src::kNone, dst::kFxReverb, 0.5f});
     }},
    {"SpaceKeepsAReverbThatIsOn", nothing,
     [](const B& b) { EXPECT_FLOAT_EQ(b.get(pid::rv_mix), params()[pid::rv_mix].defaultValue); }},
    {"UnusedLfo1BecomesAVibrato",
     [](B& b) { b.set(pid::l1_shape, (float)shape::kSawUp).set(pid::l1_rate, 1.0f); },
     [](const B& b)
     {
         // Shape and rate were written through set() only, so LFO 1 still counts as unused and is
         // rebuilt as a delayed 5 Hz sine. The mod wheel then brings it to the pitch through slot
         // 16.
         EXPECT_FLOAT_EQ(b.get(pid::l1_shape), (float)shape::kSine);
         EXPECT_FLOAT_EQ(b.get(pid::l1_rate), 5.0f);
         EXPECT_FLOAT_EQ(b.get(pid::l1_sync), 0.0f);
         EXPECT_FLOAT_EQ(b.get(pid::l1_delay), 0.25f);
         EXPECT_FLOAT_EQ(b.get(pid::l1_phase), 0.0f);
         EXPECT_FLOAT_EQ(b.get(pid::l1_mode), (float)lfomode::kNote);
         EXPECT_FLOAT_EQ(b.get(pid::l1_smooth), 0.0f);
         expectRoute(b.patch, 16, {src::kLfo1, src::kModWheel, dst::kPitch, 0.035f});
     }},
};

INSTANTIATE_TEST_SUITE_P(FactoryBank, FactoryLayout, ::testing::ValuesIn(kLayoutCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A recipe's own LFO 1 stays as it is; the mod wheel gets a vibrato from it
// only when it would make one.
struct VibratoCase
{
    const char* name;
    int shape;
    float rate;
    // When true, the test turns sync on after calling lfo().
    bool sync;
    // Whether slot 16 should hold the mod wheel's vibrato after the layout.
    bool allowed;
};

class FactoryVibrato : public ::testing::TestWithParam<VibratoCase>
{
};

// Both limits are exclusive: 3.01 Hz gets the vibrato, while exactly 3 and exactly 8 do not. A
// synced LFO is refused even with a fitting shape and rate.
TEST_P(FactoryVibrato, NeedsASineOrTriangleBetweenThreeAndEightHertz)
{
    const auto& c = GetParam();
    B b;
    b.lfo(1, c.shape, lfomode::kFree, c.rate, 0.0f, 0.0f);
    // This has to follow lfo(), which resets sync to 0; set earlier, it would be lost and the
    // SyncedSine5 case would get its vibrato.
    if (c.sync) b.set(pid::l1_sync, 1.0f);
    applyMacroLayout(b, model::kBowl);
    // Calling lfo() marked LFO 1 as used, so its settings must come through the layout unchanged
    // whether or not the vibrato is allowed.
    EXPECT_FLOAT_EQ(b.get(pid::l1_shape), (float)c.shape);
    EXPECT_FLOAT_EQ(b.get(pid::l1_rate), c.rate);
    EXPECT_FLOAT_EQ(b.get(pid::l1_mode), (float)lfomode::kFree);
    if (c.allowed)
        expectRoute(b.patch, 16, {src::kLfo1, src::kModWheel, dst::kPitch, 0.035f});
    else
        expectRoute(b.patch, 16, {src::kNone, src::kNone, dst::kNoDest, 0.0f});
}

INSTANTIATE_TEST_SUITE_P(FactoryBank, FactoryVibrato,
                         ::testing::Values(VibratoCase{"Sine5", shape::kSine, 5.0f, false, true},
                                           VibratoCase{"Triangle7", shape::kTriangle, 7.0f, false, true},
                                           VibratoCase{"SineJustAbove3", shape::kSine, 3.01f, false, true},
                                           VibratoCase{"SineAt3", shape::kSine, 3.0f, false, false},
                                           VibratoCase{"SineAt8", shape::kSine, 8.0f, false, false},
                                           VibratoCase{"Square5", shape::kSquare, 5.0f, false, false},
                                           VibratoCase{"Wander5", shape::kWander, 5.0f, false, false},
                                           VibratoCase{"SyncedSine5", shape::kSine, 5.0f, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FactoryLayoutSlots, OverwriteWhateverTheRecipeWroteThere)
{
    B b;
    // Index 5 is slot 6, the first one the layout owns. Each field of these slots gets a value
    // that would stand out if the layout rewrote only part of a slot.
    for (int slot = 5; slot < kNumModSlots; ++slot)
    {
        b.set(pid::modSlotSource(slot), (float)src::kRandom);
        b.set(pid::modSlotVia(slot), (float)src::kRandom);
        b.set(pid::modSlotDest(slot), (float)dst::kReso2);
        b.set(pid::modSlotAmount(slot), -1.0f);
    }
    applyMacroLayout(b, model::kBowl);
    // The reference is a layout over an untouched builder with the same model, so the expected
    // routes need not be listed again and stay right when the layout's amounts change.
    B fresh;
    applyMacroLayout(fresh, model::kBowl);
    for (int slot = 6; slot <= kNumModSlots; ++slot)
    {
        const auto want = routeOf(fresh.patch, slot);
        expectRoute(b.patch, slot, want);
    }
}

// ---- one patch of the bank, from a record of the test's own ----

bool sawOscBOn = true;

void peekAtOscB(B& b, int)
{
    // The finished patch shows only the end result, so the recipe itself notes the state it was
    // handed. The flag starts out true, which makes the test fail as well if this recipe is not
    // run.
    sawOscBOn = b.get(pid::b_on) > 0.5f;
}

// One call more than there are recipe slots, followed by switching on oscillator B, which shows
// that a recipe can undo the starting state and that a dropped call does not stop the rest.
void sixMods(B& b, int)
{
    for (int k = 0; k < 6; ++k)
        b.mod(src::kVelocity, dst::kAmp, 0.1f);
    b.set(pid::b_on, 1.0f);
}

TEST(FactoryPatch, StartsFromTheInitSoundWithOscBOff)
{
    // A copy, so that swapping in a test recipe leaves the library unchanged for the other tests.
    // Patch 2 of the category is built by recipe 0, which is why that entry is replaced.
    CategoryRecord record = kLibrary[0];
    record.recipes[0] = peekAtOscB;
    const auto patch = buildFactoryPatch(record, 2, 0.0f);
    EXPECT_FALSE(sawOscBOn);
    EXPECT_EQ(patch.name, "Sapphire Pool");
    EXPECT_EQ(patch.category, 0);
    EXPECT_FLOAT_EQ(patch.values[pid::b_on], 0.0f);
    EXPECT_FLOAT_EQ(patch.values[pid::sp_model], (float)model::kBowl) << "the category's Spring";
}

TEST(FactoryPatch, RecipeSlotsSurviveTheLayoutAndItsVolumeTakesTheTrim)
{
    CategoryRecord record = kLibrary[5];
    record.recipes[1] = sixMods;
    // Patch 5 runs recipe 1, the entry replaced above. The last argument is the volume trim;
    // sixMods does not touch the volume, so the result is the default plus 2.5.
    const auto patch = buildFactoryPatch(record, 5, 2.5f);
    for (int slot = 1; slot <= 5; ++slot)
        expectRoute(patch, slot, {src::kVelocity, src::kNone, dst::kAmp, 0.1f});
    // The sixth mod() call would have shown up here as a velocity route; the slot holds the Tone
    // macro instead.
    expectRoute(patch, 6, {src::kMacro1, src::kNone, dst::kCutoff1, 0.42f});
    EXPECT_FLOAT_EQ(patch.values[pid::b_on], 1.0f);
    EXPECT_FLOAT_EQ(patch.values[pid::mst_volume], params()[pid::mst_volume].defaultValue + 2.5f);
    EXPECT_FLOAT_EQ(patch.values[pid::sp_model], (float)model::kString);
}

// ---- the rules hold for every patch of the bank ----

TEST(FactoryLayoutBank, EveryPatchAnswersTheMacrosAlike)
{
    std::vector<Patch> bank;
    buildFactoryPatches(bank);
    for (const auto& p : bank)
    {
        SCOPED_TRACE(p.name.toStdString());
        // The expected routes are worked out from the finished patch's own parameters, so new or
        // changed recipes need no new entries here. A change to one of the layout's rules has to
        // be made here as well as in the cases above.
        const auto v = [&p](int id) { return p.values[(size_t)id]; };
        const int f1Type = (int)v(pid::f1_type);
        const bool highPass = f1Type == ft::kHp12 || f1Type == ft::kHp24;
        expectRoute(p, 6,
                    {src::kMacro1, src::kNone, v(pid::f1_on) > 0.5f ? dst::kCutoff1 : dst::kAWarp,
                     highPass ? -0.35f : 0.42f});
        // The direction follows oscillator A's morph even when A is off and the route leads to
        // oscillator B.
        expectRoute(p, 7,
                    {src::kMacro2, src::kNone, v(pid::a_on) > 0.5f ? dst::kAMorph : dst::kBMorph,
                     v(pid::a_morph) > 0.6f ? -0.5f : 0.5f});
        expectRoute(p, 8,
                    {src::kLfo2, src::kMacro3, v(pid::a_on) > 0.5f ? dst::kAMorph : dst::kCutoff1, 0.35f});
        expectRoute(p, 9, {src::kGeyser, src::kMacro4, dst::kCutoff1, 0.55f});
        expectRoute(p, 10, {src::kMacro5, src::kNone, dst::kSteamLevel, 0.55f});
        // A Spring added by the layout has a mix of 0 and so falls under 0.7; only a recipe that
        // set its mix above 0.6 gets the negative amount.
        expectRoute(p, 11, {src::kMacro6, src::kNone, dst::kSpringMix, v(pid::sp_mix) > 0.6f ? -0.5f : 0.7f});
        expectRoute(p, 12, {src::kMacro7, src::kNone, dst::kAttack, 0.75f});
        if (v(pid::a_voices) < 2.0f)
            expectRoute(p, 13, {src::kLfo2, src::kMacro8, dst::kPan, 0.6f});
        else
            expectRoute(p, 13, {src::kMacro8, src::kNone, dst::kADetune, 0.45f});
        expectRoute(p, 14, {src::kMacro9, src::kNone, dst::kFxDelay, 0.55f});
        expectRoute(p, 15, {src::kMacro10, src::kNone, dst::kFxReverb, 0.5f});
        for (int id : {pid::gy_on, pid::st_on, pid::sp_on, pid::dl_on, pid::rv_on})
            EXPECT_FLOAT_EQ(v(id), 1.0f) << "every section the macros move is on";

        const int lfoShape = (int)v(pid::l1_shape);
        // One condition covers both origins of LFO 1: the one the layout fills in is an unsynced 5
        // Hz sine and passes, while a recipe's own has to qualify by shape, rate and sync.
        // Otherwise slot 16 must be empty.
        const bool vibrato = (lfoShape == shape::kSine || lfoShape == shape::kTriangle) &&
                             v(pid::l1_rate) > 3.0f && v(pid::l1_rate) < 8.0f && v(pid::l1_sync) < 0.5f;
        if (vibrato)
            expectRoute(p, 16, {src::kLfo1, src::kModWheel, dst::kPitch, 0.035f});
        else
            expectRoute(p, 16, {src::kNone, src::kNone, dst::kNoDest, 0.0f});
    }
}

} // namespace
} // namespace pl::factory
