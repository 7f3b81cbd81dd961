// Draws the controller's screens from a handful of made-up states and writes
// each state as one PNG laid out like the controller (displays 0-14 in three
// rows of five, the main display below), so the drawing can be looked at
// without a processor.
//
//     surface_screen_preview OUT-FOLDER

#include "ScreenFake.h"

#include "dsp/oscillators/WavetableBank.h"
#include "oled/OledImage.h"
#include "params/ParamIds.h"
#include "surface/SurfaceScreens.h"

#include <iostream>

namespace
{

using pl::SurfaceView;
using pl::test::FakeSources;

// Renders ten named states of the controller twice over, first as one sheet per state and then
// display by display, and saves each result as a PNG. Each State carries a function that changes a
// default SurfaceView and FakeSources, which main builds anew for every state, so nothing carries
// over from one picture to the next. The changed pair then goes to sheet, which puts displays 0 to
// 15 into one image, and once more to the renderer for the single pictures. The first failed write
// ends the run with code 1.
struct State
{
    // Becomes the stem of the file names, so it must be unique: two states of one name would aim
    // at the same seventeen files.
    const char* name;
    // Runs after main has filled in the common defaults, so it can override them as well as add to
    // them.
    std::function<void(SurfaceView&, FakeSources&)> set;
};

juce::Image sheet(const SurfaceView& view, const FakeSources& sources)
{
    constexpr int small = 3, big = 4, gap = 12;
    const int w = 128 * small, h = 32 * small;
    // Five columns of 384 with six gaps of 12 give a width of 1992. Three rows of 96 with four
    // gaps, the main display's 256 and a last gap give a height of 604.
    juce::Image image(juce::Image::RGB, 5 * w + 6 * gap, 3 * h + 4 * gap + 64 * big + gap, true);
    juce::Graphics g(image);
    g.fillAll(juce::Colour(0xff3a3633));
    for (int d = 0; d < 16; ++d)
    {
        pl::OledCanvas canvas(d == 15 ? 64 : 32);
        pl::screens::render(d, canvas, view, sources);
        // Column is d % 5 and row is d / 5: display 7 lands in column 2, row 1, at x = 12 + 2 *
        // 396 = 804 and y = 12 + 108 = 120. Display 15 starts below the third row, at y = 336.
        if (d < 15)
            g.drawImageAt(pl::tools::toImage(canvas, small), gap + (d % 5) * (w + gap),
                          gap + (d / 5) * (h + gap));
        else
            g.drawImageAt(pl::tools::toImage(canvas, big), gap, gap + 3 * (h + gap));
    }
    return image;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: surface_screen_preview OUT-FOLDER\n";
        return 2;
    }
    // A relative argument is resolved against the working directory, while an absolute path is
    // taken as it is.
    const juce::File out = juce::File::getCurrentWorkingDirectory().getChildFile(argv[1]);
    // A folder that already exists counts as success, so the tool can be run again into the same
    // place.
    if (!out.createDirectory())
    {
        std::cerr << "surface_screen_preview: cannot create " << out.getFullPathName() << "\n";
        return 1;
    }
    const auto& bank = pl::dsp::WavetableBank::get();

