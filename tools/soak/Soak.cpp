/*
 * Stress-tests the plugin's processor by driving it from three threads at once, as a host and a
 * user would. The audio thread renders random block sizes with random MIDI and checks each block
 * for allocations, non-finite samples and excess level; a second thread automates parameters; the
 * message thread loads patches, saves and restores state and re-prepares on a timer. The audio
 * thread decides the length: once it has rendered the requested samples it sets a flag that ends
 * the other two. Each thread keeps its own counters, which are merged into one Report after both
 * worker threads have been joined.
 */
#include "soak/Soak.h"

#include "params/Params.h"
#include "patches/Categories.h"
#include "patches/FactoryPatches.h"
#include "patches/PatchLibrary.h"
#include "processor/PluginProcessor.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

namespace pl::soak
{
namespace
{

constexpr int kMaxBlock = 4096;
// Reserved once for the whole session. The fullest block holds 6 events of at most 302 bytes, 1812
// bytes plus the buffer's small headers, so it does not grow while filling.
constexpr int kMidiCapacity = 64 * 1024;
constexpr int kMaxHeldNotes = 16;
// Counts the bytes between the start and end markers, so a whole message can be two bytes longer.
constexpr int kMaxSysEx = 300;
constexpr int kSavedStates = 8;
constexpr int kLoadFloor = 64; // blocks shorter than this are all overhead; their load says little
constexpr std::uint8_t kControllerSysEx[] = {0x7D, 0x51, 0x56};

// A player at a keyboard with wheels, pedal and aftertouch, plus the odd
// device that sends SysEx down the same cable. Fills a block's MIDI without
// touching the heap (the buffer's room is reserved up front).
class Performer
{
public:
    explicit Performer(std::uint32_t seed) : rng((juce::int64)seed) {}

    // Adds 0 or 1 events to a block shorter than 64 samples and 0 to 6 to a longer one. samples
    // must be at least 1, since the offset is drawn from 0 to samples - 1. Offsets come in no
    // order; the MidiBuffer sorts events by position as they are added.
    void fill(juce::MidiBuffer& midi, int samples, Report& report)
    {
        const int events = rng.nextInt(samples < 64 ? 2 : 7);
        for (int e = 0; e < events; ++e)
        {
            const int at = rng.nextInt(samples);
            // The thresholds are running totals out of 1000: a roll below 380 is a note-on (38%),
            // 380 to 679 a note-off (30%), and so on. Changing one threshold alters the share of
            // its neighbour as well.
            const int roll = rng.nextInt(1000);
            if (roll < 380)
                noteOn(midi, at);
            else if (roll < 680)
                noteOff(midi, at);
            else if (roll < 760)
                add(midi, juce::MidiMessage::pitchWheel(1, rng.nextInt(16384)), at);
            else if (roll < 820)
                add(midi, juce::MidiMessage::controllerEvent(1, 1, rng.nextInt(128)), at);
            else if (roll < 860)
                add(midi, juce::MidiMessage::controllerEvent(1, 64, rng.nextBool() ? 127 : 0), at);
            else if (roll < 890)
                add(midi,
                    juce::MidiMessage::controllerEvent(1 + rng.nextInt(16), rng.nextInt(120),
                                                       rng.nextInt(128)),
                    at);
            else if (roll < 920)
                add(midi, juce::MidiMessage::channelPressureChange(1, rng.nextInt(128)), at);
            else if (roll < 950)
                add(midi, juce::MidiMessage::aftertouchChange(1, 24 + rng.nextInt(84), rng.nextInt(128)), at);
            else if (roll < 970)
            {
                sysEx(midi, at);
                ++report.sysExMessages;
            }
            else if (roll < 985)
                // The controller's own channel: its knobs must never reach the engine.
                add(midi, juce::MidiMessage::controllerEvent(15, 70 + rng.nextInt(30), rng.nextInt(128)), at);
            else if (roll < 993)
            {
                add(midi, juce::MidiMessage::allNotesOff(1), at);
                // The message releases the notes at the other end, so the record of held keys is
                // emptied with it; otherwise later note-offs would be spent on keys already up.
                held = {};
                heldCount = 0;
            }
            else
            {
                add(midi, juce::MidiMessage::allSoundOff(1), at);
                held = {};
                heldCount = 0;
            }
            ++report.midiEvents;
        }
    }

private:
    void add(juce::MidiBuffer& midi, const juce::MidiMessage& m, int at)
    {
        // Channel messages are at most three bytes and fit inside MidiMessage itself, so building
        // one and copying its bytes does not touch the heap.
        midi.addEvent(m.getRawData(), m.getRawDataSize(), at);
    }

