/*
 * Builds the plug-in's window and keeps it moving. The inner Content is laid out once in fixed
 * design coordinates, and the editor fits it to the real window with a single scaling transform. A
 * timer drives everything: each callback animates the spring, and at a slower rate tick() reads
 * the control surface and the engine's atomics into smoothed copies and repaints only the areas
 * that changed, which paint() then draws from those copies. Clicks and shortcuts go to the editor,
 * which opens the browser, shows the keyboard's row or claims the controller. The scale and the
 * keyboard's visibility are kept as settings between sessions.
 */
#include "editor/PluginEditor.h"

#include "editor/EditorSettings.h"
#include "editor/Theme.h"
#include "params/Pages.h"
#include "params/ParamIds.h"
#include "params/Params.h"
#include "params/ValueFormat.h"
#include "processor/PluginProcessor.h"
#include "surface/Surface.h"
#include "surface/SurfaceTables.h"

#include <cmath>

namespace pl
{
namespace
{

using namespace button; // the controller's button numbers

// These two section numbers serve here only to pick accent colours, for ERUPT, for MUTATE and for
// one of the mixer knobs.
constexpr int kMotionSection = 6;
constexpr int kModSection = 5;
// The faceplate picture is 650 pixels high and drawn from here, so it covers y = 270 to 920.
// Positions inside makeFaceplate are relative to it: 66 there is 336 in the window.
constexpr float kFaceplateY = 270.0f;

// Creation time, timer steps and the first paint's delay all use this one clock, so their
// differences are meaningful.
double nowMs()
{
    return juce::Time::getMillisecondCounterHiRes();
}

} // namespace

//==============================================================================
juce::Point<int> PumicelightEditor::displayPosition(int d)
{
    // Top-left corners in design coordinates. Displays 1 to 8 form two rows of four, 186 pixels
    // apart: 3 is at (600, 352) and 7 right under it at (600, 496).
    if (d == 0) return {32, 352};
    if (d >= 1 && d <= 4) return {228 + 186 * (d - 1), 352};
    if (d >= 5 && d <= 8) return {228 + 186 * (d - 5), 496};
    switch (d)
    {
        case 9:
            return {986, 352};
        case 10:
            return {1172, 352};
        case 11:
            return {986, 496};
        case 12:
            return {1172, 496};
        case 13:
            return {400, 664};
        case 14:
            return {400, 716};
        default:
            return {32, 664};
    }
}

// Gives a knob's area in design coordinates by testing the groups of pots in turn. The last line
// has no test of its own, so a pot that belongs to no earlier group is placed as a macro; a new
// group needs its own line before it.
juce::Rectangle<int> PumicelightEditor::knobBounds(int pot)
{
    if (kPageSelectorPot.contains(pot)) return {32, 408, 172, 86};
    if (kPagePots.contains(pot) || kBankPots.contains(pot))
    {
        // For these pots the pot's number is also the number of the display above it, and the knob
        // starts 56 pixels below that display's top: number 6 gives (414, 496) and so a knob at
        // (414, 552).
        const auto d = displayPosition(pot);
        return {d.x, d.y + 56, 172, 86};
    }
    if (kCategoryPot.contains(pot)) return {546, 665, 46, 44};
    if (kPatchPot.contains(pot)) return {546, 717, 46, 44};
    if (kMixerPots.contains(pot)) return {616 + 76 * kMixerPots.indexOf(pot), 662, 72, 78};
    return {124 + 128 * kMacroPots.indexOf(pot), 806, 124, 92};
}

//==============================================================================
void PumicelightEditor::Content::Place::paint(juce::Graphics& g)
{
    // Only seen where a hero view leaves its place uncovered.
    g.fillAll(theme::panel);
    g.setColour(theme::panelEdge);
    g.drawRect(getLocalBounds(), 1);
}

// Creates the whole panel in design coordinates. The editor's content pointer is still null while
// this runs, because make_unique has not returned yet, and the tick() at the end already refreshes
// the header; that is why the header's question about the keys tests the pointer first. Other
// callbacks given out here must not reach for editor.content during construction either.
PumicelightEditor::Content::Content(PumicelightProcessor& p, PumicelightEditor& e)
    : processor(p), editor(e), replica(p),
      header(p, EditorHeader::Actions{[this](bool saving) { editor.openBrowser(saving); },
                                      [this] { editor.setKeysVisible(!editor.areKeysVisible(), true); },
                                      [this] { return editor.content != nullptr && editor.areKeysVisible(); },
                                      [this] { editor.claimController(); }}),
      springView(p), contextView(p), keys(p.keyboardState), browser(p, p.getLibrary())
{
    setSize(kEditorWidth, kEditorHeight);
    setWantsKeyboardFocus(true);
    // True because paint() fills the whole area first; the framework can then skip what lies
    // beneath.
    setOpaque(true);

    header.setBounds(kHeaderBounds);
    addAndMakeVisible(header);
    springPlace.setBounds(kSpringBounds);
    contextPlace.setBounds(kContextBounds);
    addAndMakeVisible(springPlace);
    addAndMakeVisible(contextPlace);
    // The two views are children of their places, not of this component, so their bounds start at
    // (0, 0) of the place.
    springView.setBounds(springPlace.getLocalBounds());
    contextView.setBounds(contextPlace.getLocalBounds());
    springPlace.addAndMakeVisible(springView);
    contextPlace.addAndMakeVisible(contextView);
    springView.onCaptionClick = [this] { editor.openBrowser(false); };

    for (int d = 0; d < kNumDisplays; ++d)
    {
        // The array owns the view; adding it as a child does not. Only a position is set below, as
        // the view brings its own size.
        displays[(size_t)d] = std::make_unique<OledView>(replica, d);
        auto& view = *displays[(size_t)d];
        view.setTopLeftPosition(displayPosition(d));
        addAndMakeVisible(view);
    }
    // Here too a pot's number is used as the index of its display.
    displays[(size_t)kCategoryPot.first]->onClick = [this] { editor.openBrowser(false); };
    displays[(size_t)kPatchPot.first]->onClick = [this] { editor.openBrowser(false); };
    displays[0]->onWheel = [this](float delta)
    {
        // Without this a wheel event with no movement would fall into the "not above zero" case
        // and turn to the next page. Upward movement goes one page back, and one event is one page
        // however large its delta.
        if (delta == 0.0f) return;
        auto& surface = processor.getSurface();
        surface.selectPage(surface.getPage() + (delta > 0.0f ? -1 : 1));
    };

    // The section whose colour each mixer knob takes, in the order of the mixer pots; the third
    // one gets the modulation colour. There must be an entry for every mixer pot.
    static const int mixerSections[] = {0, 1, kModSection, 2, 3};
    for (int pot = 0; pot < kNumPots; ++pot)
    {
        // The size and text set here hold for pots that match none of the cases below, which are
        // those of the page and the four-pot bank.
        int size = 54;
        bool text = true;
        if (kPageSelectorPot.contains(pot))
            size = 58;
        else if (kCategoryPot.contains(pot) || kPatchPot.contains(pot))
            size = 40, text = false;
        else if (kMixerPots.contains(pot))
            size = 46;
        else if (kMacroPots.contains(pot))
            size = 50;
        knobs[(size_t)pot] = std::make_unique<KnobView>(replica, pot, size, text);
        auto& knob = *knobs[(size_t)pot];
        if (kMixerPots.contains(pot))
        {
            knob.setFixedLabel(kMixerNames[(size_t)kMixerPots.indexOf(pot)]);
            knob.setAccent(theme::section(mixerSections[kMixerPots.indexOf(pot)]));
        }
        else if (kMacroPots.contains(pot))
            knob.setAccent(theme::prism(0.08f + 0.84f * (float)kMacroPots.indexOf(pot) / 9.0f));
        knob.setBounds(knobBounds(pot));
        addAndMakeVisible(knob);
    }

    encoderView = std::make_unique<EncoderView>(replica);
    encoderView->setBounds(214, 668, 68, 68);
    addAndMakeVisible(*encoderView);

    auto& surface = processor.getSurface();
    auto& display = processor.engine.display;
    for (int s = 0; s < kNumSections; ++s)
    {
        // The section buttons are numbered in a row from kFirstSection. Each lamp function copies
        // s, since the loop variable is gone when it is called, and keeps a reference to the
        // processor's surface.
        auto& b = addButton(
            kSectionNames[(size_t)s], kFirstSection + s, [&surface, s] { return surface.getSection() == s; },
            {}, sectionButtonBounds(s));
        b.setAccent(theme::section(s));
    }
    // A relaxed load is enough for a lamp: it is a single flag, and no other data has to be seen
    // in step with it.
    addButton("HOLD", kHold, [&display] { return display.hold.load(std::memory_order_relaxed); },
              "latch notes", {1034, 292, 116, 36});
    addButton("FLT / ENV", kFltEnv, {}, {}, {1250, 330, 94, 22});
    addButton("ON / OFF", kOnOff,
              [this, &surface]
              {
                  const auto& list = pages();
                  const int page = juce::jlimit(0, (int)list.size() - 1, surface.getPage());
                  // A negative switchParam marks a page without a switch, whose lamp stays dark.
                  // The clamp before it keeps the lookup inside the page list.
                  const int param = list[(size_t)page].switchParam;
                  return param >= 0 && processor.getValue(param) > 0.5f;
              },
              {}, {32, 506, 172, 32});
    addButton("PAGE", kPage, {}, "next in section", {32, 546, 172, 36});
    addButton("MENU", kMenu, {}, {}, {294, 666, 82, 32});
    addButton("BACK", kBack, {}, {}, {294, 706, 82, 32});
    // Kept so that tick() can tell when the text has changed and the button has to be made anew.
    voiceHint = getVoiceHint();
    glideHint = getGlideHint();
    addButton("VOICE", kVoice, {}, voiceHint, {616, 746, 184, 34});
    addButton("GLIDE", kGlide, [this] { return processor.getValue(pid::v_gmode) > 0.5f; }, glideHint,
              {808, 746, 184, 34});
    addButton("ARP", kArp, [this] { return processor.getValue(pid::arp_on) > 0.5f; }, "play the held notes",
              {1020, 664, 124, 42});
    auto& save = addButton("SAVE", kSave, {}, "name and keep it", {1152, 664, 124, 42});
    save.onClick = [this] { editor.openBrowser(true); };
    // Lit by the engine's own level, not by the smoothed geyserLevel, so the lamp goes out as soon
    // as the output falls to 0.05.
    addButton("ERUPT", kErupt,
              [&display] { return display.geyserOutput.load(std::memory_order_relaxed) > 0.05f; },
              "the geyser, now", {1284, 664, 124, 42})
        .setAccent(theme::section(kMotionSection));
    addButton("MUTATE", kMutate, {}, "hold for more", {1020, 714, 124, 42})
        .setAccent(theme::section(kModSection));
    addButton("COMPARE", kCompare, [this] { return processor.isComparing(); }, "hear the stored patch",
              {1152, 714, 124, 42});
    addButton("UNDO", kUndo, {}, "hold to redo", {1284, 714, 124, 42});

    keys.setBounds(kKeysBounds);
    // Added without being shown; setKeysVisible brings the row up once the window has the height
    // for it.
    addChildComponent(keys);

    // The browser lies over everything while it is open; closed, it gives
    // the keyboard focus back so that the shortcuts work again.
    browser.setBounds(getLocalBounds());
    // Added after all the others, which puts it on top of them. Later insertions have to respect
    // that, as makeHintButton does.
    addChildComponent(browser);
    browser.onClose = [this] { grabKeyboardFocus(); };

    for (auto& n : noise)
        n = random.nextFloat();
    // Drawn once and kept, as its gradient and thousands of specks would be far too slow for every
    // repaint.
    faceplate = makeFaceplate();
    // The values tick() compares with start out at the present state, so opening the editor
    // neither flashes the page nor sends the marker sliding in from the first section.
    caption = pageCaption();
    lastBank = surface.getBank();
    lastPage = surface.getPage();
    markerX = 32.0f + 110.0f * (float)surface.getSection();
    // Last, because it refreshes every part made above.
    tick();
}

PumicelightEditor::Content::~Content() = default;

void PumicelightEditor::Content::resized()
{
    // Only the browser follows the size, which changes when the keyboard's row comes or goes;
    // everything else has fixed places. The constructor's own setSize leads here as well, when the
    // browser member already exists.
    browser.setBounds(getLocalBounds());
}

// Creates a button, takes ownership of it and returns a reference for further settings. The
// reference survives growth of the list, which holds pointers, but not a replacement by
// makeHintButton. The refresh before it is shown gives the first paint the right lamp.
PanelButton& PumicelightEditor::Content::addButton(const juce::String& label, int number,
                                                   std::function<bool()> lit, const juce::String& hint,
                                                   juce::Rectangle<int> bounds)
{
    auto button = std::make_unique<PanelButton>(replica, number, label, hint);
    button->isLit = std::move(lit);
    button->setBounds(bounds);
    button->refresh();
    addAndMakeVisible(*button);
    buttons.push_back(std::move(button));
    return *buttons.back();
}

void PumicelightEditor::Content::makeHintButton(int number, const juce::String& label,
                                                const juce::String& hint)
{
    // A button's hint is fixed when it is made, so a new hint means a new
    // button in the same place (never while it is held down).
    for (auto& b : buttons)
        if (b->getNumber() == number)
        {
            if (b->isPressed() || b->isMouseButtonDown()) return;
            auto lit = b->isLit;
            const auto bounds = b->getBounds();
            // Only the lamp function and the bounds are carried over. A button with its own accent
            // or onClick would lose them here, so these need copying too before such a button gets
            // a changing hint.
            auto fresh = std::make_unique<PanelButton>(replica, number, label, hint);
            fresh->isLit = std::move(lit);
            fresh->setBounds(bounds);
            fresh->refresh();
            // Inserted at the old button's place in the stack; simply added, it would come to lie
            // above the browser.
            addAndMakeVisible(*fresh, getIndexOfChildComponent(b.get()));
            // Taken out of the component tree first, then destroyed when the new button takes its
            // slot in the list.
            removeChildComponent(b.get());
            b = std::move(fresh);
            return;
        }
}

// Returns null when no button has the number. For VOICE and GLIDE the pointer must not be kept, as
// a new hint replaces the button.
PanelButton* PumicelightEditor::Content::findButton(int number)
{
    for (auto& b : buttons)
        if (b->getNumber() == number) return b.get();
    return nullptr;
}

juce::String PumicelightEditor::Content::getVoiceHint() const
{
    const auto& table = params();
    const auto& mode = table[(size_t)pid::v_mode];
    // Parameter values are floats, so a choice is rounded to its number and then held inside the
    // list: 1.0 picks the second entry, a value beyond the end the last one.
    const int m = juce::jlimit(0, mode.choices.size() - 1, juce::roundToInt(processor.getValue(pid::v_mode)));
    return mode.choices[m] + "  /  " + voiceCountText(juce::roundToInt(processor.getValue(pid::v_poly)));
}

juce::String PumicelightEditor::Content::getGlideHint() const
{
    const auto& table = params();
    const auto& mode = table[(size_t)pid::v_gmode];
    const int m =
        juce::jlimit(0, mode.choices.size() - 1, juce::roundToInt(processor.getValue(pid::v_gmode)));
    // Mode 0 means no glide, and the time, which then has no effect, is not shown.
    if (m == 0) return "off";
    return mode.choices[m] + "  /  " +
           formatValue(table[(size_t)pid::v_glide], processor.getValue(pid::v_glide), false);
}

juce::String PumicelightEditor::Content::pageCaption() const
{
    const auto& list = pages();
    const int page = juce::jlimit(0, (int)list.size() - 1, processor.getSurface().getPage());
    const auto& def = list[(size_t)page];
    juce::String text = kSectionNames[(size_t)juce::jlimit(0, kNumSections - 1, def.section)];
    // A page named like its section, whatever the case of the letters, gives the name once instead
    // of repeating it after the slash.
    if (!juce::String(def.title).equalsIgnoreCase(text))
        text << "  /  " << juce::String(def.title).toUpperCase();
    return text;
}

void PumicelightEditor::Content::animate(double dt)
{
    // The spring repaints itself as it moves.
    springView.tick((float)dt);
    contextView.advance((float)dt);
    time += dt;
    // The share of the way to a new random value covered in this step, scaled by elapsed time so
    // that the flicker looks alike at different frame rates: 0.35 for a thirtieth of a second,
    // 0.175 for a sixtieth. The limit of 1 keeps a long step of 0.1 seconds (1.05) from
    // overshooting.
    const float follow = (float)juce::jlimit(0.0, 1.0, dt * 0.35 * 30.0);
    for (auto& n : noise)
        n += (random.nextFloat() - n) * follow;
}

bool PumicelightEditor::Content::isCalm() const
{
    // Everything else (the replica, the marker, the meters, the diagrams)
    // moves at the refresh's rate anyway: only a moving spring needs more.
    return springView.isQuiet();
}

// The slower refresh: gathers the state, eases the displayed values towards it and asks for
// repaints of what changed. The replica is updated first, since the displays, knobs and buttons
// refreshed next are built on it.
void PumicelightEditor::Content::tick()
{
    // 1. The replica.
    replica.update();
    for (auto& d : displays)
        d->refresh();
    for (auto& k : knobs)
        k->refresh();
    for (auto& b : buttons)
        b->refresh();

    if (keys.isVisible())
    {
        // The two words are loaded one after the other, so a change in between may show half for
        // one tick; the next tick puts it right.
        const auto& latched = processor.engine.display.latchedNotes;
        keys.showLatched(
            {latched[0].load(std::memory_order_relaxed), latched[1].load(std::memory_order_relaxed)});
    }

    // 2. The header.
    header.refresh();

    // 3. The browser follows the library and the current patch while open.
    if (browser.isVisible()) browser.tick();

    // The section panel's diagrams move at this rate, and only when what
    // they show has moved.
    if (contextPlace.getNumChildComponents() > 0 && contextView.isOutOfDate()) contextPlace.repaint();

    auto& surface = processor.getSurface();
    const auto& display = processor.engine.display;

    // 4. The section marker and the page flash.
    const float target = 32.0f + 110.0f * (float)surface.getSection();
    // The marker covers 30 per cent of the remaining distance per tick: from the first section to
    // the second it goes 32, 65, 88.1 and on towards 142. Within 0.3 of a pixel it snaps to the
    // target, so that the values become equal and the repaints stop.
    const float oldMarker = markerX;
    if (std::abs(target - markerX) < 0.3f)
        markerX = target;
    else
        markerX += (target - markerX) * 0.3f;
    const int page = surface.getPage();
    // A page change sets the flash to 1 and each later tick keeps 80 per cent. After 18 of them it
    // is below 0.02 and becomes exactly 0, which ends the repainting.
    const float oldFlash = pageFlash;
    if (page != lastPage)
    {
        lastPage = page;
        pageFlash = 1.0f;
    }
    else if (pageFlash > 0.0f)
    {
        pageFlash *= 0.8f;
        if (pageFlash < 0.02f) pageFlash = 0.0f;
    }
    // One strip covers the marker's old and new places, so no trace stays behind. The marker is
    // 106 wide and starts one pixel left of markerX, hence the margins; widen them if it grows.
    if (markerX != oldMarker)
        repaint(juce::Rectangle<float>(std::min(markerX, oldMarker) - 2.0f, 328.0f,
                                       std::abs(markerX - oldMarker) + 110.0f, 8.0f)
                    .getSmallestIntegerContainer());
    // Has to contain the whole flash drawn in paintOverChildren, which spans x = 24 to 966 and y =
    // 344 to 642 plus its stroke.
    if (pageFlash != oldFlash) repaint(juce::Rectangle<int>(22, 330, 950, 318));

    // Captions that follow the page and the four-pot bank.
    if (const auto now = pageCaption(); now != caption || surface.getBank() != lastBank)
    {
        caption = now;
        lastBank = surface.getBank();
        // Both captions are drawn at y = 336 and are 14 high, so this one strip across the window
        // holds the two of them.
        repaint(juce::Rectangle<int>(0, 334, 1440, 18));
    }

    // 5. The geyser.
    const float geyser = display.geyserOutput.load(std::memory_order_relaxed);
    // Rises by half the difference per tick but falls by only 8 per cent of it, so a burst appears
    // quickly and dies away gently.
    geyserLevel += (geyser - geyserLevel) * (geyser > geyserLevel ? 0.5f : 0.08f);
    if (geyserLevel < 0.02f) geyserLevel = 0.0f;

    // 6. The output peaks, and the voices' levels beside them.
    const float oldL = peakL, oldR = peakR;
    const float inL = display.peakL.load(std::memory_order_relaxed);
    const float inR = display.peakR.load(std::memory_order_relaxed);
    // A higher peak shows at once; otherwise the bar drops by 14 per cent a tick, about 1.3 dB.
    peakL = inL > peakL ? inL : peakL * 0.86f;
    peakR = inR > peakR ? inR : peakR * 0.86f;
    // In silence the steps shrink with the peak and pass under this threshold near 0.0007, or -63
    // dB. The meter's scale ends at -48 dB, so the bar is already empty when the repaints stop.
    // The margin above takes in the OUT caption.
    if (std::abs(peakL - oldL) > 1.0e-4f || std::abs(peakR - oldR) > 1.0e-4f)
        repaint(kMeterArea.expanded(2, 16));
    bool voicesChanged = false;
    for (size_t v = 0; v < voiceLevels.size(); ++v)
    {
        const float level = juce::jlimit(0.0f, 1.0f, display.voiceAmp[v].load(std::memory_order_relaxed));
        // The stored level changes only along with a repaint, so slow drifts add up until they
        // count. Reaching or leaving zero counts at any size, because the smallest level is still
        // drawn as a bar 1.5 pixels high, which would otherwise stay standing after the voice has
        // ended.
        if (std::abs(level - voiceLevels[v]) > 0.01f || (level == 0.0f) != (voiceLevels[v] == 0.0f))
        {
            voiceLevels[v] = level;
            voicesChanged = true;
        }
    }
    if (voicesChanged) repaint(kVoiceStrip);

    // 7. The VOICE and GLIDE hints.
    if (const auto now = getVoiceHint(); now != voiceHint)
    {
        voiceHint = now;
        makeHintButton(kVoice, "VOICE", voiceHint);
    }
    if (const auto now = getGlideHint(); now != glideHint)
    {
        glideHint = now;
        makeHintButton(kGlide, "GLIDE", glideHint);
    }
}

juce::Image PumicelightEditor::Content::makeFaceplate() const
{
    // Opaque (no alpha): the window copies it where it would blend an ARGB
    // picture pixel by pixel, under every meter and strip that repaints.
    juce::Image image(juce::Image::RGB, 1440, 650, true);
    juce::Graphics g(image);
    g.setGradientFill(juce::ColourGradient(juce::Colour(0xff17191d), 0.0f, 0.0f, juce::Colour(0xff111215),
                                           0.0f, 650.0f, false));
    g.fillAll();

    // A fixed seed gives the same grain in every window. The specks, at most 1.8 per cent white,
    // touch no more than 26,000 of 936,000 pixels.
    juce::Random specks(4711);
    for (int i = 0; i < 26000; ++i)
    {
        g.setColour(juce::Colours::white.withAlpha(0.018f * specks.nextFloat()));
        // Two statements fix the order in which the random numbers are taken. As arguments of a
        // single call their order would be up to the compiler, and so would the pattern.
        const int x = specks.nextInt(1440);
        const int y = specks.nextInt(650);
        g.fillRect(x, y, 1, 1);
    }

    // The dark outline lies 1.5 pixels lower than the light one drawn over it, which makes the
    // plate's edge look raised.
    g.setColour(juce::Colours::black.withAlpha((juce::uint8)0x59));
    g.drawRoundedRectangle(12.0f, 11.5f, 1416.0f, 630.0f, 14.0f, 2.0f);
    g.setColour(juce::Colour(0xff2a2c32));
    g.drawRoundedRectangle(12.0f, 10.0f, 1416.0f, 630.0f, 14.0f, 1.0f);

    struct Line
    {
        bool vertical;
        int x, y, length;
    };
    const Line grooves[] = {{true, 216, 66, 302},   {true, 972, 66, 302},   {true, 1350, 66, 302},
                            {false, 28, 376, 1384}, {false, 28, 522, 1384}, {true, 388, 388, 124},
                            {true, 604, 388, 124},  {true, 1006, 388, 124}};
    // The dark lines come first, then light ones shifted by a pixel to the right or downwards, and
    // the pair reads as an engraved groove. With a pass for each colour, no dark line covers a
    // light one where grooves cross.
    for (int pass = 0; pass < 2; ++pass)
    {
        g.setColour(pass == 0 ? juce::Colours::black.withAlpha((juce::uint8)0x73)
                              : juce::Colours::white.withAlpha((juce::uint8)0x08));
        for (const auto& line : grooves)
        {
            if (line.vertical)
                g.fillRect(line.x + pass, line.y, 1, line.length);
            else
                g.fillRect(line.x, line.y + pass, line.length, 1);
        }
    }
    return image;
}

void PumicelightEditor::Content::drawOut(juce::Graphics& g, juce::Rectangle<float> area, float peak)
{
    const float radius = std::min(4.0f, area.getWidth() * 0.5f);
    g.setColour(theme::groove);
    g.fillRoundedRectangle(area, radius);
    // The floor of 0.00001 is -100 dB and keeps a peak of 0 away from the logarithm.
    const float db = 20.0f * std::log10(std::max(peak, 0.00001f));
    // Maps -48 to 0 dB onto the bar's height: a peak of 0.5 is about -6 dB and fills 87.5 per
    // cent. Anything above 1.0 just fills the bar.
    const float height = juce::jlimit(0.0f, 1.0f, (db + 48.0f) / 48.0f);
    if (height <= 0.0f) return;
    // The gradient runs over the full area and not just the filled part, so a colour stands for a
    // fixed level: the stop at 0.75 is -12 dB.
    juce::ColourGradient gradient(theme::prism(0.25f), 0.0f, area.getBottom(), theme::danger, 0.0f,
                                  area.getY(), false);
    gradient.addColour(0.75, theme::sulfur);
    g.setGradientFill(gradient);
    g.fillRoundedRectangle(area.withTop(area.getBottom() - area.getHeight() * height), radius);
}

void PumicelightEditor::Content::paint(juce::Graphics& g)
{
    g.fillAll(theme::bg);
    g.drawImageAt(faceplate, 0, (int)kFaceplateY);

    // Most repaints are of a meter or the voice strip: what lies outside
    // the area being painted is not laid out or drawn at all.
    const auto captionFont = theme::kerned(theme::font(10.0f, true), 0.18f);
    g.setFont(captionFont);
    // Draws with whatever font is set. Code that changes the font must set the caption font again
    // before the next caption, as is done before the voices.
    auto captionAt = [&g](const juce::String& text, int x, int y, int w, juce::Colour colour)
    {
        if (!g.clipRegionIntersects({x, y, w, 14})) return;
        g.setColour(colour);
        g.drawText(text, x, y, w, 14, juce::Justification::centredLeft, true);
    };
    auto& surface = processor.getSurface();
    captionAt("PAGE", 34, 336, 170, theme::textDim);
    const int section = juce::jlimit(0, kNumSections - 1, surface.getSection());
    captionAt(caption, 230, 336, 730, theme::section(section));
    captionAt(juce::String("FILTER  &  ENVELOPES   /   ") +
                  kFePageNames[(size_t)juce::jlimit(0, kNumFeBanks - 1, surface.getBank())],
              988, 336, 258, theme::textDim);
    captionAt("MENU", 34, 649, 170, theme::textDim);
    captionAt("BROWSE", 402, 649, 190, theme::textDim);
    captionAt("MIXER", 618, 649, 370, theme::textDim);
    captionAt("PERFORM", 1022, 649, 380, theme::textDim);
    captionAt("MACROS", 34, 812, 88, theme::textDim);
    // 840 is the baseline of the first line, not its top, so the tested area begins higher up.
    if (g.clipRegionIntersects({30, 820, 100, 44}))
    {
        g.setFont(theme::font(10.5f, false));
        g.setColour(theme::textDim);
        g.drawMultiLineText("Each patch\nnames its own", 34, 840, 88);
    }

    // The voices: one bar a voice slot, as high as its amp envelope.
    g.setFont(captionFont);
    captionAt("VOICES  ", kVoiceStrip.getX(), kVoiceStrip.getY() + 6, 60, theme::textDim);
    if (g.clipRegionIntersects(kVoiceStrip))
    {
        // The caption takes the first 58 pixels, and the rest is shared equally by the voice
        // slots, with 2 pixels left free after each bar.
        const float x0 = (float)kVoiceStrip.getX() + 58.0f;
        const float w = ((float)kVoiceStrip.getRight() - x0) / (float)voiceLevels.size();
        const float bottom = (float)kVoiceStrip.getBottom() - 4.0f,
                    full = (float)kVoiceStrip.getHeight() - 8.0f;
        for (size_t v = 0; v < voiceLevels.size(); ++v)
        {
            const float x = x0 + (float)v * w;
            g.setColour(theme::groove);
            g.fillRect(x, bottom - full, w - 2.0f, full);
            if (voiceLevels[v] > 0.0f)
            {
                // A sounding voice keeps at least 1.5 pixels, so that even a very quiet one can be
                // told from a silent one.
                const float h = std::max(1.5f, full * voiceLevels[v]);
                g.setColour(theme::prism(0.15f + 0.7f * voiceLevels[v]));
                g.fillRect(x, bottom - h, w - 2.0f, h);
            }
        }
    }

    // The output meters.
    captionAt("OUT", kMeterArea.getX(), kMeterArea.getY() - 14, kMeterArea.getWidth(), theme::textFaint);
    // Only the meters follow. Anything new that lies elsewhere has to be drawn above this return,
    // or it goes missing in repaints that leave the meters out.
    if (!g.clipRegionIntersects(kMeterArea)) return;
    // The 16 pixels cut off at the bottom make room for the LIMIT label, which uses the last 12.
    const auto meters = kMeterArea.toFloat().withTrimmedBottom(16.0f);
    const float barW = 18.0f;
    drawOut(g, {meters.getX() + 4.0f, meters.getY(), barW, meters.getHeight()}, peakL);
    drawOut(g, {meters.getRight() - 4.0f - barW, meters.getY(), barW, meters.getHeight()}, peakR);
    const bool limiting = processor.engine.display.limiterReduction.load(std::memory_order_relaxed) > 0.01f;
    g.setFont(theme::kerned(theme::font(7.5f, true), 0.18f));
    g.setColour(limiting ? theme::danger : theme::textFaint);
    g.drawText("LIMIT", kMeterArea.getX(), kMeterArea.getBottom() - 12, kMeterArea.getWidth(), 12,
               juce::Justification::centred, false);
}

// Drawn after the children because the marker and the flash lie over buttons and displays that
// would hide them if paint() drew them.
void PumicelightEditor::Content::paintOverChildren(juce::Graphics& g)
{
    // The open browser lies over everything, and these marks belong under it.
    if (browser.isVisible()) return;

    // The section marker slides under the section buttons to the current one.
    const int section = juce::jlimit(0, kNumSections - 1, processor.getSurface().getSection());
    const auto colour = theme::section(section);
    g.setColour(colour.withAlpha(0.3f));
    // A faint glow 106 wide with a solid core of 88 on top, both centred 52 pixels right of
    // markerX.
    g.fillRoundedRectangle(markerX - 1.0f, 329.5f, 106.0f, 5.0f, 2.5f);
    g.setColour(colour);
    g.fillRoundedRectangle(markerX + 8.0f, 330.5f, 88.0f, 3.0f, 1.5f);

    // A new page flashes the page's displays.
    if (pageFlash > 0.0f)
    {
        const juce::Rectangle<float> area(24.0f, 344.0f, 942.0f, 298.0f);
        g.setColour(colour.withAlpha(0.05f * pageFlash));
        g.fillRoundedRectangle(area, 10.0f);
        g.setColour(colour.withAlpha(0.6f * pageFlash));
        g.drawRoundedRectangle(area, 10.0f, 1.5f);
    }
}

//==============================================================================
PumicelightEditor::PumicelightEditor(PumicelightProcessor& p) : juce::AudioProcessorEditor(p), processor(p)
{
    // Taken before anything is built, so that the first paint's delay includes the making of the
    // content.
    createdMs = nowMs();
    setLookAndFeel(&lookAndFeel);
    content = std::make_unique<Content>(p, *this);
    addAndMakeVisible(*content);

    // 1. The scale: the saved one, else what fits the primary display.
    const float saved = loadEditorSetting("editorScale", "0").getFloatValue();
    // A scale of 0 stands for none saved; text that is not a number also reads as 0.
    const float scale = initialEditorScale(saved, displayArea());

    // 2. A corner resizer, the editor's shape kept while the musician drags
    // it, for the design with or without the keyboard's row.
    setConstrainer(&constrainer);
    setResizable(true, true);
    // The row's height is chosen before the window gets its size. The setKeysVisible call below
    // then finds the height already right and only shows the keys, without a second resize; it is
    // told not to save the setting it was called from.
    const int height = loadEditorSetting("keysVisible", "0") == "1" ? kEditorHeightWithKeys : kEditorHeight;
    // A saved scale counts as it is; only the keyboard's row may not push the window off the screen.
    setDesignHeight(height,
                    height == kEditorHeight ? scale : scaleFittingHeight(scale, height, displayArea()));
    // The content covers the whole editor and would otherwise take the mouse from the corner.
    if (resizableCorner != nullptr) resizableCorner->toFront(false);
    if (getDesignHeight() == kEditorHeightWithKeys) setKeysVisible(true, false);

    // 3. This instance plays the controller.
    claimController();

    // 4. The animation.
    lastTimerMs = nowMs();
    // The time stored just before makes the first step run from here instead of from zero.
    startTimer(kTimerMs);

    juce::Desktop::getInstance().addFocusChangeListener(this);
}

PumicelightEditor::~PumicelightEditor()
{
    // First of all, so that focus changes while the window is being taken apart no longer reach
    // globalFocusChanged, which uses the content.
    juce::Desktop::getInstance().removeFocusChangeListener(this);
    // Notes still held on the computer's keys are let go here, as no key release will reach this
    // editor afterwards.
    content->getKeysPanel().releaseComputerKeys();
    stopTimer();
    saveEditorSetting("editorScale", editorScaleText(getWidth()));
    // The look-and-feel is a member, so the editor lets go of it before it is destroyed.
    setLookAndFeel(nullptr);
}

EditorHeader& PumicelightEditor::getHeader() noexcept
{
    return content->getHeader();
}

KeysPanel& PumicelightEditor::getKeysPanel() noexcept
{
    return content->getKeysPanel();
}

float PumicelightEditor::getScale() const noexcept
{
    // The smaller of the two ratios, so the whole design fits whichever side is the tighter one.
    return std::min((float)getHeight() / (float)getDesignHeight(), (float)getWidth() / (float)kEditorWidth);
}

std::optional<juce::Rectangle<int>> PumicelightEditor::displayArea() const
{
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    // Before the editor is on screen, as in the constructor, it has no place of its own and the
    // primary display is used. That is also the fallback when no display matches; with no display
    // at all the result is empty and the callers get no limit to work with.
    const auto* display = isOnDesktop() || getPeer() != nullptr
                              ? displays.getDisplayForRect(getScreenBounds())
                              : displays.getPrimaryDisplay();
    if (display == nullptr) display = displays.getPrimaryDisplay();
    if (display == nullptr) return std::nullopt;
    return display->userArea;
}

int PumicelightEditor::getDesignHeight() const noexcept
{
    // The content's own height is the only record of the design in use, so getScale and resized
    // follow as soon as setDesignHeight changes it.
    return content->getHeight();
}

void PumicelightEditor::setDesignHeight(int height, float scale)
{
    // Before the window's size, because the scale is computed from this height.
    content->setSize(kEditorWidth, height);
    const double aspect = (double)kEditorWidth / (double)height;
    // The limits first (they would clamp the new size), then the size at the
    // same scale. They go on our constrainer: the framework's setResizeLimits
    // would put its own in its place.
    constrainer.setSizeLimits(
        juce::roundToInt(kEditorWidth * kMinEditorScale), juce::roundToInt(height * kMinEditorScale),
        juce::roundToInt(kEditorWidth * kMaxEditorScale), juce::roundToInt(height * kMaxEditorScale));
    constrainer.setFixedAspectRatio(aspect);
    setSize(juce::roundToInt(kEditorWidth * scale), juce::roundToInt((float)height * scale));
    // setSize does nothing when the window already has that size, yet the design height may have
    // changed; this call makes sure the transform is worked out again.
    resized();
}

void PumicelightEditor::paint(juce::Graphics& g)
{
    g.fillAll(theme::bg);
}

void PumicelightEditor::paintOverChildren(juce::Graphics&)
{
    // Marked here, after the content: at scale 1 the opaque content covers
    // the editor whole, so the framework never calls paint() above, while
    // this runs once the frame is complete.
    if (firstPaintDelayMs < 0.0) firstPaintDelayMs = nowMs() - createdMs;
}

void PumicelightEditor::resized()
{
    const float s = getScale();
    const int height = getDesignHeight();
    // The content keeps its design size at any scale. The shift is applied after the scaling and
    // is thus in window pixels; it splits the space left over evenly between opposite sides.
    content->setBounds(0, 0, kEditorWidth, height);
    content->setTransform(juce::AffineTransform::scale(s).translated(
        ((float)getWidth() - kEditorWidth * s) * 0.5f, ((float)getHeight() - (float)height * s) * 0.5f));
}

void PumicelightEditor::parentHierarchyChanged()
{
    juce::AudioProcessorEditor::parentHierarchyChanged();
    // Happens once, the first time the editor is really on screen. Later moves between parents do
    // not claim again, so another instance that has taken the controller since keeps it.
    if (!claimed && isShowing())
    {
        claimed = true;
        claimController();
        // The shortcuts work at once, without a click into the window first.
        content->grabKeyboardFocus();
    }
}

void PumicelightEditor::takeFocusOnceShown()
{
    // A host shows a plug-in's window some moments after it has been made
    // part of the host's, and until the system shows it no window can take
    // the keyboard: asking once, as the editor is shown, was too early in
    // jalv. Ask again while the window opens, and no longer, so that a
    // musician who has turned to the host's own window keeps it.
    if (focusTries >= kFocusTries || !isShowing()) return;
    // Counted only while the editor is showing. Once the window and something inside the content
    // have the focus, the counter jumps to its limit and the asking ends.
    ++focusTries;
    if (auto* peer = getPeer(); peer != nullptr && peer->isFocused() && content->hasKeyboardFocus(true))
        focusTries = kFocusTries;
    else
        content->grabKeyboardFocus();
}

// Returns true for keys used here; the others are passed on, so that the host can have its own
// shortcuts.
bool PumicelightEditor::keyPressed(const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    const int code = key.getKeyCode();
    // The key code may come as a capital, so letters are compared in lower case.
    const auto lower = (code >= 'A' && code <= 'Z') ? code - 'A' + 'a' : code;
    if (lower == 'z' && mods.isCommandDown() && !mods.isAltDown())
    {
        if (mods.isShiftDown())
            processor.undoManager.redo();
        else
            processor.undoManager.undo();
        return true;
    }
    const bool plain = !mods.isCommandDown() && !mods.isAltDown() && !mods.isCtrlDown();
    // From here on only keys without Command, Alt or Ctrl count. Shift passes this test, which is
    // why the arrows check for it themselves.
    if (!plain) return false;
    if (code == juce::KeyPress::rightKey && !mods.isShiftDown())
    {
        processor.stepPatch(+1);
        return true;
    }
    if (code == juce::KeyPress::leftKey && !mods.isShiftDown())
    {
        processor.stepPatch(-1);
        return true;
    }
    // B and K are tested before the computer keys, so while they act as shortcuts they cannot play
    // notes.
    if (lower == 'b')
    {
        openBrowser(false);
        return true;
    }
    if (lower == 'k')
    {
        setKeysVisible(!areKeysVisible(), true);
        return true;
    }
    if (areKeysVisible() && KeysPanel::isComputerKey(key))
    {
        content->getKeysPanel().updateComputerKeys();
        return true;
    }
    return false;
}

bool PumicelightEditor::keyStateChanged(bool)
{
    // Releases arrive here and not in keyPressed, so this is where held notes end. Typing in a
    // text field must not play any.
    if (!areKeysVisible() || typingInAField()) return false;
    return content->getKeysPanel().updateComputerKeys();
}

bool PumicelightEditor::typingInAField() const
{
    // With nothing focused the cast gets a null pointer and gives null, so the answer is false.
    return dynamic_cast<juce::TextEditor*>(juce::Component::getCurrentlyFocusedComponent()) != nullptr;
}

void PumicelightEditor::globalFocusChanged(juce::Component* focused)
{
    // Held computer keys stop when the keys go elsewhere: a text field,
    // another window.
    if (focused == nullptr || typingInAField() || !isParentOf(focused))
        content->getKeysPanel().releaseComputerKeys();

    // While this window has the focus, the editor keeps it: the shortcuts and
    // the computer keys work with no click first. Without this, the focus
    // lands on nothing after a panel that had it hides, and on the
    // stand-alone wrapper's own Options button when the window comes up or
    // comes back from the audio settings.
    const auto* peer = getPeer();
    if (peer == nullptr || !peer->isFocused() || !isShowing()) return;
    // The grab below changes the focus and so leads back into this method; that second call ends
    // here, as the focus is then inside the editor.
    if (focused != nullptr && (focused == this || isParentOf(focused))) return;
    // A focused component in another window, such as a dialog, keeps the keyboard.
    if (focused != nullptr && focused->getTopLevelComponent() != getTopLevelComponent()) return;
    content->grabKeyboardFocus();
}

void PumicelightEditor::setKeysVisible(bool visible, bool remember)
{
    auto& keys = content->getKeysPanel();
    // Must come before the hiding: keyStateChanged ignores keys while the row is hidden, so a note
    // still held would never see its release.
    if (!visible) keys.releaseComputerKeys();
    const int height = visible ? kEditorHeightWithKeys : kEditorHeight;
    // At the scale the width gives, so the replica keeps its size, unless
    // the taller window would not fit the screen.
    if (height != getDesignHeight())
        setDesignHeight(height,
                        scaleFittingHeight((float)getWidth() / (float)kEditorWidth, height, displayArea()));
    keys.setVisible(visible);
    if (visible) keys.toFront(false);
    content->getHeader().refresh();
    if (remember) saveEditorSetting("keysVisible", visible ? "1" : "0");
}

bool PumicelightEditor::areKeysVisible() const
{
    return content->getKeysPanel().isVisible();
}

void PumicelightEditor::openBrowser(bool forSaving)
{
    ++browserRequests;
    auto& browser = content->getBrowser();
    // Brought to the front with the focus before it opens, so that whatever open() does with the
    // focus comes last.
    browser.toFront(true);
    browser.open(forSaving);
    if (onOpenBrowser) onOpenBrowser(forSaving);
}

void PumicelightEditor::claimController()
{
    // Reached from the constructor, from the first showing and from the header, so the musician
    // can take the controller back by hand.
    auto& surface = processor.getSurface();
    surface.getLink().claim(surface);
}

void PumicelightEditor::timerCallback()
{
    takeFocusOnceShown();
    const double now = nowMs();
    // A stall, say of two seconds, counts as 0.1, so the animation goes on smoothly instead of
    // leaping; the lower limit keeps the step above zero when two calls come close together.
    const double dt = juce::jlimit(0.001, 0.1, (now - lastTimerMs) / 1000.0);
    lastTimerMs = now;
    advance(dt);
    const int interval = content->isCalm() ? kCalmTimerMs : kTimerMs;
    // Restarting a timer begins its interval afresh, so it is done only when the rate really
    // changes: slower while the spring is quiet, faster again once it moves.
    if (getTimerInterval() != interval) startTimer(interval);
}

void PumicelightEditor::advance(double dt)
{
    content->animate(dt);
    tickAccumulator += dt;
    if (tickAccumulator >= kTickSeconds)
    {
        // Set to zero instead of subtracting the interval: time beyond it is dropped, and a late
        // frame is followed by one tick, not by several to catch up.
        tickAccumulator = 0.0;
        content->tick();
    }
}

} // namespace pl
