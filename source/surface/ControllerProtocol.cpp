/*
 * Splits a page's bytes into 7-bit values that MIDI can carry, putting the removed top bits ahead
 * of each group.
 */
#include "surface/ControllerProtocol.h"

namespace pl
{

void packRow(const std::uint8_t* row, std::uint8_t* packed) noexcept
{
    for (int start = 0; start < kRowBytes; start += kRowGroupSize)
    {
        const int count = start + kRowGroupSize <= kRowBytes ? kRowGroupSize : kRowBytes - start;
        std::uint8_t topBits = 0;
        for (int k = 0; k < count; ++k)
        {
            // A third byte of 0x80 sets 0x04 here and travels as 0x00.
            topBits |= (std::uint8_t)((row[start + k] >> 7) << k);
            packed[1 + k] = row[start + k] & 0x7f;
        }
        packed[0] = topBits;
        packed += 1 + count;
    }
}

} // namespace pl
