#include "support/EnginePlayer.h"

#include <algorithm>

namespace pl::test
{

EnginePlayer::EnginePlayer(double sampleRate, int blockSize, bool highQuality)
    : engineInstance(std::make_unique<pl::dsp::Engine>()), rate(sampleRate), block(blockSize)
{
    engineInstance->prepare(sampleRate, blockSize, highQuality);
}

void EnginePlayer::add(std::int64_t sample, const juce::MidiMessage& message)
{
    // A multimap inserts after the events already at that sample.
    pending.emplace(sample, message);
}

void EnginePlayer::noteOn(std::int64_t sample, int note, int velocity, int channel)
{
    add(sample, juce::MidiMessage::noteOn(channel, note, (juce::uint8)velocity));
}

void EnginePlayer::noteOff(std::int64_t sample, int note, int channel)
{
    add(sample, juce::MidiMessage::noteOff(channel, note));
}

void EnginePlayer::controller(std::int64_t sample, int number, int value, int channel)
{
    add(sample, juce::MidiMessage::controllerEvent(channel, number, value));
}

bool EnginePlayer::addMidiFile(const juce::File& file)
{
    juce::FileInputStream stream(file);
    juce::MidiFile midiFile;
    if (!stream.openedOk() || !midiFile.readFrom(stream)) return false;
    // Timestamps must be in seconds before they are multiplied by the rate: 0.5 s at 48000 lands
    // 24000 samples after the current position. The conversion reads the tempo events, so meta
    // events can be skipped afterwards.
    midiFile.convertTimestampTicksToSeconds();
    for (int t = 0; t < midiFile.getNumTracks(); ++t)
        for (const auto* event : *midiFile.getTrack(t))
            if (!event->message.isMetaEvent())
                add(rendered + (std::int64_t)std::llround(event->message.getTimeStamp() * rate),
                    event->message);
    return true;
}

StereoRender EnginePlayer::render(int numSamples, int blockSize)
{
    const int size = std::max(1, blockSize > 0 ? blockSize : block);
    StereoRender out;
    out.left.resize((size_t)numSamples);
    out.right.resize((size_t)numSamples);
    juce::MidiBuffer midi;

    for (int done = 0; done < numSamples;)
    {
        const int n = std::min(size, numSamples - done);
        midi.clear();
        const std::int64_t blockStart = rendered;
        auto it = pending.begin();
        for (; it != pending.end() && it->first < blockStart + n; ++it)
            midi.addEvent(it->second, (int)std::max<std::int64_t>(0, it->first - blockStart));
        pending.erase(pending.begin(), it);

        engineInstance->process(out.left.data() + done, out.right.data() + done, n, midi, snapshot, host);
        if (host.isPlaying) host.ppqPosition += n * host.tempo() / (60.0 * rate);
        rendered += n;
        done += n;
    }
    return out;
}

} // namespace pl::test
