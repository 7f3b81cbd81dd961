// Turning bytes from outside into text (declared in SafeFile.h). The
// framework's own decoders trust their input: createStringFromData reads the
// byte after a text that is, or ends in, the UTF-8 byte-order mark, and
// fromUTF8 steps over a lead byte's continuation bytes past the end of the
// buffer. This one looks at every byte once, inside the buffer, and builds the
// text from whole code points only.

#include "patches/SafeFile.h"

#include <cstdint>
#include <vector>

namespace pl
{
namespace
{

constexpr juce::juce_wchar kReplacement = 0xFFFD;

bool isSurrogate(std::uint32_t c) noexcept
{
    return c >= 0xD800 && c <= 0xDFFF;
}

juce::String fromCodePoints(std::vector<juce::juce_wchar>& codePoints)
{
    codePoints.push_back(0);
    return juce::String(juce::CharPointer_UTF32(codePoints.data()));
}

// UTF-16 after its mark, in the mark's byte order. A surrogate without its
// partner becomes U+FFFD; an odd byte at the end, half a unit, is dropped.
juce::String fromUtf16(const std::uint8_t* p, size_t size, bool bigEndian)
{
    const auto unitAt = [&](size_t i)
    { return bigEndian ? (std::uint32_t)(p[i] << 8 | p[i + 1]) : (std::uint32_t)(p[i + 1] << 8 | p[i]); };
    std::vector<juce::juce_wchar> out;
    out.reserve(size / 2);
    for (size_t i = 0; i + 1 < size; i += 2)
    {
        const auto unit = unitAt(i);
        if (unit == 0) break;
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 3 < size)
        {
            const auto low = unitAt(i + 2);
            if (low >= 0xDC00 && low <= 0xDFFF)
            {
                out.push_back((juce::juce_wchar)(0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00)));
                i += 2;
                continue;
            }
        }
        out.push_back(isSurrogate(unit) ? kReplacement : (juce::juce_wchar)unit);
    }
    return fromCodePoints(out);
}

// Whether the bytes are well-formed UTF-8: whole sequences only, no overlong
// forms, no surrogates, nothing past U+10FFFF.
bool isWellFormedUtf8(const std::uint8_t* p, size_t size)
{
    for (size_t i = 0; i < size;)
    {
        const std::uint32_t lead = p[i];
        const size_t length = lead < 0x80   ? 1
                              : lead < 0xC2 ? 0
                              : lead < 0xE0 ? 2
                              : lead < 0xF0 ? 3
                              : lead < 0xF5 ? 4
                                            : 0;
        if (length == 0 || i + length > size) return false;
        std::uint32_t c = length == 1 ? lead : lead & (0x7Fu >> length);
        for (size_t k = 1; k < length; ++k)
        {
            if ((p[i + k] & 0xC0) != 0x80) return false;
            c = c << 6 | (p[i + k] & 0x3Fu);
        }
        constexpr std::uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (c < smallest[length] || c > 0x10FFFF || isSurrogate(c)) return false;
        i += length;
    }
    return true;
}

} // namespace

juce::String textFromBytes(const void* data, size_t size)
{
    if (data == nullptr || size == 0) return {};
    const auto* p = static_cast<const std::uint8_t*>(data);
    if (size >= 2 && ((p[0] == 0xFE && p[1] == 0xFF) || (p[0] == 0xFF && p[1] == 0xFE)))
        return fromUtf16(p + 2, size - 2, p[0] == 0xFE);
    if (size >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF)
    {
        p += 3;
        size -= 3;
    }
    // A text ends at its first NUL, as every string of the framework does.
    for (size_t i = 0; i < size; ++i)
        if (p[i] == 0)
        {
            size = i;
            break;
        }

    if (size == 0) return {};
    // Checked whole first, the framework's decoder stays inside the bytes.
    if (isWellFormedUtf8(p, size)) return juce::String::fromUTF8((const char*)p, (int)size);
    // Not UTF-8: the bytes of an older editor's code page, as the framework
    // has always read such files, one character a byte. The five bytes the
    // code page leaves undefined come back from the framework as a control
    // character (BEL); they are U+FFFD here.
    std::vector<juce::juce_wchar> out;
    out.reserve(size);
    for (size_t i = 0; i < size; ++i)
    {
        const auto c = juce::CharacterFunctions::getUnicodeCharFromWindows1252Codepage(p[i]);
        out.push_back(p[i] >= 0x80 && c < 0x20 ? kReplacement : c);
    }
    return fromCodePoints(out);
}

juce::String textFromBytes(const juce::MemoryBlock& bytes)
{
    return textFromBytes(bytes.getData(), bytes.getSize());
}

} // namespace pl