    using namespace pl::pid;
    const std::vector<State> states = {
        {"osc-home",
         [](SurfaceView& v, FakeSources& s)
         {
             v.page = 0;
             s.values[a_wave] = 3;
             s.values[a_morph] = 0.4f;
             s.values[a_warp] = 0.6f;
             s.values[a_wmode] = 1;
             v.pots[3] = {true, 100, 0.2f};
             v.voiceLevels[0] = 0.9f;
             v.voiceLevels[1] = 0.3f;
             v.voiceLevels[5] = 0.6f;
             v.peak = 0.3f;
             v.hold = true;
             v.edited = true;
             v.highQuality = false;
             s.values[arp_on] = 1;
         }},
        {"filter-menu",
         [](SurfaceView& v, FakeSources& s)
         {
             v.page = 7;
             v.bank = 1;
             v.mode = pl::kModeMenu;
             v.menuCursor = 4;
             s.values[f1_type] = 1;
             s.values[f1_reso] = 0.6f;
             s.values[f1_cutoff] = 1200;
         }},
        {"filter2-off-save",
         [](SurfaceView& v, FakeSources& s)
         {
             v.page = 8;
             v.bank = 2;
             s.values[f2_on] = 0;
             s.values[f2_type] = 1;
             v.mode = pl::kModeSave;
             v.patch.isUser = true;
             // Overrides the common category 0; the fake holds no patches in 16, though the view
             // still carries the name and index set in the loop.
             v.patch.category = 16;
             v.saveOverwrite = 1;
         }},
        {"mod-amounts-text-overlay",
         [](SurfaceView& v, FakeSources& s)
         {
             v.page = 9;
             s.values[m1_src] = 1;
             s.values[m1_dst] = 20;
             s.values[m1_amt] = 0.45f;
             // The second group has no names of its own here and is reached by offset from m1_src,
             // so these lines depend on the order of the ids. Moving the ids apart would silently
             // set other parameters.
             s.values[m1_src + 4] = 14;
             s.values[m1_src + 5] = 8;
             s.values[m1_src + 6] = 4;
             s.values[m1_src + 7] = -0.7f;
             v.overlay = {true, "RANDOMIZE", "UNDO takes it back when you do not like what you hear now", 0,
                          -1};
         }},
        {"mod-dests-macro-overlay",
         [](SurfaceView& v, FakeSources& s)
         {
             v.page = 12;
             s.values[m1_src] = 14;
             s.values[m1_dst] = 20;
             s.values[m1_amt] = 0.45f;
             s.values[m1_src + 4] = 2;
             s.values[m1_src + 5] = 14;
             s.values[m1_src + 6] = 36;
             s.values[m1_src + 7] = -0.25f;
             s.values[macro1] = 0.62f;
             v.patch.macroNames[0] = "BRIGHTNESS";
             v.overlay = {true, "M1", "", 2, 0};
         }},
        {"spring-browse",
         [](SurfaceView& v, FakeSources& s)
         {
             v.page = 6;
             v.bank = 3;
             s.values[sp_on] = 1;
             s.values[sp_model] = 2;
             s.values[sp_tone] = 0.3f;
             v.mode = pl::kModeBrowse;
             v.browseCategory = 5;
             v.browseIndex = 7;
         }},
        {"lfo-mixer-overlay",
         [](SurfaceView& v, FakeSources& s)
         {
             v.page = 17;
             s.values[l1_shape] = 6;
             v.overlay = {true, "MIXER", "", 1, 1};
             s.values[b_level] = 0.8f;
             // Category 16 has a count of 0, so patchName returns an empty string for index 0:
             // this is the browse state with nothing to list.
             v.browseCategory = 16;
             v.browseIndex = 0;
             v.categoryBrowse = true;
         }},
        {"geyser-eruption",
         [](SurfaceView& v, FakeSources& s)
         {
             v.page = 19;
             s.values[gy_on] = 1;
             s.values[gy_burst] = 0.8f;
             s.values[gy_turb] = 0.7f;
             v.overlay = {true, "ERUPTION", "", 3, -1};
             v.geyserOutput = 0.6f;
             // A fixed phase, not one taken from a running clock, so the state does not depend on
             // when the tool is run.
             v.phase = 12.4f;
             v.comparing = true;
         }},
        {"envelopes-about",
         [](SurfaceView& v, FakeSources& s)
         {
             v.page = 20;
             v.bank = 2;
             s.values[amp_a] = 0.05f;
             s.values[amp_d] = 0.6f;
             s.values[amp_s] = 0.5f;
             s.values[amp_r] = 1.2f;
             v.mode = pl::kModeAbout;
         }},
        {"voice-short-text",
         [](SurfaceView& v, FakeSources&)
         {
             v.page = 22;
             v.overlay = {true, "PANIC", "every voice stopped", 0, -1};
         }},
    };

    for (const auto& state : states)
    {
        SurfaceView view;
        view.patch.name = "Glass Choir";
        view.patch.category = 0;
        view.patch.index = 3;
        // Must agree with the counts below: categories 0 to 15 with 32 patches each make 512, and
        // category 16 is emptied.
        view.factoryPatchCount = 512;
        FakeSources sources;
        sources.counts.fill(32);
        sources.counts[16] = 0;
        // Replaces the fake's single sine with real wavetable frames. The lambda holds bank by
        // reference, which works because bank outlives every sources object in this loop.
        sources.frames = [&bank](int table, int frame) { return bank.frame(table, 4, frame); };
        state.set(view, sources);
        const juce::File file = out.getChildFile(juce::String(state.name) + ".png");
        juce::String error;
        // Stops at the first failure; pictures written before it stay in the folder.
        if (!pl::tools::writePng(sheet(view, sources), file, error))
        {
            std::cerr << "surface_screen_preview: " << error << "\n";
            return 1;
        }
        // Only the path of the sheet is printed, not those of the sixteen single pictures.
        std::cout << file.getFullPathName() << "\n";
        // Each display on its own, large enough to count pixels.
        for (int d = 0; d < 16; ++d)
        {
            pl::OledCanvas canvas(d == 15 ? 64 : 32);
            // Drawn afresh instead of cut from the sheet, because the scale here is 6 and not 3 or
            // 4. The number in the name is padded to two digits, as in osc-home-d07.png, so the
            // files sort in display order.
            pl::screens::render(d, canvas, view, sources);
            const juce::File one = out.getChildFile(juce::String(state.name) + "-d" +
                                                    juce::String(d).paddedLeft('0', 2) + ".png");
            if (!pl::tools::writePng(pl::tools::toImage(canvas, 6), one, error))
            {
                std::cerr << "surface_screen_preview: " << error << "\n";
                return 1;
            }
        }
    }
    return 0;
}
