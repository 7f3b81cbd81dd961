#pragma once

// The host-facing processor: owns the parameters, the sound engine and the
// current patch's identity, renders audio in the host's callback, and keeps
// the bookkeeping (undo grouping, the modified flag) that patch operations and
// host state build on. One per instance, in the stand-alone application or in
// a plug-in host.

#include "dsp/engine/Engine.h"
#include "params/Params.h"
#include "patches/PatchLibrary.h"
#include "processor/HostCallLock.h"
#include "processor/VoiceGovernor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

namespace pl
{

class ControllerLink;
class Surface;
class SurfaceHost;

// How a processor's controller surface is set up. The program's: the
// process's controller link and the system clock, thread running. Tests and
// tools give a link of their own, a clock they move, or step the surface
// themselves with its thread not started.
struct SurfaceSetup
{
    std::shared_ptr<ControllerLink> link; // null: the process's link
    std::function<double()> clock;        // null: the surface's own
    bool startThread = true;
};

class PumicelightProcessor : public juce::AudioProcessor,
                             public juce::AudioProcessorValueTreeState::Listener,
                             public juce::Timer
{
    // Declared first, so destroyed last: the destructor takes the message
    // manager's lock into it, and every member (the parameter tree with its
    // timer among them) goes while a plug-in's message thread is held.
    HostCallLock teardownLock{HostCallLock::Start::unlocked};

public:
    // The identity of the sound being played.
    struct Current
    {
        juce::String name = "INIT";
        int category = 0;
        int index = -1; // position inside the category, -1 for none
        std::array<juce::String, kNumMacros> macroNames;
        juce::String userFile; // full path of the user patch file, empty otherwise
    };

    // The library is the process-wide one; tests pass their own.
    explicit PumicelightProcessor(PatchLibrary& library = PatchLibrary::get(),
                                  SurfaceSetup surfaceSetup = {});
    ~PumicelightProcessor() override;

    bool isBusesLayoutSupported(const BusesLayout& layouts) const override;
    void prepareToPlay(double sampleRate, int samplesPerBlock) override;
    void releaseResources() override {}
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;

    // Whether a quality switch is the musician's choice, kept in the settings
    // that every later instance starts from, or a command-line tool's, for
    // this processor alone.
    enum class Keep
    {
        forEveryInstance,
        forThisInstance
    };

    // Re-prepares the engine at the other quality and, unless told
    // otherwise, remembers the choice.
    void setHighQuality(bool on, Keep keep = Keep::forEveryInstance);
    bool isHighQuality() const noexcept { return highQuality.load(); }

    // Parameter setters for the controller and the editor. Values are
    // sanitised first; setValue always makes a gesture.
    void setValue(int index, float plainValue, bool gesture = true);
    void setNormalised(int index, float position, bool gesture);
    float getValue(int index) const noexcept { return rawValues[(size_t)index]->load(); }

    void parameterChanged(const juce::String& parameterID, float newValue) override;
    void timerCallback() override;

    Current current() const;

    // Operations on the current sound (message thread). They change the sound
    // only through the host parameters, so hosts see every change.
    void loadPatchData(const Patch& patch, int category, int index);
    void loadPatch(int category, int index);
    void stepPatch(int delta);
    void initPatch();
    void mutate(float amount);
    bool saveCurrentAsUser(const juce::String& name, bool overwrite);
    void refreshCurrentFromLibrary();
    void setCompare(bool on);
    bool isComparing() const noexcept { return comparing.load(); }
    juce::int64 getPatchCounter() const noexcept { return patchCounter.load(); }

    bool isModified() const noexcept { return modified.load(); }

    // The name of the patch whose unsaved edits a load has just left behind
    // (undo brings them back), for a few seconds after that load; empty
    // otherwise. The screens say so while it lasts.
    juce::String getLeftEditsName() const;
    float getCpuLoad() const noexcept { return cpuLoad.load(); }
    int getPreparedBlockSize() const noexcept { return scratch.getNumSamples(); }

    const juce::String getName() const override { return "Pumicelight"; }
    double getTailLengthSeconds() const override { return 4.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }
    bool hasEditor() const override { return true; }
    juce::AudioProcessorEditor* createEditor() override; // editor/CreateEditor.cpp

    // Programs are the factory patches, by bank position. Like the state
    // calls below, a host may call these on any of its threads.
    int getNumPrograms() override;
    int getCurrentProgram() override { return currentProgram; }
    void setCurrentProgram(int index) override;
    const juce::String getProgramName(int index) override;
    void changeProgramName(int, const juce::String&) override {}

    void getStateInformation(juce::MemoryBlock& destData) override;
    void setStateInformation(const void* data, int sizeInBytes) override;

    // The wall clock that times edits for undo grouping and the notice of
    // edits left behind; tests replace it.
    void setClock(std::function<juce::int64()> millisecondsNow) { clock = std::move(millisecondsNow); }

    // The controller's surface: its screens, their transfer to the device,
    // and the page and four-pot bank the host state keeps. Lives as long as
    // the processor.
    Surface& getSurface() const noexcept { return *surface; }
    PatchLibrary& getLibrary() const noexcept { return library; }

    juce::UndoManager undoManager{30000, 60};
    juce::AudioProcessorValueTreeState parameters;
    dsp::Engine engine;
    juce::MidiKeyboardState keyboardState;

private:
    // Everything a patch load replaces besides the parameter values, which
    // the parameter tree records itself: undoing a load puts this back, so
    // the sound that returns carries its own name, stored values and edits.
    struct PatchIdentity
    {
        Current current;
        std::array<float, kNumParams> storedValues{};
        int program = 0;
        bool modified = false;
    };
    class PatchIdentityChange;

    juce::ValueTree restoredParameters(const juce::XmlElement& list);
    PatchIdentity patchIdentity() const;
    void restorePatchIdentity(const PatchIdentity& identity);
    void recordPendingEdits();
    void noteLeftEdits(const juce::String& name);
    bool differsFromStored() const;
    int programOf(int category, int index) const;
    void updateLatency();
    void apply(int index, float plainValue);
    int patchCount(int category) const;
    std::array<float, kNumParams> currentValues() const;

    PatchLibrary& library;
    std::array<std::atomic<float>*, kNumParams> rawValues{};
    std::array<juce::RangedAudioParameter*, kNumParams> paramObjects{};
    std::array<float, kNumParams> storedValues{};
    std::array<float, kNumParams> editValues{};
    std::atomic<bool> modified{false};
    std::atomic<bool> comparing{false};
    std::atomic<bool> loading{false};
    std::atomic<juce::int64> patchCounter{0};
    mutable std::recursive_mutex currentLock;
    std::mutex prepareMutex; // taken before the callback lock, never on the audio path
    Current currentPatch;
    juce::String leftEditsName; // under currentLock
    juce::int64 leftEditsMs = 0;
    std::atomic<int> currentProgram{0};

    Snapshot snapshot;
    juce::AudioBuffer<float> scratch;
    juce::MidiBuffer hostMidi, chunkMidi;
    juce::MidiBuffer earlyMidi;  // what a host played before it prepared us
    juce::MidiBuffer deviceMidi; // the stand-alone's JACK port, this block
    double sampleRate = 48000.0;
    int blockSize = 512;
    std::atomic<bool> highQuality{true};
    std::atomic<juce::int64> lastEditMs{0};
    juce::int64 lastSeenEditMs = 0;
    std::atomic<float> cpuLoad{0.0f};
    VoiceGovernor governor;
    std::function<juce::int64()> clock;
    std::unique_ptr<SurfaceHost> surfaceHost; // what the surface sees of this processor
    std::unique_ptr<Surface> surface;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PumicelightProcessor)
};

} // namespace pl
