#pragma once

// What the controller's sixteen screens are drawn from. The surface copies
// its own state and the processor's into a SurfaceView once per frame, and
// answers the few look-ups a screen makes on demand through ScreenSources.
// The drawing code (SurfaceScreens) sees nothing else: it never touches the
// processor or the audio thread, and tests drive it with a fake source.

#include "params/Params.h"
#include "params/ValueFormat.h"
#include "surface/SurfaceTables.h"

#include <juce_core/juce_core.h>

#include <array>

namespace pl
{

// The main display's modes.
inline constexpr int kModeHome = 0;
inline constexpr int kModeMenu = 1;
inline constexpr int kModeSave = 2;
inline constexpr int kModeBrowse = 3;
inline constexpr int kModeAbout = 4;

// Overlay kinds on the main display.
inline constexpr int kOverlayText = 0;
inline constexpr int kOverlayMixer = 1;
inline constexpr int kOverlayMacro = 2;
inline constexpr int kOverlayEruption = 3;

// One frame's worth of surface state, copied by value.
struct SurfaceView
{
    // Pages and banks.
    int section = 0; // 0-8
    int page = 0;    // index into pages()
    int bank = 0;    // four-pot bank 0-3 of pots 9-12
    int takeover = kTakeoverScale;

    // Main display.
    int mode = kModeHome;
    int menuCursor = 0;    // 0-6, into kMenuItems
    int saveOverwrite = 0; // 1: OVERWRITE chosen on the save screen

    // Browsing. A preview is pending while browseIndex >= 0; categoryBrowse
    // says it came from the category pot.
    int browseCategory = -1;
    int browseIndex = -1;
    bool categoryBrowse = false;

    // The overlay as it stands this frame: showing is false once it expired
    // (the surface decides that under its overlay lock).
    struct Overlay
    {
        bool showing = false;
        juce::String title;
        juce::String text;
        int kind = kOverlayText;
        int index = -1;
    };
    Overlay overlay;

    int lastPot = -1; // the pot moved last, -1 when none

    // What the pickup marker needs of each pot (0-29).
    struct Pot
    {
        bool hasTarget = false; // the pot drives a parameter (potTarget >= 0)
        int position = -1;      // physical position 0-127, -1 unknown
        float norm = 0.0f;      // potNorm: where the target's value sits, 0-1
    };
    std::array<Pot, kNumPots> pots{};

    // Meters, copied from the engine at most every 40 ms.
    std::array<float, 32> voiceLevels{}; // amp envelope of voice slots 0-31
    float peak = 0.0f;                   // larger of the two output peaks
    float geyserOutput = 0.0f;           // 0 while the geyser is off
    float phase = 0.0f;                  // animation phase, +0.4 per meters copy

    bool hold = false; // the engine's hold (latch) state
    bool highQuality = true;
    bool comparing = false;
    bool edited = false; // the current patch changed since loading

    // The current patch, copied under the processor's lock.
    struct Patch
    {
        juce::String name;
        int category = 0;
        int index = -1; // position in its category, -1 unknown
        bool isUser = false;
        std::array<juce::String, kNumMacros> macroNames;
    };
    Patch patch;

    int factoryPatchCount = 0;
};

// Look-ups the screens make while drawing. Called on the drawing thread;
// implementations must be safe there (atomics, short locks).
class ScreenSources
{
public:
    virtual ~ScreenSources() = default;

    // A parameter's plain value now (table position 0-241).
    virtual float value(int param) const = 0;

    // The value's display text. The default is the program's one formatter.
    virtual juce::String format(int param, float plainValue, bool compact) const
    {
        return formatValue(params()[(size_t)param], plainValue, compact);
    }

    // Patches in a category (0-16); 0 for an unknown category.
    virtual int patchCount(int category) const = 0;

    // The library's name for (category, index); empty when there is none.
    virtual juce::String patchName(int category, int index) const = 0;

    // One morph frame (0-31) of a wavetable (0-23) at 256 samples a frame
    // (the bank's level 4), or nullptr when it is not available yet.
    virtual const float* waveFrame(int table, int frame) const = 0;
};

} // namespace pl
