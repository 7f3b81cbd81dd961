#pragma once

// How every command-line tool meets the file system: what a path names
// before a tool reads it or writes over it, one bounded way to read an input,
// and the one rule for where an output may go. Each refusal is one line that
// names its cause, so that a missing file, a folder, a device and a file too
// large are told apart.

#include <juce_core/juce_core.h>

#include <cstdint>
#include <optional>

namespace pl::tools
{

// A file on disk as the kernel knows it, whatever path reaches it: two paths
// name the same file when these agree (a hard link, a link, "./a" and "a").
struct FileIdentity
{
    std::uint64_t device = 0, inode = 0;
    bool operator==(const FileIdentity&) const = default;
};

// The identity of what `file` names, following links; nothing when nothing
// is there.
std::optional<FileIdentity> identityOf(const juce::File& file);

// Reads a whole input file into `out`, at most `limit` bytes. Refuses,
// without opening it, anything that is not a regular file (or a link to
// one): a folder, a device such as /dev/zero, a pipe with no writer that
// would wait for ever, a socket. Stops reading at the limit whatever size
// the file reports. `what` names the input in the message ("MIDI file").
bool readInputFile(const juce::File& file, std::size_t limit, const juce::String& what,
                   juce::MemoryBlock& out, juce::String& error);

// The same, as UTF-8 text.
bool readInputText(const juce::File& file, std::size_t limit, const juce::String& what, juce::String& out,
                   juce::String& error);

// Whether a tool may write a new file at `target` (through a temporary
// sibling renamed over it): its folder must exist (no tool makes folders),
// and anything already there must be a regular file or a link to one, never
// a folder, a device or a pipe, which a rename would replace.
bool checkOutputFile(const juce::File& target, juce::String& error);

// Creates a new, empty file beside `target` under a name nobody else has
// ("<name>.<random>.tmp", made with O_EXCL, so never a file or link that was
// there before) and returns its descriptor, open for writing; -1 with
// `error` set when it cannot.
int createTemporarySibling(const juce::File& target, juce::File& temporary, juce::String& error);

// Writes `bytes` to a new file at `target` the one way every tool does:
// checked by checkOutputFile, written to a temporary sibling and renamed
// over the target, so that the name holds the old file or the new one.
bool replaceOutputFile(const juce::File& target, const void* bytes, std::size_t size, juce::String& error);

// Whether `output` is none of `inputs` (empty files are skipped), by identity:
// an output is renamed over whatever its name holds, and when that is one of
// the tool's own inputs, by another name, a link or a hard link, the input
// would be lost.
bool checkNotAnInput(const juce::File& output, const juce::Array<juce::File>& inputs, juce::String& error);

// Whether a tool may fill the folder `folder` with files: it must exist.
bool checkOutputFolder(const juce::File& folder, juce::String& error);

// "12 MB", "64 KB", "100 bytes": a limit as a message gives it.
juce::String sizeText(std::size_t bytes);

} // namespace pl::tools
