/*
 * Pins down the parameter table and the arithmetic on its values. The first tests fix the number
 * of rows, their order, ids, defaults and ranges, since positions in pl::pid are plain indices
 * into the table. The later ones cover the way a value travels: sanitise makes any float legal for
 * its row, sanitiseParsed does so for a double from text, and toNormalised and fromNormalised
 * convert to and from a 0 to 1 position. A change to the table usually needs a matching change
 * here.
 */
#include "params/Choices.h"
#include "params/Params.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

using pl::Kind;
using pl::params;

namespace
{
const pl::ParamInfo& row(int index)
{
    return params()[(size_t)index];
}
} // namespace

TEST(ParamTable, HasEveryParameterOnceInFixedOrder)
{
    // Stops the test on a wrong size, since the last row is read by its index just below.
    ASSERT_EQ(params().size(), 242u);
    EXPECT_EQ(row(0).id, "a_on");
    EXPECT_EQ(row(241).id, "mst_volume");

    // insert reports false for an id already present, so the failing id itself is named.
    std::set<juce::String> ids;
    for (const auto& p : params())
        EXPECT_TRUE(ids.insert(p.id).second) << "duplicate id " << p.id;

    // The named positions agree with the table itself.
    EXPECT_EQ(row(pl::pid::f1_cutoff).id, "f1_cutoff");
    // The named positions are sampled across the table because a row added or removed shifts all
    // those after it.
    EXPECT_EQ(row(pl::pid::m16_amt).id, "m16_amt");
    EXPECT_EQ(row(pl::pid::macro10).id, "macro10");
    EXPECT_EQ(row(pl::pid::arp_on).id, "arp_on");
    // Lookup by id is the reverse of a named position, and an unknown id gives -1, which must not
    // be used as an index.
    EXPECT_EQ(pl::indexOfParam("rv_mix"), pl::pid::rv_mix);
    EXPECT_EQ(pl::indexOfParam("no_such"), -1);
}

TEST(ParamTable, EveryRowIsWellFormed)
{
    for (const auto& p : params())
    {
        SCOPED_TRACE(p.id);
        // The ends must differ, because converting to a position divides by the width of the
        // range.
        EXPECT_LT(p.minValue, p.maxValue);
        EXPECT_GE(p.defaultValue, p.minValue);
        EXPECT_LE(p.defaultValue, p.maxValue);
        EXPECT_LE(p.shortName.length(), 10);
        EXPECT_EQ(p.shortName, p.shortName.toUpperCase());
        // Exact equality is meant: a legal default passes through sanitise unchanged, so a choice
        // or integer row cannot have a fractional one.
        EXPECT_EQ(pl::sanitise(p, p.defaultValue), p.defaultValue) << "default is not a legal value";
        if (p.logScale)
        {
            // The log mapping needs a ratio of the two ends, which a minimum of zero would not
            // give.
            EXPECT_GT(p.minValue, 0.0f);
        }
        if (p.kind == Kind::Choice)
        {
            EXPECT_EQ(p.minValue, 0.0f);
            // A choice value is an index into its list, so the maximum is one less than the number
            // of entries: 38 choices end at 37.
            EXPECT_EQ(p.maxValue, (float)(p.choices.size() - 1));
        }
        else
        {
            EXPECT_TRUE(p.choices.isEmpty());
        }
        if (p.kind == Kind::Toggle)
        {
            EXPECT_EQ(p.maxValue, 1.0f);
        }
    }
}

TEST(ParamTable, OscillatorsAndLfosDifferOnlyInTheirDefaults)
{
    struct Pair
    {
        int first, second;
        int count;
    };
    // Each pair gives the first row of two equal blocks and their length, and row i of one block
    // is compared with row i of the other. This works only while both blocks keep the same
    // internal order.
    for (auto [a, b, count] :
         {Pair{pl::pid::a_on, pl::pid::b_on, 16}, Pair{pl::pid::l1_shape, pl::pid::l2_shape, 8}})
        for (int i = 0; i < count; ++i)
        {
            const auto &x = row(a + i), &y = row(b + i);
            SCOPED_TRACE(x.id + " vs " + y.id);
            EXPECT_EQ(x.id.substring(3), y.id.substring(3));
            EXPECT_EQ(x.shortName, y.shortName);
            EXPECT_EQ(x.kind, y.kind);
            EXPECT_EQ(x.unit, y.unit);
            EXPECT_EQ(x.minValue, y.minValue);
            EXPECT_EQ(x.maxValue, y.maxValue);
            EXPECT_EQ(x.logScale, y.logScale);
        }

    struct Default
    {
        int index;
        float value;
    };
    // The defaults are listed by value because the block comparison above leaves them out: the
    // second oscillator starts switched off and detuned by 7, for example.
    for (auto [index, value] : {Default{pl::pid::a_on, 1},
                                {pl::pid::b_on, 0},
                                {pl::pid::a_morph, 0.4f},
                                {pl::pid::b_morph, 0.6f},
                                {pl::pid::a_fine, 0},
                                {pl::pid::b_fine, 7},
                                {pl::pid::a_level, 0.8f},
                                {pl::pid::b_level, 0.6f},
                                {pl::pid::l1_shape, 0},
                                {pl::pid::l2_shape, 1},
                                {pl::pid::l1_rate, 4.5f},
                                {pl::pid::l2_rate, 0.3f},
                                {pl::pid::l1_mode, 0},
                                {pl::pid::l2_mode, 1}})
        EXPECT_FLOAT_EQ(row(index).defaultValue, value) << row(index).id;
}

