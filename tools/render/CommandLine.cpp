/*
 * Turns the arguments into a CommandLine in two stages. OptionReader first hands over one option
 * at a time, and each value is converted or stored at once; after the last option the result is
 * checked as a whole for an output and a usable request. Everything is gathered in a local result
 * that reaches the caller only on success. The help text is kept here too, beside the options it
 * describes.
 */
#include "CommandLine.h"

#include "OptionReader.h"
#include "TextNumber.h"

namespace pl::render
{
namespace
{

// The match is exact and case-sensitive, so "32F" is refused, and out keeps its value on failure.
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
    // Filled in place of out, so every failing return leaves the caller's object as it was.
    CommandLine result;
    auto& request = result.request;
    bool hasOutput = false;

    // Must be empty before the loop: next returns false both at the end and on an error, and only
    // this text tells the two apart afterwards.
    error.clear();
    // The first list holds the flags, the second the options with a value. A new option needs its
    // name here and a branch below; with the name alone it would be accepted and ignored, since ok
    // starts as true. Only names beginning with "--" are split at "=", so "-o=a.wav" is an unknown
    // option.
    OptionReader options(args, {"-h", "--help", "-q", "--quiet", "--list-patches"},
                         {"-o", "--out", "--midi", "--notes", "--patch", "--patch-file", "--set", "--rate",
                          "--bits", "--quality", "--tail", "--block", "--bpm", "--scl", "--kbm",
                          "--export-wave"});
    juce::String name, value;
    while (options.next(name, value, error))
    {
        if (name == "-h" || name == "--help")
        {
            // Reading goes on after --help, so a later unknown option still makes the call fail.
            result.showHelp = true;
            continue;
        }
        if (name == "-q" || name == "--quiet")
        {
            result.quiet = true;
            continue;
        }
        if (name == "--list-patches")
        {
            result.listPatches = true;
            continue;
        }

        // Stays true for --notes and --set, whose text is stored here without a check. Each --set
        // adds to the list, while repeating any other option with a value replaces the earlier
        // one.
        bool ok = true;
        if (name == "-o" || name == "--out")
        {
            // "--out=" gives an empty value, which getChildFile would resolve to the working
            // directory itself. An absolute path is taken as it is. In the form with a space the
            // next argument is the value whatever it looks like, which is how "-" gets here.
            ok = value.isNotEmpty();
            // Set on each --out, so in "--out - --out a.wav" the file wins.
            request.toStandardOutput = value == "-";
            request.output = request.toStandardOutput ? juce::File() : workingDirectory.getChildFile(value);
            // Needed because request.output is an empty File for standard output as well, and so
            // cannot show whether --out was given.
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
            ok = (request.patch = value.trim()).isNotEmpty();
        else if (name == "--patch-file")
        {
            ok = value.isNotEmpty();
            request.patchFile = workingDirectory.getChildFile(value);
        }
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
        else if (name == "--bpm")
        {
            double bpm = 0.0;
            ok = parseNumber(value, bpm);
            // Also runs after a failed parse, which does no harm because result is then dropped.
            request.bpm = bpm;
        }
        else if (name == "--scl")
        {
            ok = value.isNotEmpty();
            request.scaleFile = workingDirectory.getChildFile(value);
        }
        else if (name == "--kbm")
        {
            ok = value.isNotEmpty();
            request.keyboardMapFile = workingDirectory.getChildFile(value);
        }
        else if (name == "--export-wave")
        {
            // Tested after trimming, so a name of spaces alone is refused too.
            ok = value.trim().isNotEmpty();
            result.exportWave = value.trim();
        }

        if (!ok)
        {
            error = "bad value " + value.quoted() + " for " + name + " (see --help)";
            return false;
        }
    }
    // Reached when next returned false: with a text in error an option was wrong, without one the
    // arguments simply ran out.
    if (error.isNotEmpty()) return false;

    // Help and the patch list need neither an output nor something to play, so "--list-patches"
    // alone is a complete command line.
    if (!result.showHelp && !result.listPatches)
    {
        if (!hasOutput)
        {
            error = "no output file: give --out FILE.wav (see --help)";
            return false;
        }
        // Exporting a wave's table writes the table alone: nothing is played.
        if (result.exportWave.isEmpty() && !checkRequest(request, error))
        {
            // checkRequest supplies the reason; the pointer to --help is added here so that it
            // ends like the other messages.
            error << " (see --help)";
            return false;
        }
    }
    // The one place where out is written.
    out = std::move(result);
    return true;
}

// Options, limits and defaults are written out by hand here, so a change to any of them in the
// code has to be repeated in this text.
juce::String usageText()
{
    // The text starts right after the opening parenthesis, so that no blank line is printed first.
    // A closing parenthesis directly followed by a double quote would end the string early.
    return R"(Usage: pumicelight-render --out FILE.wav (--midi FILE.mid | --notes LIST) [options]

Renders Pumicelight offline, faster than real time, into a WAV file.

What to play (one of):
  --midi FILE.mid        a standard MIDI file (all tracks): its notes, its tempo map
                         and its time signatures, which tempo-synced sound follows
  --notes LIST           comma-separated notes note:start:length[:velocity],
                         start and length in seconds, velocity 1-127 (default 100),
                         e.g. "60:0:1,64:0.5:1,67:1:2:80"

The tempo:
  --bpm BPM              the tempo, 20-999, of a note list or of a MIDI file that
                         sets none at its start (default 120); the arpeggiator,
                         synced LFOs, the geyser and the delay follow it

The sound:
  --patch N|NAME         a patch: a factory bank number (from 0), or a name, user
                         patches before factory ones ("factory:NAME", "user:NAME"
                         and the hosts' "PADS - NAME" narrow it); default: the
                         init sound
  --patch-file FILE      a .plpatch file instead
  --list-patches         print every patch with its number, as the editor counts it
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

The tuning (default: 12-tone equal, A = 440 Hz):
  --scl FILE.scl         a Scala scale: every key plays the scale's next degree,
                         degree 0 on key 60, key 69 at 440 Hz
  --kbm FILE.kbm         a Scala keyboard map: which key plays which degree, and
                         the reference key and frequency (with no --scl, of the
                         12-tone equal scale)

The file:
  -o, --out FILE.wav|-   where to write (replaced only once the render succeeded;
                         never a folder, device or pipe); "-" writes the WAV to
                         standard output once the render is complete
  --rate HZ              44100, 48000 (default) or 96000
  --bits 16|24|32f       sample format: 16-bit integer (with triangular dither), 24-bit
                         integer (default) or 32-bit float (both undithered)
  --quality normal|high  voices at the sample rate, or at twice it (default high)
  --tail SECONDS         rendered after the last event, for releases (default 2)
  --block SAMPLES        samples per processing block, 16-8192 (default 512)
  -q, --quiet            no progress display and no summary line
  -h, --help             this text

Progress is shown on a terminal only. A finished render says in one line on
standard error what it wrote (length, patch, output, peak, loudness). Errors
are one line and exit with status 1 (2 for a bad command line; 128 + the
signal's number when stopped by Ctrl-C, a closed terminal or a kill: 130,
129, 143); the output file is then left as it was.
)";
}

} // namespace pl::render
