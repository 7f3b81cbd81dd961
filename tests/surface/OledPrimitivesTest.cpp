// Each drawing operation against pixel sets worked out by hand from the
// graphics library's rules, the three draw colours, and clipping.

#include "PixelSet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace pl::test
{
namespace
{

// Runs a table of draw calls, each paired with the pixels it should light. The Shape tests take
// one row at a time: they draw it in colour 1 on a blank canvas, then in colours 0 and 2 on a lit
// one, and read the frame back as a set of points. Two plain tests follow; one replays the whole
// table over a patterned frame, the other compares colours 2 and 3. The expected sets at namespace
// scope are built in the order they are written, so a set must stand above the table that copies
// it.
struct ShapeCase
{
    // Also becomes the last part of the test's name, so it has to be unique in the table and made
    // of letters, digits or underscores, as googletest demands.
    const char* name;
    int height;
    // Must leave the draw colour alone: the tests choose 0, 1 or 2 before calling it, and a colour
    // set in here would override theirs.
    std::function<void(OledCanvas&)> draw;
    // Holds points inside the canvas and nothing beyond, because litPixels never reports a point
    // outside it. A clipped shape therefore lists just its visible part.
    PixelSet expected;
};

// googletest prints a failing parameter through this operator; without it the message would show
// the raw bytes of the struct.
std::ostream& operator<<(std::ostream& out, const ShapeCase& c)
{
    return out << c.name;
}

// Drawn in colour 1 on a clear canvas.
class Shape : public ::testing::TestWithParam<ShapeCase>
{
};

TEST_P(Shape, LightsExactlyItsPixels)
{
    OledCanvas canvas(GetParam().height);
    GetParam().draw(canvas);
    // The whole frame is compared, so a stray pixel far from the shape fails just as a missing one
    // does.
    EXPECT_EQ(litPixels(canvas), GetParam().expected);
}

// Colour 0 on a lit canvas clears exactly the shape; colour 2 inverts it, and
// inverting again gives back the frame as it was. An inverting shape that
// touched a pixel twice would leave it as it was, so this also proves that
// every pixel of the shape is drawn once.
TEST_P(Shape, ClearsAndInvertsExactlyItsPixels)
{
    const int height = GetParam().height;
    PixelSet all = rectangle(0, 0, 128, height, height);
    PixelSet rest;
    // set_difference needs both ranges sorted the same way, which two PixelSets are by
    // construction.
    std::set_difference(all.begin(), all.end(), GetParam().expected.begin(), GetParam().expected.end(),
                        std::inserter(rest, rest.begin()));

    OledCanvas cleared(height);
    // The bytes are set directly rather than with drawBox, so the lit background does not depend
    // on an operation under test.
    std::fill_n(cleared.getBuffer(), cleared.getBufferSize(), 0xff);
    cleared.setDrawColor(0);
    GetParam().draw(cleared);
    EXPECT_EQ(litPixels(cleared), rest);

    OledCanvas inverted(height);
    std::fill_n(inverted.getBuffer(), inverted.getBufferSize(), 0xff);
    inverted.setDrawColor(2);
    GetParam().draw(inverted);
    // Checked between the two passes because a draw that did nothing would also end with the full
    // frame after the second one.
    EXPECT_EQ(litPixels(inverted), rest);
    GetParam().draw(inverted);
    EXPECT_EQ(litPixels(inverted), all);
}

// Seven is 2 * 3 + 1 pixels across. Centred on (10, 10), the disc's top left corner is at 10 - 3 =
// 7 both ways.
const PixelSet kDiscRadius3 = picture(7, 7,
                                      {"..###..", //
                                       ".#####.", //
                                       "#######", //
                                       "#######", //
                                       "#######", //
                                       ".#####.", //
                                       "..###.."});

// A rounded box of radius 2 loses one pixel at each corner: the quarter disc
// of radius 2 is a 3 x 3 square without its outer corner.
const PixelSet kBadge = []
{
    PixelSet set = rectangle(100, 15, 23, 10, 32);
    // The far corners are inclusive: 100 + 23 - 1 = 122 and 15 + 10 - 1 = 24.
    for (auto corner : {std::pair{100, 15}, {122, 15}, {100, 24}, {122, 24}})
        set.erase(corner);
    return set;
}();

// The edges stop one short of each corner, so the top row starts at (101, 15) and the left column
// at (100, 16), touching diagonally. That makes 2 * 21 + 2 * 8 = 58 pixels.
const PixelSet kBadgeOutline = []
{
    PixelSet set;
    for (int x = 101; x <= 121; ++x)
        set.insert({x, 15}), set.insert({x, 24});
    for (int y = 16; y <= 23; ++y)
        set.insert({100, y}), set.insert({122, y});
    return set;
}();

// A row added here runs in both Shape tests and in the replay below. The replay uses a canvas 64
// high whatever height the row names, and does not look at the expected set.
const ShapeCase kShapes[] = {
    {"pixel", 64, [](OledCanvas& c) { c.drawPixel(9, 17); }, {{9, 17}}},
    {"hline", 64, [](OledCanvas& c) { c.drawHLine(3, 2, 4); }, rectangle(3, 2, 4, 1, 64)},
    {"hlineOfNoLength", 64, [](OledCanvas& c) { c.drawHLine(3, 2, 0); }, {}},
    {"vline", 64, [](OledCanvas& c) { c.drawVLine(6, 5, 11); }, rectangle(6, 5, 1, 11, 64)},
    {"box", 64, [](OledCanvas& c) { c.drawBox(1, 1, 5, 4); },
     picture(1, 1, {"#####", "#####", "#####", "#####"})},
    {"frame", 64, [](OledCanvas& c) { c.drawFrame(1, 1, 5, 4); },
     picture(1, 1, {"#####", "#...#", "#...#", "#####"})},
    {"frameOneRowHigh", 64, [](OledCanvas& c) { c.drawFrame(4, 4, 3, 1); }, rectangle(4, 4, 3, 1, 64)},
    {"frameOneColumnWide", 64, [](OledCanvas& c) { c.drawFrame(4, 4, 1, 5); }, rectangle(4, 4, 1, 5, 64)},
    {"frameOfNoWidth", 64, [](OledCanvas& c) { c.drawFrame(4, 4, 0, 5); }, {}},
    {"lineShallow",
     64,
     [](OledCanvas& c) { c.drawLine(0, 0, 5, 2); },
     {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}}},
    {"lineShallowReversed",
     64,
     [](OledCanvas& c) { c.drawLine(5, 2, 0, 0); },
     {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}}},
    {"lineSteep",
     64,
     [](OledCanvas& c) { c.drawLine(2, 0, 0, 4); },
     {{2, 0}, {2, 1}, {1, 2}, {1, 3}, {0, 4}}},
    {"lineOnePoint", 64, [](OledCanvas& c) { c.drawLine(7, 7, 7, 7); }, {{7, 7}}},
    {"discRadius0", 64, [](OledCanvas& c) { c.drawDisc(4, 4, 0); }, {{4, 4}}},
    {"discRadius1", 64, [](OledCanvas& c) { c.drawDisc(5, 5, 1); }, picture(4, 4, {".#.", "###", ".#."})},
    {"discRadius3", 64, [](OledCanvas& c) { c.drawDisc(10, 10, 3); }, kDiscRadius3},
    {"discUpperRightQuarter", 64, [](OledCanvas& c) { c.drawDisc(10, 10, 3, OledCanvas::upperRight); },
     picture(10, 7, {"##", "###", "####", "####"})},
    {"circleRadius3", 64, [](OledCanvas& c) { c.drawCircle(10, 10, 3); },
     picture(7, 7,
             {"..###..", //
              ".#...#.", //
              "#.....#", //
              "#.....#", //
              "#.....#", //
              ".#...#.", //
              "..###.."})},
    // The page badge: x = 122 - w, y 15, width w + 6, height 10, radius 2 (here w = 16).
    {"rboxRadius2", 32, [](OledCanvas& c) { c.drawRBox(100, 15, 23, 10, 2); }, kBadge},
    {"rframeRadius2", 32, [](OledCanvas& c) { c.drawRFrame(100, 15, 23, 10, 2); }, kBadgeOutline},
    {"rboxRadius0IsABox", 64, [](OledCanvas& c) { c.drawRBox(3, 3, 6, 4, 0); }, rectangle(3, 3, 6, 4, 64)},
    {"rframeRadius0IsAFrame", 64, [](OledCanvas& c) { c.drawRFrame(1, 1, 5, 4, 0); },
     picture(1, 1, {"#####", "#...#", "#...#", "#####"})},
    // w >= 2 (r + 1) and h >= 2 (r + 1) are needed: a radius of 9 in a box
    // of 6 x 8 is clamped to 2, the largest that fits 6 wide.
    {"rboxRadiusClamped", 64, [](OledCanvas& c) { c.drawRBox(0, 0, 6, 8, 9); },
     picture(0, 0, {".####.", "######", "######", "######", "######", "######", "######", ".####."})},
    {"rboxTooSmallForAnyCorner", 64, [](OledCanvas& c) { c.drawRBox(2, 2, 1, 3, 4); },
     rectangle(2, 2, 1, 3, 64)},
    {"rframeRadiusClamped", 64, [](OledCanvas& c) { c.drawRFrame(0, 0, 6, 6, 7); },
     picture(0, 0, {".####.", "#....#", "#....#", "#....#", "#....#", ".####."})},

    // Clipping at every edge; nothing is written outside the frame.
    {"boxOverEveryEdge", 64, [](OledCanvas& c) { c.drawBox(0, 0, 65535, 65535); },
     rectangle(0, 0, 128, 64, 64)},
    {"boxFromX127", 64, [](OledCanvas& c) { c.drawBox(127, 10, 5, 3); }, rectangle(127, 10, 1, 3, 64)},
    {"frameFromX127", 64, [](OledCanvas& c) { c.drawFrame(127, 2, 4, 4); }, rectangle(127, 2, 1, 4, 64)},
    {"boxOverBottomRight", 64, [](OledCanvas& c) { c.drawBox(120, 60, 20, 20); },
     rectangle(120, 60, 8, 4, 64)},
    {"vlineOverBottomOfShortCanvas", 32, [](OledCanvas& c) { c.drawVLine(5, 28, 10); },
     rectangle(5, 28, 1, 4, 32)},
    {"shapesEntirelyOutside",
     32,
     [](OledCanvas& c)
     {
         // Column 128 and, in the next call, row 32 are the first ones past a 128 x 32 canvas.
         c.drawBox(128, 0, 5, 5);
         c.drawBox(0, 32, 5, 5);
         // Start and length are both the largest 16-bit value. Their sum, 131070, would wrap to
         // 65534 in 16 bits, so an end worked out that way would lie before the start.
         c.drawHLine(65535, 3, 65535);
         c.drawVLine(3, 65535, 65535);
         c.drawFrame(65535, 65535, 65535, 65535);
         // The rows are on the canvas and the columns are not. A corner centre at x + r would wrap
         // from 65538 to 2 in 16 bits and land in view.
         c.drawRBox(65535, 0, 65535, 20, 3);
         // By the frame layout this point and the next one both fall on byte 512 (3 * 128 + 128
         // and 4 * 128 + 0), the first after the four pages of a 32-row canvas.
         c.drawPixel(128, 31);
         c.drawPixel(0, 32);
     },
     {}},
    {"discOverTopLeftCorner", 64, [](OledCanvas& c) { c.drawDisc(0, 0, 3); },
     picture(0, 0, {"####", "####", "###", "##"})},
    {"discOverBottomRightCorner",
     32,
     [](OledCanvas& c) { c.drawDisc(127, 31, 1); },
     {{127, 30}, {126, 31}, {127, 31}}},
    {"circleOverLeftEdge", 64, [](OledCanvas& c) { c.drawCircle(1, 10, 3); },
     picture(0, 7, {"###", "...#", "....#", "....#", "....#", "...#", "###"})},
    {"rboxOverRightEdge", 64, [](OledCanvas& c) { c.drawRBox(124, 0, 23, 10, 2); },
     picture(124, 0, {".###", "####", "####", "####", "####", "####", "####", "####", "####", ".###"})},
    {"lineToFarCorner", 64, [](OledCanvas& c) { c.drawLine(0, 0, 65535, 65535); },
     []
     {
         PixelSet set;
         // The slope is exactly 1, so x equals y all the way. Row 64 is the first one missing,
         // which ends the visible part at (63, 63) although columns remain.
         for (int i = 0; i < 64; ++i)
             set.insert({i, i});
         return set;
     }()},
};

