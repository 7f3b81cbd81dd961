/*
 * Turns command-line words into a Request, then a Request into picture files. The parser fills in
 * a Request without touching a processor; run then loads the sound, picks page and bank,
 * optionally plays a chord, works the scripted controls and takes one copy of the surface's
 * frames. Both the PBM files and the PNG sheet are made from that copy, so they show the same
 * moment. Failures travel back as false with a message in the shared error string, and the first
 * one ends the work.
 */
#include "surfacetool/SurfaceRender.h"

#include "files/ToolFiles.h"
#include "oled/OledImage.h"

#include "params/Pages.h"
#include "patches/Categories.h"
#include "patches/PatchLibrary.h"
#include "patches/SafeFile.h"
#include "processor/PluginProcessor.h"
#include "render/OptionReader.h"
#include "render/SoundChoice.h"
#include "render/TextNumber.h"
#include "surface/OfflineLink.h"

#include <atomic>

namespace pl::surfacetool
{
namespace
{

constexpr double kSampleRate = 48000.0;
constexpr int kBlock = 512;
constexpr int kNoteBlocks = 40; // about 0.4 s: envelopes open, meters up
constexpr int kChord[] = {48, 55, 60, 64, 67};

// The sheet: pot displays at 2x, the main display at 4x, on a dark panel.
constexpr int kSmallScale = 2;
constexpr int kMainScale = 4;
constexpr int kGap = 24;
constexpr int kMargin = 24;
constexpr int kLabel = 16;

// Judges the number after parsing it into out, so out may hold a refused value when this returns
// false. The callers stop at once in that case. Both limits are inclusive: with 0 to 3, "3" passes
// and "4" gives the error.
bool readIndex(const juce::String& name, const juce::String& text, int lowest, int highest, int& out,
               juce::String& error)
{
    if (!render::parseWholeNumber(text, out) || out < lowest || out > highest)
    {
        error = name + " takes a whole number from " + juce::String(lowest) + " to " + juce::String(highest) +
                ", not \"" + text + "\"";
        return false;
    }
    return true;
}

// Paints the whole area unlit and then one square for each lit pixel. A frame byte holds eight
// pixels of one column, lowest bit on top: row 10, column 5 is bit 2 of byte 1 * 128 + 5 = 133,
// and at scale 2 its square starts at x + 10, y + 20. The bezel reaches 4 pixels beyond the area
// on each side, and the label starts just below it.
void drawDisplay(juce::Graphics& g, const std::uint8_t* frame, int height, int x, int y, int scale,
                 const juce::String& label)
{
    const juce::Colour lit(0xfff4f1e8), unlit(0xff141312), bezel(0xff000000), text(0xff9a958c);
    g.setColour(bezel);
    g.fillRect(x - 4, y - 4, 128 * scale + 8, height * scale + 8);
    g.setColour(unlit);
    g.fillRect(x, y, 128 * scale, height * scale);
    g.setColour(lit);
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < 128; ++column)
            if ((frame[(row / 8) * 128 + column] >> (row % 8)) & 1)
                g.fillRect(x + column * scale, y + row * scale, scale, scale);
    g.setColour(text);
    g.setFont(12.0f);
    g.drawText(label, x, y + height * scale + 4, 128 * scale, kLabel - 4, juce::Justification::centredLeft);
}

} // namespace

// The ranges in this text are written by hand, while the parser takes its page and bank limits
// from pages() and kNumFeBanks. A change to either needs the text changed too.
juce::String usageText()
{
    return "usage: pumicelight-surface [options]\n"
           "Draws the controller's sixteen displays for a processor in the state given and writes\n"
           "display-00.pbm ... display-15.pbm (one bit a pixel, lit = 1) and surface.png.\n"
           "  --patch P        a factory bank number (0-511) or a patch name, user patches first\n"
           "                   (factory:NAME, user:NAME and \"PADS - NAME\" narrow it)\n"
           "  --patch-file F   a .plpatch file instead\n"
           "  --list-patches   print every patch with its number, as the editor counts it\n"
           "  --set id=value   a parameter's plain value after the patch (repeatable)\n"
           "  --page N         controller page 0-27\n"
           "  --bank N         four-pot bank 0-3 (filter, filter env, amp env, mod env)\n"
           "  --notes          hold a chord while drawing (meters, voice strip)\n"
           "  --script FILE    controls to work before drawing, one a line (repeatable)\n"
           "  --do \"C; C\"     the same, given inline, separated by ';'\n"
           "                   controls: pot P V | button N | release N [after MS] | encoder +S|-S |\n"
           "                   click | wait MS (on the surface's clock); they act as on the\n"
           "                   controller: a save writes a user patch; the menu's QUALITY and\n"
           "                   TAKEOVER last for this run only (the settings file is never written)\n"
           "  --out DIR        where the files go (default: the current folder)\n"
           "  -h, --help       this text\n";
}

