#pragma once

// An output stream straight onto a file descriptor it owns: the framework's
// file stream opens by name (and so could be handed a file planted under the
// name after we made it) and keeps the reason of a failed write to itself;
// this one writes where it was opened and says why a write failed (a full
// disk, a file size limit).

#include <juce_core/juce_core.h>

namespace pl::tools
{

class DescriptorStream : public juce::OutputStream
{
public:
    explicit DescriptorStream(int fd) : fd(fd) {}
    ~DescriptorStream() override;

    DescriptorStream(const DescriptorStream&) = delete;
    DescriptorStream& operator=(const DescriptorStream&) = delete;

    void flush() override {}
    bool setPosition(juce::int64 newPosition) override;
    juce::int64 getPosition() override;
    bool write(const void* data, size_t numBytes) override;

    // The system's reason for the first failed write or seek, empty if none failed.
    const juce::String& failure() const noexcept { return reason; }

private:
    bool fail();

    int fd;
    juce::String reason;
};

} // namespace pl::tools