TEST(ParamTable, MatrixSlotsDefaultToNothingButTheVibratoSlot)
{
    // Slots count from 0 while ids and names count from 1, so slot 15 is the one called m16.
    for (int slot = 0; slot < pl::kNumModSlots; ++slot)
    {
        const auto& src = row(pl::pid::modSlotSource(slot));
        const auto& via = row(pl::pid::modSlotVia(slot));
        const auto& dst = row(pl::pid::modSlotDest(slot));
        const auto& amt = row(pl::pid::modSlotAmount(slot));
        const juce::String prefix = "m" + juce::String(slot + 1);
        EXPECT_EQ(src.id, prefix + "_src");
        EXPECT_EQ(via.name, "Mod " + juce::String(slot + 1) + " Via");
        EXPECT_EQ(dst.choices.size(), 38);
        EXPECT_EQ(amt.minValue, -1.0f);

        // Slot 15 is preset so that LFO 1 reaches the pitch by way of the mod wheel, at an amount
        // of 0.04. The other slots have no source, via or destination and an amount of zero.
        const bool vibrato = slot == 15;
        // The default is stored as a float index, so it is turned into its text. Comparing texts
        // also catches a choice list that was reordered under an unchanged index.
        EXPECT_EQ(src.choices[(int)src.defaultValue], vibrato ? "LFO 1" : "NONE");
        EXPECT_EQ(via.choices[(int)via.defaultValue], vibrato ? "MOD WHEEL" : "NONE");
        EXPECT_EQ(dst.choices[(int)dst.defaultValue], vibrato ? "PITCH" : "NONE");
        EXPECT_FLOAT_EQ(amt.defaultValue, vibrato ? 0.04f : 0.0f);
    }
}

TEST(ParamTable, RandomizableTogglesAreExactlyTheLoopAndSyncSwitches)
{
    // Collecting the flagged toggles from the table and comparing whole sets catches both a switch
    // wrongly added and one wrongly dropped.
    std::set<juce::String> randomizableToggles;
    for (const auto& p : params())
        if (p.kind == Kind::Toggle && p.randomizable) randomizableToggles.insert(p.id);
    EXPECT_EQ(randomizableToggles,
              (std::set<juce::String>{"me_loop", "l1_sync", "l2_sync", "gy_sync", "dl_sync"}));
}

TEST(ParamTable, UnusualRangesAreKept)
{
    struct Range
    {
        int index;
        float lo, hi;
        bool log;
    };
    // A host stores positions from 0 to 1, so changing an end or the log flag changes what a saved
    // position means. The cutoff at 0.5 is about 632 Hz on its log range but would be 10010 Hz on
    // an even one.
    for (auto [index, lo, hi, log] : {Range{pl::pid::l1_delay, 0, 5, false},
                                      {pl::pid::l2_delay, 0, 5, false},
                                      {pl::pid::rv_pre, 0, 0.25f, false},
                                      {pl::pid::arp_gate, 0.05f, 1, false},
                                      {pl::pid::arp_swing, 0, 0.75f, false},
                                      {pl::pid::ch_fb, -0.9f, 0.9f, false},
                                      {pl::pid::mst_width, 0, 2, false},
                                      {pl::pid::v_poly, 1, 32, false},
                                      {pl::pid::f1_cutoff, 20, 20000, true},
                                      {pl::pid::amp_a, 0.0005f, 20, true},
                                      {pl::pid::gy_burst, 0.05f, 10, true},
                                      {pl::pid::rv_decay, 0.2f, 40, true}})
    {
        SCOPED_TRACE(row(index).id);
        EXPECT_FLOAT_EQ(row(index).minValue, lo);
        EXPECT_FLOAT_EQ(row(index).maxValue, hi);
        EXPECT_EQ(row(index).logScale, log);
    }
}