    // Plays a note from 24 to 107 at velocity 1 to 127. With 16 keys held it releases one instead,
    // which bounds the number of held notes.
    void noteOn(juce::MidiBuffer& midi, int at)
    {
        if (heldCount >= kMaxHeldNotes) return noteOff(midi, at);
        const int note = 24 + rng.nextInt(84);
        // A key that is already down is struck again without being counted twice; heldCount has to
        // equal the number of true entries in held, because noteOff relies on it.
        if (!held[(size_t)note]) ++heldCount;
        held[(size_t)note] = true;
        add(midi, juce::MidiMessage::noteOn(1, note, (juce::uint8)(1 + rng.nextInt(127))), at);
    }

    // Releases a random held key by starting at a random number and walking upwards, wrapping from
    // 127 to 0. With only 24 held and a start of 126 it tries 126, 127, 0 and so on up to 24.
    void noteOff(juce::MidiBuffer& midi, int at)
    {
        // Without this return the search below would never end, as there would be no true entry to
        // find.
        if (heldCount == 0) return;
        int note = rng.nextInt(128);
        while (!held[(size_t)note])
            note = (note + 1) % 128;
        held[(size_t)note] = false;
        --heldCount;
        // Some keyboards send note-on with velocity 0 instead of note-off.
        add(midi,
            rng.nextInt(4) == 0 ? juce::MidiMessage::noteOn(1, note, (juce::uint8)0)
                                : juce::MidiMessage::noteOff(1, note),
            at);
    }

    // Half of the messages begin with the three controller bytes and carry 6 to 45 bytes in all
    // between the markers; the others carry 1 to 300 random bytes. Random bytes stay below 128, as
    // SysEx data must, so none can be mistaken for a status byte.
    void sysEx(juce::MidiBuffer& midi, int at)
    {
        const bool controller = rng.nextBool();
        const int length = controller ? 6 + rng.nextInt(40) : 1 + rng.nextInt(kMaxSysEx);
        // A fixed array on the stack, large enough for the longest body and its two markers, keeps
        // this off the heap.
        std::uint8_t bytes[kMaxSysEx + 2];
        bytes[0] = 0xF0;
        for (int i = 0; i < length; ++i)
            bytes[1 + i] = controller && i < 3 ? kControllerSysEx[i] : (std::uint8_t)rng.nextInt(128);
        bytes[length + 1] = 0xF7;
        midi.addEvent(bytes, length + 2, at);
    }

