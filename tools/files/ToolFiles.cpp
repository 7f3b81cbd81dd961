/*
 * Bounded reads of input files and replacement of output files by rename, done with system calls
 * so that a refusal can carry errno's reason. An input is judged by its path, opened, judged again
 * through its descriptor and read up to a limit. An output is checked together with its folder,
 * written to a fresh temporary beside it, synced and then renamed over the target. A refusal comes
 * back as false or -1 with a one-line message in the caller's error string.
 */
#include "files/ToolFiles.h"

#include "files/DescriptorStream.h"
#include "patches/SafeFile.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pl::tools
{
namespace
{

juce::String systemReason(int error)
{
    return juce::String::fromUTF8(std::strerror(error)).toLowerCase();
}

// What a stat() of a path that is not a regular file makes of it, for a message.
juce::String kindOf(mode_t mode)
{
    // Each phrase starts with "is", so callers can put either the file's name or "it" in front.
    if (S_ISDIR(mode)) return "is a folder";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "is a device, not a file";
    if (S_ISFIFO(mode)) return "is a pipe, not a file";
    if (S_ISSOCK(mode)) return "is a socket, not a file";
    return "is not a regular file";
}

// Closes the descriptor on every way out of a function; copying is deleted because two owners
// would close the same number twice.
class Descriptor
{
public:
    explicit Descriptor(int fd) : fd(fd) {}
    ~Descriptor()
    {
        if (fd >= 0) ::close(fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const noexcept { return fd; }

private:
    int fd;
};

} // namespace

std::optional<FileIdentity> identityOf(const juce::File& file)
{
    struct stat info
    {
    };
    // Any failure of stat gives nothing, not only a missing file, so an empty result does not
    // prove the name is free.
    if (::stat(file.getFullPathName().toRawUTF8(), &info) != 0) return std::nullopt;
    return FileIdentity{(std::uint64_t)info.st_dev, (std::uint64_t)info.st_ino};
}

juce::String sizeText(std::size_t bytes)
{
    // A unit is used only when it divides exactly: 65536 gives "64 KB", but 1536 stays "1536
    // bytes" so that the limit is never rounded.
    if (bytes >= (1u << 20) && bytes % (1u << 20) == 0) return juce::String(bytes >> 20) + " MB";
    if (bytes >= (1u << 10) && bytes % (1u << 10) == 0) return juce::String(bytes >> 10) + " KB";
    return juce::String(bytes) + " bytes";
}

bool readInputFile(const juce::File& file, std::size_t limit, const juce::String& what,
                   juce::MemoryBlock& out, juce::String& error)
{
    const auto path = file.getFullPathName();
    const auto named = what + " " + path;

    // Looked at before it is opened: opening a pipe with no writer waits for
    // ever, and opening a device may do something to it.
    struct stat info
    {
    };
    if (::stat(path.toRawUTF8(), &info) != 0)
    {
        error =
            errno == ENOENT ? named + " does not exist" : "cannot read " + named + ": " + systemReason(errno);
        return false;
    }
    if (!S_ISREG(info.st_mode))
    {
        error = named + " " + kindOf(info.st_mode);
        return false;
    }

    // Without blocking, and checked again once open, in case the path was
    // swapped for something else in between.
    const Descriptor fd(::open(path.toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    // When the open fails, fstat is skipped and errno still holds the open's reason. On success,
    // info now describes the opened file rather than the path.
    if (fd.get() < 0 || ::fstat(fd.get(), &info) != 0)
    {
        error = "cannot read " + named + ": " + systemReason(errno);
        return false;
    }
    if (!S_ISREG(info.st_mode))
    {
        error = named + " " + kindOf(info.st_mode);
        return false;
    }

    // The size the file reports only sizes the first allocation; the read
    // itself stops one byte past the limit, which is enough to refuse it.
    juce::MemoryBlock bytes(std::min<std::size_t>((std::size_t)std::max<off_t>(info.st_size, 0), limit) + 1);
    std::size_t got = 0;
    while (got <= limit)
    {
        // Reached only with got <= limit, so the buffer is still below limit + 1 and grows by at
        // least one byte. Without that, read would be asked for 0 bytes and its 0 would pass for
        // the end of the file.
        if (got == bytes.getSize()) bytes.setSize(std::min(bytes.getSize() * 2, limit + 1));
        const auto n = ::read(fd.get(), (char*)bytes.getData() + got, bytes.getSize() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0)
        {
            error = "cannot read " + named + ": " + systemReason(errno);
            return false;
        }
        if (n == 0) break;
        got += (std::size_t)n;
    }
    // With a limit of 1000, a 5000-byte file gets a 1001-byte buffer, and filling it ends the loop
    // here with got at 1001.
    if (got > limit)
    {
        error = named + " is larger than " + sizeText(limit);
        return false;
    }
    // Drops the spare bytes; out is assigned only now, so a failed read leaves the caller's block
    // as it was.
    bytes.setSize(got);
    out = std::move(bytes);
    return true;
}

bool readInputText(const juce::File& file, std::size_t limit, const juce::String& what, juce::String& out,
                   juce::String& error)
{
    juce::MemoryBlock bytes;
    if (!readInputFile(file, limit, what, bytes, error)) return false;
    out = textFromBytes(bytes); // as every text from outside: a byte-order mark or not, UTF-8 or not
    return true;
}

// Tests only that the folder exists and is one; missing write permission shows up later, when the
// temporary is created.
bool checkOutputFolder(const juce::File& folder, juce::String& error)
{
    struct stat info
    {
    };
    const auto path = folder.getFullPathName();
    if (::stat(path.toRawUTF8(), &info) != 0)
    {
        error = errno == ENOENT ? "the folder " + path + " does not exist"
                                : "cannot write into " + path + ": " + systemReason(errno);
        return false;
    }
    if (!S_ISDIR(info.st_mode))
    {
        error = path + " is not a folder";
        return false;
    }
    return true;
}

bool checkOutputFile(const juce::File& target, juce::String& error)
{
    const auto path = target.getFullPathName();
    const auto refuse = [&](const juce::String& reason)
    {
        error = "cannot write " + path + ": " + reason;
        return false;
    };
    struct stat info
    {
    };
    if (::stat(path.toRawUTF8(), &info) == 0)
    {
        if (!S_ISREG(info.st_mode)) return refuse("it " + kindOf(info.st_mode));
    }
    else if (errno != ENOENT)
        return refuse(systemReason(errno));
    else if (::lstat(path.toRawUTF8(), &info) == 0)
        return refuse("it is a link to nothing"); // the rename would replace the link, not fill its target

    juce::String folderError;
    // refuse() returns false, so this is true only when the folder passes; otherwise the folder's
    // message is wrapped in the target's.
    return checkOutputFolder(target.getParentDirectory(), folderError) || refuse(folderError);
}

bool checkNotAnInput(const juce::File& output, const juce::Array<juce::File>& inputs, juce::String& error)
{
    const auto written = identityOf(output);
    // Nothing found under the output's name means no input can be lost through it. Past this point
    // a missing input has no identity and cannot match.
    if (!written.has_value()) return true;
    for (const auto& input : inputs)
        if (input != juce::File() && identityOf(input) == written)
        {
            error = "the output " + output.getFullPathName() + " is the input " + input.getFullPathName() +
                    ": give another --out";
            return false;
        }
    return true;
}

int createTemporarySibling(const juce::File& target, juce::File& temporary, juce::String& error)
{
    constexpr int kAttempts = 64;
    auto& random = juce::Random::getSystemRandom();
    for (int attempt = 0; attempt < kAttempts; ++attempt)
    {
        // Staying in the target's folder matters because rename cannot move a file between file
        // systems.
        const auto candidate = target.getSiblingFile(target.getFileName() + "." +
                                                     juce::String::toHexString(random.nextInt()) + ".tmp");
        const int fd =
            ::open(candidate.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0)
        {
            temporary = candidate;
            return fd;
        }
        // Only a taken name is worth another try; other errors, such as a read-only folder, would
        // most likely repeat for each name.
        if (errno != EEXIST)
        {
            error = "cannot write " + target.getFullPathName() + ": " + systemReason(errno);
            return -1;
        }
    }
    error = "cannot write " + target.getFullPathName() + ": no free name for a temporary file beside it";
    return -1;
}

bool replaceOutputFile(const juce::File& target, const void* bytes, std::size_t size, juce::String& error)
{
    if (!checkOutputFile(target, error)) return false;
    juce::File temporary;
    const int fd = createTemporarySibling(target, temporary, error);
    if (fd < 0) return false;
    // Stays empty as long as every step has succeeded, and so decides whether the rename runs.
    juce::String reason;
    {
        // Takes ownership of fd and closes it at the end of this block, before the rename; fd must
        // not be used or closed afterwards.
        DescriptorStream out(fd);
        if (!out.write(bytes, size))
            reason = out.failure();
        else if (::fsync(fd) != 0)
            reason = systemReason(errno);
    }
    if (reason.isEmpty() &&
        ::rename(temporary.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) != 0)
        reason = systemReason(errno);
    if (reason.isEmpty()) return true;
    // The target still holds its old content here, so only the temporary has to go.
    temporary.deleteFile();
    error = "cannot write " + target.getFullPathName() + ": " + reason;
    return false;
}

} // namespace pl::tools
