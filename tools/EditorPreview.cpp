// Paints the controller replica's widgets into a PNG so that they can be
// looked at without opening the editor: knobs at several values (bipolar,
// hovered, with the takeover marker, without a target), buttons lit and
// unlit, a small display and the main display showing test screens, and the
// encoder.
//
//     pumicelight-editor-preview --out sheet.png [--scale 1-4] [--region X,Y,W,H]
//
// --region keeps only that part of the sheet (in sheet pixels), to look
// closely at one widget at a high scale.
// Needs an X display (run it through tests/support/with_display.sh where
// there is none); it opens no window.

#include "oled/OledImage.h"

#include "editor/FixedReplicaControls.h"
#include "editor/LookAndFeel.h"
#include "editor/Theme.h"
#include "editor/Widgets.h"

#include "params/ParamIds.h"
#include "params/Params.h"
#include "surface/OledCanvas.h"

#include <array>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>

namespace
{

using namespace pl;

// Feeds the OledViews from memory. Each of the sixteen slots holds 1024 bytes, enough for a
// one-bit picture of 128 by 64; a 32-row screen fills the first half and leaves the rest zero.
class SheetFrames : public ReplicaFrames
{
public:
    std::array<std::array<std::uint8_t, 1024>, 16> frames{};
    // A constant is enough because main fills the frames before any view refreshes and leaves them
    // alone afterwards.
    std::uint64_t frameCounter() const noexcept override { return 1; }
    void copyFrame(int display, std::uint8_t* destination, std::size_t bytes) const override
    {
        // Nothing is checked here: display must be 0 to 15 and bytes at most 1024.
        std::memcpy(destination, frames[static_cast<size_t>(display)].data(), bytes);
    }
};

// Builds a mouse event by hand, at (1, 1) inside the component, with one click and no drag. No
// real pointer takes part, so main passes this to mouseEnter to get the hovered look.
juce::MouseEvent eventFor(juce::Component& c)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {1.0f, 1.0f}, {},
                            juce::MouseInputSource::defaultPressure,
                            juce::MouseInputSource::defaultOrientation,
                            juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                            juce::MouseInputSource::defaultTiltY, &c, &c, now, {1.0f, 1.0f}, now, 1, false);
}

// A parameter screen as the surface draws one: name, large value, a bar.
void parameterScreen(std::array<std::uint8_t, 1024>& frame)
{
    OledCanvas canvas(32);
    canvas.setFont(u8g2_font_6x10_tf);
    canvas.drawUTF8(0, 9, "CUTOFF");
    canvas.setFont(u8g2_font_5x7_tf);
    canvas.drawUTF8(104, 8, "3/7");
    canvas.setFont(u8g2_font_7x14B_tf);
    canvas.drawUTF8(0, 24, "1.20 kHz");
    // The bar ends on the bottom row: the frame covers rows 27 to 31, and the fill on row 29 keeps
    // one dark row above and below it.
    canvas.drawFrame(0, 27, 128, 5);
    canvas.drawBox(2, 29, 70, 1);
    std::memcpy(frame.data(), canvas.getBuffer(), canvas.getBufferSize());
}

// A test card for a small display: a border, a checkerboard, single pixels
// in the corners, lines.
void smallTestCard(std::array<std::uint8_t, 1024>& frame)
{
    OledCanvas canvas(32);
    canvas.drawFrame(0, 0, 128, 32);
    // Lights every pixel whose x + y is even, so (4, 4) is lit and (5, 4) is dark, over a square
    // of 24 by 24.
    for (int y = 4; y < 28; ++y)
        for (int x = 4; x < 28; ++x)
            if (((x + y) & 1) == 0)
                canvas.drawPixel(static_cast<std::uint16_t>(x), static_cast<std::uint16_t>(y));
    canvas.drawLine(32, 4, 60, 27);
    canvas.drawDisc(76, 15, 9);
    canvas.setFont(u8g2_font_5x7_tf);
    canvas.drawUTF8(92, 12, "PATCH");
    canvas.drawUTF8(92, 22, "12/40");
    std::memcpy(frame.data(), canvas.getBuffer(), canvas.getBufferSize());
}