    juce::Random rng;
    std::array<bool, 128> held{};
    int heldCount = 0;
};

// Block sizes as hosts choose them: mostly powers of two, often odd sizes
// (hosts split blocks at loop points and automation), now and then tiny.
int pickBlockSize(juce::Random& rng)
{
    // Half the draws are one of the six powers of two, 30% are anything from 1 to 4096 and 20% are
    // 1 to 64.
    const int roll = rng.nextInt(100);
    if (roll < 50) return 32 << rng.nextInt(6); // 32 … 1024
    if (roll < 80) return 1 + rng.nextInt(kMaxBlock);
    return 1 + rng.nextInt(64);
}

// Owns the processor under test and the three threads' work on it. The timer base puts operate on
// the message thread, while audioLoop and automationLoop run on threads that live inside run. What
// crosses between them is either atomic or read only after a join.
class Session : private juce::Timer
{
public:
    // Each session has a uniquely named scratch folder for its user patches, so runs side by side
    // don't share files and the user's own patches are left alone.
    Session(const Options& o, AllocationProbe p)
        : options(o), probe(p), messageRng((juce::int64)o.seed * 3 + 1),
          scratch(juce::File::getSpecialLocation(juce::File::tempDirectory)
                      .getChildFile("pl-soak-" + juce::Uuid().toString())),
          library(scratch.getChildFile("User Patches"), buildFactoryPatches), processor(library)
    {
        // Announces 512 samples, while audioLoop draws blocks of up to 4096, so blocks longer than
        // announced are part of the test.
        processor.prepareToPlay(options.sampleRate, 512);
        target = (std::int64_t)std::llround(options.seconds * options.sampleRate);
    }

    ~Session() override { scratch.deleteRecursively(); }

    // Must be called on the message thread, and blocks there until the audio is done. Both threads
    // are joined before any result is read.
    Report run(const std::function<void(double)>& progress)
    {
        onProgress = progress;
        const auto start = juce::Time::getMillisecondCounterHiRes();
        std::thread audio([this] { audioLoop(); });
        std::thread automation([this] { automationLoop(); });
        // An interval of zero or less is raised to 1 ms.
        startTimer(std::max(1, options.messageIntervalMs));
        // Returns once timerCallback has seen the finished flag and stopped the loop.
        juce::MessageManager::getInstance()->runDispatchLoop();
        audio.join();
        automation.join();

        // Starts from the audio thread's report and overlays the message thread's counters one by
        // one. A new counter kept in ops has to be copied here too, or it is lost.
        Report report = audioReport;
        report.automationMoves = automationMoves;
        report.patchLoads = ops.patchLoads;
        report.mutations = ops.mutations;
        report.compareToggles = ops.compareToggles;
        report.qualitySwitches = ops.qualitySwitches;
        report.stateSaves = ops.stateSaves;
        report.stateRestores = ops.stateRestores;
        report.damagedRestores = ops.damagedRestores;
        report.preparations = ops.preparations;
        report.userSaves = ops.userSaves;
        report.otherOperations = ops.otherOperations;
        report.wallSeconds = (juce::Time::getMillisecondCounterHiRes() - start) / 1000.0;
        return report;
    }

private:
    // The host's audio thread.
    void audioLoop()
    {
        // Each generator gets a different seed derived from the same option, so its sequence of
        // draws repeats from run to run. How the threads interleave does not.
        juce::Random rng((juce::int64)options.seed);
        Performer performer(options.seed * 7 + 5);
        // Allocated once at the largest block size; each block below is a view of its first n
        // samples.
        juce::AudioBuffer<float> storage(2, kMaxBlock);
        juce::MidiBuffer midi;
        midi.ensureSize(kMidiCapacity);
        auto& r = audioReport;
        std::int64_t done = 0;

        while (done < target)
        {
            // The last block is cut to what remains, so done ends exactly on target.
            const int n = (int)std::min<std::int64_t>(pickBlockSize(rng), target - done);
            midi.clear();
            performer.fill(midi, n, r);
            juce::AudioBuffer<float> block(storage.getArrayOfWritePointers(), 2, n);

            double ms = 0.0;
            std::int64_t allocations = 0;
            bool suspended = false;
            {
                // What every host does around the callback, and what lets
                // the message thread suspend it for a re-preparation.
                const juce::ScopedLock lock(processor.getCallbackLock());
                // Read under the callback lock, which suspendProcessing also takes: a block either
                // finishes before the suspension or sees it and is skipped.
                suspended = processor.isSuspended();
                if (!suspended)
                {
                    // The probe and the clock are read right around processBlock, so the cost of
                    // making the MIDI and checking the output is not charged to the processor.
                    const auto before = probe();
                    const auto t0 = juce::Time::getHighResolutionTicks();
                    processor.processBlock(block, midi);
                    const auto t1 = juce::Time::getHighResolutionTicks();
                    allocations = probe() - before;
                    ms = juce::Time::highResolutionTicksToSeconds(t1 - t0) * 1000.0;
                }
            }
            if (suspended)
            {
                // The session plays far faster than real time, so a block
                // skipped here would stand for many of a real host's: waiting
                // instead keeps the audio that is checked the audio asked for.
                ++r.skippedBlocks;
                // Sleeps after the lock is released, so the message thread can take it to lift the
                // suspension. done has not moved, so this audio is still owed.
                std::this_thread::sleep_for(std::chrono::microseconds(200));
                continue;
            }
            check(block, done, n, ms, allocations);
            done += n;
            // Relaxed order is enough, as the value only feeds the progress display and guards no
            // other data.
            samplesDone.store(done, std::memory_order_relaxed);
        }
        r.audioSeconds = (double)done / options.sampleRate;
        // Set last, since both other threads take it as the end of the session.
        finished = true;
    }

