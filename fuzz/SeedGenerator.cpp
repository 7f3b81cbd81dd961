// pumicelight-fuzz-seeds <folder>: writes the fuzz targets' seed corpora and
// dictionaries, all made by the program's own writers, so that fuzzing starts
// from what real users' files, projects and performances look like.
//
//   patches/     patch files as the library saves them
//   xml/         edit scripts for the tree target (it starts from real documents)
//   state/       processor states as a host stores them in a project
//   midi/        short performances in the engine target's format
//   tuning/      scales, keyboard maps and tuning messages (TuningSeeds.h)
//   controller/, script/, owner/, owner.dict: the controller targets' (ControllerSeeds.cpp)
//   patch.dict   the words of a patch document
//   state.dict   the words of a processor state

#include "ControllerSeeds.h"
#include "MidiStream.h"
#include "TuningSeeds.h"

#include "dsp/wavetables/Wavetable.h"
#include "patches/Categories.h"
#include "patches/FactoryPatches.h"
#include "patches/PatchLibrary.h"
#include "patches/PatchWaves.h"
#include "processor/PluginProcessor.h"
#include "surface/Surface.h"

#include <cmath>
#include <cstdlib>
#include <iostream>

namespace
{

using namespace pl;
namespace mid = pl::fuzz::midi;

// A failure is reported and returned, not fatal, so one bad path does not stop the other seeds.
// Callers put the call to the left of "&& ok": the other way round, the first failure would
// short-circuit every later write.
bool write(const juce::File& file, const void* data, size_t size)
{
    if (file.replaceWithData(data, size)) return true;
    std::cerr << "pumicelight-fuzz-seeds: cannot write " << file.getFullPathName() << "\n";
    return false;
}

bool write(const juce::File& file, const std::vector<std::uint8_t>& bytes)
{
    return write(file, bytes.data(), bytes.size());
}

// One dictionary line per word, in libFuzzer's quoting.
juce::String dictionary(const juce::StringArray& words)
{
    juce::String out;
    for (const auto& word : words)
    {
        juce::String quoted;
        // Walks the UTF-8 bytes, not the characters, so an accented letter comes out as two \x
        // escapes.
        for (const auto* p = word.toRawUTF8(); *p != 0; ++p)
        {
            // Where char is signed, a byte such as 0xC3 would be negative and its hex text would
            // grow to ffffffc3. The cast keeps it at 195, which fits the two digits of the escape.
            const auto c = (unsigned char)*p;
            if (c == '"' || c == '\\')
                quoted << "\\" << juce::String::charToString((juce::juce_wchar)c);
            else if (c < 32 || c > 126)
                quoted << "\\x" << juce::String::toHexString((int)c).paddedLeft('0', 2);
            else
                quoted << juce::String::charToString((juce::juce_wchar)c);
        }
        out << "\"" << quoted << "\"\n";
    }
    return out;
}

// Collects the init patch, the first bank patch of each factory category, three random patches and
// one with awkward names, then saves them all through patchFileBytes. A category with no patch in
// the bank simply adds no seed.
bool writePatches(const juce::File& folder, const std::vector<Patch>& bank)
{
    folder.createDirectory();
    std::vector<Patch> seeds{Patch::init()};
    for (int c = 0; c < kNumFactoryCategories; ++c)
        for (const auto& patch : bank)
            if (patch.category == c)
            {
                // Only the first match is taken, which keeps the corpus small while still touching
                // each category that has a patch.
                seeds.push_back(patch);
                break;
            }
    // Sounds far from the init patch: every value drawn at random, as
    // mutation and editing leave them.
    juce::Random random(20240611);
    // The generator above has a fixed seed, so the same parameter table gives the same three
    // patches on every run.
    const auto& table = params();
    for (int n = 0; n < 3; ++n)
    {
        auto drawn = Patch::init();
        drawn.name = "Drawn " + juce::String(n + 1);
        drawn.category = n;
        // nextFloat gives 0 up to but not including 1, which fromNormalised maps to the
        // parameter's own scale; sanitise then makes the result a value the parameter may hold.
        for (size_t i = 0; i < table.size(); ++i)
            drawn.values[i] = sanitise(table[i], fromNormalised(table[i], random.nextFloat()));
        seeds.push_back(drawn);
    }
    // What users type: quotes, ampersands, accents, a full-length name.
    auto odd = Patch::init();
    odd.name = juce::String::fromUTF8("Pad \"Big\" & <Warm> \xc3\xa9t\xc3\xa9 \xe2\x99\xab 1234567890");
    odd.category = kUserCategory;
    // The literal is split because C is a hex digit: written in one piece, the escape would go on
    // as \x89C and no longer fit a char.
    odd.macroNames[0] = juce::String::fromUTF8("\xc3\x89"
                                               "CHO & CO");
    seeds.push_back(odd);

    bool ok = true;
    for (size_t i = 0; i < seeds.size(); ++i)
    {
        const auto bytes = patchFileBytes(seeds[i]);
        ok = write(folder.getChildFile("patch-" + juce::String((int)i) + kPatchFileExtension),
                   bytes.getData(), bytes.getSize()) &&
             ok;
    }
    return ok;
}

bool writeXmlScripts(const juce::File& folder, int bankSize)
{
    folder.createDirectory();
    // The first byte picks the starting document; no edits follow. The
    // fuzzer grows the edits from there.
    bool ok = true;
    // Both ends are included, so there are bankSize + 1 possible picks. In a very small bank some
    // picks coincide, and the same file is then written twice with the same bytes.
    for (int pick : {0, 1, bankSize / 2, bankSize})
    {
        fuzz::ByteWriter w;
        w.range(0, bankSize, pick);
        ok = write(folder.getChildFile("start-" + juce::String(pick)), w.out) && ok;
    }
    return ok;
}

// Returns a snapshot in a block of its own, so later changes to the processor do not touch states
// already collected.
juce::MemoryBlock stateOf(PumicelightProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation(block);
    return block;
}

// One processor is carried through a series of changes and saved after each, so the order of the
// calls decides what each file holds. It needs main's scratch HOME and library, since it saves a
// user patch on the way.
bool writeStates(const juce::File& folder, PatchLibrary& library)
{
    folder.createDirectory();
    PumicelightProcessor p(library);
    std::vector<juce::MemoryBlock> states;
    states.push_back(stateOf(p)); // a fresh instance: the first factory patch
    p.loadPatch(3, 1);
    p.getSurface().selectPage(5);
    p.getSurface().setBank(2);
    states.push_back(stateOf(p));
    p.mutate(0.7f);
    states.push_back(stateOf(p));                                              // an edited sound
    // If the save fails, this state is left out without making the run fail, and the init state
    // after it moves from state-4 to state-3.
    if (p.saveCurrentAsUser("Seed User", false)) states.push_back(stateOf(p)); // names a user file
    p.initPatch();
    states.push_back(stateOf(p));

    bool ok = true;
    for (size_t i = 0; i < states.size(); ++i)
        ok = write(folder.getChildFile("state-" + juce::String((int)i)), states[i].getData(),
                   states[i].getSize()) &&
             ok;
    return ok;
}

// Writes performances in the engine target's format.
class Performance
{
public:
    // Lays down the head of the input: the preparation, the number of values, then that many index
    // and value pairs. The methods called afterwards append commands, so the order of calls is the
    // order of the performance.
    Performance(int rate, bool highQuality, int prepared, std::vector<std::pair<int, float>> values = {})
    {
        prepare(rate, highQuality, prepared);
        w.range(0, mid::kMaxValues, (int)values.size());
        for (auto [index, value] : values)
        {
            w.range(0, kNumParams - 1, index);
            w.f32(value);
        }
    }