// Works on a local Request and copies it to out only at the end, so a failed parse leaves the
// caller's Request as it was. Relative paths are resolved against workingDirectory. A repeated
// --patch, --page or --out replaces the earlier one, while --set, --do and --script add up in the
// order given.
bool parseCommandLine(const juce::StringArray& args, const juce::File& workingDirectory, Request& out,
                      juce::String& error)
{
    Request result;
    result.outputFolder = workingDirectory;
    error.clear();
    render::OptionReader options(
        args, {"-h", "--help", "--notes", "--list-patches"},
        {"--patch", "--patch-file", "--set", "--page", "--bank", "--out", "--script", "--do"});
    juce::String name, value;
    while (options.next(name, value, error))
    {
        if (name == "-h" || name == "--help")
            result.showHelp = true;
        else if (name == "--notes")
            result.notes = true;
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
            if (!readIndex(name, value, 0, (int)pages().size() - 1, result.page, error)) return false;
        }
        else if (name == "--bank")
        {
            if (!readIndex(name, value, 0, kNumFeBanks - 1, result.bank, error)) return false;
        }
        else if (name == "--do")
        {
            // Appends to the same list as --script, so "--do click --script F" works the click
            // before the controls in F.
            if (!parseScript(value, result.controls, error)) return false;
        }
        else if (name == "--script")
        {
            // One mebibyte, the limit handed to the reader for a script file.
            constexpr std::size_t kMaxScriptBytes = 1 << 20;
            juce::String text;
            if (!tools::readInputText(workingDirectory.getChildFile(value), kMaxScriptBytes, "script", text,
                                      error))
                return false;
            if (!parseScript(text, result.controls, error)) return false;
        }
        else if (name == "--out")
        {
            if (value.isEmpty())
            {
                error = "--out needs a folder";
                return false;
            }
            result.outputFolder = workingDirectory.getChildFile(value);
        }
    }
    // The loop ends both when the options run out and when the reader meets one it cannot take.
    // The error, cleared at the start, tells the two apart.
    if (error.isNotEmpty()) return false;
    out = result;
    return true;
}

// Turns the frame's vertical bytes into PBM's horizontal ones, where the leftmost pixel is the
// highest bit. Row 10, column 5 is read from bit 2 of frame byte 133 and written as 0x80 >> 5 =
// 0x04 in the first byte of its row. Each row takes 16 bytes, so a 64-row display has 1024 bytes
// after the header and a 32-row one 512.
juce::MemoryBlock toPbm(const std::uint8_t* frame, int height)
{
    juce::MemoryOutputStream out;
    out << "P4\n128 " << height << "\n";
    for (int row = 0; row < height; ++row)
        for (int byte = 0; byte < 16; ++byte)
        {
            std::uint8_t bits = 0;
            for (int k = 0; k < 8; ++k)
                if ((frame[(row / 8) * 128 + byte * 8 + k] >> (row % 8)) & 1)
                    bits |= (std::uint8_t)(0x80 >> k);
            out.writeByte((char)bits);
        }
    return out.getMemoryBlock();
}

