#pragma once

// The offline render: the real processor, driven faster than real time from
// a MIDI file or a note list, written to a WAV file.

#include <juce_core/juce_core.h>

#include <cstdint>
#include <functional>

namespace pl::render
{

enum class SampleFormat
{
    int16,
    int24,
    float32
};

struct RenderRequest
{
    juce::File output;
    juce::File midiFile;         // a standard MIDI file, or
    juce::String noteList;       // "note:start:length[:velocity]", comma-separated (see Score.h)
    juce::String patch;          // empty: the init sound; else as choosePatch() reads it
    juce::StringArray settings;  // "id=value", plain values, set over the patch in order
    double sampleRate = 48000.0; // 44100, 48000 or 96000
    SampleFormat format = SampleFormat::int24;
    bool highQuality = true;
    double tailSeconds = 2.0; // rendered after the music ends, for releases and echoes
    int blockSize = 512;      // samples per processBlock call
};

struct RenderResult
{
    bool ok = false;
    juce::String error;       // one line, when not ok
    std::int64_t samples = 0; // frames in the file, when ok
    juce::StringArray notes;  // what played otherwise than the patch asked, one line each
};

// Called after every block with the fraction done (0 to 1); returning false
// stops the render, which then fails and leaves nothing behind.
using RenderProgress = std::function<bool(double fraction)>;

inline constexpr double kMaxRenderSeconds = 3600.0;
inline constexpr double kMaxTailSeconds = 60.0;
inline constexpr int kMinBlockSize = 16;
inline constexpr int kMaxBlockSize = 8192;

bool isSupportedSampleRate(double rate);
int bitsPerSample(SampleFormat format);

// Checks every input before it makes a sound, renders, and moves the finished
// file into place. On failure nothing exists under the output's name that
// was not there before, and an existing file there is untouched.
//
// The file starts where the music starts: the processor's latency is
// rendered and dropped, so a note at 0.5 s sounds at 0.5 s in the file. Its
// length is the music's end plus the tail. The quality setting the processor
// keeps for the user is put back when the render ends.
RenderResult renderToFile(const RenderRequest& request, const RenderProgress& progress = {});

} // namespace pl::render
