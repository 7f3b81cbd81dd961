#include "dsp/tuning/MtsMessage.h"

namespace pl::dsp
{
namespace
{

constexpr std::uint8_t kRealTime = 0x7F, kNonRealTime = 0x7E;
constexpr std::uint8_t kTuningStandard = 0x08;
constexpr std::uint8_t kBulkDump = 0x01, kSingleNoteChange = 0x02;
constexpr std::uint8_t kEndOfExclusive = 0xF7;
constexpr std::uint8_t kNoChange = 0x7F;

// Universal SysEx header (real-time or not, device, 08, sub-ID 2, program)
constexpr int kHeaderBytes = 5;
constexpr int kBulkBytes = kHeaderBytes + MtsMessage::kBulkNameBytes + 3 * MtsMessage::kNumKeys + 1;

bool isFrequency(const std::uint8_t* at) noexcept
{
    return !(at[0] == kNoChange && at[1] == kNoChange && at[2] == kNoChange);
}

void add(MtsMessage& out, int key, const std::uint8_t* frequency) noexcept
{
    if (!isFrequency(frequency)) return;
    out.keys[(size_t)out.count] = (std::uint8_t)key;
    out.pitches[(size_t)out.count] = MtsMessage::pitchOf(frequency[0], frequency[1], frequency[2]);
    ++out.count;
}

} // namespace

bool MtsMessage::decode(const std::uint8_t* body, int size, MtsMessage& out) noexcept
{
    out.count = 0;
    if (body == nullptr) return false;
    if (size > 0 && body[size - 1] == kEndOfExclusive) --size;
    if (size < kHeaderBytes + 1) return false;
    // Data bytes are seven-bit; a status byte inside means the message was cut short.
    for (int i = 0; i < size; ++i)
        if (body[i] >= 0x80) return false;
    if (body[2] != kTuningStandard) return false;

    if (body[0] == kRealTime && body[3] == kSingleNoteChange)
    {
        const int changes = body[5];
        const std::uint8_t* entry = body + kHeaderBytes + 1;
        if (size != kHeaderBytes + 1 + 4 * changes) return false;
        // A key named twice takes the later pitch, as if sent in turn.
        for (int i = 0; i < changes; ++i, entry += 4)
        {
            int at = 0;
            while (at < out.count && out.keys[(size_t)at] != entry[0])
                ++at;
            if (at == out.count)
                add(out, entry[0], entry + 1);
            else if (isFrequency(entry + 1))
                out.pitches[(size_t)at] = pitchOf(entry[1], entry[2], entry[3]);
        }
        return true;
    }

    if (body[0] == kNonRealTime && body[3] == kBulkDump)
    {
        if (size != kBulkBytes) return false;
        // The checksum is the exclusive-or of every byte from 7E to the last data byte.
        std::uint8_t sum = 0;
        for (int i = 0; i < kBulkBytes - 1; ++i)
            sum ^= body[i];
        if ((sum & 0x7F) != body[kBulkBytes - 1]) return false;
        const std::uint8_t* frequency = body + kHeaderBytes + kBulkNameBytes;
        for (int key = 0; key < kNumKeys; ++key, frequency += 3)
            add(out, key, frequency);
        return true;
    }
    return false;
}

} // namespace pl::dsp