// The name function gives tests such as OledCanvas/Shape.LightsExactlyItsPixels/hline, so a single
// row can be picked with a filter.
INSTANTIATE_TEST_SUITE_P(OledCanvas, Shape, ::testing::ValuesIn(kShapes),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(OledCanvas, InvertingEveryShapeTwiceRestoresTheFrame)
{
    OledCanvas canvas(64);
    // 37 is odd, so 256 neighbouring bytes take all 256 values: 11, 48, 85 and so on, with i = 7
    // giving 270 - 256 = 14. The shapes thus meet lit and dark pixels in mixed patterns.
    for (std::size_t i = 0; i < canvas.getBufferSize(); ++i)
        canvas.getBuffer()[i] = static_cast<std::uint8_t>(i * 37 + 11);
    const std::vector<std::uint8_t> before(canvas.getBuffer(), canvas.getBuffer() + canvas.getBufferSize());

    canvas.setDrawColor(2);
    // The whole table is drawn and then drawn again, with the shapes overlapping. Inversion does
    // not depend on order, so a pixel covered by five shapes is flipped ten times and ends as it
    // began.
    for (int pass = 0; pass < 2; ++pass)
        for (const ShapeCase& shape : kShapes)
            shape.draw(canvas);
    canvas.drawUTF8(3, 20, "XOR twice");
    canvas.drawUTF8(3, 20, "XOR twice");

    EXPECT_EQ(std::vector<std::uint8_t>(canvas.getBuffer(), canvas.getBuffer() + canvas.getBufferSize()),
              before);
}

TEST(OledCanvas, AColourAboveTwoInvertsAsTwoDoes)
{
    OledCanvas two(32), three(32);
    two.drawBox(0, 0, 10, 10);
    three.drawBox(0, 0, 10, 10);
    two.setDrawColor(2);
    three.setDrawColor(3);
    two.drawBox(5, 5, 10, 10);
    three.drawBox(5, 5, 10, 10);
    EXPECT_EQ(litPixels(two), litPixels(three));
    // Equal frames alone would also result if both colours simply lit their pixels. (7, 7) lies in
    // both boxes, 0 to 9 and 5 to 14, so inversion must have turned it off.
    EXPECT_EQ(litPixels(two).count({7, 7}), 0u);
}

} // namespace
} // namespace pl::test
