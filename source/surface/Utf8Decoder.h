#pragma once

// Steps through a NUL-terminated UTF-8 text one character at a time, as the
// canvas draws and measures it.

#include <cstdint>

namespace pl
{

class Utf8Decoder
{
public:
    static constexpr std::uint32_t kInvalid = 0xffffffffu;

    explicit Utf8Decoder(const char* text) noexcept : next(reinterpret_cast<const unsigned char*>(text)) {}

    bool atEnd() const noexcept { return next == nullptr || *next == 0; }

    // The next code point, or kInvalid for a byte that does not start a
    // well-formed sequence (overlong forms, surrogates and values beyond
    // U+10FFFF included); such a byte is skipped on its own, so the
    // characters after it still come through. Only call when not atEnd().
    std::uint32_t read() noexcept
    {
        const unsigned lead = *next;
        if (lead < 0x80)
        {
            ++next;
            return lead;
        }

        int extra = 0;
        std::uint32_t value = 0;
        std::uint32_t smallest = 0;
        if ((lead & 0xe0) == 0xc0)
        {
            extra = 1;
            value = lead & 0x1f;
            smallest = 0x80;
        }
        else if ((lead & 0xf0) == 0xe0)
        {
            extra = 2;
            value = lead & 0x0f;
            smallest = 0x800;
        }
        else if ((lead & 0xf8) == 0xf0)
        {
            extra = 3;
            value = lead & 0x07;
            smallest = 0x10000;
        }
        else
        {
            ++next;
            return kInvalid;
        }

        // A NUL fails the continuation test, so the text's end is never passed.
        for (int i = 1; i <= extra; ++i)
        {
            const unsigned byte = next[i];
            if ((byte & 0xc0) != 0x80)
            {
                ++next;
                return kInvalid;
            }
            value = (value << 6) | (byte & 0x3f);
        }

        if (value < smallest || value > 0x10ffff || (value >= 0xd800 && value <= 0xdfff))
        {
            ++next;
            return kInvalid;
        }
        next += extra + 1;
        return value;
    }

private:
    const unsigned char* next;
};

} // namespace pl
