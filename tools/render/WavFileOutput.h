#pragma once

// A WAV file written block by block to a temporary file and moved into place
// only once complete and checked, so the target's name never holds a partial
// file and an existing file there stays intact until the new one replaces it.
//
// To a file: the temporary file is a sibling under a name of its own
// ("<name>.<random>.tmp", created afresh, never one that was there before),
// renamed over the target; the target must be a regular file or nothing
// (see checkOutputFile). To standard output: the WAV is buffered in a private
// temporary folder, since its header, written last, comes first, and copied
// out once complete.

#include "dsp/core/Rng.h"
#include "patches/PrivateTempFolder.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace pl::tools
{
class DescriptorStream;
}

namespace pl::render
{

class WavFileOutput
{
public:
    // `target`: the file to write, or nothing for standard output.
    // bitsPerSample: 16 or 24 for integer samples, 32 for floating point.
    WavFileOutput(std::optional<juce::File> target, double sampleRate, int numChannels, int bitsPerSample);

    // Removes the temporary file unless commit() succeeded.
    ~WavFileOutput();

    WavFileOutput(const WavFileOutput&) = delete;
    WavFileOutput& operator=(const WavFileOutput&) = delete;

    // False when the output was refused or the temporary file could not be
    // created; error() says why.
    bool isOpen() const noexcept { return writer != nullptr; }

    // Appends samples [start, start + numSamples) of every channel. 16-bit
    // samples get triangular dither of one step peak (so the rounding error
    // is noise at about -96 dBFS rather than distortion that follows the
    // signal); 24-bit and floating-point samples are written as they are.
    bool write(const juce::AudioBuffer<float>& buffer, int start, int numSamples);

    // Finishes the file, reads its header back to check that every sample
    // reached the disk, and moves it over the target (or copies it out).
    bool commit();

    std::int64_t samplesWritten() const noexcept { return written; }

    // Why the last step failed, in one line: "cannot write out.wav: no space left on device".
    const juce::String& error() const noexcept { return errorText; }

    // The output's name as messages give it.
    juce::String targetName() const;

private:
    bool open(int fd);
    bool fail(const juce::String& reason);
    bool finishedFileIsComplete() const;
    bool copyToStandardOutput();
    bool writeDithered16(const juce::AudioBuffer<float>& buffer, int start, int numSamples);

    std::optional<juce::File> target;
    std::unique_ptr<PrivateTempFolder> buffering; // standard output's buffer file lives here
    juce::File temp;
    double rate;
    int channels, bits;
    tools::DescriptorStream* stream = nullptr; // owned by the writer
    std::unique_ptr<juce::AudioFormatWriter> writer;
    std::vector<int> ditherScratch;
    dsp::Rng ditherNoise; // fixed seed: a render twice gives the same file
    std::int64_t written = 0;
    bool failed = false, committed = false;
    juce::String errorText;
};

} // namespace pl::render
