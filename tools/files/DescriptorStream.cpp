/*
 * Writes straight to an owned descriptor without buffering, and routes a failed write or seek
 * through one helper that records the system's reason.
 */
#include "files/DescriptorStream.h"

#include <cerrno>
#include <cstring>

#include <unistd.h>

namespace pl::tools
{

DescriptorStream::~DescriptorStream()
{
    if (fd >= 0) ::close(fd);
}

bool DescriptorStream::fail()
{
    // Reads errno, so nothing may run between the failed call and this; later failures keep the
    // first reason.
    if (reason.isEmpty()) reason = juce::String::fromUTF8(std::strerror(errno)).toLowerCase();
    return false;
}

bool DescriptorStream::setPosition(juce::int64 newPosition)
{
    return ::lseek(fd, (off_t)newPosition, SEEK_SET) == (off_t)newPosition || fail();
}

juce::int64 DescriptorStream::getPosition()
{
    return (juce::int64)::lseek(fd, 0, SEEK_CUR);
}

bool DescriptorStream::write(const void* data, size_t numBytes)
{
    const auto* bytes = static_cast<const char*>(data);
    while (numBytes > 0)
    {
        const auto n = ::write(fd, bytes, numBytes);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0)
        {
            // A return of 0 sets no errno, which fail() needs.
            if (n == 0) errno = ENOSPC;
            return fail();
        }
        bytes += n;
        numBytes -= (size_t)n;
    }
    return true;
}

} // namespace pl::tools