TEST(ParamTable, SanitisingFollowsTheKind)
{
    // NaN compares false with everything, so a clamp cannot be relied on to catch it; non-finite
    // input needs its own test first.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        int index;
        float in, out;
    };
    // The order is finite check, clamp, then rounding for the stepped kinds: 99 for a_wave is held
    // to 23, and 2.5 becomes 3. A toggle turns on at exactly 0.5.
    for (auto [index, in, out] : {
             Case{pl::pid::a_morph, nan, 0.4f},      // non-finite takes the default
             Case{pl::pid::a_morph, inf, 0.4f},      // ... before clamping, not the top of the range
             Case{pl::pid::a_morph, -inf, 0.4f},     //
             Case{pl::pid::a_morph, 0.333f, 0.333f}, // continuous values are never rounded
             Case{pl::pid::a_morph, 7.0f, 1.0f},     // clamped
             Case{pl::pid::a_wave, 2.5f, 3.0f},      // choices round halves away from zero
             Case{pl::pid::a_wave, 99.0f, 23.0f},    //
             Case{pl::pid::a_semi, -2.5f, -3.0f},    // integers too
             Case{pl::pid::a_semi, -2.4f, -2.0f},    //
             Case{pl::pid::a_on, 0.5f, 1.0f},        // toggles
             Case{pl::pid::a_on, 0.49f, 0.0f},       //
             Case{pl::pid::f1_cutoff, 0.0f, 20.0f}   // below a log range
         })
    {
        SCOPED_TRACE(row(index).id + " " + juce::String(in));
        EXPECT_FLOAT_EQ(pl::sanitise(row(index), in), out);
    }
}

TEST(ParamTable, ParsedValuesNoFloatCanHoldCountAsNonFinite)
{
    const auto& morph = row(pl::pid::a_morph);
    // The largest float is about 3.4e38. Converting a larger double is undefined in C++, so the
    // size has to be checked before narrowing. 3.0e38 still fits and is therefore clamped to 1,
    // not replaced by the default.
    const double huge = 1e39; // beyond the float range, so not even convertible
    EXPECT_FLOAT_EQ(pl::sanitiseParsed(morph, huge), morph.defaultValue);
    EXPECT_FLOAT_EQ(pl::sanitiseParsed(morph, -huge), morph.defaultValue);
    EXPECT_FLOAT_EQ(pl::sanitiseParsed(morph, std::numeric_limits<double>::quiet_NaN()), morph.defaultValue);
    EXPECT_FLOAT_EQ(pl::sanitiseParsed(morph, 3.0e38), 1.0f) << "a float, merely out of range: clamped";
    EXPECT_FLOAT_EQ(pl::sanitiseParsed(morph, 0.25), 0.25f);
    // Once it fits a float, a parsed value follows the same rounding as any other.
    EXPECT_FLOAT_EQ(pl::sanitiseParsed(row(pl::pid::a_wave), 2.5), 3.0f);
}

TEST(ParamTable, NormalisedPositionAndItsInverse)
{
    // On a log row the value is min * (max / min)^t, so 0.5 gives 20 * 1000^0.5, about 632.46.
    const auto& cutoff = row(pl::pid::f1_cutoff);
    EXPECT_FLOAT_EQ(pl::fromNormalised(cutoff, 0.0f), 20.0f);
    EXPECT_FLOAT_EQ(pl::fromNormalised(cutoff, 1.0f), 20000.0f);
    EXPECT_NEAR(pl::fromNormalised(cutoff, 0.5f), std::sqrt(20.0 * 20000.0), 0.01);
    EXPECT_EQ(pl::toNormalised(cutoff, 5.0f), 0.0f);     // raised to the minimum first
    EXPECT_EQ(pl::toNormalised(cutoff, 0.0f), 0.0f);     // no log of zero
    EXPECT_EQ(pl::toNormalised(cutoff, 40000.0f), 1.0f); // clamped above
    // Here NaN becomes position 0, unlike sanitise, which would answer with the default.
    EXPECT_EQ(pl::toNormalised(cutoff, std::numeric_limits<float>::quiet_NaN()), 0.0f);

    // An even range from -1 to 1 puts zero in the middle, and a quarter of the way is -1 + 0.25 *
    // 2 = -0.5.
    const auto& pan = row(pl::pid::a_pan);
    EXPECT_FLOAT_EQ(pl::toNormalised(pan, 0.0f), 0.5f);
    EXPECT_FLOAT_EQ(pl::fromNormalised(pan, 0.25f), -0.5f);

    // Round trips hold for every row.
    for (const auto& p : params())
        for (float t : {0.0f, 0.1f, 0.5f, 0.9f, 1.0f})
            EXPECT_NEAR(pl::toNormalised(p, pl::fromNormalised(p, t)), t, 1e-5f) << p.id;
}

TEST(ParamTable, SnapshotIsJustTheValues)
{
    // Checked at compile time: a snapshot is one float per row with no other members or padding.
    // Adding a parameter means changing this count along with the table size above.
    static_assert(sizeof(pl::Snapshot) == 242 * sizeof(float));
    pl::Snapshot snap;
    snap[pl::pid::f1_cutoff] = 440.0f;
    // Indexing and the values array reach the same storage, so either may be used.
    EXPECT_EQ(snap.values[(size_t)pl::pid::f1_cutoff], 440.0f);
}