    // Runs on the audio thread but after the timed and probed section, so the strings it builds
    // for a problem do not count as allocations of the processor.
    void check(const juce::AudioBuffer<float>& block, std::int64_t at, int n, double ms,
               std::int64_t allocations)
    {
        auto& r = audioReport;
        ++r.blocks;
        r.renderSeconds += ms / 1000.0;
        if (ms > r.worstBlockMs)
        {
            r.worstBlockMs = ms;
            r.worstBlockSize = n;
        }
        // Load is render time over the block's own duration, so 1 means just keeping up. 2 ms for
        // 512 samples at 48 kHz, which last 10.67 ms, is a load of 0.19.
        if (n >= kLoadFloor) r.worstLoad = std::max(r.worstLoad, ms / (1000.0 * n / options.sampleRate));

        if (allocations > 0)
        {
            r.audioThreadAllocations += allocations;
            ++r.allocatingBlocks;
            problem("the audio thread allocated " + juce::String(allocations) + " times in a block of " +
                        juce::String(n),
                    at);
        }
        for (int ch = 0; ch < 2; ++ch)
        {
            const float* x = block.getReadPointer(ch);
            for (int i = 0; i < n; ++i)
            {
                const float a = std::abs(x[i]);
                // Non-finite samples are counted apart and kept out of the peak, which a single
                // infinity would otherwise fix for the rest of the run.
                if (!std::isfinite(x[i]))
                {
                    // The post-increment lets only the first such sample build a message; the rest
                    // are just counted.
                    if (r.nonFiniteSamples++ == 0) problem("a sample is not finite", at + i);
                }
                else
                {
                    r.peak = std::max(r.peak, a);
                    // A sample exactly at the limit passes. The count goes up only when the first
                    // test holds, because && stops there otherwise.
                    if (a > options.limit && r.samplesOverLimit++ == 0)
                        problem("a sample reached " + juce::String(x[i]), at + i);
                }
            }
        }
    }

    // Keeps the first problem found and drops later ones. The left channel of a block is scanned
    // before the right, so the first found need not be the earliest in time. Sample 72000 at 48
    // kHz is reported as 1.500 s.
    void problem(const juce::String& what, std::int64_t sample)
    {
        if (audioReport.firstProblem.isNotEmpty()) return;
        audioReport.firstProblem =
            what + " at " + juce::String((double)sample / options.sampleRate, 3) + " s of audio";
    }

