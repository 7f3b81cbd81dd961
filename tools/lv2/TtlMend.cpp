#include "TtlMend.h"

#include "patches/Categories.h"

#include <array>
#include <cmath>
#include <regex>
#include <vector>

namespace pl::lv2
{

// It is a Turtle comment and ends in a newline, because the text is joined directly to it. If its
// wording changes, files mended earlier are no longer recognised, and mending such a dsp.ttl again
// fails because its plug-in statement has lost the maintainer.
const char* const mendedMarker = "# Mended after generation by pumicelight-lv2-mend (tools/lv2).\n";

namespace
{

bool isMended(const std::string& text)
{
    return text.rfind(mendedMarker, 0) == 0;
}

// The generator ends every statement with a blank line, so a statement is
// whatever lies between two of them.
std::vector<std::string> splitStatements(const std::string& text)
{
    std::vector<std::string> out;
    size_t start = 0;
    while (start < text.size())
    {
        const auto end = text.find("\n\n", start);
        if (end == std::string::npos)
        {
            out.push_back(text.substr(start));
            break;
        }
        // Each statement keeps its blank line, so plain concatenation restores the text: "a\n\nb"
        // splits into "a\n\n" and "b".
        out.push_back(text.substr(start, end + 2 - start));
        start = end + 2;
    }
    return out;
}

std::string joinStatements(const std::vector<std::string>& statements)
{
    std::string out = mendedMarker;
    for (const auto& s : statements)
        out += s;
    return out;
}

std::string firstLine(const std::string& statement)
{
    return statement.substr(0, statement.find('\n'));
}

std::string eraseLines(std::string statement, const std::regex& line)
{
    // The pattern has to include the line's own newline, or an empty line stays behind and reads
    // as the end of a statement.
    return std::regex_replace(statement, line, "");
}

std::optional<double> numberAfter(const std::string& statement, const char* property)
{
    // The property goes into the pattern unescaped, so it must not contain regex characters.
    const std::regex pattern(std::string("\t") + property + " ([-+0-9.eE]+)");
    std::smatch m;
    if (!std::regex_search(statement, m, pattern)) return std::nullopt;
    return std::stod(m[1]);
}

std::string integerText(double value)
{
    // std::to_string on a double would write 3 as "3.000000".
    return std::to_string((long long)std::llround(value));
}

// A discrete parameter's scale points: the generator writes step k of n as
// k / (n - 1); its range is plain, min .. min + n - 1 in steps of one (our
// choices, integers and toggles all are). Anything else is not touched.
bool mendParameter(std::string& statement, std::string& error)
{
    const auto name = firstLine(statement);
    // The match takes the newline on both sides, so one is put back to keep the neighbouring lines
    // apart. This comes before the early return below, so parameters without scale points lose the
    // property too.
    statement = std::regex_replace(statement, std::regex("\n\tlv2:portProperty [^\n]*;\n"), "\n");

    static const std::regex valueLine("\t\trdf:value ([-+0-9.eE]+) ;\n");
    std::vector<double> values;
    for (std::sregex_iterator it(statement.begin(), statement.end(), valueLine), end; it != end; ++it)
        values.push_back(std::stod((*it)[1]));
    // No scale points means there is nothing to convert.
    if (values.empty()) return true;

    const auto minimum = numberAfter(statement, "lv2:minimum");
    const auto maximum = numberAfter(statement, "lv2:maximum");
    if (!minimum || !maximum)
    {
        error = name + ": scale points without a range";
        return false;
    }
    // n points make n - 1 steps. Four points over 2 .. 5 pass, since 5 - 2 - 3 is 0; four points
    // over 0 .. 1 are refused. A single point is refused as well, having no step to scale by.
    const auto steps = (double)(values.size() - 1);
    if (values.size() < 2 || std::abs(*minimum - std::round(*minimum)) > 1e-9 ||
        std::abs(*maximum - *minimum - steps) > 1e-9)
    {
        error = name + ": " + std::to_string(values.size()) + " scale points do not step through its range";
        return false;
    }

    // Copies the text between the numbers unchanged and replaces only the numbers. The iterator
    // points into `statement`, which therefore must not change until the loop is done.
    std::string out;
    size_t copied = 0;
    size_t index = 0;
    for (std::sregex_iterator it(statement.begin(), statement.end(), valueLine), end; it != end;
         ++it, ++index)
    {
        // The tolerance absorbs rounding in the written value. With four points from minimum 2,
        // the value 0.333 at index 1 gives 0.999, close enough to 1, and is rewritten as 3.
        const auto step = values[index] * steps;
        if (std::abs(step - (double)index) > 0.01)
        {
            error =
                name + ": scale point " + std::to_string(index) + " is not the normalised step it should be";
            return false;
        }
        out += statement.substr(copied, (size_t)it->position(1) - copied);
        out += integerText(*minimum + (double)index);
        copied = (size_t)(it->position(1) + it->length(1));
    }
    statement = out + statement.substr(copied);
    return true;
}

// Cuts the block that starts with the line `opening` and ends with the
// generator's "\t] ;" line out of `statement`.
std::optional<std::string> cutBlock(std::string& statement, const std::string& opening)
{
    const auto start = statement.find(opening);
    if (start == std::string::npos) return std::nullopt;
    // The single tab after the newline makes this match only a bracket closing at the property's
    // own level; a nested block closes with more tabs.
    const std::string closing = "\n\t] ;\n";
    const auto end = statement.find(closing, start);
    if (end == std::string::npos) return std::nullopt;
    auto block = statement.substr(start, end + closing.size() - start);
    statement.erase(start, block.size());
    return block;
}

// doap:maintainer and doap:release describe a doap:Project; the plug-in
// names one with lv2:project (which lilv follows for the author).
bool mendPlugin(std::string& statement, std::vector<std::string>& appended, std::string& error)
{
    // The position is taken before the cuts, so that lv2:project lands where the maintainer stood.
    // It stays valid only while the release block comes after the maintainer.
    const auto at = statement.find("\tdoap:maintainer [");
    auto maintainer = cutBlock(statement, "\tdoap:maintainer [");
    auto release = cutBlock(statement, "\tdoap:release [");
    std::smatch name;
    if (!maintainer || !release ||
        !std::regex_search(statement, name, std::regex("\tdoap:name \"[^\"]*\" ;\n")))
    {
        error = "the plug-in's statement has no name, maintainer or release where expected";
        return false;
    }
    statement.insert(at, "\tlv2:project plug:project ;\n");

    // A manufacturer without a web site or address gets "<>": the link to
    // this very file. Say nothing instead.
    *maintainer = eraseLines(*maintainer, std::regex("\t\tfoaf:(homepage|mbox) <> ;\n"));
    // The release block was cut with its " ;\n" ending. It is now the last property of the
    // project, so those three characters become the full stop that ends the statement.
    release->replace(release->size() - 3, 3, " .\n");
    // The name is copied, not moved: the plug-in keeps its own doap:name.
    appended.push_back("plug:project\n\ta doap:Project ;\n" + name.str() + *maintainer + *release + "\n");
    return true;
}

// The generator names preset k "preset" k: as text, hosts sort preset10
// before preset2 and interleave the categories. Numbers padded to one width
// sort in bank order; each preset also joins a bank of its category, named
// as the patch browser names it, the label's prefix being the category's
// short name. Returns the banks' statements, in category order.
std::optional<std::string> mendPresets(std::vector<std::string>& statements, std::string& error)
{
    static const std::regex presetHead("^<([^>]*):preset([0-9]+)>\n\ta pset:Preset ;\n");
    static const std::regex label("\n\trdfs:label \"([^\"]*) - ");
    size_t count = 0;
    for (const auto& s : statements)
        if (std::regex_search(s, presetHead)) ++count;
    const auto width = std::to_string(count).size();
    const auto padded = [](size_t number, size_t digits)
    {
        auto text = std::to_string(number);
        return std::string(digits > text.size() ? digits - text.size() : 0, '0') + text;
    };

    std::array<bool, kNumCategories> used{};
    std::string base;
    for (auto& s : statements)
    {
        std::smatch head, prefix;
        if (!std::regex_search(s, head, presetHead)) continue;
        base = head.str(1);
        if (!std::regex_search(s, prefix, label))
        {
            error = firstLine(s) + ": a preset without a category in its label";
            return std::nullopt;
        }
        int category = -1;
        for (size_t c = 0; c < kCategoryShort.size(); ++c)
            if (prefix.str(1) == kCategoryShort[c]) category = (int)c;
        if (category < 0)
        {
            error = firstLine(s) + ": \"" + prefix.str(1) + "\" is no category";
            return std::nullopt;
        }
        used[(size_t)category] = true;
        const auto number = (size_t)std::stoul(head.str(2));
        s.replace(0, (size_t)head.length(0),
                  "<" + base + ":preset" + padded(number, width) + ">\n\ta pset:Preset ;\n\tpset:bank <" +
                      base + ":bank" + padded((size_t)category + 1, 2) + "> ;\n");
    }

    std::string banks;
    for (size_t c = 0; c < used.size(); ++c)
        if (used[c])
            banks += "<" + base + ":bank" + padded(c + 1, 2) + ">\n\ta pset:Bank ;\n\trdfs:label \"" +
                     kCategoryNames[c] + "\" .\n\n";
    return banks;
}

} // namespace

// Parameters are known by a "plug:" subject and their type line, the plug-in by a "<...>" subject
// and a type ending in "Plugin", which covers subclasses. Other statements pass through unchanged.
std::optional<std::string> mendDsp(const std::string& text, std::string& error)
{
    if (isMended(text)) return text;

    auto statements = splitStatements(text);
    std::vector<std::string> appended;
    bool sawPlugin = false;
    for (auto& s : statements)
    {
        if (s.rfind("plug:", 0) == 0 && s.find("\n\ta lv2:Parameter ;\n") != std::string::npos)
        {
            if (!mendParameter(s, error)) return std::nullopt;
        }
        else if (s.rfind("<", 0) == 0 && std::regex_search(s, std::regex("\n\ta lv2:[A-Za-z]*Plugin ;\n")))
        {
            if (!mendPlugin(s, appended, error)) return std::nullopt;
            sawPlugin = true;
        }
    }
    if (!sawPlugin)
    {
        error = "no plug-in statement found";
        return std::nullopt;
    }
    // The file's last statement may end in a single newline. It gets a second one so that a blank
    // line separates it from the appended project.
    if (!appended.empty() && statements.back().size() >= 2 &&
        statements.back().compare(statements.back().size() - 2, 2, "\n\n") != 0)
        statements.back() += "\n";
    statements.insert(statements.end(), appended.begin(), appended.end());
    return joinStatements(statements);
}

std::optional<std::string> mendManifest(const std::string& text, std::string& error)
{
    if (isMended(text)) return text;

    // The presets store one key, the program's number, which no vocabulary
    // defines: say what it is, once, after the prefixes.
    std::smatch key;
    if (!std::regex_search(text, key, std::regex("state:state \\[ <([^>]+)> \"-?[0-9]+\"\\^\\^xsd:int ;")))
        return std::string(mendedMarker) + text;

    auto statements = splitStatements(text);
    if (statements.empty() || statements.front().rfind("@prefix", 0) != 0 ||
        statements.front().find("@prefix xsd:") == std::string::npos)
    {
        error = "the manifest does not start with its prefixes";
        return std::nullopt;
    }
    const auto banks = mendPresets(statements, error);
    if (!banks) return std::nullopt;
    statements.insert(statements.begin() + 1,
                      "<" + key.str(1) +
                          ">\n"
                          "\ta <http://www.w3.org/1999/02/22-rdf-syntax-ns#Property> ;\n"
                          "\trdfs:label \"program\" ;\n"
                          "\trdfs:comment \"The number of the factory program that a preset loads.\" ;\n"
                          "\trdfs:range xsd:int .\n\n" +
                          *banks);
    return joinStatements(statements);
}

std::optional<std::string> mendUi(const std::string& text, std::string& error)
{
    if (isMended(text)) return text;

    // Takes `item` out of the list that follows `property`.
    auto out = text;
    const auto dropFromList = [&out, &error](const std::string& property, const std::string& item)
    {
        const auto start = out.find("\t" + property + "\n");
        const auto end = out.find(" ;\n", start);
        const auto at = out.find("\t\t" + item + " ,\n", start);
        // The check against `end` keeps the match inside this property's list. Only an item
        // followed by a comma is found; one that closes the list with " ;" is reported as missing.
        if (start == std::string::npos || at == std::string::npos || at > end)
        {
            error = "the UI's " + property + " does not list " + item;
            return false;
        }
        // The 5 counts the two tabs, the space, the comma and the newline around the item, so
        // "ui:noUserResize" removes 15 + 5 characters.
        out.erase(at, item.size() + 5);
        return true;
    };
    if (!dropFromList("lv2:extensionData", "ui:noUserResize") ||
        !dropFromList("lv2:optionalFeature", "opts:interface"))
        return std::nullopt;
    return mendedMarker + out;
}

} // namespace pl::lv2
