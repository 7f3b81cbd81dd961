#pragma once

// The small pictures in the right-hand corner of a parameter display
// (x 80-127, y 10-25): the oscillator's wave, an envelope, a filter's
// response, an LFO's shape, the geyser and the Spring's partials. Each reads
// its block's parameters through the sources.

#include "surface/OledCanvas.h"
#include "surface/ScreenModel.h"

#include <array>

namespace pl::screens
{

// The Spring's partial ratios by model, as the picture draws them (the
// modal models' rows are the resonator's own).
inline constexpr std::array<std::array<float, 8>, 8> kSpringPictureRatios{{
    {1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f, 8.0f},
    {1.0f, 3.0f, 5.0f, 7.0f, 9.0f, 11.0f, 13.0f, 15.0f},
    {0.5f, 1.0f, 1.19f, 1.5f, 2.0f, 2.51f, 2.66f, 3.01f},
    {1.0f, 2.32f, 4.25f, 6.63f, 9.38f, 12.53f, 16.05f, 19.96f},
    {1.0f, 1.004f, 2.73f, 2.745f, 5.18f, 5.205f, 8.47f, 8.51f},
    {1.0f, 3.99f, 9.94f, 17.5f, 26.2f, 36.5f, 48.7f, 62.0f},
    {1.0f, 1.58f, 2.0f, 2.24f, 2.55f, 2.92f, 3.16f, 3.54f},
    {1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f, 8.0f},
}};

// True when a parameter's display carries a picture.
bool hasPicture(int param) noexcept;

// Draws the picture belonging to the parameter, if any.
void drawPicture(OledCanvas& canvas, int param, const ScreenSources& sources);

void drawWave(OledCanvas& canvas, int firstParam, const ScreenSources& sources);
void drawEnvelope(OledCanvas& canvas, int firstParam, int editedParam, const ScreenSources& sources);
void drawFilterResponse(OledCanvas& canvas, bool secondFilter, const ScreenSources& sources);
void drawLfo(OledCanvas& canvas, int shape);
void drawGeyser(OledCanvas& canvas, const ScreenSources& sources);
void drawSpring(OledCanvas& canvas, const ScreenSources& sources);

// Clears every second column, x = 80, 82, ..., 126, over rows top to bottom:
// the picture of a switched-off block.
void hatch(OledCanvas& canvas, int top, int bottom);

} // namespace pl::screens