    // A host automating parameters from a thread of its own, in gestures.
    void automationLoop()
    {
        juce::Random rng((juce::int64)options.seed * 11 + 3);
        const auto& table = params();
        while (!finished)
        {
            auto* param = processor.parameters.getParameter(table[(size_t)rng.nextInt((int)table.size())].id);
            param->beginChangeGesture();
            // A gesture jumps to a random value, then makes 1 to 8 moves of at most 0.1 either
            // way, clamped to 0 to 1.
            float value = rng.nextFloat();
            for (int moves = 1 + rng.nextInt(8); moves > 0 && !finished; --moves)
            {
                value = juce::jlimit(0.0f, 1.0f, value + (rng.nextFloat() - 0.5f) * 0.2f);
                param->setValueNotifyingHost(value);
                ++automationMoves;
                // Pauses for less than 3 ms, so moves fall at varied points of the audio thread's
                // blocks.
                std::this_thread::sleep_for(std::chrono::microseconds(rng.nextInt(3000)));
            }
            // Reached even when the session ends in mid-gesture, so each begin has its end.
            param->endChangeGesture();
        }
    }

    // The message thread: the user, the editor and the host's own calls.
    void timerCallback() override
    {
        // Checked before anything else, so no operation starts once the audio is known to be done.
        if (finished)
        {
            stopTimer();
            juce::MessageManager::getInstance()->stopDispatchLoop();
            return;
        }
        if (onProgress) onProgress((double)samplesDone.load(std::memory_order_relaxed) / (double)target);
        operate();
    }

    // Performs one random user or host action per tick. The thresholds are running totals out of
    // 1000, as in Performer::fill: 150 is a 15% share, and the final branch takes the remaining
    // 28.5%.
    void operate()
    {
        auto& rng = messageRng;
        const int roll = rng.nextInt(1000);
        if (roll < 150)
        {
            processor.loadPatch(rng.nextInt(kNumCategories), rng.nextInt(40));
            ++ops.patchLoads;
        }
        else if (roll < 230)
        {
            processor.stepPatch(rng.nextBool() ? 1 : -1);
            ++ops.patchLoads;
        }
        else if (roll < 250)
        {
            processor.initPatch();
            ++ops.patchLoads;
        }
        else if (roll < 370)
        {
            processor.mutate(rng.nextFloat());
            ++ops.mutations;
        }
        else if (roll < 470)
        {
            processor.setCompare(!processor.isComparing());
            ++ops.compareToggles;
        }
        else if (roll < 500)
        {
            processor.setHighQuality(!processor.isHighQuality());
            ++ops.qualitySwitches;
        }
        else if (roll < 560)
        {
            juce::MemoryBlock state;
            processor.getStateInformation(state);
            // The first eight states fill the list, and each later one replaces a random entry, so
            // restores mix old and recent states while memory stays bounded.
            if ((int)saved.size() < kSavedStates)
                saved.push_back(std::move(state));
            else
                saved[(size_t)rng.nextInt(kSavedStates)] = std::move(state);
            ++ops.stateSaves;
        }
        else if (roll < 640)
        {
            // Nothing has been saved yet, so this tick does nothing and is not counted as a
            // restore.
            if (saved.empty()) return;
            const auto& state = saved[(size_t)rng.nextInt((int)saved.size())];
            processor.setStateInformation(state.getData(), (int)state.getSize());
            ++ops.stateRestores;
        }
        else if (roll < 660)
        {
            if (saved.empty()) return;
            // A damaged project: flipped bytes, then cut short.
            auto state = saved[(size_t)rng.nextInt((int)saved.size())];
            // These bytes belong to a copy, so the saved state stays whole for later restores.
            auto* bytes = static_cast<std::uint8_t*>(state.getData());
            // The bound is drawn again on each pass: the first flip is certain and there are at
            // most eight. XOR with 1 to 255 changes the byte it hits, whereas 0 would leave it
            // alone.
            for (int k = 0; k < 1 + rng.nextInt(8); ++k)
                bytes[rng.nextInt((int)state.getSize())] ^= (std::uint8_t)(1 + rng.nextInt(255));
            // The length passed runs from 1 byte to the full size, so the cut can fall anywhere,
            // even at the end.
            processor.setStateInformation(state.getData(), 1 + rng.nextInt((int)state.getSize()));
            ++ops.damagedRestores;
        }
        else if (roll < 700)
        {
            // The host stops the audio, prepares anew and starts it again.
            processor.suspendProcessing(true);
            // Both calls happen while audioLoop sees the suspension and waits, so no block renders
            // against half-prepared state.
            processor.releaseResources();
            processor.prepareToPlay(options.sampleRate,
                                    rng.nextBool() ? 32 << rng.nextInt(6) : 1 + rng.nextInt(kMaxBlock));
            processor.suspendProcessing(false);
            ++ops.preparations;
        }
        else if (roll < 715)
        {
            // Only twenty names exist, so a long session saves under the same names again. Only
            // saves that report success are counted.
            if (processor.saveCurrentAsUser("Soak " + juce::String(rng.nextInt(20)), rng.nextBool()))
                ++ops.userSaves;
        }
        else
        {
            other(rng);
            ++ops.otherOperations;
        }
    }

