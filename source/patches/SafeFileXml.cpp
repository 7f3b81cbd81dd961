// Reading an XML document from text no one vouches for: the checks that keep
// the framework's parser from crashing or hanging (declared in SafeFile.h).

#include "patches/SafeFile.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace pl
{
namespace
{

// The bytes with each malformed UTF-8 sequence (a stray continuation byte, a
// lead byte without all its continuation bytes, a byte no sequence starts
// with) replaced by U+FFFD, so that a reader stepping sequence by sequence
// lands on every byte boundary the text has, its end included.
std::string wellFormedUtf8(std::string_view s)
{
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();)
    {
        const auto lead = (unsigned char)s[i];
        const size_t length = lead < 0x80           ? 1
                              : (lead >> 5) == 0x6  ? 2
                              : (lead >> 4) == 0xE  ? 3
                              : (lead >> 3) == 0x1E ? 4
                                                    : 0;
        bool whole = length > 0 && i + length <= s.size();
        for (size_t k = 1; whole && k < length; ++k)
            whole = ((unsigned char)s[i + k] & 0xC0) == 0x80;
        if (whole)
        {
            out.append(s.substr(i, length));
            i += length;
        }
        else
        {
            out.append("\xEF\xBF\xBD");
            ++i;
        }
    }
    return out;
}

// Whether the text holds "<!DOCTYPE" in any case. Searching for "<!" first
// keeps this a fast scan: a rescan reads every file in the user folder, and
// a case-insensitive search character by character was an eighth of it.
bool declaresDocumentType(std::string_view s)
{
    constexpr std::string_view keyword = "DOCTYPE";
    for (size_t i = s.find("<!"); i != std::string_view::npos; i = s.find("<!", i + 2))
    {
        const auto rest = s.substr(i + 2, keyword.size());
        if (rest.size() == keyword.size() &&
            std::equal(rest.begin(), rest.end(), keyword.begin(),
                       [](char a, char b) { return (a >= 'a' && a <= 'z' ? (char)(a - 32) : a) == b; }))
            return true;
    }
    return false;
}

// Our documents nest two or three levels deep; the bound only has to stop a
// hostile file from exhausting the stack of the framework's recursive parser.
constexpr int kMaxNesting = 32;

// Whether the framework's parser can take the document: no element nests
// deeper than `limit`, and nothing after the start of the root element looks
// like a processing instruction. The parser skips an instruction wherever
// white space may stand but not within text, so one followed by text inside
// an element sends it round for ever; and where the text begins depends on
// how it gives up on a broken tag, so every "<?" past the root's start is
// refused. Ours have none: the writer escapes '<' in text and values, and
// the declaration stands before the root.
// Counting the nesting mirrors how the parser finds start tags: comments and
// processing instructions are skipped wherever white space may stand (inside
// tags too), a quoted string counts only as an attribute value after '=',
// and a tag is empty only when it ends in "/>". Any doubt errs towards
// refusing.
bool safeToParse(std::string_view s, int limit)
{
    constexpr auto npos = std::string_view::npos;
    const auto skipPast = [&s](std::string_view end, size_t from)
    {
        const auto at = s.find(end, from);
        return at == npos ? s.size() : at + end.size();
    };

    int depth = 0;
    bool rootStarted = false;
    size_t i = 0;
    while ((i = s.find('<', i)) != npos)
    {
        const auto rest = s.substr(i);
        if (rest.starts_with("<!--"))
        {
            i = skipPast("-->", i + 4);
            continue;
        }
        if (rest.starts_with("<![CDATA["))
        {
            i = skipPast("]]>", i + 9);
            continue;
        }
        if (rest.starts_with("<?"))
        {
            i = skipPast("?>", i + 2);
            continue;
        }
        if (rest.starts_with("</"))
        {
            depth = std::max(0, depth - 1);
            i += 2;
            continue;
        }
        if (rest.starts_with("<!"))
        {
            i += 2;
            continue;
        }

        if (!rootStarted)
        {
            rootStarted = true;
            if (s.find("<?", i) != npos) return false;
        }

        size_t j = i + 1;
        bool afterEquals = false;
        while (j < s.size() && s[j] != '>')
        {
            const char c = s[j];
            if (c == '<' && s.substr(j).starts_with("<!--"))
            {
                j = skipPast("-->", j + 4);
                continue;
            }
            if (c == '<' && s.substr(j).starts_with("<?"))
            {
                j = skipPast("?>", j + 2);
                continue;
            }
            if ((c == '"' || c == '\'') && afterEquals)
            {
                const auto close = s.find(c, j + 1);
                j = close == npos ? s.size() : close + 1;
                afterEquals = false;
                continue;
            }
            if (c == '=')
                afterEquals = true;
            else if (!juce::CharacterFunctions::isWhitespace(c))
                afterEquals = false;
            ++j;
        }
        if (j >= s.size()) break;
        if (s[j - 1] != '/' && ++depth > limit) return false;
        i = j + 1;
    }
    return true;
}

} // namespace

std::unique_ptr<juce::XmlElement> parseXmlGuarded(const juce::String& text)
{
    // The text as far as its first NUL, which is where every check below
    // stops, with every malformed UTF-8 sequence replaced: the framework's
    // parser steps over a lead byte's continuation bytes without looking at
    // them, so a lead byte just before a NUL carried it past the end of the
    // text into whatever followed (a crafted state hid an instruction
    // there, which hangs the parser).
    const auto repaired = wellFormedUtf8(std::string_view(text.toRawUTF8(), text.getNumBytesAsUTF8()));
    // A document type declaration is never ours, and its entities can make
    // the framework's parser expand a few bytes without end.
    if (declaresDocumentType(repaired)) return nullptr;
    if (!safeToParse(repaired, kMaxNesting)) return nullptr;
    return juce::XmlDocument(juce::String::fromUTF8(repaired.data(), (int)repaired.size()))
        .getDocumentElement();
}

} // namespace pl
