/*
 * Enlarges a display canvas into an image and saves images as PNG by way of a temporary sibling
 * file.
 */
#include "oled/OledImage.h"

namespace pl::tools
{

juce::Image toImage(const OledCanvas& canvas, int scale)
{
    const juce::Colour lit(0xfff4f1e8), unlit(0xff1c1a18), gap(0xff000000);
    juce::Image image(juce::Image::RGB, canvas.getWidth() * scale, canvas.getHeight() * scale, true);
    const int inset = scale >= 3 ? 1 : 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            // At scale 4 the last column and row of each square are gap, leaving 3 x 3 of colour.
            const bool edge = x % scale >= scale - inset || y % scale >= scale - inset;
            image.setPixelAt(x, y, edge ? gap : canvas.getPixel(x / scale, y / scale) ? lit : unlit);
        }
    return image;
}

bool writePng(const juce::Image& image, const juce::File& file)
{
    const juce::File temporary = file.getSiblingFile(file.getFileName() + ".tmp");
    {
        // An existing file is opened for appending, so leftovers must be truncated. The enclosing
        // block closes the stream before the move.
        juce::FileOutputStream out(temporary);
        if (!out.openedOk() || !out.setPosition(0) || !out.truncate().wasOk()) return false;
        juce::PNGImageFormat png;
        if (!png.writeImageToStream(image, out)) return false;
        out.flush();
        if (out.getStatus().failed()) return false;
    }
    return temporary.moveFileTo(file);
}

} // namespace pl::tools
