/*
 * Copies the device's frames onto canvases and turns them into text. coarseView takes the displays
 * in groups of four, gets each one's lines through displayCanvas and displayLines, then prints the
 * group line by line so that its displays stand side by side. The device is only read.
 */
#include "controller/DisplayView.h"

#include <algorithm>
#include <cstring>
#include <sstream>
#include <vector>

namespace pl::tools
{
namespace
{

constexpr int kBlockWidth = 4, kBlockHeight = 8;
constexpr int kColumns = kRowBytes / kBlockWidth;

// A display framed, one character for each block of pixels.
std::vector<std::string> displayLines(const OledCanvas& canvas)
{
    const std::string border = "+" + std::string((std::size_t)kColumns, '-') + "+";
    std::vector<std::string> lines{border};
    for (int row = 0; row < canvas.getHeight() / kBlockHeight; ++row)
    {
        std::string text = "|";
        for (int column = 0; column < kColumns; ++column)
        {
            int lit = 0;
            for (int y = 0; y < kBlockHeight; ++y)
                for (int x = 0; x < kBlockWidth; ++x)
                    lit += canvas.getPixel(column * kBlockWidth + x, row * kBlockHeight + y) ? 1 : 0;
            // Of a block's 32 pixels, 1 to 4 lit give '.', 5 to 16 give '+' and 17 or more give
            // '#'.
            constexpr int all = kBlockWidth * kBlockHeight;
            text += lit == 0 ? ' ' : lit <= all / 8 ? '.' : lit <= all / 2 ? '+' : '#';
        }
        lines.push_back(text + "|");
    }
    lines.push_back(border);
    return lines;
}

} // namespace

OledCanvas displayCanvas(const ControllerDevice& device, int display)
{
    // The height must give a buffer of at least frameBytes, since memcpy checks nothing.
    OledCanvas canvas(display == kMainDisplay ? 64 : 32);
    std::memcpy(canvas.getBuffer(), device.frame(display), (std::size_t)device.frameBytes(display));
    return canvas;
}

std::string coarseView(const ControllerDevice& device)
{
    const std::size_t width = (std::size_t)kColumns + 2;
    std::ostringstream out;
    for (int first = 0; first < kNumDisplays; first += 4)
    {
        std::vector<std::vector<std::string>> group;
        std::size_t height = 0;
        for (int d = first; d < std::min(first + 4, kNumDisplays); ++d)
        {
            group.push_back(displayLines(displayCanvas(device, d)));
            const std::string label = "display " + std::to_string(d);
            // Pads to a framed line's 34 characters plus the space after it, so "display 12" gets
            // 25 spaces.
            out << label << std::string(width + 1 - label.size(), ' ');
            height = std::max(height, group.back().size());
        }
        out << "\n";
        for (std::size_t line = 0; line < height; ++line)
        {
            // A 64-pixel display has 10 lines and a 32-pixel one 6; blanks in place of the missing
            // lines keep later columns aligned.
            for (const auto& lines : group)
                out << (line < lines.size() ? lines[line] : std::string(width, ' ')) << " ";
            out << "\n";
        }
    }
    return out.str();
}

} // namespace pl::tools
