// Drawing a screen allocates nothing: the surface thread redraws sixteen
// canvases many times a second.

#include "support/AllocationCounter.h"
#include "surface/OledCanvas.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace pl::test
{
namespace
{

TEST(OledCanvas, DrawingAllocatesNothing)
{
    OledCanvas canvas(64);
    // Holds a dash and an umlaut, so the centred text also goes through multi-byte characters.
    // fromUTF8 is needed because JUCE takes a plain char string as ASCII.
    const juce::String title = juce::String::fromUTF8("SAVE PATCH – Grün");
    // Created after the canvas and the title, so that what those two allocate while being built
    // stays out of the count.
    const AllocationCounter counter;
    for (int frame = 0; frame < 3; ++frame)
    {
        std::fill_n(canvas.getBuffer(), canvas.getBufferSize(), 0);
        for (const std::uint8_t colour : {1, 0, 2})
        {
            canvas.setDrawColor(colour);
            canvas.setFont(u8g2_font_helvB08_tf);
            canvas.drawUTF8(0, 11, "MENU");
            canvas.drawTextCentred(64, 30, title);
            canvas.setFont(u8g2_font_5x7_tf);
            // The two escaped bytes are the UTF-8 form of a single character, ä.
            canvas.drawUTF8(100, 10, "3/7 \xc3\xa4");
            canvas.drawPixel(3, 3);
            canvas.drawHLine(0, 12, 128);
            canvas.drawVLine(64, 0, 64);
            canvas.drawLine(0, 63, 127, 20);
            canvas.drawBox(0, 17, 128, 11);
            canvas.drawFrame(0, 27, 128, 5);
            canvas.drawRBox(90, 15, 30, 10, 2);
            canvas.drawRFrame(90, 40, 30, 10, 2);
            canvas.drawDisc(20, 50, 3);
            canvas.drawCircle(40, 50, 5);
            EXPECT_GT(canvas.getUTF8Width("PUMICELIGHT"), 0);
        }
    }
    // Read once after the loops, so the zero covers three frames in three colours each, nine
    // rounds of every call above.
    EXPECT_EQ(counter.count(), 0);
}

} // namespace
} // namespace pl::test
