#include "surface/OwnerFile.h"

#include "patches/SafeFile.h"

#include <cmath>
#include <filesystem>
#include <limits>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pl
{
namespace
{

// The bytes of a regular file if it holds at most kOwnerFileMaxBytes; false
// otherwise. Non-blocking, so that a named pipe under the file's name cannot
// stall the message thread; fstat on the open descriptor, so that what was
// checked is what is read.
bool readSmallRegularFile(const juce::File& file, juce::MemoryBlock& bytes)
{
    const int fd = ::open(file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return false;
    struct stat info
    {
    };
    bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size >= 0 &&
              (std::size_t)info.st_size <= kOwnerFileMaxBytes;
    if (ok)
    {
        // One byte more than allowed shows a file that grew since fstat.
        char buffer[kOwnerFileMaxBytes + 1];
        std::size_t total = 0;
        while (total < sizeof(buffer))
        {
            const ssize_t got = ::read(fd, buffer + total, sizeof(buffer) - total);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) ok = false;
            if (got <= 0) break;
            total += (std::size_t)got;
        }
        ok = ok && total <= kOwnerFileMaxBytes;
        if (ok) bytes.replaceAll(buffer, total);
    }
    ::close(fd);
    return ok;
}

// Text lines only: well-formed UTF-8 without control characters other than
// the line ends and tabs.
bool isPlainText(const juce::MemoryBlock& bytes)
{
    const auto* data = static_cast<const unsigned char*>(bytes.getData());
    for (std::size_t i = 0; i < bytes.getSize(); ++i)
        if ((data[i] < 0x20 && data[i] != '\r' && data[i] != '\n' && data[i] != '\t') || data[i] == 0x7f)
            return false;
    return juce::CharPointer_UTF8::isValidString(static_cast<const char*>(bytes.getData()),
                                                 (int)bytes.getSize());
}

// One line of the file. An id or a name may come from a file another
// program wrote (the heartbeat writes back what it read, and our reader keeps
// a lone CR inside a line), so a line end inside it would add lines or move
// the time off the second one: each CR or LF becomes a space, which a reader
// trims at the ends and which keeps the words of a name apart.
juce::String oneLine(const juce::String& field)
{
    return field.replaceCharacters("\r\n", "  ");
}

} // namespace

juce::File defaultOwnerFolder()
{
    return juce::File::getSpecialLocation(juce::File::userApplicationDataDirectory)
        .getChildFile("Application Support")
        .getChildFile("Quillmere Studio")
        .getChildFile("Quorvane Controller");
}

juce::File ownerFileIn(const juce::File& folder)
{
    return folder.getChildFile("owner.txt");
}

OwnerRecord readOwnerFile(const juce::File& file)
{
    juce::MemoryBlock bytes;
    if (!readSmallRegularFile(file, bytes) || !isPlainText(bytes)) return {};

    juce::StringArray lines;
    lines.addTokens(textFromBytes(bytes), "\n", "");
    // A final line end ends the last line; it does not start another.
    if (lines.size() > 0 && lines[lines.size() - 1].isEmpty()) lines.remove(lines.size() - 1);
    if (lines.size() < 2) return {};

    const double time = readNumber(lines[1].trim(), std::numeric_limits<double>::quiet_NaN());
    if (!std::isfinite(time)) return {};
    return {lines[0].trim(), time, lines[2].trim()};
}

bool writeOwnerFile(const juce::File& file, const juce::String& id, double timeMs, const juce::String& name)
{
    const auto folder = file.getParentDirectory();
    if (!folder.createDirectory()) return false;

    // A name of its own for every write: several processes may write at once,
    // and none may write into another's half-written file.
    juce::Random random;
    random.setSeedRandomly();
    const auto sibling =
        folder.getChildFile("owner.tmp" + juce::String::toHexString((juce::uint32)random.nextInt()));

    const auto text = oneLine(id) + "\r\n" + juce::String((juce::int64)std::llround(timeMs)) + "\r\n" +
                      oneLine(name) + "\r\n";
    const char* data = text.toRawUTF8();
    const auto size = (std::size_t)text.getNumBytesAsUTF8();

    // Exclusive creation never writes through a file or link already there.
    const int fd = ::open(sibling.getFullPathName().toRawUTF8(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    std::size_t written = 0;
    while (written < size)
    {
        const ssize_t put = ::write(fd, data + written, size - written);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) break;
        written += (std::size_t)put;
    }
    const bool closed = ::close(fd) == 0;

    std::error_code error;
    if (written == size && closed) std::filesystem::rename(toPath(sibling), toPath(file), error);
    if (written != size || !closed || error)
    {
        sibling.deleteFile();
        return false;
    }
    return true;
}

bool isFresh(const OwnerRecord& record, double nowMs) noexcept
{
    return record.id.isNotEmpty() && std::abs(nowMs - record.time) < kOwnerFreshMs;
}

} // namespace pl
