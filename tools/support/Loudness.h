#pragma once

// Integrated loudness of a stereo render by ITU-R BS.1770 (K-weighting, 400 ms
// blocks, absolute and relative gates), measured by libebur128: of a whole
// buffer, or block by block as a render goes, with its sample peak.

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>
#include <vector>

namespace pl::tools
{

class LoudnessMeter
{
public:
    explicit LoudnessMeter(double sampleRate);
    ~LoudnessMeter();

    LoudnessMeter(const LoudnessMeter&) = delete;
    LoudnessMeter& operator=(const LoudnessMeter&) = delete;

    // Samples [start, start + n) of a stereo buffer (a mono one counts twice).
    void add(const juce::AudioBuffer<float>& stereo, int start, int n);

    // LUFS; minus infinity for what never rose above the absolute gate.
    double integrated() const;

    // The largest magnitude of any sample so far (1 is full scale).
    float peak() const noexcept { return largest; }

private:
    struct State; // libebur128's, kept out of this header
    std::unique_ptr<State> state;
    std::vector<float> frames; // interleaved, as libebur128 wants them
    float largest = 0.0f;
};

// LUFS; minus infinity for a render that never rises above the absolute gate.
double integratedLoudness(const juce::AudioBuffer<float>& stereo, double sampleRate);

} // namespace pl::tools
