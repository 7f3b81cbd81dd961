// Draws an OLED canvas from a command list (or the built-in test card) and
// writes it as a PNG, each display pixel a square of scale x scale, so that
// the drawing code's output can be looked at.
//
//     pumicelight-oled --out card.png [--height 64|32] [--scale 6]
//                      [--draw "font 6x10; text 0 10 HELLO"] [--file commands.txt]

#include "files/ToolFiles.h"
#include "oled/OledImage.h"
#include "oled/OledScript.h"

#include <charconv>
#include <iostream>
#include <string>

namespace
{

const char* const kUsage =
    "usage: pumicelight-oled --out file.png [--height 64|32] [--scale N (1-32, default 6)]\n"
    "                        [--draw COMMANDS | --file COMMANDS-FILE (at most 1 MB)]\n"
    "Without --draw or --file, draws the test card. Commands (';' or new lines between them):\n"
    "  font NAME | colour 0-2 | clear | pixel X Y | hline X Y W | vline X Y H | line X1 Y1 X2 Y2\n"
    "  box X Y W H | frame X Y W H | rbox X Y W H R | rframe X Y W H R | disc X Y R | circle X Y R\n"
    "  text X Y TEXT | centre CX Y TEXT | fit W X Y TEXT\n";

// Far more than any drawing's commands.
constexpr std::size_t kMaxCommandFileBytes = 1 << 20;

// The whole string must be one number: "64x" stops before the end and an empty string gives an
// error, so both are refused. "64x" still leaves 64 in value, which is why callers must test the
// result before using it.
bool readWhole(const std::string& text, int& value)
{
    const auto [next, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && next == text.data() + text.size();
}

} // namespace

int main(int argc, char** argv)
{
    std::string out, script;
    bool haveScript = false;
    int height = 64, scale = 6;
    for (int i = 1; i < argc; ++i)
    {
        const std::string option = argv[i];
        if (option == "--help")
        {
            std::cout << kUsage;
            return 0;
        }
        if (i + 1 >= argc)
        {
            std::cerr << "pumicelight-oled: " << option << " needs a value\n" << kUsage;
            return 2;
        }
        const std::string value = argv[++i];
        bool ok = true;
        if (option == "--out")
            out = value;
        else if (option == "--height")
            ok = readWhole(value, height) && (height == 64 || height == 32);
        else if (option == "--scale")
            ok = readWhole(value, scale) && scale >= 1 && scale <= 32;
        else if (option == "--draw")
            script = value, haveScript = true;
        else if (option == "--file")
        {
            // Through the one bounded reader: a folder, a device or a pipe is
            // refused, and nothing past the limit is read.
            juce::String text, error;
            if (!pl::tools::readInputText(juce::File::getCurrentWorkingDirectory().getChildFile(value),
                                          kMaxCommandFileBytes, "command file", text, error))
            {
                std::cerr << "pumicelight-oled: " << error << "\n";
                return 1;
            }
            script = text.toStdString(), haveScript = true;
        }
        else
            ok = false;
        if (!ok)
        {
            std::cerr << "pumicelight-oled: " << option << " " << value << " is not understood\n" << kUsage;
            return 2;
        }
    }
    if (out.empty())
    {
        std::cerr << "pumicelight-oled: --out is missing\n" << kUsage;
        return 2;
    }

    pl::OledCanvas canvas(height);
    if (const auto error =
            pl::tools::runOledScript(canvas, haveScript ? script : pl::tools::oledTestCard(height));
        !error.empty())
    {
        std::cerr << "pumicelight-oled: " << error << "\n";
        return 1;
    }
    const juce::File file = juce::File::getCurrentWorkingDirectory().getChildFile(out);
    juce::String error;
    if (!pl::tools::writePng(pl::tools::toImage(canvas, scale), file, error))
    {
        std::cerr << "pumicelight-oled: " << error << "\n";
        return 1;
    }
    return 0;
}
