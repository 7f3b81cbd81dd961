#include "Renderer.h"

#include "Score.h"
#include "SoundChoice.h"
#include "UserWaves.h"
#include "WavFileOutput.h"
#include "processor/PluginProcessor.h"
#include "surface/OfflineLink.h"

#include <cmath>
#include <vector>

namespace pl::render
{
namespace
{

constexpr int kChannels = 2;

RenderResult failure(const juce::String& message)
{
    RenderResult result;
    result.error = message;
    return result;
}

bool readScore(const RenderRequest& request, Score& score, juce::String& error)
{
    const bool hasMidi = request.midiFile != juce::File();
    const bool hasNotes = request.noteList.isNotEmpty();
    if (hasMidi == hasNotes)
    {
        error = hasMidi ? "give a MIDI file or a note list, not both"
                        : "nothing to play: give a MIDI file or a note list";
        return false;
    }
    return hasMidi ? readMidiScore(request.midiFile, score, error)
                   : parseNoteList(request.noteList, score, error);
}

// The user's quality setting lives in the settings file that every instance
// shares; a render's choice must not outlast the render.
class QualityChoice
{
public:
    QualityChoice(PumicelightProcessor& p, bool highQuality) : processor(p), saved(p.isHighQuality())
    {
        processor.setHighQuality(highQuality);
    }
    ~QualityChoice() { processor.setHighQuality(saved); }

    QualityChoice(const QualityChoice&) = delete;
    QualityChoice& operator=(const QualityChoice&) = delete;

private:
    PumicelightProcessor& processor;
    bool saved;
};

} // namespace

bool isSupportedSampleRate(double rate)
{
    return rate == 44100.0 || rate == 48000.0 || rate == 96000.0;
}

int bitsPerSample(SampleFormat format)
{
    switch (format)
    {
        case SampleFormat::int16:
            return 16;
        case SampleFormat::int24:
            return 24;
        case SampleFormat::float32:
            return 32;
    }
    return 24;
}

RenderResult renderToFile(const RenderRequest& request, const RenderProgress& progress)
{
    const double rate = request.sampleRate;
    if (!isSupportedSampleRate(rate))
        return failure("unsupported sample rate " + juce::String(rate) + " (44100, 48000 or 96000)");
    if (!(request.tailSeconds >= 0.0 && request.tailSeconds <= kMaxTailSeconds))
        return failure("bad tail " + juce::String(request.tailSeconds) + " (0 to " +
                       juce::String(kMaxTailSeconds) + " seconds)");
    if (request.blockSize < kMinBlockSize || request.blockSize > kMaxBlockSize)
        return failure("bad block size " + juce::String(request.blockSize) + " (" +
                       juce::String(kMinBlockSize) + " to " + juce::String(kMaxBlockSize) + ")");

    juce::String error;
    Score score;
    if (!readScore(request, score, error)) return failure(error);
    const double seconds = score.endSeconds + request.tailSeconds;
    if (seconds > kMaxRenderSeconds)
        return failure("the render would last " + juce::String(seconds, 1) +
                       " seconds, more than the limit of " + juce::String(kMaxRenderSeconds, 0));

    Patch patch = Patch::init();
    if (request.patch.isNotEmpty() && !choosePatch(request.patch, patch, error)) return failure(error);

    std::vector<ParamSetting> settings;
    for (const auto& text : request.settings)
    {
        ParamSetting setting;
        if (!parseSetting(text, setting, error)) return failure(error);
        settings.push_back(setting);
    }

    // Opened before the render, so that an unwritable output fails at once
    // rather than after minutes of work.
    WavFileOutput output(request.output, rate, kChannels, bitsPerSample(request.format));
    if (!output.isOpen()) return failure("cannot write " + request.output.getFullPathName());

    // Offline: no controller, no owner file, no MIDI ports asked for, and
    // nobody to look at the screens, so the surface thread does not run.
    PumicelightProcessor processor(PatchLibrary::get(), SurfaceSetup{makeOfflineLink(), {}, false});
    processor.setNonRealtime(true);
    const QualityChoice quality(processor, request.highQuality);
    const int block = request.blockSize;
    processor.prepareToPlay(rate, block);
    for (int i = 0; i < kNumParams; ++i)
        processor.setValue(i, patch.values[(size_t)i]);
    for (const auto& setting : settings)
        if (!setting.wave.isSet()) processor.setValue(setting.index, setting.value);
    if (!offerWaves(processor, wavesAfter(patch, settings), error)) return failure(error);

    const std::int64_t frames = (std::int64_t)std::ceil(seconds * rate);
    const std::int64_t latency = processor.getLatencySamples();
    const std::int64_t total = frames + latency;

    juce::AudioBuffer<float> buffer(kChannels, block);
    juce::MidiBuffer midi;
    int next = 0; // the first event not yet played
    for (std::int64_t pos = 0; pos < total;)
    {
        const int n = (int)std::min<std::int64_t>(block, total - pos);
        buffer.setSize(kChannels, n, false, false, true);
        midi.clear();
        for (; next < score.events.getNumEvents(); ++next)
        {
            const auto& message = score.events.getEventPointer(next)->message;
            const auto sample = (std::int64_t)std::llround(message.getTimeStamp() * rate);
            if (sample >= pos + n) break;
            midi.addEvent(message, (int)std::max<std::int64_t>(0, sample - pos));
        }

        processor.processBlock(buffer, midi);

        const int skip = (int)juce::jlimit<std::int64_t>(0, n, latency - pos);
        if (skip < n && !output.write(buffer, skip, n - skip))
            return failure("cannot write " + request.output.getFullPathName());
        pos += n;
        if (progress && !progress((double)pos / (double)total)) return failure("interrupted");
    }

    if (!output.commit()) return failure("cannot write " + request.output.getFullPathName());

    RenderResult result;
    result.ok = true;
    result.notes = waveProblems(patch);
    result.samples = output.samplesWritten();
    return result;
}

} // namespace pl::render
