#include "CommandLine.h"

#include "OptionReader.h"
#include "TextNumber.h"

namespace pl::render
{
namespace
{

bool parseFormat(const juce::String& text, SampleFormat& out)
{
    if (text == "16")
        out = SampleFormat::int16;
    else if (text == "24")
        out = SampleFormat::int24;
    else if (text == "32f" || text == "32" || text == "float")
        out = SampleFormat::float32;
    else
        return false;
    return true;
}

bool parseQuality(const juce::String& text, bool& highQuality)
{
    if (text != "normal" && text != "high") return false;
    highQuality = text == "high";
    return true;
}

} // namespace

bool parseCommandLine(const juce::StringArray& args, const juce::File& workingDirectory, CommandLine& out,
                      juce::String& error)
{
    CommandLine result;
    auto& request = result.request;
    bool hasOutput = false;

    error.clear();
    OptionReader options(args, {"-h", "--help", "-q", "--quiet"},
                         {"-o", "--out", "--midi", "--notes", "--patch", "--set", "--rate", "--bits",
                          "--quality", "--tail", "--block", "--export-wave"});
    juce::String name, value;
    while (options.next(name, value, error))
    {
        if (name == "-h" || name == "--help")
        {
            result.showHelp = true;
            continue;
        }
        if (name == "-q" || name == "--quiet")
        {
            result.quiet = true;
            continue;
        }

        bool ok = true;
        if (name == "-o" || name == "--out")
        {
            ok = value.isNotEmpty();
            request.output = workingDirectory.getChildFile(value);
            hasOutput = true;
        }
        else if (name == "--midi")
        {
            ok = value.isNotEmpty();
            request.midiFile = workingDirectory.getChildFile(value);
        }
        else if (name == "--notes")
            request.noteList = value;
        else if (name == "--patch")
            request.patch = value;
        else if (name == "--set")
            request.settings.add(value);
        else if (name == "--rate")
            ok = parseNumber(value, request.sampleRate);
        else if (name == "--bits")
            ok = parseFormat(value, request.format);
        else if (name == "--quality")
            ok = parseQuality(value, request.highQuality);
        else if (name == "--tail")
            ok = parseNumber(value, request.tailSeconds);
        else if (name == "--block")
            ok = parseWholeNumber(value, request.blockSize);
        else if (name == "--export-wave")
        {
            ok = value.trim().isNotEmpty();
            result.exportWave = value.trim();
        }

        if (!ok)
        {
            error = "bad value " + value.quoted() + " for " + name + " (see --help)";
            return false;
        }
    }
    if (error.isNotEmpty()) return false;

    if (!hasOutput && !result.showHelp)
    {
        error = "no output file: give --out FILE.wav (see --help)";
        return false;
    }
    out = std::move(result);
    return true;
}

juce::String usageText()
{
    return R"(Usage: pumicelight-render --out FILE.wav (--midi FILE.mid | --notes LIST) [options]

Renders Pumicelight offline, faster than real time, into a WAV file.

What to play (one of):
  --midi FILE.mid        a standard MIDI file (all tracks, following its tempo map)
  --notes LIST           comma-separated notes note:start:length[:velocity],
                         start and length in seconds, velocity 1-127 (default 100),
                         e.g. "60:0:1,64:0.5:1,67:1:2:80"

The sound:
  --patch N|NAME|FILE    a factory patch by bank number (from 0) or by name, a user
                         patch by name, or a .plpatch file; default: the init sound
  --set ID=VALUE         set one parameter to a plain value (seconds, Hz, index,
                         0/1) or, for a choice, a choice name; repeatable, applied
                         after the patch, e.g. --set f1_cutoff=800 --set a_wave=SULFUR;
                         a_wave and b_wave also take a table of the Wavetables folder
                         beside the user patches by its name (the file's, without .wav)

A wavetable instead of a render:
  --export-wave NAME     write the table of a wave, built-in (e.g. BASALT) or one of
                         the Wavetables folder, to --out as a 32-bit float WAV of
                         32 frames of 2048 samples with a 'clm ' chunk, the form
                         other wavetable synthesizers read; nothing is rendered

The file:
  -o, --out FILE.wav     where to write (replaced only once the render succeeded)
  --rate HZ              44100, 48000 (default) or 96000
  --bits 16|24|32f       sample format: 16-bit integer (with triangular dither), 24-bit
                         integer (default) or 32-bit float (both undithered)
  --quality normal|high  voices at the sample rate, or at twice it (default high)
  --tail SECONDS         rendered after the last event, for releases (default 2)
  --block SAMPLES        samples per processing block, 16-8192 (default 512)
  -q, --quiet            no progress display
  -h, --help             this text

Progress is shown on a terminal only. Errors are reported in one line and exit
with status 1 (2 for a bad command line, 130 when interrupted); the output file
is then left as it was.
)";
}

} // namespace pl::render
