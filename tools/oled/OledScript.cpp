/*
 * Runs a drawing script by cutting it into lines, each line into parts at semicolons and each part
 * into words, then checking the words against a table of commands before calling the canvas. Font
 * and colour live in the canvas, so a command affects those after it and their order matters. The
 * first command that fails ends the run, and what was drawn until then stays. The test cards are
 * scripts in the same language.
 */
#include "oled/OledScript.h"

#include "patches/SafeFile.h"

#include <charconv>
#include <iterator>
#include <sstream>
#include <string_view>
#include <vector>

namespace pl::tools
{
namespace
{

const OledFont* const kFonts[] = {&u8g2_font_4x6_tf,   &u8g2_font_5x7_tf,     &u8g2_font_6x10_tf,
                                  &u8g2_font_7x14B_tf, &u8g2_font_helvB08_tf, &u8g2_font_helvB12_tf};

// "6x10" or "u8g2_font_6x10_tf".
const OledFont* findFont(std::string_view name)
{
    for (const OledFont* font : kFonts)
    {
        const std::string_view full = font->name;
        // Cuts the 10 characters of "u8g2_font_" and the 3 of "_tf": a 17-character
        // "u8g2_font_6x10_tf" leaves the 4 of "6x10". A font added to kFonts must have a name of
        // this form, as substr throws when the name is shorter than 10.
        const std::string_view shortName = full.substr(10, full.size() - 13);
        if (name == full || name == shortName) return font;
    }
    return nullptr;
}

std::vector<std::string> words(const std::string& command)
{
    // Splits at any white space, including the carriage return of a Windows line ending. Runs of
    // spaces are lost here, so drawn text has single spaces between its words.
    std::istringstream in(command);
    return {std::istream_iterator<std::string>(in), std::istream_iterator<std::string>()};
}

// The words from index first on, joined by single spaces.
std::string textFrom(const std::vector<std::string>& w, std::size_t first)
{
    std::string text;
    for (std::size_t i = first; i < w.size(); ++i)
        text += (i > first ? " " : "") + w[i];
    return text;
}

// The whole word must be a number from 0 to 65535: from_chars takes no sign for an unsigned type,
// 70000 is out of range, and "12x" stops before the end.
bool readCoordinate(const std::string& word, std::uint16_t& value)
{
    const char* end = word.data() + word.size();
    const auto [next, error] = std::from_chars(word.data(), end, value);
    return error == std::errc() && next == end;
}

// Runs one command; false when it is unknown or its numbers are not right.
bool run(OledCanvas& canvas, const std::vector<std::string>& w)
{
    // Needs at least one word; runOledScript skips empty parts before calling.
    const std::string& name = w[0];
    struct Shape
    {
        const char* name;
        std::size_t numbers; // how many follow the name
        bool takesText;
    };
    // A name added here needs its own branch in the chain below, because the last else takes
    // whatever is left as "fit".
    const Shape kShapes[] = {{"colour", 1, false}, {"clear", 0, false}, {"pixel", 2, false},
                             {"hline", 3, false},  {"vline", 3, false}, {"line", 4, false},
                             {"box", 4, false},    {"frame", 4, false}, {"rbox", 5, false},
                             {"rframe", 5, false}, {"disc", 3, false},  {"circle", 3, false},
                             {"text", 2, true},    {"centre", 2, true}, {"fit", 3, true}};

    if (name == "font")
    {
        const OledFont* font = w.size() == 2 ? findFont(w[1]) : nullptr;
        if (font != nullptr) canvas.setFont(*font);
        return font != nullptr;
    }

    for (const Shape& shape : kShapes)
    {
        if (name != shape.name) continue;
        // Text commands may have any number of words after their numbers, even none; the others
        // must match their count exactly, so "box 1 2 3" and "clear 1" both fail.
        if (w.size() < shape.numbers + 1 || (!shape.takesText && w.size() != shape.numbers + 1)) return false;
        // Must hold the largest count in the table, which is 5 for rbox and rframe.
        std::uint16_t n[5] = {};
        for (std::size_t i = 0; i < shape.numbers; ++i)
            if (!readCoordinate(w[i + 1], n[i])) return false;
        const std::string text = textFrom(w, shape.numbers + 1);

        // The numbers keep the order they were typed in. For "fit 66 0 17 CUTOFF" n[0] is the
        // width 66, and the position 0, 17 follows in n[1] and n[2].
        if (name == "colour")
            canvas.setDrawColor(static_cast<std::uint8_t>(n[0]));
        else if (name == "clear")
            std::fill_n(canvas.getBuffer(), canvas.getBufferSize(), 0);
        else if (name == "pixel")
            canvas.drawPixel(n[0], n[1]);
        else if (name == "hline")
            canvas.drawHLine(n[0], n[1], n[2]);
        else if (name == "vline")
            canvas.drawVLine(n[0], n[1], n[2]);
        else if (name == "line")
            canvas.drawLine(n[0], n[1], n[2], n[3]);
        else if (name == "box")
            canvas.drawBox(n[0], n[1], n[2], n[3]);
        else if (name == "frame")
            canvas.drawFrame(n[0], n[1], n[2], n[3]);
        else if (name == "rbox")
            canvas.drawRBox(n[0], n[1], n[2], n[3], n[4]);
        else if (name == "rframe")
            canvas.drawRFrame(n[0], n[1], n[2], n[3], n[4]);
        else if (name == "disc")
            canvas.drawDisc(n[0], n[1], n[2]);
        else if (name == "circle")
            canvas.drawCircle(n[0], n[1], n[2]);
        else if (name == "text")
            canvas.drawUTF8(n[0], n[1], text.c_str());
        else if (name == "centre")
            canvas.drawTextCentred(n[0], n[1], pl::textFromBytes(text.data(), text.size()));
        else
            canvas.drawUTF8(n[1], n[2],
                            canvas.fit(pl::textFromBytes(text.data(), text.size()), n[0]).toRawUTF8());
        return true;
    }
    return false;
}

} // namespace

std::string runOledScript(OledCanvas& canvas, const std::string& script)
{
    std::string command;
    std::istringstream in(script);
    int number = 0;
    while (std::getline(in, command, '\n'))
    {
        // The semicolon is cut before any words are read, so drawn text cannot contain one.
        std::istringstream line(command);
        std::string part;
        while (std::getline(line, part, ';'))
        {
            // Counts on across lines and includes empty parts between semicolons, so in
            // "clear;;foo" the unknown command is number 3. A wholly empty line yields no part and
            // is not counted.
            ++number;
            const auto w = words(part);
            if (!w.empty() && !run(canvas, w))
                return "command " + std::to_string(number) + " is not understood: \"" + part + "\"";
        }
    }
    return {};
}

std::string oledTestCard(int height)
{
    // Any height but 64 gets the card laid out for 32 rows. Neither card begins with clear or
    // colour, so the result depends on the state the canvas is in, and both end with colour 2
    // still set.
    if (height != 64)
        return "font 5x7; text 0 7 PARAMS 3/7; font 6x10; fit 66 0 17 CUTOFF Äöü ½ CLIPPED\n"
               "font 7x14B; text 0 31 440 Hz; font 5x7; rbox 98 1 28 10 2; colour 0; text 103 9 ON\n"
               "colour 1; rframe 98 12 28 10 2; text 103 20 OFF; frame 80 23 46 9; box 82 25 20 5\n"
               "disc 110 27 3; colour 2; box 74 0 8 32";
    // The order matters: "ON" is drawn in colour 0 over the filled rbox, and the last box inverts
    // the text already under it.
    return "font 4x6; centre 45 6 4x6 PUMICELIGHT; font 5x7; text 0 14 5x7 PATCH 12/40\n"
           "font 6x10; text 0 25 6x10 Grün ½ ±; font 7x14B; text 0 39 7x14B Hz\n"
           "font helvB08; text 0 50 helvB08 MENU; font helvB12; text 0 63 helvB12 Ågj\n"
           "font 5x7; rbox 96 0 32 11 2; colour 0; text 100 9 ON; colour 1\n"
           "rframe 96 13 32 11 3; text 100 22 OFF; frame 96 26 32 6; box 98 28 15 2\n"
           "disc 101 37 1; disc 110 37 3; circle 121 37 5; line 96 44 127 52; line 96 52 127 44\n"
           "hline 96 55 32; vline 111 55 9; pixel 97 58; pixel 125 61\n"
           "colour 2; box 0 52 40 12";
}

} // namespace pl::tools
