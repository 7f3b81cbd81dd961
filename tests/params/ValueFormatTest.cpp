/*
 * Fixes the exact text shown for a value, unit by unit. Each test hands expectTexts a list of rows
 * by table index, and the helper looks up the parameter and compares the result of formatValue.
 * Most lists mix ordinary values with ones at a switch of unit, a rounding tie or zero, since that
 * is where the texts change form. The last tests cover parameters without a unit or choices, and
 * the zero trimming by itself.
 */
#include "params/Params.h"
#include "params/ValueFormat.h"

#include <gtest/gtest.h>

namespace
{
struct Case
{
    int index;
    float value;
    const char* expected;
    // Most cases want the full text, so they may leave this out; true asks for the short form
    // without its unit, "+7" instead of "+7 st".
    bool compact = false;
};

void expectTexts(std::initializer_list<Case> cases)
{
    // All cases fail on the same source line, so the message has to name the parameter and the
    // value.
    for (const auto& c : cases)
        EXPECT_EQ(pl::formatValue(pl::params()[(size_t)c.index], c.value, c.compact), c.expected)
            << pl::params()[(size_t)c.index].id << " at " << c.value;
}
} // namespace

using namespace pl::pid;

TEST(ValueFormat, ChoicesTogglesAndIntegers)
{
    // Values need not be legal: choices are rounded and held to the list, so 2.5 shows entry 3 and
    // -5 the first. A toggle reads "ON" only above 0.5, whereas sanitise already turns exactly 0.5
    // into 1. One voice takes the singular, and a zero gets no sign.
    expectTexts({
        {a_wave, 0, "BASALT"},
        {a_wave, 2.4f, "PRISMATIC"},
        {a_wave, 2.5f, "SULFUR"},
        {a_wave, 99, "RIVERSIDE"},
        {a_wave, -5, "BASALT"},
        {st_on, 0.5f, "OFF"},
        {st_on, 0.51f, "ON"},
        {a_semi, 7, "+7 st"},
        {a_semi, 7, "+7", true},
        {a_semi, -12, "-12 st"},
        {a_semi, 0, "0 st"},
        {a_voices, 1, "1 VOICE"},
        {v_poly, 16, "16 VOICES"},
        {v_oct, 2, "+2 OCT"},
        {v_oct, 0, "0 OCT"},
        {v_oct, -1, "-1 OCT"},
        {arp_oct, 3, "3"},
        {v_bend, 2.5f, "+3 st"},
    });
}

TEST(ValueFormat, PercentagesPanAndCentsRoundTiesToEven)
{
    // A tie goes to the even neighbour: pan 0.025 is 2.5 and shows R2, while 0.035 is 3.5 and
    // shows R4. Pan 0.005 therefore rounds to 0 and reads CENTER, and 0.5 ct loses its sign along
    // with its value.
    expectTexts({
        {a_morph, 0.25f, "25%"},
        {mst_width, 1.5f, "150%"},
        {f1_env, 0.3f, "+30%"},
        {f1_env, -1, "-100%"},
        {f1_env, 0, "0%"},
        {a_pan, -0.4f, "L40"},
        {a_pan, 0.004f, "CENTER"},
        {a_pan, 1, "R100"},
        {a_pan, 0.005f, "CENTER"},
        {a_pan, 0.025f, "R2"},
        {a_pan, 0.035f, "R4"},
        {a_fine, 7, "+7 ct"},
        {a_fine, -100, "-100 ct"},
        {a_fine, 0.5f, "0 ct"},
        {a_fine, 1.5f, "+2 ct"},
    });
}

TEST(ValueFormat, Frequencies)
{
    // The unit is chosen before rounding, so 999.6 stays in Hz and reads "1000 Hz", while 1000
    // itself becomes "1 kHz". The decimals shrink as the number grows: 1234 gives 1.23 and 12345
    // gives 12.3.
    expectTexts({
        {f1_cutoff, 12000, "12 kHz"},
        {f1_cutoff, 2500, "2.5 kHz"},
        {f1_cutoff, 1234, "1.23 kHz"},
        {f1_cutoff, 1000, "1 kHz"},
        {f1_cutoff, 999.6f, "1000 Hz"},
        {f1_cutoff, 440.4f, "440 Hz"},
        {f1_cutoff, 12345, "12.3 kHz"},
        {l1_rate, 4.5f, "4.5 Hz"},
        {l1_rate, 0.02f, "0.02 Hz"},
        {l1_rate, 10, "10 Hz"},
    });
}

TEST(ValueFormat, Times)
{
    // Times below one second are shown in milliseconds. Trailing zeros go, so 0.003 reads "3 ms",
    // but zero itself keeps its decimal as "0.0 ms". 9.999 rounds up to "10 s".
    expectTexts({
        {amp_a, 0.0005f, "0.5 ms"},
        {amp_a, 0.0009f, "0.9 ms"},
        {amp_a, 0.003f, "3 ms"},
        {amp_a, 0.0125f, "12.5 ms"},
        {amp_r, 0.35f, "350 ms"},
        {amp_r, 0.1f, "100 ms"},
        {amp_r, 1, "1 s"},
        {rv_decay, 2.8f, "2.8 s"},
        {amp_d, 20, "20 s"},
        {amp_d, 9.999f, "10 s"},
        {amp_d, 12.34f, "12.3 s"},
        {l1_delay, 0, "0.0 ms"},
    });
}

TEST(ValueFormat, SemitonesAndDecibels)
{
    // The sign follows the rounded value, so 0.04 st and -0.04 dB show no sign. Decibels always
    // keep one decimal, while whole semitones drop it. The tie at 1.25 dB goes up to 1.3, not to
    // the even digit as percentages do.
    expectTexts({
        {sp_tune, 7, "+7 st"},
        {sp_tune, -2.5f, "-2.5 st"},
        {sp_tune, 7, "+7", true},
        {sp_tune, 0.04f, "0 st"},
        {mst_volume, -3, "-3.0 dB"},
        {eq_low, 0, "0.0 dB"},
        {eq_low, 1.25f, "+1.3 dB"},
        {eq_low, 12, "+12.0 dB"},
        {eq_low, -0.04f, "0.0 dB"},
    });
}

TEST(ValueFormat, UnitlessContinuousValuesAreTrimmed)
{
    // A default-made ParamInfo is continuous and has no unit, a combination tested here without
    // relying on a table row.
    pl::ParamInfo plain;
    EXPECT_EQ(pl::formatValue(plain, 0.5f, false), "0.5");
    EXPECT_EQ(pl::formatValue(plain, 3.0f, false), "3");

    // With no choices there is no entry to show, so the result is an empty text and the list is
    // not indexed.
    pl::ParamInfo emptyChoice;
    emptyChoice.kind = pl::Kind::Choice;
    EXPECT_EQ(pl::formatValue(emptyChoice, 0.0f, false), "");
}

TEST(ValueFormat, TrimZeros)
{
    // Only zeros after a decimal point may go, and the point goes with them when nothing is left:
    // "100" stays whole, "3.00" becomes "3", and the inner zero of "10.05" is kept.
    for (auto [in, out] : std::initializer_list<std::pair<const char*, const char*>>{
             {"100", "100"}, {"2.50", "2.5"}, {"3.00", "3"}, {"0.0", "0"}, {"10.05", "10.05"}, {"", ""}})
        EXPECT_EQ(pl::trimZeros(in), out) << in;
}
