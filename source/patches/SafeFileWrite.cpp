// Writing a file whole or not at all: the temporary sibling, its check, and
// the one rename that puts it in place (declared in SafeFile.h).

#include "patches/SafeFile.h"

namespace pl
{
namespace
{

bool writeWholeFile(const juce::File& file, const void* data, size_t size)
{
    bool ok = false;
    {
        juce::FileOutputStream out(file);
        if (!out.openedOk()) return false;
        // The stream appends to an existing file; start from nothing.
        // The stream must not be handed a null pointer, which an empty
        // buffer may well have.
        ok = out.setPosition(0) && out.truncate().wasOk() && (size == 0 || out.write(data, size));
        out.flush(); // also forces the data to the disk
        ok = ok && out.getStatus().wasOk();
    }
    return ok && file.getSize() == (juce::int64)size;
}

} // namespace

std::filesystem::path toPath(const juce::File& file)
{
    const auto* utf8 = file.getFullPathName().toRawUTF8();
    return std::filesystem::path(std::u8string(reinterpret_cast<const char8_t*>(utf8)));
}

bool replaceFileAtomically(const juce::File& file, const void* data, size_t size)
{
    const auto temp = file.getSiblingFile(file.getFileName() + ".tmp");

    // A stale temporary file (or a link planted under its name) must not
    // be written through: start it afresh.
    if (!temp.deleteFile()) return false;
    if (!writeWholeFile(temp, data, size))
    {
        temp.deleteFile();
        return false;
    }

    // One rename replaces the old file atomically. The framework's move
    // deletes the target first, which would lose the old file if the rename
    // then failed.
    std::error_code error;
    std::filesystem::rename(toPath(temp), toPath(file), error);
    if (error)
    {
        temp.deleteFile();
        return false;
    }
    return true;
}

} // namespace pl
