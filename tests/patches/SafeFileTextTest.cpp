// Decoding bytes from outside into text: every encoding a file or a state
// may arrive in, and bytes that are none of them, read without a byte
// outside the buffer (each case's bytes are allocated to their exact size,
// so the sanitizer builds see any read past them).

#include "patches/SafeFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pl
{
namespace
{

// Feeds byte sequences to textFromBytes and compares the result with the code points each row
// expects. The rows show how the encoding is chosen: a UTF-16 mark selects that byte order, valid
// UTF-8 is read as such with its mark dropped, and other input is read as Windows-1252, one
// character for each byte. One parameterised test runs over the whole table, so a new encoding
// case needs only a new row.
struct TextCase
{
    const char* label;
    std::string bytes;
    std::u32string text;
};

void PrintTo(const TextCase& c, std::ostream* os)
{
    *os << c.label;
}

class DecodeBytes : public ::testing::TestWithParam<TextCase>
{
};

TEST_P(DecodeBytes, GivesTheTextTheBytesHold)
{
    const auto& c = GetParam();
    // A std::string keeps a NUL behind its last byte, which would hide a read one past the end.
    // The vector has no such byte.
    const std::vector<std::uint8_t> exact(c.bytes.begin(), c.bytes.end());
    // Empty input is passed as a null pointer with size 0, so the decoder has to accept that pair.
    const auto decoded = textFromBytes(exact.empty() ? nullptr : exact.data(), exact.size());
    std::u32string expected = c.text;
    // CharPointer_UTF32 carries no length and reads up to a zero. The cast below is needed because
    // char32_t and juce_wchar are distinct types.
    expected.push_back(0);
    EXPECT_EQ(decoded, juce::String(juce::CharPointer_UTF32((const juce::juce_wchar*)expected.data())));
    // Whatever came in, the string's own storage must be valid UTF-8.
    EXPECT_TRUE(juce::CharPointer_UTF8::isValidString(decoded.toRawUTF8(), (int)decoded.getNumBytesAsUTF8()));
}

using namespace std::string_literals;

// The s suffix keeps zero bytes that a plain literal would end at, and some literals are split
// because a hex escape swallows any hex digit after it. The surrogate pair D83C DFB9 gives 0x10000
// + 0x3C * 0x400 + 0x3B9 = U+1F3B9. In "ab\xe2\x82" the cut-off sequence makes the whole input
// Windows-1252, so its last two bytes become U+00E2 and U+201A.
INSTANTIATE_TEST_SUITE_P(
    SafeFileText, DecodeBytes,
    ::testing::Values(TextCase{"nothing", "", U""}, TextCase{"one byte", "a", U"a"},
                      TextCase{"UTF-8", "caf\xc3\xa9 \xe2\x99\xab \xf0\x9f\x8e\xb9",
                               U"caf\u00e9 \u266b \U0001f3b9"},
                      TextCase{"the UTF-8 mark alone", "\xef\xbb\xbf", U""},
                      TextCase{"the UTF-8 mark before text", "\xef\xbb\xbf<a/>", U"<a/>"},
                      TextCase{"the first two bytes of the mark", "\xef\xbb", U"\u00ef\u00bb"},
                      TextCase{"UTF-16, little-endian", "\xff\xfe<\0a\0/\0>\0"s, U"<a/>"},
                      TextCase{"UTF-16, big-endian", "\xfe\xff\0<\0a\0/\0>"s, U"<a/>"},
                      TextCase{"the UTF-16 mark alone", "\xff\xfe", U""},
                      TextCase{"UTF-16 with an odd last byte",
                               "\xff\xfe"
                               "a\0b"s,
                               U"a"},
                      TextCase{"UTF-16 with a surrogate pair", "\xff\xfe\x3c\xd8\xb9\xdf"s, U"\U0001f3b9"},
                      TextCase{"UTF-16 with a lone high surrogate",
                               "\xff\xfe\x3c\xd8"
                               "a\0"s,
                               U"\ufffda"},
                      TextCase{"UTF-16 with a lone low surrogate", "\xfe\xff\xdf\xb9\0a"s, U"\ufffda"},
                      TextCase{"UTF-16 ending in a high surrogate",
                               "\xff\xfe"
                               "a\0\x3c\xd8"s,
                               U"a\ufffd"},
                      TextCase{"a NUL inside", "ab\0cd"s, U"ab"},
                      TextCase{"a lead byte before a NUL", "a\xf0\0\x80\x80"s, U"a\u00f0"},
                      TextCase{"a sequence cut off at the end", "ab\xe2\x82", U"ab\u00e2\u201a"},
                      TextCase{"a stray continuation byte", "caf\xa9", U"caf\u00a9"},
                      TextCase{"an overlong form", "\xc0\xaf", U"\u00c0\u00af"},
                      TextCase{"an encoded surrogate", "\xed\xa0\x80", U"\u00ed\u00a0\u20ac"},
                      TextCase{"past U+10FFFF", "\xf4\x90\x80\x80", U"\u00f4\ufffd\u20ac\u20ac"},
                      TextCase{"Windows-1252",
                               "na\xefve \x80"
                               "5",
                               U"na\u00efve \u20ac5"},
                      TextCase{"a byte Windows-1252 leaves undefined", "a\x81", U"a\ufffd"}));

} // namespace
} // namespace pl
