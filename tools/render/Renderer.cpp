/*
 * Renders a MIDI file or a note list through the real processor into a WAV output, block by block.
 * The request's inputs are checked and read first, then the output is opened, and only after that
 * is the processor built and set up. One sample counter places the play head, the MIDI events and
 * the latency trimming, so the three stay aligned. The output is committed after the last block,
 * and the result then carries the length, levels and warnings.
 */
#include "Renderer.h"

#include "Score.h"
#include "SoundChoice.h"
#include "TuningChoice.h"
#include "UserWaves.h"
#include "WavFileOutput.h"
#include "files/ToolFiles.h"
#include "support/Loudness.h"
#include "processor/PluginProcessor.h"
#include "surface/OfflineLink.h"

#include <cmath>
#include <vector>

namespace pl::render
{
namespace
{

constexpr int kChannels = 2;

// The result's ok flag defaults to false, so setting the message is enough to mark a failure.
RenderResult failure(const juce::String& message)
{
    RenderResult result;
    result.error = message;
    return result;
}

// A default File means that no MIDI file was given. renderToFile() calls checkRequest() first,
// which refuses both sources or neither, so the note list is the only other case here.
bool readScore(const RenderRequest& request, Score& score, juce::String& error)
{
    return request.midiFile != juce::File() ? readMidiScore(request.midiFile, request.bpm, score, error)
                                            : parseNoteList(request.noteList, request.bpm, score, error);
}

// The transport the processor sees: the music's tempo map, playing from the
// first sample, at the block about to be rendered.
class ScorePlayHead : public juce::AudioPlayHead
{
public:
    // The map is held by reference, so the score it belongs to must outlive this play head.
    ScorePlayHead(const TempoMap& map, double sampleRate) : tempo(map), rate(sampleRate) {}

    void moveTo(std::int64_t sample) { position = sample; }

    // The first sample after `sample` where the tempo or metre changes, if any.
    std::optional<std::int64_t> nextChangeAfter(std::int64_t sample) const
    {
        // The answer is at least sample + 1, so a block cut here is never empty. At 48000 Hz a
        // change at 1.000005 s falls at 48000.24 and rounds back to 48000; asked from sample
        // 48000, this gives 48001.
        if (const auto seconds = tempo.nextChangeAfter((double)sample / rate))
            return std::max<std::int64_t>(sample + 1, (std::int64_t)std::llround(*seconds * rate));
        return std::nullopt;
    }