// The main display: a title band in the top 16 rows, a list below.
void mainScreen(std::array<std::uint8_t, 1024>& frame)
{
    OledCanvas canvas(64);
    canvas.setFont(u8g2_font_helvB08_tf);
    canvas.drawUTF8(0, 11, "BROWSE PADS");
    canvas.setFont(u8g2_font_5x7_tf);
    canvas.drawUTF8(100, 10, "12/40");
    canvas.setFont(u8g2_font_6x10_tf);
    const char* const rows[] = {"Glass Choir", "Pumice Drift", "Steam Organ", "Caldera Bloom"};
    // The baselines fall at 27, 38, 49 and 60, eleven rows apart.
    for (int r = 0; r < 4; ++r)
        canvas.drawUTF8(3, static_cast<std::uint16_t>(27 + 11 * r), rows[r]);
    // Draw colour 2 is XOR, so the box inverts rows 29 to 39 and the second name, on baseline 38,
    // turns dark on a lit bar. The text must be drawn first, and colour 1 must come back before
    // the progress frame.
    canvas.setDrawColor(2);
    canvas.drawBox(0, 29, 128, 11);
    canvas.setDrawColor(1);
    canvas.drawFrame(0, 60, 128, 4);
    canvas.drawBox(2, 61, 40, 2);
    std::memcpy(frame.data(), canvas.getBuffer(), canvas.getBufferSize());
}

} // namespace

