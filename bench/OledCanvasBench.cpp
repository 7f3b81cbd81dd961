// Drawing one full screen of the main display: text in three fonts, bars,
// boxes, frames and a rounded badge, as the menu and patch screens draw.
// The surface draws sixteen displays (fifteen of 128 x 32, one of 128 x 64)
// up to 30 times a second; the counter gives what that would cost if all
// sixteen were full 128 x 64 screens, as a share of one core.

#include "surface/OledCanvas.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

namespace
{

void drawScreen(pl::OledCanvas& canvas, const juce::String& name, int frame)
{
    std::fill_n(canvas.getBuffer(), canvas.getBufferSize(), 0);
    canvas.setDrawColor(1);
    canvas.setFont(pl::u8g2_font_helvB08_tf);
    canvas.drawUTF8(0, 11, "BROWSE PADS");
    canvas.setFont(pl::u8g2_font_5x7_tf);
    canvas.drawUTF8(100, 10, "12/40");
    canvas.drawRBox(70, 2, 24, 10, 2);
    canvas.setDrawColor(0);
    canvas.drawUTF8(73, 10, "EDIT");
    canvas.setDrawColor(1);
    canvas.setFont(pl::u8g2_font_6x10_tf);
    const char* const rows[] = {"Glass Choir", "Pumice Drift", "Steam Organ", "Caldera Bloom"};
    for (int r = 0; r < 4; ++r)
        canvas.drawUTF8(3, static_cast<std::uint16_t>(26 + 11 * r),
                        canvas.fit(name + rows[r], 120).toRawUTF8());
    canvas.setDrawColor(2);
    canvas.drawBox(0, static_cast<std::uint16_t>(17 + 11 * (frame % 4)), 128, 11);
    canvas.setDrawColor(1);
    canvas.drawFrame(0, 60, 128, 4);
    canvas.drawBox(2, 61, static_cast<std::uint16_t>(frame % 124), 2);
    canvas.setFont(pl::u8g2_font_helvB12_tf);
    canvas.drawTextCentred(64, 58, "PUMICELIGHT");
    canvas.drawDisc(120, 50, 3);
}

void BM_FullScreen(benchmark::State& state)
{
    pl::OledCanvas canvas(64);
    const juce::String prefix;
    int frame = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        drawScreen(canvas, prefix, frame++);
        benchmark::DoNotOptimize(canvas.getBuffer());
        benchmark::ClobberMemory();
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    // Sixteen displays at 30 frames per second, each drawn as this screen.
    const double secondsPerScreen =
        elapsed.count() / static_cast<double>(std::max<std::int64_t>(state.iterations(), 1));
    state.counters["pct_core_16x30fps"] = secondsPerScreen * 16.0 * 30.0 * 100.0;
}
BENCHMARK(BM_FullScreen);

} // namespace

BENCHMARK_MAIN();