    // The rarer actions, split by a second roll out of 100. Values are deliberately drawn beyond
    // sensible ranges: setValue gets -10000 to 30000, and setNormalised gets -0.1 to 1.1.
    void other(juce::Random& rng)
    {
        const int roll = rng.nextInt(100);
        if (roll < 30)
        {
            // The on-screen keyboard.
            const int note = 36 + rng.nextInt(48);
            // Toggles a note from 36 to 83 by its present state, so the same key is released when
            // it is drawn again.
            if (processor.keyboardState.isNoteOn(1, note))
                processor.keyboardState.noteOff(1, note, 0.0f);
            else
                processor.keyboardState.noteOn(1, note, rng.nextFloat());
        }
        else if (roll < 40)
            processor.engine.panic = true;
        else if (roll < 50)
            processor.engine.hold = !processor.engine.hold.load();
        else if (roll < 55)
            processor.engine.eruptionRequest = true;
        else if (roll < 65)
            processor.undoManager.undo();
        else if (roll < 70)
            processor.undoManager.redo();
        else if (roll < 75)
            processor.setCurrentProgram(rng.nextInt(processor.getNumPrograms()));
        else if (roll < 90)
            processor.setValue(rng.nextInt(kNumParams), (rng.nextFloat() - 0.25f) * 40000.0f);
        else if (roll < 97)
            processor.setNormalised(rng.nextInt(kNumParams), rng.nextFloat() * 1.2f - 0.1f, rng.nextBool());
        else
            library.rescanUser();
    }

    // Declaration order matters: the library is built from the scratch folder and the processor
    // from the library, and they are destroyed in reverse, so the processor goes before the
    // library it uses.
    const Options options;
    const AllocationProbe probe;
    std::function<void(double)> onProgress;
    juce::Random messageRng;
    juce::File scratch;
    PatchLibrary library;
    PumicelightProcessor processor;
    // Written only in the constructor, before the threads start, so they can read it without
    // synchronisation.
    std::int64_t target = 0;

    std::atomic<bool> finished{false};
    std::atomic<std::int64_t> samplesDone{0};
    std::atomic<std::int64_t> automationMoves{0};
    Report audioReport; // the audio thread's, read after it has ended
    Report ops;         // the message thread's
    std::vector<juce::MemoryBlock> saved;
};

} // namespace

Report run(const Options& options, AllocationProbe probe, const std::function<void(double)>& progress)
{
    // Has to exist before the session, whose timer and dispatch loop need the message manager, and
    // to outlive it. It makes the calling thread the message thread.
    const juce::ScopedJuceInitialiser_GUI juce;
    Session session(options, probe);
    return session.run(progress);
}

} // namespace pl::soak
