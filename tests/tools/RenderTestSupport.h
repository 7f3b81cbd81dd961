#pragma once

// What the renderer's tests share: a finished WAV file as they see it, and
// the program itself run as a script runs it.

#include "params/Params.h"
#include "patches/Categories.h"
#include "patches/Patch.h"
#include "support/Measure.h"
#include "support/TestSupport.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace pl::render::test_support
{

namespace test = pl::test;

inline double noteHz(int note)
{
    return 440.0 * std::pow(2.0, (note - 69) / 12.0);
}

// A finished WAV file as the tests see it: its header and its samples, the
// two channels averaged.
struct Wav
{
    int channels = 0;
    double sampleRate = 0.0;
    int bits = 0;
    bool isFloat = false;
    std::int64_t length = 0;
    std::vector<float> mid;

    int at(double seconds) const { return (int)std::llround(seconds * sampleRate); }

    double rmsBetween(double from, double to) const
    {
        return test::rms(mid.data() + at(from), at(to) - at(from));
    }

    double pitchBetween(double from, double to) const
    {
        return test::zeroCrossingFrequency(mid.data() + at(from), at(to) - at(from), sampleRate);
    }

    // The first sample above 1% of the file's peak, in seconds.
    double onset() const
    {
        const float threshold = 0.01f * test::peak(mid);
        for (size_t i = 0; i < mid.size(); ++i)
            if (std::abs(mid[i]) > threshold) return (double)i / sampleRate;
        return -1.0;
    }
};

inline Wav readWav(const juce::File& file)
{
    Wav wav;
    std::unique_ptr<juce::AudioFormatReader> reader(
        juce::WavAudioFormat().createReaderFor(new juce::FileInputStream(file), true));
    if (reader == nullptr) return wav;
    wav.channels = (int)reader->numChannels;
    wav.sampleRate = reader->sampleRate;
    wav.bits = (int)reader->bitsPerSample;
    wav.isFloat = reader->usesFloatingPointData;
    wav.length = reader->lengthInSamples;
    juce::AudioBuffer<float> buffer(wav.channels, (int)wav.length);
    reader->read(&buffer, 0, (int)wav.length, 0, true, true);
    wav.mid.resize((size_t)wav.length);
    for (int i = 0; i < (int)wav.length; ++i)
        wav.mid[(size_t)i] = 0.5f * (buffer.getSample(0, i) + buffer.getSample(wav.channels - 1, i));
    return wav;
}

inline std::int64_t expectedLength(double endSeconds, double tailSeconds, double sampleRate)
{
    return (std::int64_t)std::ceil((endSeconds + tailSeconds) * sampleRate);
}

// A user patch of the init sound, oscillator A transposed, told apart by its pitch.
inline Patch transposed(const juce::String& name, int semitones)
{
    auto patch = Patch::init();
    patch.name = name;
    patch.category = kUserCategory;
    patch.values[(size_t)indexOfParam("a_semi")] = (float)semitones;
    return patch;
}

struct ToolRun
{
    int exitCode = -1;
    juce::String output; // stdout and stderr together
};

inline juce::String toolPath()
{
    return test::binaryDir().getChildFile("tools/pumicelight-render").getFullPathName();
}

inline ToolRun runCommand(const juce::StringArray& command)
{
    ToolRun run;
    juce::ChildProcess child;
    if (!child.start(command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr)) return run;
    run.output = child.readAllProcessOutput();
    if (child.waitForProcessToFinish(60000)) run.exitCode = (int)child.getExitCode();
    return run;
}

inline ToolRun runTool(const juce::StringArray& args)
{
    juce::StringArray command{toolPath()};
    command.addArray(args);
    return runCommand(command);
}

inline bool isOneErrorLine(const juce::String& text)
{
    return text.startsWith("pumicelight-render: ") && text.endsWithChar('\n') &&
           !text.dropLastCharacters(1).containsAnyOf("\r\n");
}

} // namespace pl::render::test_support
