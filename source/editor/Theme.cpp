/*
 * Looks up and computes the colours and fonts that the editor draws with. Palette lookups clamp
 * their index, and the ramp blends two neighbouring stops. The readability search repeatedly
 * measures contrast, which comes from the luminance of both colours. Each font request first asks
 * whether the system family is complete, then uses either that family or the embedded faces. That
 * answer and the loaded faces are kept from first use until the program ends.
 */
#include "editor/Theme.h"

#include "EditorFontData.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace pl::theme
{
namespace
{

constexpr std::array<juce::uint32, 9> kSectionColours{0xff3fa9f5, 0xff2ed3b7, 0xffa9c1d9,
                                                      0xff7ed957, 0xffffc93c, 0xffff8a3d,
                                                      0xffff5e5b, 0xffc77dff, 0xfff2e8cf};

constexpr std::array<juce::uint32, kNumPrismStops> kPrismStops{0xff0a2f4f, 0xff0f5f86, 0xff1f9aa8,
                                                               0xff2fbf71, 0xffb8d94a, 0xfff2c14e,
                                                               0xfff08a24, 0xffc2402f, 0xff5e2620};

const juce::String kSystemFamily{"Avenir Next"};

// The system family counts only with every style the editor draws in: a
// family with a missing style would be substituted style by style, and the
// substitutes' widths would differ from one machine to the next.
bool systemFamilyComplete()
{
    if (!juce::Font::findAllTypefaceNames().contains(kSystemFamily)) return false;
    const auto styles = juce::Font::findAllTypefaceStyles(kSystemFamily);
    return styles.contains("Medium") && styles.contains("Demi Bold") && styles.contains("Ultra Light");
}

struct EmbeddedFaces
{
    juce::Typeface::Ptr plain, bold, thin;
};

const EmbeddedFaces& embeddedFaces()
{
    // The initialisers fill the members by position, so their order has to stay plain, bold, thin.
    static const EmbeddedFaces faces{
        juce::Typeface::createSystemTypefaceFor(pl_fonts::InterMedium_otf,
                                                static_cast<size_t>(pl_fonts::InterMedium_otfSize)),
        juce::Typeface::createSystemTypefaceFor(pl_fonts::InterSemiBold_otf,
                                                static_cast<size_t>(pl_fonts::InterSemiBold_otfSize)),
        juce::Typeface::createSystemTypefaceFor(pl_fonts::InterExtraLight_otf,
                                                static_cast<size_t>(pl_fonts::InterExtraLight_otfSize))};
    return faces;
}

juce::Font embedded(const juce::Typeface::Ptr& face, float height)
{
    return juce::Font(face).withHeight(height);
}

double luminance(juce::Colour c)
{
    auto linear = [](juce::uint8 v)
    {
        const double s = v / 255.0;
        return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    // The weights add up to 1, so white gives 1 and black gives 0.
    return 0.2126 * linear(c.getRed()) + 0.7152 * linear(c.getGreen()) + 0.0722 * linear(c.getBlue());
}

} // namespace

double contrast(juce::Colour text, juce::Colour background)
{
    // The text is blended over the background first, so translucent text is measured as it
    // appears. White on black gives 1.05 / 0.05 = 21.
    const double a = luminance(background.overlaidWith(text)), b = luminance(background);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

juce::Colour readableOn(juce::Colour colour, juce::Colour background)
{
    auto shade = colour;
    // Each step mixes from the original colour, not from the previous shade. If no shade reaches
    // the ratio, the last one tried is returned, so on a light background the result can still
    // fall short.
    for (float towardsWhite = 0.05f; contrast(shade, background) < kReadableContrast && towardsWhite <= 1.0f;
         towardsWhite += 0.05f)
        shade = colour.interpolatedWith(juce::Colours::white, towardsWhite);
    return shade;
}

juce::Colour section(int s)
{
    return juce::Colour(kSectionColours[static_cast<size_t>(std::clamp(s, 0, 8))]);
}

juce::Colour prismStop(int i)
{
    return juce::Colour(kPrismStops[static_cast<size_t>(std::clamp(i, 0, kNumPrismStops - 1))]);
}

juce::Colour prism(float t)
{
    // NaN lands on the first stop along with everything below zero.
    const float x = (t >= 0.0f) ? std::min(t, 1.0f) * 8.0f : 0.0f;
    // The cap at 7 keeps i + 1 on the table: t = 1 gives x = 8, i = 7 and a fraction of 1, which
    // is exactly the last stop. With t = 0.3, x is 2.4, so the colour lies 0.4 of the way from
    // stop 2 to stop 3.
    const int i = std::min(static_cast<int>(std::floor(x)), 7);
    return prismStop(i).interpolatedWith(prismStop(i + 1), x - static_cast<float>(i));
}

bool usesSystemFamily()
{
    static const bool system = systemFamilyComplete();
    return system;
}

juce::Font font(float height, bool bold)
{
    // Any style named here must also be checked in systemFamilyComplete, or it could be
    // substituted unnoticed.
    if (usesSystemFamily()) return juce::Font(kSystemFamily, bold ? "Demi Bold" : "Medium", height);
    return embedded(bold ? embeddedFaces().bold : embeddedFaces().plain, height);
}

juce::Font light(float height)
{
    if (usesSystemFamily()) return juce::Font(kSystemFamily, "Ultra Light", height);
    return embedded(embeddedFaces().thin, height);
}

juce::Font kerned(juce::Font font, float kerning)
{
    font.setExtraKerningFactor(kerning);
    return font;
}

} // namespace pl::theme
