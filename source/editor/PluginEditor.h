#pragma once

// The processor's editor window: one fixed design of 1440 x 920 logical
// pixels, scaled as a whole to the window (fixed aspect ratio, corner
// resizer, 0.7-1.6). It holds the header with its status chips, the places
// of the two hero views, the on-screen replica of the controller on its
// faceplate and the patch browser's place; the pop-up keyboard, when shown,
// adds a row of 136 under the replica (the window grows by as much).
//
// A 16 ms timer animates (33 ms while nothing moves); every 1/31 s it runs
// the content's tick, which refreshes the replica and the header (each part
// repaints only when what it shows changed). Message thread only.

#include "editor/ContextView.h"
#include "editor/EditorConstrainer.h"
#include "editor/EditorHeader.h"
#include "editor/KeysPanel.h"
#include "editor/LookAndFeel.h"
#include "editor/PatchBrowser.h"
#include "editor/ProcessorReplica.h"
#include "editor/SpringView.h"
#include "editor/Widgets.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace pl
{

class PumicelightProcessor;

class PumicelightEditor : public juce::AudioProcessorEditor,
                          private juce::Timer,
                          private juce::FocusChangeListener
{
public:
    static constexpr int kTimerMs = 16;
    // While the spring is quiet (nothing else animates faster than the
    // refresh) the timer runs at the refresh's own rate.
    static constexpr int kCalmTimerMs = 33;
    static constexpr double kTickSeconds = 1.0 / 31.0;

    // The design's places (content coordinates).
    static inline const juce::Rectangle<int> kHeaderBounds{0, 0, 1440, 54};
    static inline const juce::Rectangle<int> kSpringBounds{0, 54, 940, 216};
    static inline const juce::Rectangle<int> kContextBounds{940, 54, 500, 216};
    static inline const juce::Rectangle<int> kKeysBounds{14, 926, 1412, 122};
    static juce::Rectangle<int> sectionButtonBounds(int section)
    {
        return {32 + 110 * section, 292, 104, 36};
    }
    static juce::Point<int> displayPosition(int display);
    static juce::Rectangle<int> knobBounds(int pot);

    class Content;

    explicit PumicelightEditor(PumicelightProcessor& processor);
    ~PumicelightEditor() override;

    void paint(juce::Graphics&) override;
    void paintOverChildren(juce::Graphics&) override;
    void resized() override;
    void parentHierarchyChanged() override;
    bool keyPressed(const juce::KeyPress&) override;
    bool keyStateChanged(bool isKeyDown) override;

    void setKeysVisible(bool visible, bool remember);
    bool areKeysVisible() const;

    // Opens the patch browser over the whole content (for saving when
    // asked); the hook, if any, hears of every request too.
    void openBrowser(bool forSaving);
    std::function<void(bool forSaving)> onOpenBrowser;
    int getBrowserRequests() const noexcept { return browserRequests; }

    // Makes this instance the one the controller plays, and arbitrates now.
    void claimController();

    Content& getContent() noexcept { return *content; }
    EditorHeader& getHeader() noexcept;
    KeysPanel& getKeysPanel() noexcept;
    float getScale() const noexcept;
    // The design's height now: with the keyboard's row or without.
    int getDesignHeight() const noexcept;

    // Milliseconds from construction to the end of the first painted frame; -1 before it.
    double getFirstPaintDelayMs() const noexcept { return firstPaintDelayMs; }
    // One timer step of dt seconds (the timer's own work; tests call it).
    void advance(double dtSeconds);

private:
    void timerCallback() override;
    void setDesignHeight(int height, float scale);
    // The user area of the display the window is on (the primary one before it shows).
    std::optional<juce::Rectangle<int>> displayArea() const;
    void globalFocusChanged(juce::Component* focused) override;
    bool typingInAField() const;

    PumicelightProcessor& processor;
    PumicelightLookAndFeel lookAndFeel;
    EditorConstrainer constrainer;
    std::unique_ptr<Content> content;
    juce::TooltipWindow tooltip{this, 700};
    double lastTimerMs = 0.0;
    double tickAccumulator = 0.0;
    bool claimed = false;
    double createdMs = 0.0;
    double firstPaintDelayMs = -1.0;
    int browserRequests = 0;
    void takeFocusOnceShown();
    static constexpr int kFocusTries = 60; // about a second of the timer
    int focusTries = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PumicelightEditor)
};