    juce::Optional<PositionInfo> getPosition() const override
    {
        return tempo.positionAt((double)position / rate, position);
    }

private:
    const TempoMap& tempo;
    double rate;
    std::int64_t position = 0;
};

} // namespace

bool isSupportedSampleRate(double rate)
{
    // Exact comparison is enough, as these whole numbers are exact in a double; NaN equals none of
    // them and is refused.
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

juce::String summaryLine(const RenderRequest& request, const RenderResult& result)
{
    // A level of 1.0 gives 0.0 and 0.5 gives -6.0. Zero has no finite logarithm, so silence is
    // spelled out.
    const auto decibels = [](double level)
    { return level > 0.0 ? juce::String(20.0 * std::log10(level), 1) : juce::String("-inf"); };
    const auto loudness =
        std::isfinite(result.loudness) ? juce::String(result.loudness, 1) : juce::String("-inf");
    const auto where =
        request.toStandardOutput ? juce::String("standard output") : request.output.getFullPathName();
    return juce::String(result.seconds, 2) + " s of \"" + result.patchName + "\" to " + where + ", peak " +
           decibels(result.peak) + " dBFS, loudness " + loudness + " LUFS";
}

bool checkRequest(const RenderRequest& request, juce::String& error)
{
    const auto refuse = [&error](const juce::String& message)
    {
        error = message;
        return false;
    };
    const bool hasMidi = request.midiFile != juce::File();
    // Equal flags mean both sources or neither, and hasMidi then tells which of the two it was.
    if (hasMidi == request.noteList.isNotEmpty())
        return refuse(hasMidi ? "give a MIDI file or a note list, not both"
                              : "nothing to play: give a MIDI file or a note list");
    if (request.patch.isNotEmpty() && request.patchFile != juce::File())
        return refuse("give --patch or --patch-file, not both");
    if (!isSupportedSampleRate(request.sampleRate))
        return refuse("unsupported sample rate " + juce::String(request.sampleRate) +
                      " (44100, 48000 or 96000)");
    // The range is negated as a whole so that NaN, which fails both comparisons, is refused;
    // testing for "below or above" would let it through. The tempo check works the same way.
    if (!(request.tailSeconds >= 0.0 && request.tailSeconds <= kMaxTailSeconds))
        return refuse("bad tail " + juce::String(request.tailSeconds) + " (0 to " +
                      juce::String(kMaxTailSeconds) + " seconds)");
    if (request.bpm && !(*request.bpm >= kMinBpm && *request.bpm <= kMaxBpm))
        return refuse("bad tempo " + juce::String(*request.bpm) + " (" + juce::String(kMinBpm) + " to " +
                      juce::String(kMaxBpm) + " BPM)");
    if (request.blockSize < kMinBlockSize || request.blockSize > kMaxBlockSize)
        return refuse("bad block size " + juce::String(request.blockSize) + " (" +
                      juce::String(kMinBlockSize) + " to " + juce::String(kMaxBlockSize) + ")");
    return true;
}

RenderResult renderToFile(const RenderRequest& request, const RenderProgress& progress)
{
    const double rate = request.sampleRate;
    juce::String error;
    if (!checkRequest(request, error)) return failure(error);

    Score score;
    if (!readScore(request, score, error)) return failure(error);
    const double seconds = score.endSeconds + request.tailSeconds;
    // A tiny MIDI file can place its last event hours away, so the limit is on the computed
    // length: 3590 s of music with a 20 s tail makes 3610 and is refused.
    if (seconds > kMaxRenderSeconds)
        return failure("the render would last " + juce::String(seconds, 1) +
                       " seconds, more than the limit of " + juce::String(kMaxRenderSeconds, 0));

    Sound sound;
    if (!chooseSound(request.patch, request.patchFile, request.settings, sound, error)) return failure(error);

    if (!request.toStandardOutput &&
        !tools::checkNotAnInput(request.output, {request.midiFile, request.patchFile}, error))
        return failure(error);

    dsp::TuningTable tuning;
    if (!chooseTuning(request.scaleFile, request.keyboardMapFile, tuning, error)) return failure(error);

    // Opened before the render, so that an unwritable output fails at once
    // rather than after minutes of work.
    WavFileOutput output(request.toStandardOutput ? std::nullopt : std::optional<juce::File>(request.output),
                         rate, kChannels, bitsPerSample(request.format));
    if (!output.isOpen()) return failure(output.error());

    // Offline: no controller, no owner file, no MIDI ports asked for, and
    // nobody to look at the screens, so the surface thread does not run.
    PumicelightProcessor processor(PatchLibrary::get(), SurfaceSetup{makeOfflineLink(), {}, false});
    processor.setNonRealtime(true);
    // The settings file is the musician's, shared by every instance: a
    // render's quality is its own processor's alone.
    processor.setHighQuality(request.highQuality, PumicelightProcessor::Keep::forThisInstance);
    ScorePlayHead playHead(score.tempo, rate);
    processor.setPlayHead(&playHead);
    const int block = request.blockSize;
    processor.prepareToPlay(rate, block);
    // The whole patch goes in before the settings, which then override it in order, so the last
    // setting of a parameter wins. A setting that carries a wave has no parameter value to set and
    // goes through offerWaves() instead.
    for (int i = 0; i < kNumParams; ++i)
        processor.setValue(i, sound.chosen.patch.values[(size_t)i]);
    for (const auto& setting : sound.settings)
        if (!setting.wave.isSet()) processor.setValue(setting.index, setting.value);
    if (!offerWaves(processor, wavesAfter(sound.chosen.patch, sound.settings), error)) return failure(error);
    processor.engine.setTuning(tuning);

    // Rounded up, so that a length of 48000.4 samples becomes 48001 and the end is not cut. The
    // latency is added because as many samples are dropped at the front.
    const std::int64_t frames = (std::int64_t)std::ceil(seconds * rate);
    const std::int64_t latency = processor.getLatencySamples();
    const std::int64_t total = frames + latency;

    tools::LoudnessMeter meter(rate);
    juce::AudioBuffer<float> buffer(kChannels, block);
    juce::MidiBuffer midi;
    int next = 0; // the first event not yet played
    for (std::int64_t pos = 0; pos < total;)
    {
        auto end = std::min<std::int64_t>(pos + block, total);
        // The play head is moved once a block, so a change has to fall on a block's first sample.
        // With blocks of 512 and a change at sample 700, the blocks start at 0, 512 and 700.
        if (const auto change = playHead.nextChangeAfter(pos)) end = std::min(end, *change);
        const int n = (int)(end - pos);
        // The last argument keeps the memory already allocated; n never exceeds the block size the
        // buffer was made with.
        buffer.setSize(kChannels, n, false, false, true);
        midi.clear();
        for (; next < score.events.getNumEvents(); ++next)
        {
            const auto& message = score.events.getEventPointer(next)->message;
            const auto sample = (std::int64_t)std::llround(message.getTimeStamp() * rate);
            // Events are in time order, so the first one past this block ends the scan and waits
            // in `next`. Times are rounded as tempo changes are, so a note on a change lands in
            // the block that starts there.
            if (sample >= pos + n) break;
            midi.addEvent(message, (int)std::max<std::int64_t>(0, sample - pos));
        }

        // Moved before the call, so that a position asked for during processBlock() is that of
        // this block's first sample.
        playHead.moveTo(pos);
        processor.processBlock(buffer, midi);

        // With a latency of 700 and blocks of 512, the first block is skipped whole, the second
        // skips 188 samples and writes 324, and later ones are written in full. The meter gets the
        // same samples as the file.
        const int skip = (int)juce::jlimit<std::int64_t>(0, n, latency - pos);
        if (skip < n && !output.write(buffer, skip, n - skip)) return failure(output.error());
        if (skip < n) meter.add(buffer, skip, n - skip);
        pos += n;
        // The fraction counts the dropped latency too and reaches 1 on the last block. Returning
        // false even then fails the render, as nothing is committed yet.
        if (progress && !progress((double)pos / (double)total)) return failure("interrupted");
    }

    if (!output.commit()) return failure(output.error());

    RenderResult result;
    result.ok = true;
    result.warnings.addArray(waveProblems(sound.chosen.patch));
    result.samples = output.samplesWritten();
    result.seconds = (double)result.samples / rate;
    result.peak = meter.peak();
    result.loudness = meter.integrated();
    result.patchName = sound.chosen.patch.name;
    // Only a MIDI file can get here without notes, since parseNoteList() refuses an empty list.
    if (request.midiFile != juce::File() && score.notes == 0)
        result.warnings.add("the MIDI file " + request.midiFile.getFullPathName() + " holds no notes");
    return result;
}

} // namespace pl::render
