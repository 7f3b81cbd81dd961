#include "Score.h"

#include "TextNumber.h"
#include "files/ToolFiles.h"

#include <array>
#include <cmath>
#include <cstring>

namespace pl::render
{
namespace
{

// Far beyond any real song file; it stops a device or a huge file of
// something else from being read into memory without end.
constexpr std::size_t kMaxMidiFileBytes = 16 << 20;
constexpr std::size_t kHeaderBytes = 14; // "MThd", its length, format, tracks, division
constexpr std::size_t kDivisionAt = 12;

constexpr int kDefaultVelocity = 100;

// Notes still held when the music ends are released there, and a held pedal
// is lifted, so that the tail is the sound's release rather than more
// sustain.
void releaseAtEnd(Score& score)
{
    auto& events = score.events;
    events.updateMatchedPairs();

    std::array<bool, 17> channelUsed{};
    juce::MidiMessageSequence endings;
    for (const auto* holder : events)
    {
        const auto& message = holder->message;
        channelUsed[(size_t)juce::jlimit(0, 16, message.getChannel())] = true;
        if (message.isNoteOn() && holder->noteOffObject == nullptr)
            endings.addEvent(juce::MidiMessage::noteOff(message.getChannel(), message.getNoteNumber())
                                 .withTimeStamp(score.endSeconds));
    }
    for (int channel = 1; channel <= 16; ++channel)
        if (channelUsed[(size_t)channel])
            endings.addEvent(
                juce::MidiMessage::controllerEvent(channel, 64, 0).withTimeStamp(score.endSeconds));

    events.addSequence(endings, 0.0);
    events.sort();
    events.updateMatchedPairs();
}

} // namespace

bool readMidiScore(const juce::File& file, std::optional<double> bpm, Score& out, juce::String& error)
{
    const auto named = "MIDI file " + file.getFullPathName();
    juce::MemoryBlock bytes;
    if (!tools::readInputFile(file, kMaxMidiFileBytes, "MIDI file", bytes, error)) return false;

    // The header, looked at before the framework's reader: it takes a time
    // division of 0 ticks a quarter note, which stretches one note into
    // minutes of audio.
    const auto* header = static_cast<const juce::uint8*>(bytes.getData());
    if (bytes.getSize() < kHeaderBytes || std::memcmp(header, "MThd", 4) != 0)
    {
        error = named + " is not a standard MIDI file";
        return false;
    }
    if (header[kDivisionAt] == 0 && header[kDivisionAt + 1] == 0)
    {
        error = named + " has a time division of 0 ticks a quarter note";
        return false;
    }

    juce::MemoryInputStream memory(bytes, false);
    juce::MidiFile midiFile;
    if (!midiFile.readFrom(memory))
    {
        error = named + " is damaged or cut short";
        return false;
    }
    if (midiFile.getNumTracks() == 0)
    {
        error = named + " holds no tracks";
        return false;
    }

    // Until its first tempo event a file plays at 120, or at --bpm; a file
    // that sets its tempo at its start has no use for --bpm.
    juce::MidiMessageSequence tempos;
    midiFile.findAllTempoEvents(tempos);
    const bool setsItsStart = tempos.getNumEvents() > 0 && tempos.getEventTime(0) <= 0.0;
    if (bpm && setsItsStart)
    {
        error = "the MIDI file " + file.getFullPathName() +
                " sets its own tempo; --bpm is for note lists and files without one";
        return false;
    }
    if (bpm && midiFile.getTimeFormat() > 0)
    {
        juce::MidiMessageSequence start;
        start.addEvent(juce::MidiMessage::tempoMetaEvent((int)std::lround(60.0e6 / *bpm)).withTimeStamp(0.0));
        midiFile.addTrack(start);
    }
    midiFile.convertTimestampTicksToSeconds();

    Score score;
    score.endSeconds = std::max(0.0, midiFile.getLastTimestamp());
    for (int t = 0; t < midiFile.getNumTracks(); ++t)
        for (const auto* holder : *midiFile.getTrack(t))
            if (!holder->message.isMetaEvent())
            {
                score.notes += holder->message.isNoteOn() ? 1 : 0;
                score.events.addEvent(
                    holder->message.withTimeStamp(std::max(0.0, holder->message.getTimeStamp())));
            }
    score.events.sort();
    releaseAtEnd(score);
    score.tempo = TempoMap::fromMidiFile(midiFile, bpm.value_or(TempoMap::kDefaultBpm));

    out = std::move(score);
    error.clear();
    return true;
}

bool parseNoteList(const juce::String& text, std::optional<double> bpm, Score& out, juce::String& error)
{
    juce::StringArray items;
    items.addTokens(text, ",", {});
    items.trim();
    items.removeEmptyStrings();
    if (items.isEmpty())
    {
        error = "the note list is empty";
        return false;
    }

    // Releases go in before any start: the sort keeps equal times in
    // insertion order, so a note repeated back to back ends before it starts
    // again instead of being cut by its own earlier release.
    Score score;
    juce::MidiMessageSequence starts;
    for (const auto& item : items)
    {
        juce::StringArray fields;
        fields.addTokens(item, ":", {});
        int note = 0, velocity = kDefaultVelocity;
        double start = 0.0, length = 0.0;
        const bool ok = (fields.size() == 3 || fields.size() == 4) && parseWholeNumber(fields[0], note) &&
                        juce::isPositiveAndBelow(note, 128) && parseNumber(fields[1], start) &&
                        start >= 0.0 && parseNumber(fields[2], length) && length > 0.0 &&
                        (fields.size() == 3 ||
                         (parseWholeNumber(fields[3], velocity) && velocity >= 1 && velocity <= 127));
        if (!ok)
        {
            error = "bad note \"" + item + "\" (want note:start:length[:velocity], e.g. 60:0:1.5:100)";
            return false;
        }
        starts.addEvent(juce::MidiMessage::noteOn(1, note, (juce::uint8)velocity).withTimeStamp(start));
        ++score.notes;
        score.events.addEvent(juce::MidiMessage::noteOff(1, note).withTimeStamp(start + length));
        score.endSeconds = std::max(score.endSeconds, start + length);
    }
    score.events.addSequence(starts, 0.0);
    score.events.sort();
    releaseAtEnd(score);
    score.tempo = TempoMap(bpm.value_or(TempoMap::kDefaultBpm));

    out = std::move(score);
    error.clear();
    return true;
}

} // namespace pl::render
