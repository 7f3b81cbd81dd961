#pragma once

// A headless player: feeds MIDI (single events or a standard MIDI file) to the
// engine block by block, at the right sample offsets, and collects the output.

#include "dsp/engine/Engine.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <map>
#include <memory>
#include <vector>

namespace pl::test
{

struct StereoRender
{
    std::vector<float> left, right;
    int size() const { return (int)left.size(); }
};

class EnginePlayer
{
public:
    explicit EnginePlayer(double sampleRate = 48000.0, int blockSize = 256, bool highQuality = false);

    pl::Snapshot snapshot = pl::defaultSnapshot();
    pl::dsp::HostInfo host;

    pl::dsp::Engine& engine() { return *engineInstance; }
    double sampleRate() const { return rate; }

    // Events at absolute sample positions, counted from the player's start.
    void add(std::int64_t sample, const juce::MidiMessage& message);
    void noteOn(std::int64_t sample, int note, int velocity = 100, int channel = 1);
    void noteOff(std::int64_t sample, int note, int channel = 1);
    void controller(std::int64_t sample, int number, int value, int channel = 1);

    // Schedules every event of a standard MIDI file, from the player's current position.
    bool addMidiFile(const juce::File& file);

    // Renders the next numSamples samples in blocks of the player's block size
    // (or of `blockSize` when given).
    StereoRender render(int numSamples, int blockSize = 0);

    std::int64_t position() const { return rendered; }

private:
    std::unique_ptr<pl::dsp::Engine> engineInstance;
    double rate;
    int block;
    std::int64_t rendered = 0;
    // In time order, events at one sample in the order they were added. A
    // node container: the framework's MidiMessage leaks the bytes of a long
    // message (SysEx) that a move assignment replaces, which shifting a
    // vector's elements does.
    std::multimap<std::int64_t, juce::MidiMessage> pending;
};

} // namespace pl::test
