#pragma once

// What every fuzz target shares: a failed property stops the fuzzer (it then
// keeps the input that broke it), the checks a patch read from outside must
// pass, and a byte reader that walks an input from front to back, so that the
// seed generator can write inputs that mean something.

#include "params/Params.h"
#include "patches/Categories.h"
#include "patches/Patch.h"
#include "patches/PatchFile.h"
#include "patches/SafeFile.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <unistd.h>

namespace pl::fuzz
{

// A scratch folder of this process's own under the temporary folder: named
// by the process as well as the time, since a campaign starts several
// fuzzers at once, and two that shared one would see each other's files.
inline juce::File processScratchFolder(const juce::String& prefix)
{
    return juce::File::getSpecialLocation(juce::File::tempDirectory)
        .getChildFile(prefix + "-" + juce::String((int)::getpid()) + "-" +
                      juce::String(juce::Time::currentTimeMillis()));
}

inline void require(bool ok, const char* what)
{
    if (ok) return;
    std::fprintf(stderr, "\n*** property broken: %s\n", what);
    std::abort();
}

// A value is what sanitising it would make it: finite, in range, whole
// unless continuous.
inline bool isLegal(const ParamInfo& info, float value)
{
    return std::isfinite(value) && sanitise(info, value) == value;
}

// Whatever the reader accepts is a patch the rest of the program may trust.
inline void requireLegalPatch(const Patch& patch)
{
    const auto& table = params();
    for (size_t i = 0; i < table.size(); ++i)
        require(isLegal(table[i], patch.values[i]), "a read patch holds an illegal value");
    require(patch.name.length() <= 40, "a read patch name is longer than 40 characters");
    require(patch.category >= 0 && patch.category < kNumCategories, "a read patch has no category");
    for (const auto& label : patch.macroNames)
        require(label.length() <= 10 && label == label.toUpperCase(), "a read macro label is not a label");
}

// What the program writes, it reads back unchanged: a user's patch survives
// any number of saves and loads.
inline void requireRoundTrip(const Patch& patch)
{
    const auto bytes = patchFileBytes(patch);
    Patch again;
    require(patchFromText(textFromBytes(bytes), again), "a written patch cannot be read");
    require(again.name == patch.name, "a patch name changed on the way through its file");
    require(again.category == patch.category, "a patch category changed on the way through its file");
    require(again.macroNames == patch.macroNames, "a macro label changed on the way through its file");
    require(std::memcmp(again.values.data(), patch.values.data(), sizeof(float) * patch.values.size()) == 0,
            "a value changed on the way through its file");
}

// Reads an input from the front. Past the end every number reads as zero, so
// any input, even an empty one, is a whole program for the target.
class ByteReader
{
public:
    ByteReader(const std::uint8_t* data, size_t size) : data_(data), size_(size) {}

    bool empty() const noexcept { return pos_ >= size_; }
    size_t remaining() const noexcept { return empty() ? 0 : size_ - pos_; }

    std::uint8_t u8() noexcept { return empty() ? 0 : data_[pos_++]; }
    std::uint16_t u16() noexcept { return (std::uint16_t)(u8() | (u8() << 8)); }
    std::uint32_t u32() noexcept { return (std::uint32_t)u16() | ((std::uint32_t)u16() << 16); }
    float f32() noexcept
    {
        const auto bits = u32();
        float value;
        std::memcpy(&value, &bits, sizeof(value));
        return value;
    }
    // n..m inclusive, from as few bytes as the range needs.
    int range(int low, int high) noexcept
    {
        const auto span = (std::uint32_t)(high - low);
        const auto raw = span < 256 ? u8() : span < 65536 ? u16() : u32();
        return low + (int)(raw % (span + 1));
    }
    // Up to n bytes, fewer at the end of the input.
    std::vector<std::uint8_t> bytes(size_t n)
    {
        n = std::min(n, remaining());
        std::vector<std::uint8_t> out(data_ + pos_, data_ + pos_ + n);
        pos_ += n;
        return out;
    }

private:
    const std::uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

// The writing side of ByteReader, for the seed generator.
class ByteWriter
{
public:
    void u8(int v) { out.push_back((std::uint8_t)v); }
    void u16(int v)
    {
        u8(v & 0xff);
        u8((v >> 8) & 0xff);
    }
    void u32(std::uint32_t v)
    {
        u16((int)(v & 0xffff));
        u16((int)(v >> 16));
    }
    void f32(float value)
    {
        std::uint32_t bits;
        std::memcpy(&bits, &value, sizeof(bits));
        u32(bits);
    }
    // The inverse of ByteReader::range for a value inside the range.
    void range(int low, int high, int value)
    {
        const auto span = (std::uint32_t)(high - low);
        const auto raw = (std::uint32_t)(value - low);
        if (span < 256)
            u8((int)raw);
        else if (span < 65536)
            u16((int)raw);
        else
            u32(raw);
    }
    void bytes(const std::vector<std::uint8_t>& b) { out.insert(out.end(), b.begin(), b.end()); }

    std::vector<std::uint8_t> out;
};

} // namespace pl::fuzz