// Sizes follow from the constants: four small displays of 256 pixels, three gaps and two margins
// give a width of 48 + 1024 + 72 = 1144. The height is 632, the last row's gap being taken off
// again.
juce::Image makeSheet(const Surface::Frames& frames)
{
    const int smallW = 128 * kSmallScale, smallH = 32 * kSmallScale;
    const int mainW = 128 * kMainScale, mainH = 64 * kMainScale;
    const int width = kMargin * 2 + 4 * smallW + 3 * kGap;
    const int rowStep = smallH + kLabel + kGap;
    const int height = kMargin * 2 + mainH + kLabel + kGap + 3 * rowStep - kGap;
    juce::Image sheet(juce::Image::RGB, width, height, true);
    juce::Graphics g(sheet);
    g.fillAll(juce::Colour(0xff2a2724));

    // Top: the main display, and beside it the page, category and patch displays.
    drawDisplay(g, frames[15].data(), 64, kMargin, kMargin, kMainScale, "15 main");
    const int sideX = kMargin + mainW + kGap * 2;
    // Spreads three small displays over the height of the main one and its label: (256 + 16 - 64)
    // / 2 = 104. The third then ends at 24 + 208 + 64 = 296, level with the bottom of the main
    // display's label.
    const int sideStep = (mainH + kLabel - smallH) / 2;
    const int side[] = {0, 13, 14};
    const char* sideNames[] = {"0 page", "13 category", "14 patch"};
    for (int k = 0; k < 3; ++k)
        drawDisplay(g, frames[(size_t)side[k]].data(), 32, sideX, kMargin + k * sideStep, kSmallScale,
                    sideNames[k]);

    // Beneath: pots 1-8 of the page in two rows, then the four-pot bank 9-12.
    const int top = kMargin + mainH + kLabel + kGap;
    for (int d = 1; d <= 12; ++d)
    {
        // Displays count from 1 here, so the subtraction puts 1 to 4 in the first row; display 7
        // lands in row 1, column 2.
        const int row = (d - 1) / 4, column = (d - 1) % 4;
        drawDisplay(g, frames[(size_t)d].data(), 32, kMargin + column * (smallW + kGap), top + row * rowStep,
                    kSmallScale, juce::String(d));
    }
    return sheet;
}

// The sound and the output folder are checked before the processor is built, so a bad request
// fails before anything is drawn or any control is worked. The help and list flags are not looked
// at here; the caller has to act on them first.
bool run(const Request& request, juce::String& error)
{
    render::Sound sound;
    if (!render::chooseSound(request.patch, request.patchFile, request.settings, sound, error)) return false;
    // No tool makes folders: a mistyped one is an error, not a new folder.
    if (!tools::checkOutputFolder(request.outputFolder, error)) return false;

    // Shared with the lambda below, which holds its own reference, so the surface's clock stays
    // valid for as long as the processor keeps that function. Time moves only when runScript
    // advances it.
    auto clock = std::make_shared<std::atomic<double>>(1000.0);
    // No controller behind its link: drawing here never takes the real
    // controller from a running instance. The surface runs on our clock.
    PumicelightProcessor processor(PatchLibrary::get(),
                                   {makeOfflineLink(), [clock] { return clock->load(); }, false});
    processor.setNonRealtime(true);

    render::loadSound(processor, sound);
    auto& surface = processor.getSurface();
    // Page and bank are chosen after the sound is loaded; -1 leaves the surface's own choice in
    // place.
    if (request.page >= 0) surface.selectPage(request.page);
    if (request.bank >= 0) surface.setBank(request.bank);

    // The chord starts at the first sample of the first block and no note-off follows, so its keys
    // are still down when the controls are worked and the displays drawn. Without --notes no audio
    // is processed at all.
    if (request.notes)
    {
        processor.prepareToPlay(kSampleRate, kBlock);
        juce::AudioBuffer<float> buffer(2, kBlock);
        for (int b = 0; b < kNoteBlocks; ++b)
        {
            juce::MidiBuffer midi;
            if (b == 0)
                for (const int note : kChord)
                    midi.addEvent(juce::MidiMessage::noteOn(1, note, (juce::uint8)100), 0);
            processor.processBlock(buffer, midi);
        }
    }

    runScript(request.controls, surface, *clock);
    processor.timerCallback(); // the edits the controls made

    // A last step at the unchanged time, after the timer callback and before the copy, so the
    // frames are taken from a surface that has seen those edits.
    surface.step(clock->load());
    Surface::Frames frames;
    surface.copyFrames(frames);

    // Files are written one by one, so a failure part way leaves the earlier displays already
    // replaced. Only the main display has 64 rows; toPbm must get the true height, as it reads
    // that many rows from the frame.
    for (int d = 0; d < kNumDisplays; ++d)
    {
        const auto file =
            request.outputFolder.getChildFile("display-" + juce::String(d).paddedLeft('0', 2) + ".pbm");
        const auto pbm = toPbm(frames[(size_t)d].data(), d == kMainDisplay ? 64 : 32);
        if (!tools::replaceOutputFile(file, pbm.getData(), pbm.getSize(), error)) return false;
    }
    return tools::writePng(makeSheet(frames), request.outputFolder.getChildFile("surface.png"), error);
}

} // namespace pl::surfacetool
