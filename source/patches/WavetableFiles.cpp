/*
 * Turns wavetable names into paths and moves raw bytes between those paths and memory, with no
 * decoding on the way. A name passes through wavetableFileFor to become a file, and
 * writeWavetableFile then puts the bytes there. Reading goes from checks on the path to the read
 * itself, and the caller's block changes only once the last check has passed.
 */
#include "patches/WavetableFiles.h"

#include "patches/SafeFile.h"

namespace pl
{

juce::File wavetableFolderBeside(const juce::File& userPatchFolder)
{
    return userPatchFolder.getSiblingFile(kWavetableFolderName);
}

juce::String wavetableNameOf(const juce::File& file)
{
    return file.getFileNameWithoutExtension();
}

bool isWavetableFile(const juce::File& file)
{
    // With an error_code the query returns false on failure instead of throwing, so an unreadable
    // path simply does not count.
    std::error_code error;
    return file.getFileExtension().equalsIgnoreCase(kWavetableExtension) &&
           std::filesystem::is_regular_file(toPath(file), error);
}

bool readWavetableFile(const juce::File& file, juce::MemoryBlock& out, juce::String& error)
{
    const auto name = file.getFileName();
    std::error_code failure;
    const auto path = toPath(file);
    if (!std::filesystem::exists(path, failure))
    {
        error = "no wavetable file " + file.getFullPathName();
        return false;
    }
    // A FIFO or a device could block the read for ever.
    if (!std::filesystem::is_regular_file(path, failure))
    {
        error = name + " is not a regular file";
        return false;
    }
    const auto size = std::filesystem::file_size(path, failure);
    if (failure || size == 0)
    {
        error = name + ": the file is empty";
        return false;
    }
    if (size > (std::uintmax_t)kMaxWavetableFileBytes)
    {
        error = name + ": the file is too large for a wavetable (" + juce::String((juce::int64)(size >> 20)) +
                " MB; at most " + juce::String(kMaxWavetableFileBytes >> 20) + " MB)";
        return false;
    }
    juce::FileInputStream in(file);
    juce::MemoryBlock data;
    // Asks for one byte over the limit, 67,108,865 in all, so that a file grown since the size
    // check is refused below rather than silently cut short.
    if (in.openedOk()) in.readIntoMemoryBlock(data, (ssize_t)kMaxWavetableFileBytes + 1);
    if (!in.openedOk() || in.getStatus().failed() || data.getSize() > (size_t)kMaxWavetableFileBytes)
    {
        error = name + ": the file could not be read";
        return false;
    }
    out = std::move(data);
    return true;
}

juce::File wavetableFileFor(const juce::File& folder, const juce::String& name)
{
    auto safe = juce::File::createLegalFileName(name.trim()).replaceCharacters("/\\", "__");
    // A name of spaces alone trims to nothing and becomes Wavetable.wav.
    if (safe.isEmpty() || safe == "." || safe == "..") safe = "Wavetable";
    return folder.getChildFile(safe + kWavetableExtension);
}

bool writeWavetableFile(const juce::File& file, const void* data, size_t size)
{
    // An existing folder counts as success here.
    if (!file.getParentDirectory().createDirectory()) return false;
    return replaceFileAtomically(file, data, size);
}

} // namespace pl
