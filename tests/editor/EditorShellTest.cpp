// The editor window: its scale and the settings it keeps, the header's
// chips, the keyboard panel's octaves, the shortcuts through the window's
// own key handling, and the controller claims of two instances.

#include "ReplicaFakes.h"
#include "ShellRig.h"

#include "editor/Theme.h"

#include "editor/EditorSettings.h"
#include "params/Pages.h"
#include "params/ParamIds.h"

namespace pl::test
{
namespace
{

// Checks the editor from outside, mostly through one that an Instance opens on a SharedLink: its
// size, header chips, answers to key presses and snapshots. Tests move time on themselves with
// advance or refresh to let the header, the marker and the latched keys catch up, and run
// discoveryPass before the link is expected to notice a plug or unplug. Those that send keys put
// the window on the desktop first, because they go through its peer. The environment is registered
// while the program starts, so it is set up before the first test; GoogleTest owns and deletes it.
[[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment(new GuiEnvironment);

struct ScaleCase
{
    const char* saved;               // the settings file's "editorScale", nullptr for none
    int displayWidth, displayHeight; // 0 for no display
    // The expected window: 1440 x 920 times the scale, each side rounded. 0.894 gives 1287.36 x
    // 822.48, so 1287 x 822.
    int width, height;
};

TEST(EditorScale, OpensAtTheSavedScaleOrWhatFitsTheDisplay)
{
    // The fitted scale has three decimals before it becomes a size: 810 / 920 = 0.8804 would make
    // the width 1267.8, while 0.880 gives 1267.2 x 809.6, hence 1267 x 810. At 800 x 600 the fit
    // is 760 / 1440 = 0.528, which the lower limit raises to 0.7.
    const ScaleCase cases[] = {
        {nullptr, 1440, 900, 1267, 810},  // min(1400 / 1440, 810 / 920) = 0.880
        {nullptr, 1920, 1080, 1440, 920}, // never above 1 by itself
        {nullptr, 0, 0, 1440, 920},       // no display
        {nullptr, 800, 600, 1008, 644},   // at least 0.7
        {"2.0", 1440, 900, 2304, 1472},   // at most 1.6
        {"0.3", 1440, 900, 1008, 644},    {"1.25", 0, 0, 1800, 1150},
        {"0.894", 1440, 900, 1287, 822},  {"nonsense", 1440, 900, 1267, 810}, // unreadable counts as none
        {"-1", 0, 0, 1440, 920},
    };
    for (const auto& c : cases)
    {
        // A missing setting, text without a number and a negative value all take the fitting path;
        // getFloatValue turns "nonsense" into 0. A small positive value such as 0.3 does count as
        // saved and is clamped to 0.7.
        const float saved = c.saved == nullptr ? 0.0f : juce::String(c.saved).getFloatValue();
        std::optional<juce::Rectangle<int>> area;
        if (c.displayWidth > 0) area = juce::Rectangle<int>(0, 0, c.displayWidth, c.displayHeight);
        const auto size = editorSize(initialEditorScale(saved, area));
        EXPECT_EQ(size, juce::Point<int>(c.width, c.height))
            << "saved " << (c.saved ? c.saved : "none") << ", display " << c.displayWidth << " x "
            << c.displayHeight;
    }
}

TEST(EditorScale, TheKeyboardsRowShrinksTheWindowOnlyWhereItWouldLeaveTheScreen)
{
    const std::optional<juce::Rectangle<int>> fullHd = juce::Rectangle<int>(0, 0, 1920, 1080);
    EXPECT_FLOAT_EQ(scaleFittingHeight(0.8f, kEditorHeightWithKeys, fullHd), 0.8f) << "room enough";
    // The fit leaves 90 pixels of the display's height free, so 990 of 1080. The two checks
    // bracket it: the result fits, and 0.002 more would not.
    const float fitted = scaleFittingHeight(1.0f, kEditorHeightWithKeys, fullHd);
    EXPECT_LE(kEditorHeightWithKeys * fitted, 1080.0f - 90.0f);
    EXPECT_GT(kEditorHeightWithKeys * (fitted + 0.002f), 1080.0f - 90.0f) << "no smaller than it must";
    // The 510 pixels left here would need a scale below 0.56 even without the keyboard's row (510
    // / 920), so the minimum wins and the window is taller than the room.
    EXPECT_FLOAT_EQ(scaleFittingHeight(1.0f, kEditorHeightWithKeys, juce::Rectangle<int>(0, 0, 800, 600)),
                    kMinEditorScale);
    EXPECT_FLOAT_EQ(scaleFittingHeight(1.3f, kEditorHeightWithKeys, std::nullopt), 1.3f) << "no display";
}

TEST_F(ShellTest, SavedScalesOpenClampedAndClosingStoresTheWidth)
{
    SharedLink shared;
    Instance instance(shared);
    const struct
    {
        const char* saved;
        int width, height;
    } cases[] = {{"2.0", 2304, 1472}, {"0.3", 1008, 644}, {"1", 1440, 920}};
    for (const auto& c : cases)
    {
        ASSERT_TRUE(Settings::get().set("editorScale", c.saved));
        auto& editor = instance.openEditor();
        EXPECT_EQ(editor.getWidth(), c.width) << c.saved;
        EXPECT_EQ(editor.getHeight(), c.height) << c.saved;
        // Closing writes the setting, so each round sets it again and reads it only after this
        // line. "2.0" comes back as 2304 / 1440 = "1.600": the clamped scale replaces the one
        // saved.
        instance.editor.reset();
        // Closing stores what it was opened at.
        EXPECT_EQ(savedSetting("editorScale"), juce::String((double)c.width / 1440.0, 3)) << c.saved;
    }

    auto& editor = instance.openEditor();
    editor.setSize(1000, 639);
    instance.editor.reset();
    // The width decides: 1000 / 1440 = 0.6944, while 639 / 920 would have given 0.695. The value
    // is stored although it lies below the 0.7 that opening allows.
    EXPECT_EQ(savedSetting("editorScale"), "0.694");
    EXPECT_EQ(savedSetting("keysVisible"), "<missing>") << "opening and closing does not write the keyboard";
}

TEST_F(ShellTest, TheDesignIsScaledWholeAndCentred)
{
    SharedLink shared;
    Instance instance(shared);
    auto& editor = instance.openEditor();
    const struct
    {
        int width, height;
    } sizes[] = {{1440, 920}, {1000, 639}, {2000, 920}, {1440, 1200}};
    for (const auto& size : sizes)
    {
        editor.setSize(size.width, size.height);
        // The tighter side sets the scale and the other gets equal margins: 2000 x 920 keeps s at
        // 1 and leaves (2000 - 1440) / 2 = 280 on the left, 1440 x 1200 leaves 140 above.
        const float s = std::min((float)size.height / 920.0f, (float)size.width / 1440.0f);
        auto& content = editor.getContent();
        // The content keeps its design size at each window size and only its transform changes, so
        // the layout inside can use design coordinates.
        EXPECT_EQ(content.getBounds(), juce::Rectangle<int>(0, 0, 1440, 920));
        float x = 0.0f, y = 0.0f;
        content.getTransform().transformPoint(x, y);
        EXPECT_NEAR(x, ((float)size.width - 1440.0f * s) / 2.0f, 1.0e-3f);
        EXPECT_NEAR(y, ((float)size.height - 920.0f * s) / 2.0f, 1.0e-3f);
        float right = 1440.0f, bottom = 920.0f;
        content.getTransform().transformPoint(right, bottom);
        EXPECT_NEAR(right - x, 1440.0f * s, 1.0e-2f);
        EXPECT_NEAR(bottom - y, 920.0f * s, 1.0e-2f);
    }
    ASSERT_NE(editor.getConstrainer(), nullptr);
    EXPECT_NEAR(editor.getConstrainer()->getFixedAspectRatio(), 1440.0 / 920.0, 1.0e-9);
    EXPECT_NE(editor.resizableCorner, nullptr);
}

TEST_F(ShellTest, ControllerChipFollowsTheLink)
{
    SharedLink shared;
    Instance instance(shared);
    auto& editor = instance.openEditor();
    auto& chip = editor.getHeader().getChip(EditorHeader::controllerChip);
    editor.getHeader().refresh();
    EXPECT_EQ(chip.getTitle(), "NO CONTROLLER");
    EXPECT_EQ(chip.getValue(), "plug it in, it is found by itself");
    EXPECT_EQ(chip.getColour(), theme::textFaint);

    shared.ports->plugIn();
    shared.discoveryPass(); // found within one pass
    editor.advance(PumicelightEditor::kTickSeconds);
    EXPECT_EQ(chip.getTitle(), "QUORVANE CONTROLLER");
    EXPECT_EQ(chip.getValue(), "connected, playing this instance");
    EXPECT_TRUE(chip.isActive());
    EXPECT_EQ(chip.getColour(), theme::prism(0.35f));

    // A second instance's editor opens and claims the controller.
    Instance other(shared);
    auto& otherEditor = other.openEditor();
    // Opening the second editor moved the claim. Both editors get a tick, because each one's chip
    // catches up when its own editor advances.
    editor.advance(PumicelightEditor::kTickSeconds);
    otherEditor.advance(PumicelightEditor::kTickSeconds);
    EXPECT_EQ(chip.getValue(), "in use by another instance");
    EXPECT_EQ(chip.getColour(), theme::sulfur);
    EXPECT_FALSE(chip.isActive());
    EXPECT_EQ(otherEditor.getHeader().getChip(EditorHeader::controllerChip).getValue(),
              "connected, playing this instance");

    // Touching the first one's replica takes it back.
    auto& knob = editor.getContent().getKnob(3);
    const auto at = knob.getLocalBounds().getCentre().toFloat();
    // A press built by hand and given straight to the knob, so neither window needs a peer. Both
    // positions are in the knob's own coordinates; the last two arguments say one click, not
    // dragged.
    const juce::MouseEvent press(juce::Desktop::getInstance().getMainMouseSource(), at,
                                 juce::ModifierKeys::leftButtonModifier, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &knob,
                                 &knob, juce::Time::getCurrentTime(), at, juce::Time::getCurrentTime(), 1,
                                 false);
    knob.mouseDown(press);
    knob.mouseUp(press);
    editor.advance(PumicelightEditor::kTickSeconds);
    otherEditor.advance(PumicelightEditor::kTickSeconds);
    EXPECT_EQ(shared.link->getOwner(), &instance.processor.getSurface());
    EXPECT_EQ(chip.getValue(), "connected, playing this instance");
    EXPECT_EQ(otherEditor.getHeader().getChip(EditorHeader::controllerChip).getValue(),
              "in use by another instance");

    // Its chip claims it too.
    otherEditor.getHeader().getChip(EditorHeader::controllerChip).onClick();
    EXPECT_EQ(shared.link->getOwner(), &other.processor.getSurface());

    shared.ports->unplug();
    shared.discoveryPass();
    editor.advance(PumicelightEditor::kTickSeconds);
    EXPECT_EQ(chip.getTitle(), "NO CONTROLLER");
    other.editor.reset();
}

TEST(KeysPanelOctaves, StayBetweenTwentyFourAndSixty)
{
    // A step is 12 keys, then clamped to 24..60: from 30 down is 18, raised to 24, and up is 42.
    // Starts below the range are pulled in both ways, as 5 + 12 = 17 also becomes 24.
    const struct
    {
        int from, down, up;
    } cases[] = {{36, 24, 48}, {24, 24, 36}, {60, 48, 60}, {48, 36, 60},
                 {30, 24, 42}, {12, 24, 24}, {5, 24, 24}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(KeysPanel::octaveDown(c.from), c.down) << c.from;
        EXPECT_EQ(KeysPanel::octaveUp(c.from), c.up) << c.from;
    }
}

TEST(KeysPanelOctaves, ButtonsMoveTheVisibleKeys)
{
    juce::MidiKeyboardState state;
    KeysPanel panel(state);
    panel.setBounds(0, 0, 1412, 122);
    panel.setLowestKey(36);
    panel.getOctaveDownButton().onClick();
    EXPECT_EQ(panel.getLowestKey(), 24);
    EXPECT_EQ(panel.getKeyboard().getLowestVisibleKey(), 24);
    panel.getOctaveDownButton().onClick();
    EXPECT_EQ(panel.getLowestKey(), 24);
    panel.setLowestKey(60);
    panel.getOctaveUpButton().onClick();
    EXPECT_EQ(panel.getLowestKey(), 60);
    EXPECT_EQ(panel.getKeyboard().getLowestVisibleKey(), 60);
    // 29 white keys fill the keyboard's width.
    const auto& keyboard = panel.getKeyboard();
    // Four octaves of seven white keys and the C that closes them: from 60 they reach 108. The key
    // width has to follow from the component's width, or the view would not end on a whole key.
    EXPECT_NEAR(keyboard.getKeyWidth() * 29.0f, (float)keyboard.getWidth(), 0.01f);
}

// Key presses reach the window as the system delivers them: through its
// peer, to the focused component and up through its parents.
class ShortcutTest : public ShellTest
{
protected:
    // A component has no peer until it is on the desktop, so that comes before the peer is
    // asserted. A fatal failure here keeps the test body, which needs the peer for press, from
    // running.
    void SetUp() override
    {
        ShellTest::SetUp();
        instance = std::make_unique<Instance>(shared);
        editor = &instance->openEditor();
        editor->addToDesktop(0);
        editor->setVisible(true);
        dispatchPendingMessages();
        ASSERT_NE(editor->getPeer(), nullptr);
    }

    void TearDown() override
    {
        instance.reset();
        ShellTest::TearDown();
    }

    bool press(const juce::KeyPress& key) { return editor->getPeer()->handleKeyPress(key); }

    SharedLink shared;
    // Declared after shared, so that it is destroyed before the link it was built on.
    std::unique_ptr<Instance> instance;
    // Owned by instance and only borrowed here: once instance->editor is reset this pointer
    // dangles, and a test that reopens must use the reference openEditor returns.
    PumicelightEditor* editor = nullptr;
};

TEST_F(ShortcutTest, ArrowsStepPatchesAndBOpensTheBrowser)
{
    auto& processor = instance->processor;
    const auto start = processor.current();
    ASSERT_EQ(start.index, 0);
    EXPECT_TRUE(press(juce::KeyPress(juce::KeyPress::rightKey)));
    EXPECT_EQ(processor.current().index, 1);
    EXPECT_TRUE(press(juce::KeyPress(juce::KeyPress::rightKey)));
    EXPECT_TRUE(press(juce::KeyPress(juce::KeyPress::leftKey)));
    EXPECT_EQ(processor.current().index, 1);
    // With a modifier an arrow is not ours.
    EXPECT_FALSE(press(juce::KeyPress(juce::KeyPress::rightKey, juce::ModifierKeys::commandModifier, 0)));
    EXPECT_EQ(processor.current().index, 1);

    // Starts as the opposite of what is expected, so the check further down also proves that the
    // callback ran.
    bool forSaving = true;
    editor->onOpenBrowser = [&](bool saving) { forSaving = saving; };
    EXPECT_TRUE(press(juce::KeyPress('b')));
    EXPECT_EQ(editor->getBrowserRequests(), 1);
    EXPECT_FALSE(forSaving);
    EXPECT_TRUE(press(juce::KeyPress('B', juce::ModifierKeys::shiftModifier, 'B')));
    EXPECT_EQ(editor->getBrowserRequests(), 2);
    // Keys that are not shortcuts are left to others.
    EXPECT_FALSE(press(juce::KeyPress('x')));
}

TEST_F(ShortcutTest, SteppingAwayFromEditsSaysInTheHeaderThatCtrlZBringsThemBack)
{
    auto& processor = instance->processor;
    auto& chip = editor->getHeader().getChip(EditorHeader::patchChip);
    const auto edited = processor.current().name;
    processor.setValue(pid::a_morph, 0.9f);
    EXPECT_TRUE(press(juce::KeyPress(juce::KeyPress::rightKey)));
    editor->getHeader().refresh();
    EXPECT_EQ(chip.getTitle(), "EDITS TO " + edited.toUpperCase() + " KEPT");
    EXPECT_EQ(chip.getValue(), "Ctrl+Z brings them back");

    // commandModifier is Ctrl on Linux and Windows. One undo brings back the patch stepped away
    // from, and the chip's notice goes with it.
    EXPECT_TRUE(press(juce::KeyPress('z', juce::ModifierKeys::commandModifier, 0)));
    editor->getHeader().refresh();
    EXPECT_EQ(processor.current().name, edited);
    EXPECT_EQ(chip.getTitle(), "BROWSE PATCH");
}

TEST_F(ShortcutTest, UndoAndRedo)
{
    auto& processor = instance->processor;
    // Takes waiting parameter changes into the tree and closes that transaction, so the undo below
    // covers the edit of a_morph and nothing earlier.
    processor.parameters.copyState();
    processor.undoManager.beginNewTransaction();
    const float before = processor.getValue(pid::a_morph);
    processor.setValue(pid::a_morph, 0.9f);
    processor.parameters.copyState(); // the tree takes the edit, and the undo manager with it
    processor.undoManager.beginNewTransaction();
    ASSERT_FLOAT_EQ(processor.getValue(pid::a_morph), 0.9f);
    EXPECT_TRUE(press(juce::KeyPress('z', juce::ModifierKeys::commandModifier, 0)));
    EXPECT_FLOAT_EQ(processor.getValue(pid::a_morph), before);
    EXPECT_TRUE(press(
        juce::KeyPress('Z', juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_FLOAT_EQ(processor.getValue(pid::a_morph), 0.9f);
}

TEST_F(ShortcutTest, TheKeysShowUnderTheMacrosAndTheWindowGrowsToHoldThem)
{
    // Taken before the keys show. Width and scale must stay and only the height grow, by the row's
    // design height times the scale, with a pixel allowed for rounding.
    const float scale = editor->getScale();
    const int width = editor->getWidth(), height = editor->getHeight();
    ASSERT_TRUE(press(juce::KeyPress('k')));
    auto& content = editor->getContent();
    const auto keys = content.getKeysPanel().getBounds();
    // Pots 20 to 29 are macros 1 to 10; the keyboard's row must not cover one of them.
    for (int pot = 20; pot < 30; ++pot)
        EXPECT_FALSE(keys.intersects(PumicelightEditor::knobBounds(pot))) << "macro " << pot - 19;
    EXPECT_TRUE(content.getLocalBounds().contains(keys));
    EXPECT_EQ(editor->getWidth(), width);
    EXPECT_NEAR(editor->getHeight(), height + kKeysRowHeight * scale, 1.0);
    EXPECT_NEAR(editor->getScale(), scale, 1.0e-3f) << "the replica keeps its size";
    EXPECT_EQ(content.getBrowser().getBounds(), content.getLocalBounds()) << "the browser covers it all";

    ASSERT_TRUE(press(juce::KeyPress('k')));
    EXPECT_EQ(editor->getHeight(), height);
    EXPECT_EQ(content.getHeight(), kEditorHeight);
}

TEST_F(ShortcutTest, NotesLatchedByHoldAreLitOnTheKeys)
{
    auto& processor = instance->processor;
    ASSERT_TRUE(press(juce::KeyPress('k')));
    auto& panel = editor->getKeysPanel();
    processor.prepareToPlay(48000.0, 256);
    juce::AudioBuffer<float> buffer(2, 256);
    // Runs one block of 256 samples with no MIDI of its own; the note comes from keyboardState.
    // Each change gets a block to itself, so the engine meets them in order: HOLD on, key down,
    // key up.
    auto block = [&]
    {
        juce::MidiBuffer midi;
        processor.processBlock(buffer, midi);
    };
    processor.engine.hold = true;
    block();
    processor.keyboardState.noteOn(1, 60, 0.8f);
    block();
    processor.keyboardState.noteOff(1, 60, 0.0f);
    block();
    editor->advance(PumicelightEditor::kTickSeconds);
    EXPECT_TRUE(panel.showsLatched(60)) << "let go, but still sounding";
    EXPECT_FALSE(panel.showsLatched(62));

    // Drawn as a key held down: key 60 differs from its neighbour 62, both white.
    auto& keyboard = panel.getKeyboard();
    const auto image = keyboard.createComponentSnapshot(keyboard.getLocalBounds());
    auto bottomOf = [&](int note)
    {
        const auto r = keyboard.getRectangleForKey(note);
        // Six pixels above the key's lower edge, below where the black keys end, so the sample is
        // the white key's own colour.
        return image.getPixelAt(juce::roundToInt(r.getCentreX()), juce::roundToInt(r.getBottom() - 6.0f));
    };
    EXPECT_NE(bottomOf(60), bottomOf(62));

    processor.engine.hold = false;
    block();
    editor->advance(PumicelightEditor::kTickSeconds);
    EXPECT_FALSE(panel.showsLatched(60)) << "HOLD off lets it go";
}

TEST_F(ShortcutTest, TheVoiceHintCountsAndTheTakeoverChipSaysWhatItIs)
{
    auto& processor = instance->processor;
    auto& content = editor->getContent();
    struct Case
    {
        float poly;
        const char* ends;
    };
    for (const auto& c : {Case{1.0f, "/  1 voice"}, Case{2.0f, "/  2 voices"}, Case{16.0f, "/  16 voices"}})
    {
        processor.setValue(pid::v_poly, c.poly);
        EXPECT_TRUE(content.getVoiceHint().endsWith(c.ends)) << content.getVoiceHint();
    }

    auto& chip = editor->getHeader().getChip(EditorHeader::takeoverChip);
    static const char* const modes[] = {"JUMP", "SCALE", "PICKUP"};
    for (int mode = 0; mode < 3; ++mode)
    {
        processor.getSurface().setTakeover(mode);
        editor->getHeader().refresh();
        EXPECT_EQ(chip.getTitle(), "TAKEOVER");
        EXPECT_EQ(chip.getValue(), modes[mode]);
    }
}

TEST_F(ShortcutTest, KTogglesTheKeyboardAndRemembersIt)
{
    EXPECT_FALSE(editor->areKeysVisible());
    EXPECT_TRUE(press(juce::KeyPress('k')));
    EXPECT_TRUE(editor->areKeysVisible());
    EXPECT_TRUE(editor->getHeader().getChip(EditorHeader::keysChip).isActive());
    EXPECT_EQ(savedSetting("keysVisible"), "1");
    // The panel lies in front, where the layout puts it.
    auto& content = editor->getContent();
    // In design coordinates: 14 pixels free on each side (14 + 1412 + 14 = 1440) and 6 below the
    // 920 of the design without keys. The last child is the one drawn in front.
    EXPECT_EQ(content.getKeysPanel().getBounds(), juce::Rectangle<int>(14, 926, 1412, 122));
    EXPECT_EQ(content.getIndexOfChildComponent(&content.getKeysPanel()), content.getNumChildComponents() - 1);

    // A new editor opens with it shown, without writing.
    instance->editor.reset();
    // The fixture's editor pointer is dead from here on. The setting is written explicitly, so the
    // reopening does not depend on what closing stored.
    ASSERT_TRUE(Settings::get().set("keysVisible", "1"));
    auto& reopened = instance->openEditor();
    EXPECT_TRUE(reopened.areKeysVisible());
    reopened.addToDesktop(0);
    reopened.setVisible(true);
    EXPECT_TRUE(
        reopened.getPeer()->handleKeyPress(juce::KeyPress('K', juce::ModifierKeys::shiftModifier, 'K')));
    EXPECT_FALSE(reopened.areKeysVisible());
    EXPECT_EQ(savedSetting("keysVisible"), "0");

    // The chip toggles it too.
    reopened.getHeader().getChip(EditorHeader::keysChip).onClick();
    EXPECT_TRUE(reopened.areKeysVisible());
    EXPECT_EQ(savedSetting("keysVisible"), "1");
}

TEST_F(ShortcutTest, AClickOnTheKeysLeavesTheShortcutsAndTheComputerKeysToTheEditor)
{
    ASSERT_TRUE(press(juce::KeyPress('k')));
    auto& keyboard = editor->getKeysPanel().getKeyboard();
    const auto at = editor->getLocalPoint(&keyboard, keyboard.getLocalBounds().getCentre()).toFloat();
    auto mouse = [&](bool down, juce::int64 ms)
    {
        editor->getPeer()->handleMouseEvent(
            juce::MouseInputSource::InputSourceType::mouse, at,
            down ? juce::ModifierKeys::leftButtonModifier : juce::ModifierKeys(),
            juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, ms);
    };
    const auto t = juce::Time::currentTimeMillis();
    // The pointer first arrives with no button down, presses 20 ms later and releases 40 ms after
    // that; the rising times make it one ordinary click.
    mouse(false, t);
    mouse(true, t + 20);
    mouse(false, t + 60);
    dispatchPendingMessages();
    // Key presses go to the focused component first, so a keyboard that took the focus on a click
    // would see the keys below before the editor does.
    EXPECT_FALSE(keyboard.hasKeyboardFocus(false));

    EXPECT_TRUE(press(juce::KeyPress('a'))) << "a computer key is the editor's while the keys show";
    EXPECT_TRUE(press(juce::KeyPress('k'))) << "K is the shortcut, never a note";
    EXPECT_FALSE(editor->areKeysVisible());
    EXPECT_FALSE(press(juce::KeyPress('a'))) << "with the keys hidden, a is left to others";
}

TEST_F(ShellTest, TheEditorTakesTheFocusBackFromTheWindowAroundIt)
{
    // As the stand-alone wrapper's window: an Options button above the
    // editor, which takes the focus when the window comes up or comes back
    // from the audio settings.
    SharedLink shared;
    Instance instance(shared);
    auto& editor = instance.openEditor();
    juce::Component window;
    juce::TextButton options("Options");
    window.setSize(editor.getWidth(), editor.getHeight() + 30);
    options.setBounds(0, 0, 80, 30);
    editor.setTopLeftPosition(0, 30);
    window.addAndMakeVisible(options);
    window.addAndMakeVisible(editor);
    window.addToDesktop(0);
    window.setVisible(true);
    dispatchPendingMessages();
    ASSERT_NE(window.getPeer(), nullptr);

    // The button gets the focus as it would when the window comes up. Once the messages are
    // dispatched the editor's content must have it again, or the shortcuts would not reach it.
    options.grabKeyboardFocus();
    dispatchPendingMessages();
    EXPECT_TRUE(editor.getContent().hasKeyboardFocus(false));
    EXPECT_TRUE(window.getPeer()->handleKeyPress(juce::KeyPress('b')));
    EXPECT_EQ(editor.getBrowserRequests(), 1);

    // Closed with Escape, the browser leaves the focus with the editor.
    EXPECT_TRUE(window.getPeer()->handleKeyPress(juce::KeyPress(juce::KeyPress::escapeKey)));
    dispatchPendingMessages();
    EXPECT_FALSE(editor.getContent().getBrowser().isVisible());
    EXPECT_TRUE(editor.getContent().hasKeyboardFocus(true));
    const int before = instance.processor.current().index;
    EXPECT_TRUE(window.getPeer()->handleKeyPress(juce::KeyPress(juce::KeyPress::rightKey)));
    EXPECT_EQ(instance.processor.current().index, before + 1);
    window.removeFromDesktop();
}

TEST_F(ShellTest, TheSectionMarkerStaysUnderTheOpenBrowser)
{
    SharedLink shared;
    Instance instance(shared);
    auto& editor = instance.openEditor();
    // At this size the scale is 1, so design coordinates are also pixels of the snapshot.
    editor.setSize(kEditorWidth, kEditorHeight);
    instance.processor.getSurface().selectPage(2); // OSC B's first page
    auto& content = editor.getContent();
    for (int i = 0; i < 200; ++i)
        editor.advance(PumicelightEditor::kTickSeconds); // the marker slides there
    const juce::Point<int> onMarker{juce::roundToInt(content.getMarkerX()) + 50, 331};
    const auto section = theme::section(instance.processor.getSurface().getSection());
    // Adds up the differences of the three channels; a total below 40 counts as the same colour.
    // Ten off in each passes, twenty off in two does not.
    auto near = [](juce::Colour a, juce::Colour b)
    {
        return std::abs(a.getRed() - b.getRed()) + std::abs(a.getGreen() - b.getGreen()) +
                   std::abs(a.getBlue() - b.getBlue()) <
               40;
    };
    // Proves that the sampled pixel shows the marker while the browser is closed; without it the
    // final check could pass by looking in the wrong place.
    ASSERT_TRUE(near(
        editor.createComponentSnapshot(editor.getLocalBounds()).getPixelAt(onMarker.x, onMarker.y), section))
        << "the marker is where the test looks";

    editor.openBrowser(false);
    // Ends the browser's opening animation at its final state, so the snapshot does not catch it
    // half shown.
    juce::Desktop::getInstance().getAnimator().cancelAnimation(&content.getBrowser(), true);
    const auto withBrowser = editor.createComponentSnapshot(editor.getLocalBounds());
    EXPECT_FALSE(near(withBrowser.getPixelAt(onMarker.x, onMarker.y), section));
}

TEST_F(ShellTest, OpeningAndClosingFiftyTimesLeavesTheSurfaceAndLinkWorking)
{
    SharedLink shared;
    shared.ports->plugIn();
    Instance instance(shared);
    shared.discoveryPass();
    // Each round opens a window on the desktop, ticks once and closes it. The test dispatches no
    // messages until the loop ends, so any left behind by closed editors arrive after those are
    // gone.
    for (int i = 0; i < 50; ++i)
    {
        auto& editor = instance.openEditor();
        editor.addToDesktop(0);
        editor.setVisible(true);
        editor.advance(PumicelightEditor::kTickSeconds);
        instance.editor.reset();
    }
    dispatchPendingMessages();
    auto& surface = instance.processor.getSurface();
    // Closing an editor does not give the controller up: the surface still owns the link with no
    // editor open.
    EXPECT_EQ(shared.link->getOwner(), &surface);
    const auto before = surface.getFrameCounter();
    surface.step(2000.0);
    EXPECT_GT(surface.getFrameCounter(), before);
    // And a fresh editor still shows what the surface draws.
    auto& editor = instance.openEditor();
    editor.advance(PumicelightEditor::kTickSeconds);
    EXPECT_EQ(editor.getHeader().getChip(EditorHeader::controllerChip).getValue(),
              "connected, playing this instance");
}

TEST_F(ShellTest, AnOpenBrowserCoversTheSectionMarkerAndThePageFlash)
{
    // The marker and a new page's flash are drawn over the window's parts;
    // the browser lies over everything, so where the marker would be, the
    // open browser looks the same whichever section is chosen.
    int motion = 0;
    // Finds the section by its name, and the next loop finds its first page. Both run until they
    // succeed, so MOTION must be a section that has a page.
    while (juce::String(kSectionNames[(size_t)motion]) != "MOTION")
        ++motion;
    int page = 0;
    while (pages()[(size_t)page].section != motion)
        ++page;

    // Opens a fresh instance on the page given, puts the browser over it and returns the pixels of
    // the strip. The first call passes an empty strip and has it set from its marker; the second
    // reuses it, so the MOTION call has to come first.
    const auto browserOver = [](int shownPage, juce::Rectangle<int>* strip)
    {
        SharedLink shared;
        Instance instance(shared);
        auto& editor = instance.openEditor();
        auto& content = editor.getContent();
        instance.processor.getSurface().selectPage(shownPage);
        editor.openBrowser(false);
        for (int i = 0; i < 60; ++i) // the marker slides over, the flash fades
            editor.advance(1.0 / 31.0);
        // EXPECT and not ASSERT, since ASSERT returns without a value and this lambda returns an
        // image.
        EXPECT_TRUE(content.getBrowser().isVisible());
        // The marker's rows: the section buttons above show faintly through
        // the browser's backdrop, lit differently for each section.
        if (strip->isEmpty()) *strip = juce::Rectangle<int>((int)content.getMarkerX() - 2, 329, 110, 6);
        return content.createComponentSnapshot(*strip, true, 1.0f);
    };
    juce::Rectangle<int> strip;
    const auto atMotion = browserOver(page, &strip);
    const auto atFirst = browserOver(0, &strip);
    // If the two markers overlapped, both images could hold a marker drawn over the browser and
    // the comparison would find no difference.
    ASSERT_GT(strip.getX(), 200) << "the MOTION marker lies far from the first section's";
    int differing = 0;
    for (int y = 0; y < strip.getHeight(); ++y)
        for (int x = 0; x < strip.getWidth(); ++x)
            differing += atMotion.getPixelAt(x, y) != atFirst.getPixelAt(x, y);
    EXPECT_EQ(differing, 0) << "pixels of the marker drawn over the browser";
}

TEST_F(ShellTest, TheEditorTakesTheSizeAHostGivesAndFitsItsContentInside)
{
    // An LV2 host resizing its window has the framework set that size on the
    // editor; a corner drag keeps the editor's shape.
    SharedLink shared;
    Instance instance(shared);
    auto& editor = instance.openEditor();
    editor.setKeysVisible(true, false);
    for (const auto& [w, h] : {std::pair{1700, 728}, {1100, 728}, {1400, 728}, {900, 1200}})
    {
        editor.setBoundsConstrained({0, 0, w, h});
        EXPECT_EQ(editor.getWidth(), w);
        EXPECT_EQ(editor.getHeight(), h);
        // The whole content, the keyboard at its bottom included, is inside
        // the window and centred in it.
        const auto shown = editor.getLocalArea(&editor.getContent(), editor.getContent().getLocalBounds());
        EXPECT_TRUE(editor.getLocalBounds().expanded(1).contains(shown))
            << w << " x " << h << ": " << shown.toString();
        EXPECT_TRUE(std::abs(shown.getWidth() - w) <= 1 || std::abs(shown.getHeight() - h) <= 1)
            << "fills one side";
        EXPECT_NEAR(shown.getCentreX(), w / 2, 1);
        EXPECT_NEAR(shown.getCentreY(), h / 2, 1);
    }

    // A drag keeps the shape of the design with the keyboard's row.
    EXPECT_DOUBLE_EQ(editor.getConstrainer()->getFixedAspectRatio(),
                     (double)kEditorWidth / kEditorHeightWithKeys);
}

TEST(EditorConstrainer, KeepsTheShapeOnlyWhileTheMusicianDrags)
{
    bool dragging = false;
    EditorConstrainer constrainer([&] { return dragging; });
    constrainer.setSizeLimits(500, 300, 3000, 2000);
    constrainer.setFixedAspectRatio(kEditorAspect);
    for (bool drag : {false, true})
    {
        dragging = drag;
        juce::Rectangle<int> bounds(0, 0, 1300, 700);
        // A drag of the bottom right corner: the flags are top, left, bottom, right. 1300 / 700 =
        // 1.857 is far from the design's 1440 / 920 = 1.565, and the size lies inside the limits,
        // so only the shape rule can change it.
        constrainer.checkBounds(bounds, {0, 0, 1440, 920}, {}, false, false, true, true);
        if (drag)
            EXPECT_NEAR((double)bounds.getWidth() / bounds.getHeight(), kEditorAspect, 0.01);
        else
            EXPECT_EQ(bounds, juce::Rectangle<int>(0, 0, 1300, 700));
    }
}

} // namespace
} // namespace pl::test
