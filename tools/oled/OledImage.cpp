/*
 * Draws each canvas pixel as a square of image pixels, and encodes a finished image in memory
 * first, so a failed encoding never touches the output file.
 */
#include "oled/OledImage.h"

#include "files/ToolFiles.h"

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
            // At scale 4 column 3 and row 3 of each square are gap; with inset 0 the remainder
            // never reaches scale, so no gap appears.
            const bool edge = x % scale >= scale - inset || y % scale >= scale - inset;
            image.setPixelAt(x, y, edge ? gap : canvas.getPixel(x / scale, y / scale) ? lit : unlit);
        }
    return image;
}

bool writePng(const juce::Image& image, const juce::File& file, juce::String& error)
{
    juce::MemoryOutputStream bytes;
    if (!juce::PNGImageFormat().writeImageToStream(image, bytes))
    {
        error = "cannot write " + file.getFullPathName() + ": the image could not be encoded";
        return false;
    }
    return replaceOutputFile(file, bytes.getData(), bytes.getDataSize(), error);
}

} // namespace pl::tools