    // For a channel message, bytes starts with the status byte. For a SysEx, the bodies used here
    // leave out the framing F0 and F7.
    struct Event
    {
        int position;
        std::vector<std::uint8_t> bytes; // a channel message or a SysEx body
        bool sysEx = false;
    };

    // Writes the command, the size and the event count, then for each event its position, its kind
    // and the fields of that kind.
    void block(int size, const std::vector<Event>& events = {})
    {
        w.range(0, mid::kNumCommands - 1, mid::kBlock);
        w.range(1, mid::kMaxBlock, size);
        w.range(0, mid::kMaxEvents, (int)events.size());
        for (const auto& e : events)
        {
            // The bounds depend on the block size, so the size has to stand earlier in the stream.
            // For a block of 64 the position may run from -8 to 72.
            w.range(-mid::kSlack, size + mid::kSlack, e.position);
            if (e.sysEx)
            {
                w.range(0, mid::kNumKinds - 1, mid::kSysEx);
                w.range(0, mid::kMaxSysEx, (int)e.bytes.size());
                w.bytes(e.bytes);
                continue;
            }
            // The high half of the status byte is the message type and the low half the channel:
            // 0x93 splits into 0x90 and channel 3.
            const int status = e.bytes[0] & 0xF0, channel = e.bytes[0] & 0x0F;
            if (status == 0x80 || status == 0x90)
            {
                w.range(0, mid::kNumKinds - 1, mid::kNote);
                // One kind covers both note messages; this byte tells on (1) from off (0).
                w.u8(status == 0x90 ? 1 : 0);
                w.range(0, 15, channel);
                w.range(0, 127, e.bytes[1]);
                w.range(0, 127, e.bytes[2]);
            }
            else
            {
                static constexpr int kinds[] = {0xB0, 0xE0, 0xA0, 0xD0};
                int kind = 0;
                // What is stored is the position in kinds, not the status itself. The status must
                // be one of the four listed; the cc and bend helpers give 0xB0 and 0xE0, found at
                // 0 and 1.
                while (kinds[kind] != status)
                    ++kind;
                w.range(0, mid::kNumKinds - 1, mid::kController);
                w.range(0, 3, kind);
                w.range(0, 15, channel);
                w.range(0, 127, e.bytes[1]);
                // Channel pressure has only one data byte, so a 0 fills the second place and each
                // controller event keeps the same length.
                w.range(0, 127, e.bytes.size() > 2 ? e.bytes[2] : 0);
            }
        }
    }

