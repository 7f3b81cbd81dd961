/*
 * Draws the small parameter pictures as connected lines, bars and dots inside a 48-column area.
 * drawPicture maps a parameter id to the block that owns it and calls that block's drawer, which
 * reads its values from the sources by offset from the block's first id. The drawers turn values
 * into heights through pure helpers for warp, curve, LFO and filter shapes, and round to pixels at
 * the end. They share the canvas's draw colour, which must be 1 on entry; hatch switches it to 0
 * to erase and puts it back. A switched-off wave, filter or spring is drawn in full first and
 * hatched afterwards, so that order matters.
 */
#include "surface/SurfacePictures.h"

#include "dsp/core/Rng.h"
#include "surface/ScreenText.h"

#include <algorithm>
#include <cmath>

namespace pl::screens
{

using detail::px;
using detail::roundInt;

namespace
{

constexpr int kLeft = 80;     // first column of the picture area
constexpr int kMidY = 18;     // zero line of waves and LFO shapes
constexpr int kWaveSwing = 7; // pixels from the zero line to full scale
constexpr int kPoints = 48;   // one point per column, x 80-127
constexpr double kTwoPi = 6.283185307179586;

// Rows grow downwards, so the scaled value is subtracted: 1 gives row 11, 0 gives row 18 and -1
// gives row 25.
int waveY(double v) noexcept
{
    return kMidY - roundInt(kWaveSwing * v);
}

void line(OledCanvas& canvas, int x1, int y1, int x2, int y2) noexcept
{
    canvas.drawLine(px(x1), px(y1), px(x2), px(y2));
}

// Where one point of a cycle lands after the oscillator's warp (the shapes
// the oscillator applies to its phase, amount a in 0-1).
double warpPhase(double t, int mode, double a) noexcept
{
    switch (mode)
    {
        case 1: // BEND
        {
            // The cubic keeps -1, 0 and 1 in place and flattens the slope between them. With a =
            // 1, t = 0.25 gives u = -0.5 and a result of about 0.428, so the reading lingers near
            // the middle of the cycle.
            const double u = 2.0 * t - 1.0;
            return 0.5 * (1.0 + u * ((1.0 - 0.95 * a) + 0.95 * a * u * u));
        }
        case 2: // PWM
        {
            // The first half of the cycle is squeezed into the span 0 to p, and the second half
            // stretched over the rest. For a in 0-1, p runs from 0.5 down to 0.02, so neither
            // division meets zero. With a = 0.5, p is 0.26 and t = 0.26 lands on 0.5.
            const double p = 0.5 - 0.48 * a;
            return t < p ? 0.5 * t / p : 0.5 + 0.5 * (t - p) / (1.0 - p);
        }
        case 3: // MIRROR
        {
            // The triangle reads the cycle forwards and then backwards at double speed; a blends
            // from the plain phase to it. With a = 1, t = 0.75 reads the point at 0.5.
            const double tri = t < 0.5 ? 2.0 * t : 2.0 - 2.0 * t;
            return t + a * (tri - t);
        }
        case 4: // SYNC
        {
            // The phase runs up to eight times as fast and keeps its fraction, restarting the
            // cycle at each whole number. With a = 0.5 the factor is 4.5, so t = 0.5 gives 2.25
            // and reads the point at 0.25.
            const double s = t * (1.0 + 7.0 * a);
            return s - std::floor(s);
        }
        default:
            return t;
    }
}

// An envelope stage's height fraction at position x (0-1) of the stage:
// straight for a flat curve, else exponential with steepness k.
double curveFraction(double x, double k) noexcept
{
    // At k = 0 the formula below would be 0 / 0, so small and negative values take the straight
    // line. With k = 8 the curve has already covered about 0.63 of the height at x = 0.125.
    if (k < 0.05) return x;
    return (1.0 - std::exp(-k * x)) / (1.0 - std::exp(-k));
}

// One curved envelope stage as eight straight pieces from (x0, y0) over
// `width` columns to height y1; drawn again a row higher when thick.
void drawStage(OledCanvas& canvas, int x0, int y0, int width, int y1, double k, bool thick) noexcept
{
    for (int pass = 0; pass < (thick ? 2 : 1); ++pass)
    {
        int px0 = x0, py0 = y0 - pass;
        for (int i = 1; i <= 8; ++i)
        {
            const double x = i / 8.0;
            // Both ends are computed from the stage's start rather than from the previous piece,
            // so rounding errors do not add up and the eighth piece ends exactly on x0 + width and
            // y1.
            const int px1 = x0 + roundInt(width * x);
            const int py1 = y0 + roundInt((y1 - y0) * curveFraction(x, k)) - pass;
            line(canvas, px0, py0, px1, py1);
            px0 = px1;
            py0 = py1;
        }
    }
}

// One cycle of an LFO shape for t from 0 up to 1, as a value within -1 to 1. Shapes 5 and above
// are fixed tables standing for random movement, so the picture is the same in every frame.
double lfoValue(int shape, double t) noexcept
{
    static constexpr double kSteps[8] = {0.6, -0.3, 0.9, -0.8, 0.1, 0.7, -0.6, -0.1};
    // The last entry repeats the first, which closes the cycle without a jump, and gives the last
    // quarter an end point at s + 1.
    static constexpr double kWander[5] = {0.2, 0.9, -0.5, 0.4, 0.2};
    switch (shape)
    {
        case 0:
            return std::sin(kTwoPi * t);
        case 1:
            return t < 0.5 ? 4.0 * t - 1.0 : 3.0 - 4.0 * t;
        case 2:
            return 2.0 * t - 1.0;
        case 3:
            return 1.0 - 2.0 * t;
        case 4:
            return t < 0.5 ? 1.0 : -1.0;
        case 5:
            return kSteps[std::clamp((int)std::floor(8.0 * t), 0, 7)];
        default:
        {
            // Cosine-smoothed between the values at the quarter points.
            const int s = std::clamp((int)std::floor(4.0 * t), 0, 3);
            // u is the position inside the quarter. At t = 0.3, s is 1 and u is 0.2, so w is about
            // 0.095 and the value has moved from 0.9 towards -0.5 as far as about 0.77.
            const double u = 4.0 * t - s;
            const double w = 0.5 * (1.0 - std::cos(0.5 * kTwoPi * u));
            return kWander[s] + (kWander[s + 1] - kWander[s]) * w;
        }
    }
}

// Linear gain of a filter type at frequency f, a sketch of the response rather than the filter's
// own mathematics. The cutoff must be above zero, which drawFilterResponse ensures by holding it
// at 20 or more.
double filterLevel(int type, double f, double cutoff, double q) noexcept
{
    const double g = f / cutoff;
    const double l2 = std::log2(g);
    // The resonance peak is a bell over the distance from the cutoff in octaves: 2.6 * q high at
    // the cutoff and practically gone one octave away.
    const double bump = 2.6 * q * std::exp(-10.0 * l2 * l2);
    switch (type)
    {
        case 0:
            // Far above the cutoff this falls as the fourth power of g, 24 dB per octave; type 1
            // falls at 12 dB. Types 3 and 4 mirror them below the cutoff.
            return 1.0 / std::sqrt(std::pow(g, 8.0) + 1.0) + bump;
        case 1:
            return 1.0 / std::sqrt(std::pow(g, 4.0) + 1.0) + bump;
        case 2:
            return (q + 1.0) * std::exp(-l2 * l2 * (8.0 * q + 1.5));
        case 3:
            return 1.0 / std::sqrt(1.0 + std::pow(g, -4.0)) + bump;
        case 4:
            return 1.0 / std::sqrt(1.0 + std::pow(g, -8.0)) + bump;
        case 5:
            return 1.0 - std::exp(-l2 * l2 * (20.0 * q + 3.0));
        case 6:
            return 1.0 + 1.5 * bump;
        case 7:
        {
            double sum = 0.15;
            // Three narrow peaks at fixed multiples of the cutoff, standing on a floor of 0.15.
            for (double k : {0.6, 1.2, 2.6})
            {
                const double d = std::log2(f / (k * cutoff));
                sum += std::exp(-18.0 * d * d);
            }
            return sum;
        }
        case 8:
            // Ripples evenly spaced in linear frequency, with peaks at whole multiples of the
            // cutoff; the default case has its dips there. With q = 1 the troughs reach -0.035, so
            // the caller must raise the level above zero before taking a logarithm.
            return 0.55 + 0.45 * (q + 0.3) * std::cos(6.2832 * g);
        default:
            return 0.55 - 0.45 * (q + 0.3) * std::cos(6.2832 * g);
    }
}

} // namespace

void hatch(OledCanvas& canvas, int top, int bottom)
{
    canvas.setDrawColor(0);
    for (int x = kLeft; x <= 126; x += 2)
        canvas.drawVLine(px(x), px(top), px(bottom - top + 1));
    canvas.setDrawColor(1);
}

// The five ids from firstParam on must be switch, wave, morph, warp amount and warp mode, in that
// order.
void drawWave(OledCanvas& canvas, int firstParam, const ScreenSources& sources)
{
    const bool on = sources.value(firstParam) > 0.5f;
    const int wave = std::clamp(roundInt(sources.value(firstParam + 1)), 0, 23);
    const double morph = std::clamp(detail::finiteOr(sources.value(firstParam + 2), 0.0), 0.0, 1.0);
    const double amount = detail::finiteOr(sources.value(firstParam + 3), 0.0);
    const int mode = roundInt(sources.value(firstParam + 4));

    // 64 samples of one cycle, mixed between the two frames around the morph.
    const double position = morph * 31.0;
    // Stopping at 30 keeps lower + 1 within the 32 frames. A morph of 1 gives position 31, so
    // lower is 30 and mix is 1, which is purely the last frame; a morph of 0.5 mixes frames 15 and
    // 16 equally.
    const int lower = std::min((int)std::floor(position), 30);
    const double mix = position - lower;
    const float* a = sources.waveFrame(wave, lower);
    const float* b = sources.waveFrame(wave, lower + 1);
    double cycle[64];
    for (int k = 0; k < 64; ++k)
    {
        // Every fourth sample is taken, up to index 252. A frame that is not available counts as
        // silence.
        const double sa = a != nullptr ? a[4 * k] : 0.0;
        const double sb = b != nullptr ? b[4 * k] : 0.0;
        cycle[k] = sa + (sb - sa) * mix;
    }

    int lastX = kLeft - 1, lastY = 0;
    for (int j = 0; j < kPoints; ++j)
    {
        // Staying below 1 keeps i0 at 63 or less, inside the cycle array; the neighbour after 63
        // wraps round to 0.
        const double t = std::clamp(detail::finiteOr(warpPhase(j / 48.0, mode, amount), 0.0), 0.0, 0.9999);
        const double at = t * 64.0;
        const int i0 = (int)at;
        const double frac = at - i0;
        const double v = cycle[i0] + (cycle[(i0 + 1) % 64] - cycle[i0]) * frac;
        const int y = waveY(v);
        if (j == 0) lastY = y; // the line starts a column early, level
        line(canvas, lastX, lastY, kLeft + j, y);
        lastX = kLeft + j;
        lastY = y;
    }
    if (!on) hatch(canvas, 10, 25);
}

void drawEnvelope(OledCanvas& canvas, int firstParam, int editedParam, const ScreenSources& sources)
{
    // The logarithm lets short and long times share the picture, and 0.15 keeps a zero-length
    // stage visible. One second gives about 1.76.
    const auto stageLength = [](float seconds)
    { return std::log10(1.0 + 40.0 * std::max(0.0f, seconds)) + 0.15; };
    const double a = stageLength(sources.value(firstParam));
    const double d = stageLength(sources.value(firstParam + 1));
    const double s = std::clamp(detail::finiteOr(sources.value(firstParam + 2), 0.0), 0.0, 1.0);
    const double r = stageLength(sources.value(firstParam + 3));
    const double k = 8.0 * sources.value(firstParam + 4);
    // The three timed stages and a fixed sustain of 0.55 share 45 columns. With all times zero the
    // sum is 1 and the scale 45, so attack ends at x 87, decay at 94 and sustain at 119.
    const double scale = 45.0 / (a + d + r + 0.55);
    const int edited = editedParam - firstParam; // 0-3: attack, decay, sustain, release

    const int sustainY = 25 - roundInt(15.0 * s);
    const int attackEnd = kLeft + roundInt(a * scale);
    const int decayEnd = attackEnd + roundInt(d * scale);
    const int sustainEnd = decayEnd + roundInt(0.55 * scale);

    drawStage(canvas, kLeft, 25, attackEnd - kLeft, 10, k, edited == 0);
    drawStage(canvas, attackEnd, 10, decayEnd - attackEnd, sustainY, k, edited == 1);
    line(canvas, decayEnd, sustainY, sustainEnd, sustainY);
    if (edited == 2)
    {
        line(canvas, decayEnd, sustainY - 1, sustainEnd, sustainY - 1);
        canvas.drawDisc(px(decayEnd + (sustainEnd - decayEnd) / 2), px(sustainY), 1);
    }
    // The release takes whatever columns remain up to 125, so rounding in the earlier stages never
    // moves the right end.
    drawStage(canvas, sustainEnd, sustainY, 125 - sustainEnd, 25, k, edited == 3);
}

void drawFilterResponse(OledCanvas& canvas, bool secondFilter, const ScreenSources& sources)
{
    const int first = secondFilter ? pid::f2_on : pid::f1_on;
    const bool on = sources.value(first) > 0.5f;
    int type = roundInt(sources.value(first + 1));
    if (secondFilter)
    {
        // Filter 2's types drawn as the same-named types of filter 1.
        static constexpr int kAsFilter1[5] = {1, 2, 3, 5, 6};
        type = kAsFilter1[std::clamp(type, 0, 4)];
    }
    type = std::clamp(type, 0, 9);
    const double cutoff = std::max((double)sources.value(first + 2), 20.0);
    const double q = sources.value(first + 3);

    int lastY = 0;
    for (int i = 0; i < kPoints; ++i)
    {
        // Columns are spaced logarithmically from 20 Hz to 20 kHz.
        const double f = 20.0 * std::pow(1000.0, i / 47.0);
        const double level = filterLevel(type, f, cutoff, q);
        // This is attenuation, positive below unity gain. A level of 0.5 gives about 6 dB and row
        // 15; a gain of 6 dB reaches the top row 10, and 30 dB of loss the bottom row 25.
        const double db = -20.0 * std::log10(std::max(level, 0.0001));
        const int y = 10 + std::clamp(roundInt((db + 6.0) / 36.0 * 15.0), 0, 15);
        if (i > 0) line(canvas, kLeft + i - 1, lastY, kLeft + i, y);
        lastY = y;
    }
    // The inverse of the column spacing above, 6.9077554 being the natural logarithm of 1000. A
    // cutoff of 200 Hz lies a third of the way along, at x 96.
    const int cutoffX = kLeft + roundInt(std::log(cutoff / 20.0) / 6.9077554 * 47.0);
    for (int y = 10; y <= 24; y += 2)
        canvas.drawPixel(px(cutoffX), px(y));
    if (!on) hatch(canvas, 10, 25);
}

void drawLfo(OledCanvas& canvas, int shape)
{
    shape = std::clamp(shape, 0, 6);
    int lastY = waveY(lfoValue(shape, 0.0));
    for (int j = 1; j < kPoints; ++j)
    {
        const int y = waveY(lfoValue(shape, j / 48.0));
        line(canvas, kLeft + j - 1, lastY, kLeft + j, y);
        lastY = y;
    }
}

void drawGeyser(OledCanvas& canvas, const ScreenSources& sources)
{
    canvas.drawHLine(kLeft, 25, kPoints);
    canvas.drawBox(101, 24, 7, 1);
    const bool on = sources.value(pid::gy_on) > 0.5f;
    if (!on)
    {
        canvas.drawPixel(104, 22);
        canvas.drawPixel(105, 20);
        return;
    }
    const auto& info = params()[(size_t)pid::gy_burst];
    const double burst = toNormalised(info, sources.value(pid::gy_burst));
    const double turbulence = std::min((double)sources.value(pid::gy_turb), 1.0);
    // The spray is 5 pixels tall at a burst of 0 and 13 at a burst of 1, where its top dots reach
    // row 10.
    const int tallest = roundInt((0.35 + 0.65 * burst) * 13.0);
    const double spreadPerPixel = 0.25 + 0.55 * turbulence;

    // A fixed spray: the same seed every frame, so the picture holds still.
    dsp::Rng rng(911);
    for (int i = 0; i < 34; ++i)
    {
        // Both random numbers are drawn before any dot is skipped, so each dot keeps its own pair.
        // Changing burst or turbulence therefore stretches the spray instead of scattering it
        // anew.
        const int height = roundInt(rng.uniform() * tallest);
        const double spread = spreadPerPixel * height + 1.5;
        const int dx = roundInt(rng.bipolar() * spread);
        const int x = 104 + dx, y = 23 - height;
        if (dx > 23 || x < 0 || x > 127 || y < 0) continue;
        canvas.drawPixel(px(x), px(y));
    }
}

void drawSpring(OledCanvas& canvas, const ScreenSources& sources)
{
    const bool on = sources.value(pid::sp_on) > 0.5f;
    const int model = std::clamp(roundInt(sources.value(pid::sp_model)), 0, 7);
    const double tone = sources.value(pid::sp_tone);
    const double s = sources.value(pid::sp_struct) - 0.5;
    for (float ratio : kSpringPictureRatios[(size_t)model])
    {
        // A struct of 0.5 leaves the ratios as they are; higher values spread them apart and lower
        // ones draw them together.
        const double p = std::pow((double)ratio, 1.0 + 0.35 * s);
        // Seven octaves from ratio 0.5 to 64 cover the 48 columns, with ratio 1 at offset 7.
        // Stretching can push a partial outside: ratio 62 at a struct of 1 becomes about 128 and
        // is skipped.
        const int offset = roundInt(47.0 * std::log2(2.0 * p) / 7.0);
        if (offset < 0 || offset > 47) continue;
        // Higher partials are shorter the lower the tone: at tone 0 ratio 8 is 2 pixels high,
        // while at tone 1 all are 13.
        const int h = roundInt(13.0 * std::pow(1.0 / std::max(p, 0.5), (1.0 - tone) * 0.8));
        canvas.drawVLine(px(kLeft + offset), px(24 - h), px(h + 2));
    }
    canvas.drawHLine(kLeft, 25, kPoints);
    // Hatching stops at row 24 to leave the base line whole.
    if (!on) hatch(canvas, 10, 24);
}

// drawParamScreen uses this to keep the value text clear of the picture, so the ranges must cover
// the blocks drawPicture handles. Both depend on the numerical order of the ids.
bool hasPicture(int param) noexcept
{
    return (param >= pid::a_on && param <= pid::b_ktrk) || (param >= pid::sp_on && param <= pid::gy_turb);
}

void drawPicture(OledCanvas& canvas, int param, const ScreenSources& sources)
{
    if (param >= pid::a_on && param <= pid::a_ktrk)
        drawWave(canvas, pid::a_on, sources);
    else if (param >= pid::b_on && param <= pid::b_ktrk)
        drawWave(canvas, pid::b_on, sources);
    else if (param >= pid::sp_on && param <= pid::sp_mix)
        drawSpring(canvas, sources);
    else if (param >= pid::f1_on && param <= pid::f1_spread)
        drawFilterResponse(canvas, false, sources);
    else if (param >= pid::f2_on && param <= pid::f2_env)
        drawFilterResponse(canvas, true, sources);
    else if (param >= pid::amp_a && param <= pid::amp_vel)
        drawEnvelope(canvas, pid::amp_a, param, sources);
    else if (param >= pid::fe_a && param <= pid::fe_vel)
        drawEnvelope(canvas, pid::fe_a, param, sources);
    else if (param >= pid::me_a && param <= pid::me_loop)
        drawEnvelope(canvas, pid::me_a, param, sources);
    else if (param >= pid::l1_shape && param <= pid::l1_smooth)
        drawLfo(canvas, roundInt(sources.value(pid::l1_shape)));
    else if (param >= pid::l2_shape && param <= pid::l2_smooth)
        drawLfo(canvas, roundInt(sources.value(pid::l2_shape)));
    else if (param >= pid::gy_on && param <= pid::gy_turb)
        drawGeyser(canvas, sources);
}

} // namespace pl::screens
