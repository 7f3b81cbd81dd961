// pumicelight-lv2-mend <bundle folder>
//
// Mends manifest.ttl, dsp.ttl and ui.ttl of a freshly generated LV2 bundle
// in place (tools/lv2/TtlMend.h says what and why). The build runs it right
// after the framework's helper writes the files. All three are read and
// mended before any is written, so a file it does not recognise leaves the
// bundle as it was, with a one-line error and a non-zero exit.

#include "lv2/TtlMend.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

namespace
{

namespace fs = std::filesystem;

using Mend = std::optional<std::string> (*)(const std::string&, std::string&);

struct BundleFile
{
    const char* name;
    Mend mend;
    std::string text;
};

bool readFile(const fs::path& path, std::string& text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    text = buffer.str();
    return !in.bad();
}

// Through a neighbour and a rename, so that a host never reads half a file.
bool writeFile(const fs::path& path, const std::string& text)
{
    const auto temporary = fs::path(path).concat(".mending");
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!(out << text) || !out.flush()) return false;
    }
    std::error_code ec;
    fs::rename(temporary, path, ec);
    return !ec;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2 || std::string(argv[1]) == "--help")
    {
        std::cerr << "usage: pumicelight-lv2-mend <bundle folder>\n"
                     "Mends the framework-generated manifest.ttl, dsp.ttl and ui.ttl in place.\n";
        return argc == 2 ? 0 : 2;
    }

    const fs::path bundle = argv[1];
    BundleFile files[] = {{"manifest.ttl", pl::lv2::mendManifest, {}},
                          {"dsp.ttl", pl::lv2::mendDsp, {}},
                          {"ui.ttl", pl::lv2::mendUi, {}}};

    for (auto& file : files)
    {
        std::string text;
        if (!readFile(bundle / file.name, text))
        {
            std::cerr << "pumicelight-lv2-mend: cannot read " << (bundle / file.name).string() << "\n";
            return 1;
        }
        std::string error;
        const auto mended = file.mend(text, error);
        if (!mended)
        {
            std::cerr << "pumicelight-lv2-mend: " << (bundle / file.name).string() << ": " << error
                      << " (nothing written; has the framework's generator changed?)\n";
            return 1;
        }
        file.text = *mended;
    }

    for (const auto& file : files)
    {
        if (!writeFile(bundle / file.name, file.text))
        {
            std::cerr << "pumicelight-lv2-mend: cannot write " << (bundle / file.name).string() << "\n";
            return 1;
        }
    }
    return 0;
}
