#pragma once

// A WAV file written block by block to a temporary sibling ("<name>.tmp") and
// renamed over its target only once complete and checked, so the target's
// name never holds a partial file and an existing file there stays intact
// until the new one replaces it.

#include "dsp/core/Rng.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace pl::render
{

class WavFileOutput
{
public:
    // bitsPerSample: 16 or 24 for integer samples, 32 for floating point.
    WavFileOutput(const juce::File& target, double sampleRate, int numChannels, int bitsPerSample);

    // Removes the temporary file unless commit() succeeded.
    ~WavFileOutput();

    WavFileOutput(const WavFileOutput&) = delete;
    WavFileOutput& operator=(const WavFileOutput&) = delete;

    // False when the temporary file could not be created.
    bool isOpen() const noexcept { return writer != nullptr; }

    // Appends samples [start, start + numSamples) of every channel. 16-bit
    // samples get triangular dither of one step peak (so the rounding error
    // is noise at about -96 dBFS rather than distortion that follows the
    // signal); 24-bit and floating-point samples are written as they are.
    bool write(const juce::AudioBuffer<float>& buffer, int start, int numSamples);

    // Finishes the file, reads its header back to check that every sample
    // reached the disk, and moves it over the target.
    bool commit();

    std::int64_t samplesWritten() const noexcept { return written; }

private:
    bool finishedFileIsComplete() const;
    bool writeDithered16(const juce::AudioBuffer<float>& buffer, int start, int numSamples);

    juce::File target, temp;
    double rate;
    int channels, bits;
    std::unique_ptr<juce::AudioFormatWriter> writer;
    std::vector<int> ditherScratch;
    dsp::Rng ditherNoise; // fixed seed: a render twice gives the same file
    std::int64_t written = 0;
    bool failed = false, committed = false;
};

} // namespace pl::render