    // Blocks without events give held notes time to sound and released ones time to die away.
    void blocks(int count, int size)
    {
        for (int i = 0; i < count; ++i)
            block(size);
    }

    void setValue(int index, float value)
    {
        w.range(0, mid::kNumCommands - 1, mid::kSetValue);
        w.range(0, kNumParams - 1, index);
        w.f32(value);
    }

    // A note number is written only when its flag is set, so the flags must come first. Hold with
    // a note-on is 2 + 8 = 10 and one number follows. The range -1 to 130 reaches past both ends
    // of the MIDI notes.
    void request(int flags, int noteOn = -1, int noteOff = -1)
    {
        w.range(0, mid::kNumCommands - 1, mid::kRequest);
        w.u8(flags);
        if ((flags & mid::kNoteOnRequest) != 0) w.range(-1, 130, noteOn);
        if ((flags & mid::kNoteOffRequest) != 0) w.range(-1, 130, noteOff);
    }

    // The same fields as at the start of the input, but behind a command number, which the opening
    // preparation does not have.
    void reprepare(int rate, bool highQuality, int prepared)
    {
        w.range(0, mid::kNumCommands - 1, mid::kPrepare);
        prepare(rate, highQuality, prepared);
    }

    const std::vector<std::uint8_t>& bytes() const { return w.out; }

private:
    // rate is an index, not a frequency: 0, 1 and 2 match the three entries of kRates, 44100,
    // 48000 and 96000 Hz.
    void prepare(int rate, bool highQuality, int prepared)
    {
        w.range(0, 2, rate);
        w.u8(highQuality ? 1 : 0);
        w.range(16, mid::kMaxBlock, prepared);
    }

