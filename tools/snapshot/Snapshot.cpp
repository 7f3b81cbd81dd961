/*
 * Turns a command line into a Request, then paints the editor of an offline processor in that
 * state into a PNG. run() works in a fixed order: it checks the sound and the output path, loads
 * and adjusts the processor, optionally plays a chord, and only then creates the editor, which it
 * sizes, settles and captures. No message loop runs meanwhile, so the code itself advances
 * whatever normally moves by timer. Part names are shared by the parser, which refuses unknown
 * ones, and partBounds, which places them.
 */
#include "snapshot/Snapshot.h"

#include "editor/EditorSettings.h"
#include "files/ToolFiles.h"
#include "oled/OledImage.h"
#include "editor/PluginEditor.h"
#include "params/Pages.h"
#include "patches/Categories.h"
#include "patches/PatchLibrary.h"
#include "processor/PluginProcessor.h"
#include "render/OptionReader.h"
#include "render/SoundChoice.h"
#include "render/TextNumber.h"
#include "surface/OfflineLink.h"
#include "surface/Surface.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>
#include <cmath>

namespace pl::snapshot
{
namespace
{

constexpr double kSampleRate = 48000.0;
constexpr int kBlock = 512;
constexpr int kNoteBlocks = 40; // about 0.4 s: envelopes open, meters up
constexpr int kChord[] = {48, 55, 60, 64, 67};
constexpr int kSettleTicks = 40; // the knobs glide to their values

} // namespace

const juce::StringArray& partNames()
{
    static const juce::StringArray names{"header", "spring", "panel", "replica", "keys"};
    return names;
}

juce::Rectangle<int> partBounds(const juce::String& part)
{
    // The replica's faceplate runs from under the hero views to the foot of
    // the design; the keyboard, when shown, has its own row below it.
    const juce::Rectangle<int> replica{0, PumicelightEditor::kSpringBounds.getBottom(), kEditorWidth,
                                       kEditorHeight - PumicelightEditor::kSpringBounds.getBottom()};
    // In the same order as partNames(), because an index into one picks from the other. A new part
    // needs an entry in both and a larger array size.
    const std::array<juce::Rectangle<int>, 5> places{
        PumicelightEditor::kHeaderBounds, PumicelightEditor::kSpringBounds, PumicelightEditor::kContextBounds,
        replica, PumicelightEditor::kKeysBounds};
    const int index = partNames().indexOf(part);
    // indexOf gives -1 for an unknown name, which must not reach the array.
    return index >= 0 ? places[(size_t)index] : juce::Rectangle<int>();
}

// The ranges in this text are typed out, while the parser takes its limits from pages() and the
// editor's scale constants, so a change there has to be repeated here.
juce::String usageText()
{
    return "usage: pumicelight-snapshot [options]\n"
           "Paints the editor window of a processor in the state given into a PNG.\n"
           "  --patch P        a factory bank number (0-511) or a patch name, user patches first\n"
           "                   (factory:NAME, user:NAME and \"PADS - NAME\" narrow it)\n"
           "  --patch-file F   a .plpatch file instead\n"
           "  --list-patches   print every patch with its number, as the editor counts it\n"
           "  --set id=value   a parameter's plain value after the patch (repeatable)\n"
           "  --page N         the controller page 0-27 the replica and the section panel show\n"
           "  --step N         then step through the patches by N, as the header's arrows do\n"
           "  --scale S        window scale 0.7-1.6 (default 1: 1440 x 920)\n"
           "  --browser        with the patch browser open\n"
           "  --keys           with the on-screen keyboard shown\n"
           "  --notes          hold a chord while the frame is taken (meters, voices, keys)\n"
           "  --part NAME      only one part of the window: header, spring, panel, replica or keys\n"
           "  --out FILE       the PNG to write (default: pumicelight.png)\n"
           "  -h, --help       this text\n";
}

// Options are gathered in a local Request and copied to `out` only at the end, so a refused
// command line leaves `out` unchanged. A repeated option replaces its earlier value, except --set,
// whose values add up in order.
bool parseCommandLine(const juce::StringArray& args, const juce::File& workingDirectory, Request& out,
                      juce::String& error)
{
    Request result;
    result.output = workingDirectory.getChildFile("pumicelight.png");
    // Cleared because any text found in `error` after the loop counts as a failure.
    error.clear();
    render::OptionReader options(
        args, {"-h", "--help", "--browser", "--keys", "--notes", "--list-patches"},
        {"--patch", "--patch-file", "--set", "--page", "--step", "--scale", "--out", "--part"});
    juce::String name, value;
    while (options.next(name, value, error))
    {
        if (name == "--browser")
            result.browser = true;
        else if (name == "--keys")
            result.keys = true;
        else if (name == "--notes")
            result.notes = true;
        else if (name == "-h" || name == "--help")
            result.showHelp = true;
        else if (name == "--list-patches")
            result.listPatches = true;
        else if (name == "--patch")
            result.patch = value.trim();
        else if (name == "--patch-file")
            result.patchFile = workingDirectory.getChildFile(value);
        else if (name == "--set")
            result.settings.add(value);
        else if (name == "--page")
        {
            double page = 0.0;
            // The range is tested while the value is still a double, so a huge number never
            // reaches the cast to int. With 28 pages, 27 passes, 28 is too large and 2.5 fails the
            // floor test.
            if (!render::parseNumber(value, page) || page != std::floor(page) || page < 0.0 ||
                page >= (double)pages().size())
            {
                error = "--page takes a page number from 0 to " + juce::String((int)pages().size() - 1) +
                        ", not \"" + value + "\"";
                return false;
            }
            result.page = (int)page;
        }
        else if (name == "--step")
        {
            double step = 0.0;
            // Negative steps are allowed and go backwards; -1000 and 1000 are the furthest
            // accepted.
            if (!render::parseNumber(value, step) || step != std::floor(step) || std::abs(step) > 1000.0)
            {
                error = "--step takes a whole number, not \"" + value + "\"";
                return false;
            }
            result.step = (int)step;
        }
        else if (name == "--scale")
        {
            double scale = 0.0;
            // The small slack lets a limit typed exactly, such as 0.7, pass even if the constant's
            // rounding puts it a hair inside.
            if (!render::parseNumber(value, scale) || !(scale >= kMinEditorScale - 1.0e-6) ||
                !(scale <= kMaxEditorScale + 1.0e-6))
            {
                error = "--scale takes a number from 0.7 to 1.6, not \"" + value + "\"";
                return false;
            }
            result.scale = (float)scale;
        }
        else if (name == "--part")
        {
            if (!partNames().contains(value))
            {
                error = "--part takes one of " + partNames().joinIntoString(", ") + ", not \"" + value + "\"";
                return false;
            }
            result.part = value;
        }
        else if (name == "--out")
        {
            // An empty name would resolve to the working directory itself.
            if (value.isEmpty())
            {
                error = "--out needs a file";
                return false;
            }
            result.output = workingDirectory.getChildFile(value);
        }
    }
    // The loop ends both when the arguments run out and when the reader reports a problem; only
    // the error text tells the two apart.
    if (error.isNotEmpty()) return false;
    out = result;
    return true;
}

bool run(const Request& request, juce::String& error)
{
    render::Sound sound;
    if (!render::chooseSound(request.patch, request.patchFile, request.settings, sound, error)) return false;
    // Checked before the work, by the rule every tool's output follows: no
    // tool makes folders.
    if (!tools::checkOutputFile(request.output, error) ||
        !tools::checkNotAnInput(request.output, {request.patchFile}, error))
        return false;

    // Nothing advances this clock, so the surface sees the same time throughout the run. The
    // lambda holds its own share of the pointer, which keeps the clock alive as long as the
    // processor can call it.
    auto clock = std::make_shared<std::atomic<double>>(1000.0);
    // No controller behind its link: drawing here never takes the real
    // controller from a running instance. The surface runs on our clock.
    PumicelightProcessor processor(PatchLibrary::get(),
                                   {makeOfflineLink(), [clock] { return clock->load(); }, false});
    processor.setNonRealtime(true);

    // The order matters: a step counts from the patch just loaded, and the requested page is
    // selected over whatever loading and stepping left. A step of 0 and a page of -1 change
    // nothing.
    render::loadSound(processor, sound);
    if (request.step != 0) processor.stepPatch(request.step);
    if (request.page >= 0) processor.getSurface().selectPage(request.page);

    if (request.notes)
    {
        // Held on the keyboard state, as the on-screen keyboard would hold them.
        processor.prepareToPlay(kSampleRate, kBlock);
        // The notes are never released, so they are still held when the editor is painted.
        for (const int note : kChord)
            processor.keyboardState.noteOn(1, note, 0.8f);
        juce::AudioBuffer<float> buffer(2, kBlock);
        // 40 blocks of 512 samples are 20480 samples, about 0.43 s at 48 kHz. The audio is thrown
        // away; only the state it leaves in the processor counts. Each block gets a new MidiBuffer
        // because processBlock may write into the one it is given, and leftovers would be fed in
        // again.
        for (int b = 0; b < kNoteBlocks; ++b)
        {
            juce::MidiBuffer midi;
            processor.processBlock(buffer, midi);
        }
    }
    // Done once the patch, page and notes are in place and before the editor exists to show them.
    processor.getSurface().step(clock->load());

    PumicelightEditor editor(processor);
    // At scale 0.7 the 1440 x 920 design becomes 1008 x 644.
    editor.setSize(juce::roundToInt(kEditorWidth * request.scale),
                   juce::roundToInt(kEditorHeight * request.scale));
    if (request.keys) editor.setKeysVisible(true, false); // the window grows by the keyboard's row
    if (request.browser)
    {
        editor.openBrowser(false);
        // No message loop runs here to play the browser's fade-in: show it
        // as it ends.
        juce::Desktop::getInstance().getAnimator().cancelAnimation(&editor.getContent().getBrowser(), true);
    }
    // Stands in for the editor's timer, moving it on by one tick's length each time.
    for (int i = 0; i < kSettleTicks; ++i)
        editor.advance(PumicelightEditor::kTickSeconds);

    // Read after the keyboard has been shown, so that its extra row is part of the picture.
    auto area = editor.getLocalBounds();
    if (request.part.isNotEmpty())
        area = (partBounds(request.part).toFloat() * request.scale).getSmallestIntegerContainer();
    // The factor stays 1 because the editor already has its scaled size; passing request.scale
    // here would apply it twice.
    const auto image = editor.createComponentSnapshot(area, true, 1.0f);
    return tools::writePng(image, request.output, error);
}

} // namespace pl::snapshot
