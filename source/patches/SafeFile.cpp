#include "patches/SafeFile.h"

#include <string_view>

namespace pl
{
namespace
{

// Our documents nest two or three levels deep; the bound only has to stop a
// hostile file from exhausting the stack of the framework's recursive parser.
constexpr int kMaxNesting = 32;

// Whether no element of the document nests deeper than `limit`. Mirrors how
// the framework's parser finds start tags: comments and processing
// instructions are skipped wherever white space may stand (inside tags too),
// a quoted string counts only as an attribute value after '=', and a tag is
// empty only when it ends in "/>". Any doubt errs towards counting deeper.
bool nestsWithin(std::string_view s, int limit)
{
    constexpr auto npos = std::string_view::npos;
    const auto skipPast = [&s](std::string_view end, size_t from)
    {
        const auto at = s.find(end, from);
        return at == npos ? s.size() : at + end.size();
    };

    int depth = 0;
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

bool writeWholeFile(const juce::File& file, const void* data, size_t size)
{
    bool ok = false;
    {
        juce::FileOutputStream out(file);
        if (!out.openedOk()) return false;
        // The stream appends to an existing file; start from nothing.
        // The stream must not be handed a null pointer, which an empty
        // buffer may well have.
        ok = out.setPosition(0) && out.truncate().wasOk() && (size == 0 || out.write(data, size));
        out.flush(); // also forces the data to the disk
        ok = ok && out.getStatus().wasOk();
    }
    return ok && file.getSize() == (juce::int64)size;
}

} // namespace

std::filesystem::path toPath(const juce::File& file)
{
    const auto* utf8 = file.getFullPathName().toRawUTF8();
    return std::filesystem::path(std::u8string(reinterpret_cast<const char8_t*>(utf8)));
}

bool replaceFileAtomically(const juce::File& file, const void* data, size_t size)
{
    const auto temp = file.getSiblingFile(file.getFileName() + ".tmp");

    // A stale temporary file (or a link planted under its name) must not
    // be written through: start it afresh.
    if (!temp.deleteFile()) return false;
    if (!writeWholeFile(temp, data, size))
    {
        temp.deleteFile();
        return false;
    }

    // One rename replaces the old file atomically. The framework's move
    // deletes the target first, which would lose the old file if the rename
    // then failed.
    std::error_code error;
    std::filesystem::rename(toPath(temp), toPath(file), error);
    if (error)
    {
        temp.deleteFile();
        return false;
    }
    return true;
}

std::unique_ptr<juce::XmlElement> parseXmlGuarded(const juce::String& text)
{
    // A document type declaration is never ours, and its entities can make
    // the framework's parser expand a few bytes without end.
    if (text.containsIgnoreCase("<!DOCTYPE")) return nullptr;
    const auto* utf8 = text.toRawUTF8();
    if (!nestsWithin(std::string_view(utf8, text.getNumBytesAsUTF8()), kMaxNesting)) return nullptr;
    return juce::XmlDocument(text).getDocumentElement();
}

} // namespace pl
