#pragma once

// The editor's visual vocabulary: one palette of named colours, the section
// colours, the "prism" ramp that colours values, and the two font functions.
// Everything the editor draws takes its colours and fonts from here.

#include <juce_graphics/juce_graphics.h>

namespace pl::theme
{

inline const juce::Colour bg{0xff0f1013};
inline const juce::Colour bg2{0xff17191d};
inline const juce::Colour panel{0xff15171b};
inline const juce::Colour panelEdge{0xff2a2d33};
inline const juce::Colour groove{0xff0b0c0e};
inline const juce::Colour text{0xffe9e4d8};
// Text a musician reads: text, and textDim for what is secondary; both reach
// the WCAG AA contrast of kReadableContrast on every background they are
// drawn on. textFaint is for what needs no reading: disabled labels.
inline const juce::Colour textDim{0xff9a948a};
inline const juce::Colour textFaint{0xff5a564f};
inline const juce::Colour sulfur{0xffffc93c};   // the accent: selection, focus, caret
inline const juce::Colour oled{0xffffd54a};     // lit pixels of the on-screen displays
inline const juce::Colour oledBlue{0xff3fd2ec}; // lit pixels of the main display's lower band
inline const juce::Colour danger{0xffff5e5b};

// Backgrounds that text is drawn on: the patch browser's panel (a gradient
// from top to bottom) and its cards; a replica button's face (top to bottom).
inline const juce::Colour browserTop{0xff181a1f};
inline const juce::Colour browserBottom{0xff111215};
inline const juce::Colour card{0xff17191d};
inline const juce::Colour cardHovered{0xff1e2025};
inline const juce::Colour cardSelected{0xff23262c};
inline const juce::Colour buttonTop{0xff2a2d33};
inline const juce::Colour buttonBottom{0xff17191c};

// The WCAG AA contrast for text.
inline constexpr double kReadableContrast = 4.5;

// The WCAG contrast ratio (1 to 21) of a text colour, composed over its
// background by its alpha, against that background.
double contrast(juce::Colour text, juce::Colour background);

// The colour itself when it reaches kReadableContrast on the background,
// else the nearest lighter shade that does (a category's accent as text).
juce::Colour readableOn(juce::Colour colour, juce::Colour background);

inline constexpr int kNumPrismStops = 9;

// The colour of controller section s (0-8); s is clamped to that range.
juce::Colour section(int s);

// The value ramp from deep blue through teal, green, yellow and orange to
// dark red: t = 0 is the first stop, t = 1 the last, values outside 0-1 are
// clamped, and between stops the colour is interpolated.
juce::Colour prism(float t);

// One of the nine stops of the ramp, i clamped to 0-8.
juce::Colour prismStop(int i);

// The editor's typeface at the given height: "Avenir Next" (Medium, or
// Demi Bold when bold) where the system has that family with all the styles
// the editor uses; otherwise Inter, carried in the program (Medium, or
// SemiBold when bold), so the layout's widths are the same on every machine.
juce::Font font(float height, bool bold);

// The light cut of the same family: "Avenir Next" Ultra Light, or Inter
// ExtraLight.
juce::Font light(float height);

// `font` with extra space between its letters (a share of the height).
juce::Font kerned(juce::Font font, float kerning);

// True when the fonts above come from the system's "Avenir Next".
bool usesSystemFamily();

} // namespace pl::theme
