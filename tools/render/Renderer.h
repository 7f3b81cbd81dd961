#pragma once

// The offline render: the real processor, driven faster than real time from
// a MIDI file or a note list, written to a WAV file.

#include <juce_core/juce_core.h>

#include <cstdint>
#include <functional>
#include <optional>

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
    juce::File output;             // where the WAV goes, unless
    bool toStandardOutput = false; // it goes to standard output ("--out -")
    juce::File midiFile;           // a standard MIDI file, or
    juce::String noteList;         // "note:start:length[:velocity]", comma-separated (see Score.h)
    juce::String patch;            // empty: the init sound; else as choosePatch() reads it
    juce::File patchFile;          // or a patch file
    juce::StringArray settings;    // "id=value", plain values, set over the patch in order
    std::optional<double> bpm;     // the tempo of a note list or of a MIDI file that sets none
    juce::File scaleFile;          // a Scala scale (.scl), or none: 12 equal steps
    juce::File keyboardMapFile;    // a Scala keyboard map (.kbm), or none: degree 0 on key 60, 69 at 440 Hz
    double sampleRate = 48000.0;   // 44100, 48000 or 96000
    SampleFormat format = SampleFormat::int24;
    bool highQuality = true;
    double tailSeconds = 2.0; // rendered after the music ends, for releases and echoes
    int blockSize = 512;      // samples per processBlock call
};

struct RenderResult
{
    bool ok = false;
    juce::String error;         // one line, when not ok
    std::int64_t samples = 0;   // frames in the file, when ok
    double seconds = 0.0;       // their length
    float peak = 0.0f;          // the largest sample's magnitude, 1 at full scale
    double loudness = 0.0;      // integrated, in LUFS (minus infinity for silence)
    juce::String patchName;     // the patch the render played
    juce::StringArray warnings; // what succeeded but may not be what was meant, one line each
};

// The line a tool prints when a render succeeded: its length, output, patch, peak and loudness.
juce::String summaryLine(const RenderRequest& request, const RenderResult& result);

// Called after every block with the fraction done (0 to 1); returning false
// stops the render, which then fails and leaves nothing behind.
using RenderProgress = std::function<bool(double fraction)>;

inline constexpr double kMaxRenderSeconds = 3600.0;
inline constexpr double kMaxTailSeconds = 60.0;
inline constexpr int kMinBlockSize = 16;
inline constexpr int kMaxBlockSize = 8192;
inline constexpr double kMinBpm = 20.0;
inline constexpr double kMaxBpm = 999.0;

bool isSupportedSampleRate(double rate);
int bitsPerSample(SampleFormat format);

// Checks what the request asks for without reading anything: one source
// of notes, at most one patch choice, and a supported rate, tail, tempo and
// block size. False with a one-line error; renderToFile checks this first.
bool checkRequest(const RenderRequest& request, juce::String& error);

// Checks every input before it makes a sound, renders, and moves the finished
// file into place. On failure nothing exists under the output's name that
// was not there before, and an existing file there is untouched.
//
// The file starts where the music starts: the processor's latency is
// rendered and dropped, so a note at 0.5 s sounds at 0.5 s in the file. Its
// length is the music's end plus the tail. The processor's play head
// reports the music's tempo map as a playing host's transport would, and a
// block ends wherever the tempo or metre changes, so that tempo-synced sound
// follows each change from its own sample. A render never writes the settings
// file: its quality is its own processor's alone.
RenderResult renderToFile(const RenderRequest& request, const RenderProgress& progress = {});

} // namespace pl::render