class PumicelightEditor::Content : public juce::Component
{
public:
    Content(PumicelightProcessor& processor, PumicelightEditor& editor);
    ~Content() override;

    // The 31 Hz refresh: replica, header, the browser, marker, flash,
    // geyser, meters and the VOICE and GLIDE hints.
    void tick();
    // The animation time step.
    void animate(double dt);
    // Nothing moves that needs more than the 31 Hz refresh.
    bool isCalm() const;

    void paint(juce::Graphics&) override;
    void paintOverChildren(juce::Graphics&) override;
    void resized() override;

    EditorHeader& getHeader() noexcept { return header; }
    KeysPanel& getKeysPanel() noexcept { return keys; }
    PatchBrowser& getBrowser() noexcept { return browser; }
    OledView& getDisplay(int d) { return *displays[(size_t)d]; }
    KnobView& getKnob(int pot) { return *knobs[(size_t)pot]; }
    PanelButton* findButton(int number); // by controller number; SAVE is 20
    EncoderView& getEncoder() noexcept { return *encoderView; }
    juce::Component& getSpringPlace() noexcept { return springPlace; }
    SpringView& getSpringView() noexcept { return springView; }
    ContextView& getContextView() noexcept { return contextView; }
    juce::Component& getContextPlace() noexcept { return contextPlace; }
    ProcessorReplica& getReplica() noexcept { return replica; }

    float getMarkerX() const noexcept { return markerX; }
    float getPageFlash() const noexcept { return pageFlash; }
    float getGeyserLevel() const noexcept { return geyserLevel; }
    float getPeak(int channel) const noexcept { return channel == 0 ? peakL : peakR; }
    double getTime() const noexcept { return time; }
    const std::array<float, 48>& getNoise() const noexcept { return noise; }
    juce::String getVoiceHint() const;
    juce::String getGlideHint() const;

    // Where the meters and the voice strip are drawn (content coordinates).
    static inline const juce::Rectangle<int> kMeterArea{1362, 350, 54, 270};
    static inline const juce::Rectangle<int> kVoiceStrip{1166, 296, 250, 26};

    void drawOut(juce::Graphics&, juce::Rectangle<float> area, float peak);

private:
    struct Place : juce::Component
    {
        void paint(juce::Graphics&) override;
    };

    PanelButton& addButton(const juce::String& label, int number, std::function<bool()> lit,
                           const juce::String& hint, juce::Rectangle<int> bounds);
    void makeHintButton(int number, const juce::String& label, const juce::String& hint);
    juce::Image makeFaceplate() const;
    juce::String pageCaption() const;

    PumicelightProcessor& processor;
    PumicelightEditor& editor;
    ProcessorReplica replica;
    EditorHeader header;
    Place springPlace, contextPlace;
    SpringView springView;
    ContextView contextView;
    std::array<std::unique_ptr<OledView>, 16> displays;
    std::array<std::unique_ptr<KnobView>, 30> knobs;
    std::unique_ptr<EncoderView> encoderView;
    std::vector<std::unique_ptr<PanelButton>> buttons;
    KeysPanel keys;
    PatchBrowser browser;
    juce::Image faceplate;

    double time = 0.0;
    std::array<float, 48> noise{};
    juce::Random random;
    float markerX = -1.0f;
    int lastPage = -1;
    float pageFlash = 0.0f;
    float geyserLevel = 0.0f;
    float peakL = 0.0f, peakR = 0.0f;
    std::array<float, 32> voiceLevels{};
    juce::String voiceHint, glideHint, caption;
    int lastBank = -1;
};

} // namespace pl
