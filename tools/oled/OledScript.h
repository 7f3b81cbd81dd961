#pragma once

// A small command language for drawing on an OLED canvas, so that anyone can
// try the drawing operations without writing code. One command per line or
// between semicolons; numbers are whole and not negative:
//
//     font NAME             4x6, 5x7, 6x10, 7x14B, helvB08, helvB12 (or the full u8g2_font_... name)
//     colour C              0 clears, 1 sets, 2 inverts
//     clear
//     pixel X Y             hline X Y W          vline X Y H
//     line X1 Y1 X2 Y2      box X Y W H          frame X Y W H
//     rbox X Y W H R        rframe X Y W H R     disc X Y R       circle X Y R
//     text X Y WORDS...     left edge X, baseline Y
//     centre CX Y WORDS...  centred on CX
//     fit W X Y WORDS...    the text shortened to W pixels, left edge X, baseline Y

#include "surface/OledCanvas.h"

#include <string>

namespace pl::tools
{

// Runs the commands on the canvas; an empty string on success, otherwise
// what was wrong and on which command (the canvas then holds what the
// commands before it drew).
std::string runOledScript(OledCanvas& canvas, const std::string& script);

// A screen that shows every font and every drawing operation.
std::string oledTestCard(int height);

} // namespace pl::tools
