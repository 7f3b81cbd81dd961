#pragma once

// The controller's sixteen screens: what each display shows, drawn from one
// frame's SurfaceView and the look-ups of a ScreenSources. Nothing here keeps
// state between frames, so the same view always draws the same pixels.
//
// Display 0 is the page selector, 1-8 the page's pots (or mod-matrix slots),
// 9-12 the four-pot bank, 13 the patch category, 14 the patch and 15 the
// main display.

#include "surface/OledCanvas.h"
#include "surface/ScreenModel.h"

namespace pl::screens
{

// Clears the canvas, draws in colour 1 and draws the display's screen.
// Displays outside 0-15 stay blank.
void render(int display, OledCanvas& canvas, const SurfaceView& view, const ScreenSources& sources);

// Display 0: section, page title, page position, section switch badge,
// section strip and page dots.
void drawPageScreen(OledCanvas& canvas, const SurfaceView& view, const ScreenSources& sources);

// A parameter display (1-12) for a table position (-1: an empty pot), under
// a title (the page's or the bank's).
void drawParamScreen(OledCanvas& canvas, int display, int param, const juce::String& title,
                     const SurfaceView& view, const ScreenSources& sources);

// Displays 1-8 on a mod-matrix page: the slot's route and the page's column.
void drawModSlotScreen(OledCanvas& canvas, int display, const SurfaceView& view,
                       const ScreenSources& sources);

// Display 13 and display 14.
void drawCategoryScreen(OledCanvas& canvas, const SurfaceView& view, const ScreenSources& sources);
void drawPatchScreen(OledCanvas& canvas, const SurfaceView& view, const ScreenSources& sources);

// Display 15: the mode's screen, or in home mode a showing overlay.
void drawMenu(OledCanvas& canvas, const SurfaceView& view, const ScreenSources& sources);

// The marker showing where a pot physically stands while it has not picked
// up its parameter's value; nothing in JUMP mode or when the pot is not off.
void drawPickupMarker(OledCanvas& canvas, int pot, const SurfaceView& view);

} // namespace pl::screens
