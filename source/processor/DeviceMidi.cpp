#include "processor/DeviceMidi.h"

#include <cstring>

namespace pl
{
namespace
{

// Plain data, so reading it never runs a constructor; only the stand-alone
// application, where the processor lives in the executable, touches it.
thread_local DeviceMidi* offered = nullptr;

} // namespace

void DeviceMidi::clear() noexcept
{
    count = used = next = consumed = 0;
}

bool DeviceMidi::add(int sample, const std::uint8_t* data, int size) noexcept
{
    if (size <= 0 || count == kMaxEvents || size > kMaxBytes - used) return false;
    std::memcpy(bytes.data() + used, data, (size_t)size);
    events[(size_t)count++] = {sample, used, size};
    used += size;
    return true;
}

void DeviceMidi::takeNext(juce::MidiBuffer& into, int numSamples) noexcept
{
    const int end = consumed + numSamples;
    for (; next < count && events[(size_t)next].sample < end; ++next)
    {
        const auto& e = events[(size_t)next];
        into.addEvent(bytes.data() + e.start, e.size, std::max(0, e.sample - consumed));
    }
    consumed = end;
}

DeviceMidi::Scope::Scope(DeviceMidi& midi) noexcept : previous(offered)
{
    offered = &midi;
}

DeviceMidi::Scope::~Scope()
{
    offered = previous;
}

DeviceMidi* DeviceMidi::current() noexcept
{
    return offered;
}

} // namespace pl