    fuzz::ByteWriter w;
};

// Velocity 0 makes a note-off: note(5, 60, 0) gives status 0x80, not a note-on with velocity 0.
// The channel is or-ed into the low half and must stay within 0 to 15.
Performance::Event note(int position, int number, int velocity, int channel = 0)
{
    return {position,
            {(std::uint8_t)((velocity > 0 ? 0x90 : 0x80) | channel), (std::uint8_t)number,
             (std::uint8_t)velocity}};
}
Performance::Event cc(int position, int number, int value, int channel = 0)
{
    return {position, {(std::uint8_t)(0xB0 | channel), (std::uint8_t)number, (std::uint8_t)value}};
}
// Splits a 14-bit value into its low and high seven bits: 12000 becomes 96 and 93, and the centre,
// 8192, becomes 0 and 64. Values above 16383 would not fit the high data byte.
Performance::Event bend(int position, int value)
{
    return {position, {0xE0, (std::uint8_t)(value & 0x7F), (std::uint8_t)(value >> 7)}};
}

bool writePerformances(const juce::File& folder)
{
    folder.createDirectory();
    std::vector<std::pair<juce::String, Performance>> seeds;

    Performance chord(1, true, 256);
    // Three overlapping notes, released one sample apart in a later block, with quiet blocks after
    // each step.
    chord.block(256, {note(0, 60, 100), note(10, 64, 90), note(20, 67, 80)});
    chord.blocks(8, 256);
    chord.block(256, {note(5, 60, 0), note(6, 64, 0), note(7, 67, 0)});
    chord.blocks(6, 256);
    seeds.emplace_back("chord", chord);

    Performance legato(1, false, 128, {{pid::v_mode, 2.0f}, {pid::v_gmode, 1.0f}, {pid::v_glide, 0.2f}});
    legato.block(128, {note(0, 48, 100), cc(3, 1, 90)});
    // Note 55 starts while 48 is still held, and 48 is released only in the next block, so the two
    // overlap.
    legato.block(128, {note(40, 55, 100), bend(60, 12000)});
    legato.block(128, {note(10, 48, 0), bend(70, 8192)});
    legato.blocks(4, 128);
    legato.block(128, {note(0, 55, 0)});
    legato.blocks(4, 128);
    seeds.emplace_back("legato", legato);

    Performance pedals(1, true, 512);
    // Both notes are released while the sustain pedal (controller 64) is down; it comes up only at
    // sample 100 of a later block.
    pedals.block(512,
                 {cc(0, 64, 127), note(1, 50, 100), note(2, 57, 100), note(300, 50, 0), note(301, 57, 0)});
    pedals.blocks(3, 512);
    pedals.request(mid::kHold | mid::kNoteOnRequest, 72);
    pedals.block(512, {cc(100, 64, 0)});
    // The -1 only fills the place of noteOn, which is not written because its flag is not set.
    pedals.request(mid::kHold | mid::kEruption | mid::kNoteOffRequest, -1, 72);
    // This block and the next end a sounding note in two ways, all notes off (123) and all sound
    // off (120); the panic request follows as a third.
    pedals.block(512, {note(0, 40, 127), cc(200, 123, 0)});
    pedals.block(512, {note(0, 41, 127), cc(100, 120, 0)});
    pedals.request(mid::kPanic);
    pedals.block(512);
    seeds.emplace_back("pedals", pedals);

    Performance sysEx(0, false, 64);
    std::vector<std::uint8_t> display{0x7D, 0x51, 0x56, 0x10};
    for (int i = 0; i < 40; ++i)
        display.push_back((std::uint8_t)(i & 0x7F));
    sysEx.block(64, {{0, display, true}, note(1, 62, 100), {2, {0x43, 0x10, 0x4C}, true}});
    sysEx.blocks(4, 64);
    // Positions -3 and 70 lie outside the block of 64 on purpose, but within the slack of 8
    // samples on either side.
    sysEx.block(64, {note(30, 62, 0), {-3, display, true}, {70, display, true}});
    seeds.emplace_back("sysex", sysEx);

    Performance sizes(2, true, 64, {{pid::f1_cutoff, 300.0f}});
    sizes.block(1, {note(0, 36, 100)});
    sizes.block(7);
    // Far larger than the 64 samples prepared for, after blocks of 1 and 7; the same size comes
    // again below once 4096 has been prepared.
    sizes.block(4096);
    sizes.setValue(pid::f1_cutoff, 12000.0f);
    sizes.reprepare(0, true, 4096);
    sizes.block(4096, {note(4000, 84, 100)});
    sizes.block(3);
    seeds.emplace_back("sizes", sizes);

    bool ok = true;
    for (const auto& [name, performance] : seeds)
        ok = write(folder.getChildFile(name), performance.bytes()) && ok;
    return ok;
}

// Pieces of markup rather than whole elements, so that the fuzzer can join them in any order. The
// numbers at the end are hard cases for a parser: 1e39, for one, is beyond the largest float.
juce::StringArray patchWords()
{
    juce::StringArray words{"<?xml version=\"1.0\" encoding=\"UTF-8\"?>",
                            "<PumicelightPatch",
                            "</PumicelightPatch>",
                            "<Param id=\"",
                            "<Macro index=\"",
                            " value=\"",
                            " name=\"",
                            " category=\"",
                            " version=\"1\"",
                            "\"/>",
                            "/>",
                            "&amp;",
                            "&lt;",
                            "&quot;",
                            "&#10;",
                            "&#x",
                            "<![CDATA[",
                            "]]>",
                            "<!--",
                            "-->",
                            "<?",
                            "?>",
                            "<!DOCTYPE",
                            "nan",
                            "inf",
                            "1e39",
                            "-0"};
    for (const auto& info : params())
        words.add(info.id);
    for (const auto* name : kCategoryNames)
        words.add(name);
    return words;
}

// The musician's tables, each behind the byte that picks the fuzz target's
// reader: WAV files as the export writes them (small frames, so that the
// fuzzer runs fast), and tables stored as a patch stores them.
bool writeWavetables(const juce::File& folder)
{
    folder.createDirectory();
    bool ok = true;
    const auto seed = [&](const juce::String& name, std::uint8_t mode, const void* data, size_t size)
    {
        // The mode byte goes in front because the wavetable target picks its reader by whether the
        // first byte is even (WAV) or odd (stored table).
        std::vector<std::uint8_t> bytes{mode};
        const auto* p = static_cast<const std::uint8_t*>(data);
        bytes.insert(bytes.end(), p, p + size);
        ok = write(folder.getChildFile(name), bytes) && ok;
    };
    for (const auto [size, frames] : {std::pair{256, 4}, std::pair{1024, 1}, std::pair{64, 32}})
    {
        std::vector<float> samples((size_t)(size * frames));
        // The phase runs on through all the frames: 256 samples at 0.37 radians are about 15.08
        // periods, so the next frame starts at another point of the wave and differs from the
        // last.
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = std::sin(0.37f * (float)i) * 0.8f;
        const auto wav = dsp::wavetableWavBytes(samples.data(), size, frames);
        seed("wav-" + juce::String(size) + "x" + juce::String(frames), 0, wav.data(), wav.size());
    }
    const std::vector<float> flat((size_t)UserWave::kCycleFloats, 0.5f);
    // Only the text inside the element is kept, because the target builds the element and its
    // attributes itself.
    const auto text = userWaveToXml({"FLAT", std::make_shared<const std::vector<float>>(flat), {}}, 1)
                          ->getAllSubText()
                          .toStdString();
    seed("stored-flat", 1, text.data(), text.size());
    // Half the text gives the fuzzer a table that breaks off early.
    seed("stored-cut", 1, text.data(), text.size() / 2);
    return ok;
}

juce::StringArray stateWords()
{
    juce::StringArray words{"VC2!",         "<PumicelightState", "</PumicelightState>", "<PARAMS",
                            "<PARAM id=\"", " value=\"",         " patchName=\"",       " category=\"",
                            " index=\"",    " userFile=\"",      " surface=\"",         "page=",
                            "fe=",          " macro1=\"",        " version=\"1\"",      "/tmp/"};
    for (const auto& info : params())
        words.add(info.id);
    return words;
}

bool writeTuningSeeds(const juce::File& folder)
{
    folder.createDirectory();
    bool ok = true;
    int n = 0;
    for (const auto& seed : fuzz::tuning::seeds())
        ok = write(folder.getChildFile("tuning-" + juce::String(n++)), seed) && ok;
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: pumicelight-fuzz-seeds <folder>\n";
        return 2;
    }
    const juce::File out = juce::File::getCurrentWorkingDirectory().getChildFile(argv[1]);
    // Clears out seeds of an earlier run that this one may no longer write. Anything else kept in
    // the folder is lost as well.
    out.deleteRecursively();
    out.createDirectory();

