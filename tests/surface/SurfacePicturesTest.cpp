// The pictures in the parameter displays' corner (x 80-127, y 10-25): which
// parameters carry which picture, and the points each picture passes
// through, computed here from the documented formulas.

#include "ScreenSketch.h"

#include "dsp/voice/Spring.h"
#include "params/ParamIds.h"
#include "params/Pages.h"
#include "surface/SurfacePictures.h"

#include <gtest/gtest.h>

#include <cmath>

namespace pl::test
{
namespace
{

// Draws single parameter screens on a sketch canvas and compares their corner pixels with points
// that the tests work out again from their own formulas. A test fills the fixture's parameter
// values first, then drawParam renders one parameter and pictureArea keeps the lit pixels of the
// corner. Helpers such as lfoY, sineCycleAt and filterLevel give the expected curve, and
// roundHalfAway turns it into pixel rows. Curve tests mostly ask that the expected points are lit
// and would accept extra pixels, while the level line, the idle geyser and the spring are compared
// as whole pixel sets.
constexpr double kTwoPi = 6.283185307179586;

// Halves go away from zero on both sides: 3.5 gives 4 and -3.5 gives -4. The expected rows depend
// on this, so truncation or rounding half to even would move points by a pixel.
int roundHalfAway(double v)
{
    return (int)std::lround(v);
}

// The picture area of a parameter display.
PixelSet pictureArea(const PixelSet& set)
{
    // Column 79 belongs to the area because the wave's line starts there, one column before the
    // first sample. Row 9 is cut off, so a test that needs it has to clip for itself.
    return within(set, 79, 10, 127, 25);
}

// Goes straight to the screen function with a parameter index, so no page has to be found that
// shows the parameter. Each call starts on a fresh canvas and reads the fixture as it stands, so
// values must be set before the call.
PixelSet drawParam(ScreenFixture& f, int param)
{
    OledCanvas canvas(32);
    screens::drawParamScreen(canvas, 1, param, "T", f.view, f.sources);
    return litPixels(canvas);
}

TEST(Pictures, EachParameterBlockCarriesItsPictureAndOthersNone)
{
    // Blocks by table position: oscillators 0-31, Spring 46-54, filters
    // 55-71, envelopes 72-90, LFOs 91-106, geyser 107-115.
    const auto expectPicture = [](int p) { return (p >= 0 && p <= 31) || (p >= 46 && p <= 115); };
    for (int param = 0; param < kNumParams; ++param)
    {
        ScreenFixture f;
        f.sources.formatText = [](int, float, bool)
        { return juce::String("1"); }; // keeps clear of the corner
        f.sources.values[pid::a_on] = 1.0f;
        f.sources.values[pid::b_on] = 1.0f;
        const bool drawn = !pictureArea(drawParam(f, param)).empty();
        EXPECT_EQ(drawn, expectPicture(param)) << params()[(size_t)param].id;
        // The predicate is checked beside the pixels, so hasPicture cannot drift from what is
        // really drawn.
        EXPECT_EQ(screens::hasPicture(param), expectPicture(param)) << params()[(size_t)param].id;
    }
}

// Gives the row where an LFO shape should pass at phase t. Row 18 is the zero line and the swing
// is 7 rows, so +1 lands on row 11 and -1 on row 25. The phase must stay below 1, because t = 1
// would index past the end of the step table.
int lfoY(int shape, double t)
{
    const double steps[8] = {0.6, -0.3, 0.9, -0.8, 0.1, 0.7, -0.6, -0.1};
    const double wander[5] = {0.2, 0.9, -0.5, 0.4, 0.2};
    double v = 0.0;
    switch (shape)
    {
        case 0:
            v = std::sin(kTwoPi * t);
            break;
        case 1:
            v = t < 0.5 ? 4 * t - 1 : 3 - 4 * t;
            break;
        case 2:
            v = 2 * t - 1;
            break;
        case 3:
            v = 1 - 2 * t;
            break;
        case 4:
            v = t < 0.5 ? 1 : -1;
            break;
        case 5:
            // Eight held steps over 48 columns make 6 columns each. At t = 0.25 the index is 2,
            // the value 0.9, and the row 18 - round(6.3) = 12.
            v = steps[(int)std::floor(8 * t)];
            break;
        default:
        {
            // Eases between neighbouring points with a half cosine. At t = 0.125, q is 0 and u is
            // 0.5, so v = 0.2 + 0.7 / 2 = 0.55 and the row is 14. The first and last points are
            // equal, so the cycle closes without a jump.
            const int q = (int)std::floor(4 * t);
            const double u = 4 * t - q;
            v = wander[q] + (wander[q + 1] - wander[q]) * (1 - std::cos(M_PI * u)) / 2;
        }
    }
    return 18 - roundHalfAway(7 * v);
}

TEST(Pictures, LfoShapesPassThroughTheirPoints)
{
    const int firstY[7] = {18, 25, 25, 11, 11, 14, 17}; // as documented
    for (int lfo = 0; lfo < 2; ++lfo)
        for (int shape = 0; shape < 7; ++shape)
        {
            ScreenFixture f;
            const int shapeParam = lfo == 0 ? pid::l1_shape : pid::l2_shape;
            f.sources.values[shapeParam] = (float)shape;
            // Draws the parameter after the shape, which shows that the picture follows the
            // block's shape value whichever of its parameters is on screen.
            const PixelSet area = pictureArea(drawParam(f, shapeParam + 1));
            // Holds the test's own formula against the fixed table, so a slip in lfoY shows up
            // apart from a fault in the drawing.
            EXPECT_EQ(lfoY(shape, 0.0), firstY[shape]);
            EXPECT_TRUE(lit(area, 80, firstY[shape])) << "shape " << shape;
            for (int j = 0; j < 48; ++j)
                EXPECT_TRUE(lit(area, 80 + j, lfoY(shape, j / 48.0))) << "shape " << shape << " j " << j;
            // Unlike the wave picture, the LFO line must not start a column early.
            EXPECT_TRUE(within(area, 79, 10, 79, 25).empty()) << "shape " << shape;
        }
}

// One sine cycle read the way the wave picture reads a frame: 64 samples at
// every fourth of 256, linearly between them, wrapping.
double sineCycleAt(double t)
{
    // The cap keeps i at 63 or below when a warp returns exactly 1, as mirror does at t = 0.5.
    // From sample 63 the line then runs on to sample 0.
    const double at = std::min(t, 0.9999) * 64.0;
    const int i = (int)at;
    const double a = std::sin(kTwoPi * i / 64.0), b = std::sin(kTwoPi * ((i + 1) % 64) / 64.0);
    return a + (b - a) * (at - i);
}

TEST(Pictures, WavePassesThroughTheWarpedCycle)
{
    struct Case
    {
        const char* what;
        int mode;
        float amount;
        std::function<double(double)> warp;
    };
    const Case cases[] = {
        {"off", 0, 1.0f, [](double t) { return t; }},
        {"bend", 1, 1.0f,
         [](double t)
         {
             const double u = 2 * t - 1;
             return 0.5 * (1 + u * (0.05 + 0.95 * u * u));
         }},
        {"pwm", 2, 0.5f,
         [](double t)
         {
             // The first half of the cycle is squeezed into the first 26 percent of the picture
             // and the second half stretched over the rest: t = 0.13 reads the cycle at 0.25.
             const double p = 0.26;
             return t < p ? 0.5 * t / p : 0.5 + 0.5 * (t - p) / (1 - p);
         }},
        {"mirror", 3, 1.0f, [](double t) { return t < 0.5 ? 2 * t : 2 - 2 * t; }},
        {"sync", 4, 0.5f,
         [](double t)
         {
             // Four and a half runs fit across the picture, each restarting from phase 0: t = 0.5
             // gives 2.25, which reads the cycle at 0.25.
             const double s = t * 4.5;
             return s - std::floor(s);
         }},
        {"fm draws plain", 5, 1.0f, [](double t) { return t; }},
    };
    for (const auto& c : cases)
    {
        // Both oscillators keep the same order after their switch, with the warp amount at +3 and
        // the mode at +4. No frames are set here, so the expected sine rests on the fixture's own
        // frame source.
        for (const int first : {(int)pid::a_on, (int)pid::b_on})
        {
            ScreenFixture f;
            f.sources.values[first] = 1.0f;
            f.sources.values[first + 3] = c.amount;
            f.sources.values[first + 4] = (float)c.mode;
            const PixelSet area = pictureArea(drawParam(f, first + 2));
            const int y0 = 18 - roundHalfAway(7 * sineCycleAt(c.warp(0.0)));
            EXPECT_TRUE(lit(area, 79, y0)) << c.what; // the line starts a column early
            for (int j = 0; j < 48; ++j)
                EXPECT_TRUE(lit(area, 80 + j, 18 - roundHalfAway(7 * sineCycleAt(c.warp(j / 48.0)))))
                    << c.what << " j " << j;
        }
    }
}

TEST(Pictures, WaveMixesTheTwoFramesAroundTheMorph)
{
    // Frames holding a constant f / 31: the mix of the two frames around
    // the morph position is the morph itself, a level line.
    std::vector<std::vector<float>> frames(32);
    // Each frame is level at its own height, so the row alone tells the mix. Morph 0.25 lies at
    // frame 7.75, and a quarter of 7/31 plus three quarters of 8/31 is 0.25, which gives row 18 -
    // round(1.75) = 16.
    for (int k = 0; k < 32; ++k)
        frames[(size_t)k].assign(257, (float)k / 31.0f);
    for (const auto& [morph, y] :
         {std::pair{0.0f, 18}, std::pair{0.25f, 16}, std::pair{1.0f, 11}, std::pair{2.0f, 11}})
    {
        ScreenFixture f;
        // Starts at a table number that cannot be right, so the last check also fails if the frame
        // source is never asked.
        int lastTable = -1;
        f.sources.frames = [&](int table, int frame)
        {
            lastTable = table;
            return frames[(size_t)frame].data();
        };
        f.sources.values[pid::a_on] = 1.0f;
        f.sources.values[pid::a_wave] = 30.0f; // beyond the last table: clamped
        f.sources.values[pid::a_morph] = morph;
        const PixelSet area = pictureArea(drawParam(f, pid::a_morph));
        // Whole-area equality also rules out stray pixels. Morph 2.0 must give the same row as
        // 1.0, so the morph is clamped as well.
        EXPECT_EQ(area, rectangle(79, y, 49, 1, 32)) << "morph " << morph;
        EXPECT_EQ(lastTable, 23);
    }
}

TEST(Pictures, SwitchedOffBlocksAreHatched)
{
    struct Case
    {
        int param, onParam, bottom;
    };
    const Case cases[] = {{pid::a_morph, pid::a_on, 25},
                          {pid::b_semi, pid::b_on, 25},
                          {pid::f1_reso, pid::f1_on, 25},
                          {pid::f2_type, pid::f2_on, 25},
                          {pid::sp_tone, pid::sp_on, 24}};
    for (const auto& c : cases)
    {
        ScreenFixture f;
        f.sources.values[c.onParam] = 1.0f;
        const PixelSet on = pictureArea(drawParam(f, c.param));
        f.sources.values[c.onParam] = 0.0f;
        const PixelSet off = pictureArea(drawParam(f, c.param));
        for (int x = 80; x <= 127; ++x)
            for (int y = 10; y <= 25; ++y)
            {
                // Hatching darkens the even columns and leaves the odd ones as they were. For the
                // Spring it stops at row 24, so the ground line in row 25 stays whole.
                const bool cleared = x % 2 == 0 && y <= c.bottom;
                EXPECT_EQ(lit(off, x, y), cleared ? false : lit(on, x, y))
                    << params()[(size_t)c.param].id << " at " << x << "," << y;
            }
    }
}

TEST(Pictures, EnvelopeCornersFollowTheStageLengths)
{
    // A = D = R = 0: every stage 0.15, scale 45 / (0.45 + 0.55) = 45, so
    // attack and decay 7 columns, sustain 25; sustain 0.5 sits at row
    // 25 - round(7.5) = 17. Curve 0 draws straight stages.
    for (const int first : {(int)pid::amp_a, (int)pid::fe_a, (int)pid::me_a})
    {
        // Four passes edit one stage each. The fifth shows velocity, where no stage may be
        // emphasised.
        for (int edited = 0; edited < 5; ++edited)
        {
            ScreenFixture f;
            f.sources.values[first] = 0.0f;
            f.sources.values[first + 1] = 0.0f;
            f.sources.values[first + 2] = 0.5f;
            f.sources.values[first + 3] = 0.0f;
            f.sources.values[first + 4] = 0.0f;
            const int param = edited < 4 ? first + edited : first + 5; // 5: velocity, no stage
            // The thick attack's second line reaches row 9, above the area.
            const PixelSet area = within(drawParam(f, param), 79, 9, 127, 25);
            for (const auto& [x, y] : {std::pair{80, 25}, std::pair{87, 10}, std::pair{94, 17},
                                       std::pair{119, 17}, std::pair{125, 25}, std::pair{100, 17}})
                EXPECT_TRUE(lit(area, x, y)) << x << "," << y;
            // Straight pieces: the attack's fourth of eight ends at
            // (80 + round(3.5), 25 - round(7.5)).
            EXPECT_TRUE(lit(area, 84, 17));
            // The stage being edited is drawn a row higher as well.
            EXPECT_EQ(lit(area, 80, 24) && lit(area, 87, 9), edited == 0) << "attack " << first;
            // The end of the decay is also the start of the flat sustain part, so editing either
            // stage thickens this point.
            EXPECT_EQ(lit(area, 94, 16), edited == 1 || edited == 2) << "decay end " << first;
            EXPECT_EQ(lit(area, 110, 16), edited == 2) << "sustain " << first;
            EXPECT_EQ(lit(area, 125, 24), edited == 3) << "release " << first;
            if (edited == 2) // a disc of radius 1 in the middle of the flat part (x 106 or 107)
                EXPECT_TRUE(lit(area, 106, 18) || lit(area, 107, 18));
            else
                EXPECT_FALSE(lit(area, 106, 18) || lit(area, 107, 18));
        }
    }
}

TEST(Pictures, EnvelopeCurveBendsTheStages)
{
    // Curve 1: k = 8; after 1/8 of the attack the height is
    // (1 - e^-1) / (1 - e^-8) of the rise.
    ScreenFixture f;
    const int first = pid::amp_a;
    f.sources.values[first] = 1.0f;
    f.sources.values[first + 1] = 0.0f;
    f.sources.values[first + 2] = 1.0f;
    f.sources.values[first + 3] = 0.0f;
    f.sources.values[first + 4] = 1.0f;
    // An attack value of 1 makes the stage log10(41) + 0.15 = 1.763 long. The scale is then 45 /
    // 2.613 = 17.2 and the attack 30 columns wide, so its first point, i = 1, lies at x 84, row
    // 16.
    const double a = std::log10(41.0) + 0.15, d = 0.15, r = 0.15;
    const double scale = 45.0 / (a + d + r + 0.55);
    const int width = roundHalfAway(a * scale);
    const double k = 8.0;
    // Drawn through velocity, so no stage is thickened and the curve stands alone.
    const PixelSet area = pictureArea(drawParam(f, pid::amp_vel));
    for (int i = 1; i <= 8; ++i)
    {
        const double frac = (1 - std::exp(-k * i / 8.0)) / (1 - std::exp(-k));
        EXPECT_TRUE(lit(area, 80 + roundHalfAway(width * i / 8.0), 25 - roundHalfAway(15 * frac))) << i;
    }
}

// Returns a linear gain, not decibels, and needs both frequencies above zero for the logarithm. At
// the cutoff g is 1 and the resonance bump reaches its full 2.6 q, so type 0 with q = 0 gives
// 0.707 there. Type 5 falls to exactly 0 at the cutoff, so the caller must set a floor before
// taking a logarithm.
double filterLevel(int type, double f, double cutoff, double q)
{
    const double g = f / cutoff, l2 = std::log2(g), bump = 2.6 * q * std::exp(-10 * l2 * l2);
    switch (type)
    {
        case 0:
            return 1 / std::sqrt(std::pow(g, 8) + 1) + bump;
        case 1:
            return 1 / std::sqrt(std::pow(g, 4) + 1) + bump;
        case 2:
            return (q + 1) * std::exp(-l2 * l2 * (8 * q + 1.5));
        case 3:
            return 1 / std::sqrt(1 + std::pow(g, -4)) + bump;
        case 4:
            return 1 / std::sqrt(1 + std::pow(g, -8)) + bump;
        case 5:
            return 1 - std::exp(-l2 * l2 * (20 * q + 3));
        case 6:
            return 1 + 1.5 * bump;
        case 7:
        {
            double s = 0.15;
            // Three peaks stand at fixed multiples of the cutoff on a floor of 0.15, and resonance
            // plays no part.
            for (double m : {0.6, 1.2, 2.6})
                s += std::exp(-18 * std::pow(std::log2(f / (m * cutoff)), 2));
            return s;
        }
        case 8:
            return 0.55 + 0.45 * (q + 0.3) * std::cos(6.2832 * g);
        default:
            return 0.55 - 0.45 * (q + 0.3) * std::cos(6.2832 * g);
    }
}

TEST(Pictures, FilterResponsePassesThroughItsPointsAndMarksTheCutoff)
{
    struct Case
    {
        bool second;
        int type;  // the filter's own type number
        int drawn; // the filter-1 response it is drawn as
        float cutoff, reso;
    };
    // Filter 2 counts its types differently: its numbers 0 to 4 are drawn as responses 1, 2, 3, 5
    // and 6, so passing its number straight through would draw the wrong curve.
    const Case cases[] = {
        {false, 0, 0, 1000.0f, 0.0f}, {false, 1, 1, 400.0f, 0.7f}, {false, 2, 2, 2000.0f, 0.3f},
        {false, 3, 3, 5000.0f, 0.5f}, {false, 4, 4, 100.0f, 0.0f}, {false, 5, 5, 1000.0f, 0.2f},
        {false, 6, 6, 800.0f, 0.9f},  {false, 7, 7, 700.0f, 0.0f}, {false, 8, 8, 300.0f, 0.4f},
        {false, 9, 9, 300.0f, 0.4f},  {true, 0, 1, 1000.0f, 0.5f}, {true, 1, 2, 1000.0f, 0.5f},
        {true, 2, 3, 1000.0f, 0.5f},  {true, 3, 5, 1000.0f, 0.5f}, {true, 4, 6, 1000.0f, 0.5f},
    };
    for (const auto& c : cases)
    {
        ScreenFixture f;
        const int first = c.second ? pid::f2_on : pid::f1_on;
        f.sources.values[first] = 1.0f;
        f.sources.values[first + 1] = (float)c.type;
        f.sources.values[first + 2] = c.cutoff;
        f.sources.values[first + 3] = c.reso;
        const PixelSet area = pictureArea(drawParam(f, first + 2));
        for (int i = 0; i < 48; ++i)
        {
            // The 48 columns run evenly in pitch from 20 Hz to 20 kHz, which is why the exponent
            // divides by 47.
            const double freq = 20.0 * std::pow(1000.0, i / 47.0);
            const double level = filterLevel(c.drawn, freq, c.cutoff, c.reso);
            // The 16 rows span +6 dB at row 10 to -30 dB at row 25, and levels outside are held at
            // the edge. A gain of 1 is 0 dB: 6 / 36 * 15 = 2.5 rounds to 3, so row 13.
            const int y =
                10 +
                std::clamp(roundHalfAway((-20 * std::log10(std::max(level, 0.0001)) + 6) / 36 * 15), 0, 15);
            EXPECT_TRUE(lit(area, 80 + i, y))
                << (c.second ? "filter 2 type " : "filter 1 type ") << c.type << " i " << i;
        }
        // The divisor is the natural logarithm of 1000, the width of the range. A cutoff of 1000
        // Hz gives 3.912 / 6.908 * 47 = 26.6, so the mark stands at x 107, lit on every second
        // row.
        const int markX = 80 + roundHalfAway(std::log(c.cutoff / 20.0) / 6.9077554 * 47);
        for (int y = 10; y <= 24; y += 2)
            EXPECT_TRUE(lit(area, markX, y)) << "cutoff mark at " << markX << "," << y;
    }
}

TEST(Pictures, GeyserShowsGroundVentAndItsSpray)
{
    ScreenFixture f;
    f.sources.values[pid::gy_on] = 0.0f;
    PixelSet expected = rectangle(80, 25, 48, 1, 32);
    for (int x = 101; x < 108; ++x)
        expected.insert({x, 24});
    expected.insert({104, 22});
    expected.insert({105, 20});
    EXPECT_EQ(pictureArea(drawParam(f, pid::gy_burst)), expected);

    // On: dots above the vent, no higher than round((0.35 + 0.65 burst) 13)
    // and no wider than (0.25 + 0.55 turbulence) x height + 1.5.
    const auto& burstInfo = params()[(size_t)pid::gy_burst];
    for (const auto& [burst, turbulence] :
         {std::pair{0.0f, 0.0f}, std::pair{1.0f, 1.0f}, std::pair{0.5f, 0.3f}})
    {
        f.sources.values[pid::gy_on] = 1.0f;
        // Burst is converted from its normalised position to the parameter's own range, since the
        // height formula works on the normalised value.
        f.sources.values[pid::gy_burst] = fromNormalised(burstInfo, burst);
        f.sources.values[pid::gy_turb] = turbulence;
        // Stops at row 23, so the vent and the ground line are not counted as spray.
        const PixelSet spray = within(pictureArea(drawParam(f, pid::gy_on)), 79, 10, 127, 23);
        // Burst 0 allows 5 rows, 0.5 allows 9 and 1 allows all 13.
        const int tallest = roundHalfAway((0.35 + 0.65 * burst) * 13);
        EXPECT_GE(spray.size(), 5u);
        int highest = 99;
        for (const auto& [x, y] : spray)
        {
            const int height = 23 - y;
            EXPECT_LE(height, tallest) << burst;
            // The margin is 2.0 where the formula has 1.5, which leaves half a column for rounding
            // to whole pixels.
            EXPECT_LE(std::abs(x - 104), (0.25 + 0.55 * turbulence) * height + 2.0) << x << "," << y;
            highest = std::min(highest, y);
        }
        EXPECT_LE(23 - highest, tallest);
        EXPECT_GE(23 - highest, tallest - 3) << "the spray reaches near its height";
    }
}

TEST(Pictures, SpringPartialsStandAtTheirRatios)
{
    struct Case
    {
        int model;
        float structure, tone;
    };
    const Case cases[] = {{7, 0.5f, 1.0f}, {0, 0.5f, 0.0f}, {1, 0.5f, 0.5f}, {2, 0.5f, 0.3f},
                          {5, 1.0f, 0.0f}, {3, 0.0f, 1.0f}, {6, 0.5f, 0.7f}, {4, 0.8f, 0.2f}};
    const float ratios[8][8] = {{1, 2, 3, 4, 5, 6, 7, 8},
                                {1, 3, 5, 7, 9, 11, 13, 15},
                                {0.5f, 1, 1.19f, 1.5f, 2, 2.51f, 2.66f, 3.01f},
                                {1, 2.32f, 4.25f, 6.63f, 9.38f, 12.53f, 16.05f, 19.96f},
                                {1, 1.004f, 2.73f, 2.745f, 5.18f, 5.205f, 8.47f, 8.51f},
                                {1, 3.99f, 9.94f, 17.5f, 26.2f, 36.5f, 48.7f, 62},
                                {1, 1.58f, 2, 2.24f, 2.55f, 2.92f, 3.16f, 3.54f},
                                {1, 2, 3, 4, 5, 6, 7, 8}};
    for (const auto& c : cases)
    {
        ScreenFixture f;
        f.sources.values[pid::sp_on] = 1.0f;
        f.sources.values[pid::sp_model] = (float)c.model;
        f.sources.values[pid::sp_struct] = c.structure;
        f.sources.values[pid::sp_tone] = c.tone;
        OledCanvas canvas(32);
        // Compares the whole canvas, because a partial below ratio 1 can rise above the corner:
        // model 2 at tone 0.3 gives its ratio 0.5 a height of 19, up to row 5.
        screens::drawSpring(canvas, f.sources);
        const PixelSet drawn = litPixels(canvas);
        PixelSet expected = rectangle(80, 25, 48, 1, 32);
        for (float ratio : ratios[c.model])
        {
            // Structure 0.5 leaves the ratios alone. More spreads them apart and less draws them
            // together, with ratio 1 staying put.
            const double p = std::pow((double)ratio, 1 + 0.35 * (c.structure - 0.5));
            // Seven octaves from ratio 0.5 to 64 share 47 columns, so ratio 1 stands at offset
            // round(6.71) = 7.
            const int offset = roundHalfAway(47 * std::log2(2 * p) / 7);
            // Partials beyond the right edge are dropped, not clamped. Ratio 62 in model 5 at
            // structure 1 grows to about 128 and falls outside.
            if (offset < 0 || offset > 47) continue;
            // Tone 1 makes the exponent 0, so all partials are 13 high. At tone 0 a partial at
            // ratio 2 shrinks to round(7.47) = 7.
            const int h = roundHalfAway(13 * std::pow(1 / std::max(p, 0.5), (1 - c.tone) * 0.8));
            // The bar runs from its top down through row 25, so it meets the ground line, and the
            // set absorbs the shared pixel.
            for (int y = 24 - h; y < 24 - h + h + 2; ++y)
                expected.insert({80 + offset, y});
        }
        EXPECT_EQ(drawn, expected) << "model " << c.model;
    }
}

// Structure 0.5 is the neutral setting, so the plain ratios can be compared. A ratio changed in
// the picture or the resonator alone fails here.
TEST(Pictures, SpringTableMatchesTheResonatorsModalRatios)
{
    // Models 2-7 are modal: the picture's rows are the resonator's ratios.
    for (int model = 2; model < 8; ++model)
        for (int k = 0; k < 8; ++k)
            EXPECT_FLOAT_EQ(screens::kSpringPictureRatios[(size_t)model][(size_t)k],
                            dsp::Spring::partialRatio(model, k, 0.5f))
                << model << " " << k;
}

} // namespace
} // namespace pl::test
