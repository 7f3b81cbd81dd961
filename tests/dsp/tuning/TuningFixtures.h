#pragma once

// Scales and keyboard maps the tuning tests share, as their files hold them.

#include <string>

namespace pl::test::tuning
{

// 19 equal steps to the octave, written in cents as Scala writes them.
inline std::string equal19Scale()
{
    std::string text = "! 19edo.scl\n!\n19-tone equal temperament\n 19\n!\n";
    for (int i = 1; i <= 19; ++i)
        text += " " + std::to_string(1200.0 * i / 19.0) + "\n";
    return text;
}

// A 5-limit just major scale, in ratios.
inline const char* const kJustScale = "! just.scl\n"
                                      "5-limit just intonation, major\n"
                                      "7\n"
                                      "!\n"
                                      "9/8\n"
                                      "5/4 major third\n"
                                      "4/3\n"
                                      "3/2   ! the fifth\n"
                                      "5/3\n"
                                      "15/8\n"
                                      "2/1\n";
inline constexpr double kJustRatios[] = {1.0,       9.0 / 8.0, 5.0 / 4.0, 4.0 / 3.0,
                                         3.0 / 2.0, 5.0 / 3.0, 15.0 / 8.0};

// Bohlen-Pierce: 13 equal steps of the tritave (3/1), which is no octave.
inline const char* const kBohlenPierceScale = "! bp.scl\n"
                                              "Bohlen-Pierce, 13 equal steps of 3/1\n"
                                              "13\n"
                                              "146.304\n292.608\n438.913\n585.217\n731.521\n877.825\n"
                                              "1024.130\n1170.434\n1316.738\n1463.042\n1609.347\n1755.651\n"
                                              "3/1\n";

// The standard map with A tuned to 432 Hz.
inline const char* const k432Map = "! 432.kbm\n"
                                   "12\n0\n127\n60\n69\n432.0\n12\n"
                                   "! mapping\n"
                                   "0\n1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n";

// A 7-note scale on the white keys alone: the black keys are unmapped.
inline const char* const kWhiteKeysMap = "! white.kbm\n"
                                         "12\n0\n127\n60\n69\n440.0\n7\n"
                                         "0\nx\n1\nx\n2\n3\nx\n4\nx\n5\nx\n6\n";

} // namespace pl::test::tuning