// Checks the options, builds the widgets as children of a sheet that never goes on the desktop,
// paints that sheet into an image and writes it. Returns 2 for bad options, 1 when the PNG cannot
// be written and 0 otherwise.
int main(int argc, char** argv)
{
    std::string out;
    int scale = 2;
    juce::Rectangle<int> region(0, 0, 760, 420);
    // Options are read as name and value pairs, hence the step of two; the bound keeps argv[i + 1]
    // a real argument.
    for (int i = 1; i + 1 < argc; i += 2)
    {
        if (std::strcmp(argv[i], "--out") == 0)
            out = argv[i + 1];
        else if (std::strcmp(argv[i], "--scale") == 0)
            scale = std::atoi(argv[i + 1]);
        else if (std::strcmp(argv[i], "--region") == 0)
        {
            // Anything but four parts makes the region empty, which the check below turns into the
            // usage message.
            const auto parts = juce::StringArray::fromTokens(argv[i + 1], ",", "");
            if (parts.size() == 4)
                region = juce::Rectangle<int>(parts[0].getIntValue(), parts[1].getIntValue(),
                                              parts[2].getIntValue(), parts[3].getIntValue());
            else
                region = {};
        }
    }
    // Clips the region to the sheet: 700,400,100,50 becomes 700,400,60,20, which at scale 2 gives
    // an image of 120 by 40.
    region = region.getIntersection({0, 0, 760, 420});
    // A scale that is not a number comes out of atoi as 0 and is refused here too.
    if (out.empty() || scale < 1 || scale > 4 || region.isEmpty())
    {
        std::cerr << "usage: pumicelight-editor-preview --out sheet.png [--scale 1-4] [--region X,Y,W,H]\n";
        return 2;
    }

    // Declared before every component, font and image so that it is destroyed after them. It
    // follows the option check, so a usage error does not start the framework.
    const juce::ScopedJuceInitialiser_GUI juceLifetime;
    PumicelightLookAndFeel lookAndFeel;
    juce::LookAndFeel::setDefaultLookAndFeel(&lookAndFeel);

    FixedReplicaControls controls;
    controls.patch = "Pumice Drift";
    controls.macros.fill("Bloom");
    const int bipolar = pid::f1_env;
    // One knob of the top row: the pot it shows, what that pot is assigned to, its value from 0 to
    // 1, and the entry for controls.positions, which is -1 except on two knobs.
    struct KnobSpec
    {
        int pot, target;
        float norm;
        int position;
        bool hover;
    };
    const KnobSpec knobs[] = {{0, kPageSelectorTarget, 0.3f, -1, false}, {9, pid::f1_cutoff, 0.0f, -1, false},
                              {10, pid::f1_reso, 0.25f, -1, false},      {11, bipolar, 0.8f, -1, false},
                              {12, pid::f1_drive, 0.75f, -1, true},      {15, pid::a_level, 1.0f, 40, false},
                              {22, pid::macro(2), 0.5f, 110, false},     {7, kNoTarget, 0.0f, -1, false}};

    juce::Component sheet;
    sheet.setSize(760, 420);
    // Owns the widgets, since addAndMakeVisible with a reference leaves ownership with the caller.
    // Each one must stay here until the sheet has been painted.
    std::vector<std::unique_ptr<juce::Component>> parts;
    int x = 16;
    for (const auto& k : knobs)
    {
        controls.assign(k.pot, k.target, k.norm);
        controls.positions[static_cast<size_t>(k.pot)] = k.position;
        auto knob = std::make_unique<KnobView>(controls, k.pot, 56, true);
        knob->setTopLeftPosition(x, 16);
        if (k.hover) knob->mouseEnter(eventFor(*knob));
        x += knob->getWidth() + 8;
        sheet.addAndMakeVisible(*knob);
        parts.push_back(std::move(knob));
    }
    // Small knobs without text, as the front panel's.
    for (int i = 0; i < 4; ++i)
    {
        // The four values are 0.20, 0.45, 0.70 and 0.95.
        controls.assign(20 + i, pid::macro(i), 0.2f + 0.25f * static_cast<float>(i));
        auto knob = std::make_unique<KnobView>(controls, 20 + i, 36, false);
        knob->setTopLeftPosition(16 + i * 48, 120);
        sheet.addAndMakeVisible(*knob);
        parts.push_back(std::move(knob));
    }

    struct ButtonSpec
    {
        int number;
        const char* label;
        const char* hint;
        bool lit;
    };
    const ButtonSpec buttons[] = {{2, "OSC A", "", false},
                                  {3, "OSC B", "", true},
                                  {11, "HOLD", "latch notes", true},
                                  {24, "UNDO", "hold to redo", false},
                                  {16, "MENU", "", false}};
    x = 220;
    for (const auto& b : buttons)
    {
        auto button = std::make_unique<PanelButton>(controls, b.number, b.label, b.hint);
        // Copied so that the callback keeps its own value instead of referring to the loop's b.
        const bool lit = b.lit;
        button->isLit = [lit] { return lit; };
        // No message loop runs in this program, so no timer will ever update a widget; the buttons
        // and displays are refreshed by hand, after their state is set.
        button->refresh();
        if (b.number == 3) button->setAccent(theme::section(1));
        button->setBounds(x, 124, 96, 34);
        x += 104;
        sheet.addAndMakeVisible(*button);
        parts.push_back(std::move(button));
    }

    // Declared after parts, so it would be destroyed before the views that read from it; the
    // parts.clear() near the end removes those views first.
    SheetFrames frames;
    parameterScreen(frames.frames[4]);
    smallTestCard(frames.frames[13]);
    smallTestCard(frames.frames[2]);
    mainScreen(frames.frames[15]);
    const int displays[] = {4, 2, 13};
    int y = 180;
    for (const int d : displays)
    {
        auto view = std::make_unique<OledView>(frames, d);
        view->setTopLeftPosition(16, y);
        view->refresh();
        y += view->getHeight() + 10;
        sheet.addAndMakeVisible(*view);
        parts.push_back(std::move(view));
    }
    auto main = std::make_unique<OledView>(frames, 15);
    main->setTopLeftPosition(210, 180);
    main->refresh();
    sheet.addAndMakeVisible(*main);
    parts.push_back(std::move(main));

    // The framework widgets the look and feel restyles.
    auto editor = std::make_unique<juce::TextEditor>();
    editor->setBounds(520, 318, 190, 28);
    // The font is set before the text because a TextEditor applies it only to text added later.
    editor->setFont(theme::font(14.0f, false));
    editor->setText("Pumice Drift");
    editor->setIndents(10, 6);
    sheet.addAndMakeVisible(*editor);
    auto bar = std::make_unique<juce::ScrollBar>(true);
    bar->setRangeLimits(0.0, 100.0);
    // The arguments are a start and a size, so the thumb covers 20 to 55. The limits come first
    // because the current range is held within them.
    bar->setCurrentRange(20.0, 35.0);
    bar->setBounds(726, 318, 12, 84);
    sheet.addAndMakeVisible(*bar);
    parts.push_back(std::move(editor));
    parts.push_back(std::move(bar));

    auto encoder = std::make_unique<EncoderView>(controls);
    encoder->setBounds(420, 190, 72, 72);
    sheet.addAndMakeVisible(*encoder);
    parts.push_back(std::move(encoder));

    // Starts fully transparent; the default region at scale 2 makes it 1520 by 840.
    juce::Image image(juce::Image::ARGB, region.getWidth() * scale, region.getHeight() * scale, true);
    {
        juce::Graphics g(image);
        // Moves the region's corner to the origin first and scales second. With a corner at
        // 210,180 and scale 4, sheet point (220, 190) lands on pixel (40, 40). Widgets are drawn
        // at the final size, not enlarged from a small picture.
        g.addTransform(juce::AffineTransform::translation(static_cast<float>(-region.getX()),
                                                          static_cast<float>(-region.getY()))
                           .scaled(static_cast<float>(scale)));
        g.fillAll(theme::bg);
        g.setColour(theme::panel);
        g.fillRoundedRectangle(8.0f, 8.0f, 744.0f, 404.0f, 10.0f);
        g.setColour(theme::panelEdge);
        // The half-pixel offset centres the one-pixel line on whole pixels, which keeps its
        // straight edges sharp at scale 1.
        g.drawRoundedRectangle(8.5f, 8.5f, 743.0f, 403.0f, 10.0f, 1.0f);
        // The sheet has no background of its own, so the panel painted before it shows between the
        // widgets.
        sheet.paintEntireComponent(g, true);
        g.setColour(theme::textDim);
        g.setFont(theme::light(28.0f));
        g.drawText("PUMICELIGHT", 520, 200, 220, 36, juce::Justification::centredLeft);
        g.setFont(theme::font(12.0f, false));
        g.drawText(theme::usesSystemFamily() ? "Avenir Next" : "Inter (carried)", 520, 236, 220, 20,
                   juce::Justification::centredLeft);
        // The prism ramp and the section colours along the bottom.
        for (int i = 0; i < 400; ++i)
        {
            // Dividing by 399 makes the last step exactly 1. Two steps share each column, as i / 2
            // is a whole number, so 400 steps fill the 200 columns from 520 to 719.
            g.setColour(theme::prism(static_cast<float>(i) / 399.0f));
            g.fillRect(520 + i / 2, 270, 1, 14);
        }
        for (int s = 0; s < 9; ++s)
        {
            g.setColour(theme::section(s));
            g.fillRoundedRectangle(520.0f + 22.0f * static_cast<float>(s), 292.0f, 18.0f, 10.0f, 3.0f);
        }
        // A tooltip as the look and feel sizes and draws it.
        const juce::String tip("CUTOFF: 1.20 kHz");
        const auto box = lookAndFeel.getTooltipBounds(tip, {500, 340}, {0, 0, 760, 420});
        g.saveState();
        // drawTooltip receives only a size and draws from the origin, so the origin moves to the
        // box, 20 lower; the saved state undoes the move.
        g.setOrigin(box.getX(), box.getY() + 20);
        lookAndFeel.drawTooltip(g, tip, box.getWidth(), box.getHeight());
        g.restoreState();
    }
    // The framework keeps only a pointer to the default look and feel, so it is withdrawn before
    // the local object goes away.
    juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
    parts.clear();
    juce::String error;
    // An absolute --out path is used as it is; a relative one starts from the working directory.
    if (!tools::writePng(image, juce::File::getCurrentWorkingDirectory().getChildFile(out), error))
    {
        std::cerr << "pumicelight-editor-preview: " << error << "\n";
        return 1;
    }
    return 0;
}
