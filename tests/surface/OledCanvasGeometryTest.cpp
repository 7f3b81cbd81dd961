// The canvas's size, frame layout and state after construction.

#include "PixelSet.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace pl::test
{
namespace
{

struct HeightCase
{
    int requested;
    int rows;
};

class CanvasHeight : public ::testing::TestWithParam<HeightCase>
{
};

// The parameters include 0, a negative height and 65, one past the accepted value, so a rule such
// as "64 or more" would fail here.
TEST_P(CanvasHeight, AnyHeightButSixtyFourGivesThirtyTwoRows)
{
    const OledCanvas canvas(GetParam().requested);
    EXPECT_EQ(canvas.getWidth(), 128);
    EXPECT_EQ(canvas.getHeight(), GetParam().rows);
    // A row of 128 one-bit pixels takes 16 bytes, so 64 rows need 1024 bytes and 32 rows need 512.
    EXPECT_EQ(canvas.getBufferSize(), static_cast<std::size_t>(GetParam().rows * 16));
}

INSTANTIATE_TEST_SUITE_P(OledCanvas, CanvasHeight,
                         ::testing::Values(HeightCase{64, 64}, HeightCase{32, 32}, HeightCase{0, 32},
                                           HeightCase{48, 32}, HeightCase{-64, 32}, HeightCase{65, 32}));

// A pixel and the place in the buffer where it must land.
struct PixelCase
{
    int x, y;
    std::size_t byte;
    int bit;
};

class PixelPlace : public ::testing::TestWithParam<PixelCase>
{
};

// A page is eight rows tall and 128 bytes long, with the top row in bit 0. The byte is y / 8 * 128
// + x and the bit is y % 8: pixel (5, 9) is on page 1, so byte 128 + 5 = 133, bit 1.
TEST_P(PixelPlace, PixelLandsOnItsPageByteAndBit)
{
    const auto [x, y, byte, bit] = GetParam();
    OledCanvas canvas(64);
    canvas.drawPixel(static_cast<std::uint16_t>(x), static_cast<std::uint16_t>(y));
    // Goes through the whole buffer, so a stray write to another byte fails too.
    for (std::size_t i = 0; i < canvas.getBufferSize(); ++i)
        EXPECT_EQ(canvas.getBuffer()[i], i == byte ? (1 << bit) : 0) << "byte " << i;
    EXPECT_TRUE(canvas.getPixel(x, y));
}

INSTANTIATE_TEST_SUITE_P(OledCanvas, PixelPlace,
                         ::testing::Values(PixelCase{0, 0, 0, 0}, PixelCase{127, 63, 1023, 7},
                                           PixelCase{5, 9, 133, 1}, PixelCase{127, 0, 127, 0},
                                           PixelCase{0, 8, 128, 0}, PixelCase{3, 7, 3, 7}));

TEST(OledCanvas, NewCanvasIsClearAndDrawsInColourOneWithTheSixByTenFont)
{
    const OledCanvas canvas(32);
    EXPECT_TRUE(std::all_of(canvas.getBuffer(), canvas.getBuffer() + canvas.getBufferSize(),
                            [](std::uint8_t b) { return b == 0; }));
    EXPECT_EQ(canvas.getDrawColor(), 1);
    // Compares addresses: the canvas must refer to this very table, not to an equal one.
    EXPECT_EQ(&canvas.getFont(), &u8g2_font_6x10_tf);
}

TEST(OledCanvas, EachCanvasHasItsOwnFrame)
{
    // Two canvases of each height, so a buffer shared between canvases of one size would show.
    OledCanvas a(64), b(64), c(32), d(32);
    a.drawPixel(1, 1);
    c.drawPixel(2, 2);
    EXPECT_NE(a.getBuffer(), b.getBuffer());
    EXPECT_NE(c.getBuffer(), d.getBuffer());
    EXPECT_EQ(litPixels(a), (PixelSet{{1, 1}}));
    EXPECT_TRUE(litPixels(b).empty());
    EXPECT_EQ(litPixels(c), (PixelSet{{2, 2}}));
    EXPECT_TRUE(litPixels(d).empty());
}

TEST(OledCanvas, ReadingAPixelOutsideTheFrameGivesUnlit)
{
    OledCanvas canvas(32);
    // With every bit set, an unlit answer can only come from the bounds check, not from the
    // buffer's content.
    std::fill_n(canvas.getBuffer(), canvas.getBufferSize(), 0xff);
    EXPECT_FALSE(canvas.getPixel(-1, 0));
    EXPECT_FALSE(canvas.getPixel(128, 0));
    EXPECT_FALSE(canvas.getPixel(0, 32));
    EXPECT_TRUE(canvas.getPixel(127, 31));
}

} // namespace
} // namespace pl::test
