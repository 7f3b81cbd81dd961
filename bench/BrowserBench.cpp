// The patch browser must feel instant: opening it on the User category with
// 1,000 user patches (which lists the category, paints, and starts reading
// the folder again in the background), and typing one character into the search field with the whole
// library (512 factory and 1,000 user patches) to search (which runs the
// search, relists and paints). Each pass ends with the browser painted into
// an image, as the user would see it. Needs an X display (with_display.sh).

#include "editor/PatchBrowser.h"

#include "patches/FactoryPatches.h"
#include "patches/PatchFile.h"
#include "patches/PatchLibrary.h"
#include "processor/PluginProcessor.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{

constexpr int kUserPatches = 1000;
constexpr int kWidth = 1320, kHeight = 860;

struct Rig
{
    Rig()
    {
        folder.createDirectory();
        for (int i = 0; i < kUserPatches; ++i)
        {
            auto patch = pl::Patch::init();
            patch.name = "Sketch " + juce::String(i);
            patch.category = pl::kUserCategory;
            ok = ok && pl::writePatchFile(patch, folder.getChildFile(juce::String(i) + ".plpatch"));
        }
        library = std::make_unique<pl::PatchLibrary>(folder, pl::buildFactoryPatches);
        processor = std::make_unique<pl::PumicelightProcessor>(*library);
        browser = std::make_unique<pl::PatchBrowser>(*processor, *library);
        browser->setBounds(0, 0, kWidth, kHeight);
    }
    ~Rig()
    {
        browser.reset();
        processor.reset();
        library.reset();
        folder.deleteRecursively();
    }

    void paint()
    {
        juce::Graphics g(image);
        browser->paintEntireComponent(g, true);
    }

    juce::ScopedJuceInitialiser_GUI gui;
    juce::File folder{juce::File::getSpecialLocation(juce::File::tempDirectory)
                          .getChildFile("pl-bench-browser-" + juce::Uuid().toString())};
    bool ok = true;
    std::unique_ptr<pl::PatchLibrary> library;
    std::unique_ptr<pl::PumicelightProcessor> processor;
    std::unique_ptr<pl::PatchBrowser> browser;
    juce::Image image{juce::Image::ARGB, kWidth, kHeight, true};
};

Rig& rig()
{
    static Rig r;
    return r;
}

} // namespace

static void openOnUserWith1000Patches(benchmark::State& state)
{
    auto& r = rig();
    if (!r.ok) return state.SkipWithError("cannot write the user folder");
    r.processor->loadPatch(pl::kUserCategory, kUserPatches / 2);
    for (auto _ : state)
    {
        r.browser->open(false);
        juce::Desktop::getInstance().getAnimator().cancelAnimation(r.browser.get(), true);
        r.paint();
        state.PauseTiming();
        r.browser->hide();
        state.ResumeTiming();
    }
    if ((int)r.browser->getEntries().size() != kUserPatches)
        state.SkipWithError("the User list is incomplete");
}
BENCHMARK(openOnUserWith1000Patches)->Unit(benchmark::kMillisecond);

// The same, up to the moment the list read afresh from the folder (on the
// browser's background thread) is shown.
static void openOnUserUntilRescanned(benchmark::State& state)
{
    auto& r = rig();
    if (!r.ok) return state.SkipWithError("cannot write the user folder");
    r.processor->loadPatch(pl::kUserCategory, kUserPatches / 2);
    for (auto _ : state)
    {
        r.browser->open(false);
        juce::Desktop::getInstance().getAnimator().cancelAnimation(r.browser.get(), true);
        r.paint();
        while (r.browser->isRescanning())
            juce::Thread::sleep(1);
        r.browser->tick();
        r.paint();
        state.PauseTiming();
        r.browser->hide();
        state.ResumeTiming();
    }
}
BENCHMARK(openOnUserUntilRescanned)->Unit(benchmark::kMillisecond);

// One key press into the empty search field: "e" is in most names and in
// most category names, so nearly the whole library comes back.
static void typeOneSearchCharacter(benchmark::State& state)
{
    auto& r = rig();
    if (!r.ok) return state.SkipWithError("cannot write the user folder");
    r.browser->open(false);
    juce::Desktop::getInstance().getAnimator().cancelAnimation(r.browser.get(), true);
    auto& field = r.browser->getSearchField();
    size_t hits = 0;
    for (auto _ : state)
    {
        field.keyPressed(juce::KeyPress('e', {}, 'e'));
        r.browser->textEditorTextChanged(field); // what the field's change message does
        r.paint();
        hits = r.browser->getEntries().size();
        state.PauseTiming();
        field.clear();
        r.browser->textEditorTextChanged(field);
        state.ResumeTiming();
    }
    state.counters["cards"] = (double)hits;
    r.browser->hide();
}
BENCHMARK(typeOneSearchCharacter)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