    // The processor reads and writes its settings under the home folder and
    // the library saves user patches: both stay in a scratch folder.
    const auto scratch = out.getChildFile("scratch");
    scratch.createDirectory();
    setenv("HOME", scratch.getFullPathName().toRawUTF8(), 1);

    // Declared before the library so that it is destroyed after it, and alive for the whole of
    // every processor made below.
    juce::ScopedJuceInitialiser_GUI juce;
    std::vector<Patch> bank;
    buildFactoryPatches(bank);
    PatchLibrary library(scratch.getChildFile("User Patches"), buildFactoryPatches);

    bool ok = writePatches(out.getChildFile("patches"), bank);
    ok = writeXmlScripts(out.getChildFile("xml"), (int)bank.size()) && ok;
    ok = writeStates(out.getChildFile("state"), library) && ok;
    ok = writePerformances(out.getChildFile("midi")) && ok;
    ok = writeTuningSeeds(out.getChildFile("tuning")) && ok;
    ok = writeWavetables(out.getChildFile("wavetables")) && ok;
    // Also works in the scratch folder, so it has to run before that folder is deleted.
    ok = fuzz::writeControllerSeeds(out, scratch) && ok;
    ok = out.getChildFile("patch.dict").replaceWithText(dictionary(patchWords())) && ok;
    ok = out.getChildFile("state.dict").replaceWithText(dictionary(stateWords())) && ok;
    scratch.deleteRecursively();
    // A failed write still lets all the other seeds be attempted; it shows only here, as exit
    // status 1.
    return ok ? 0 : 1;
}
