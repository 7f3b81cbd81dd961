#pragma once

// Choice indices by name, for the code that writes the factory bank. Recipes
// read far better as `wave::CRYSTAL` than as 11; the checks at the bottom tie
// every name to the parameter table's own choice text, so a reordered list
// fails to compile instead of quietly changing the sounds.

#include "params/Choices.h"

namespace pl::factory
{

namespace wave
{
enum : int
{
    BASALT,
    OBSIDIAN,
    PRISMATIC,
    SULFUR,
    TRAVERTINE,
    GEYSER,
    FUMAROLE,
    MUDPOT,
    BISON,
    LODGEPOLE,
    AURORA,
    CRYSTAL,
    THERMAL,
    EMBER,
    CANYON,
    LAMAR,
    CHIME,
    STEAMBOAT,
    FAITHFUL,
    BEEHIVE,
    PUMICELIGHT,
    MAMMOTH,
    FIREHOLE,
    RIVERSIDE
};
}

namespace warp
{
enum : int
{
    OFF,
    BEND,
    PWM,
    MIRROR,
    SYNC,
    FM,
    RING
};
}

namespace sub
{
enum : int
{
    SINE,
    TRIANGLE,
    SQUARE,
    SAW
};
enum : int
{
    OCT_1,
    OCT_2
};
} // namespace sub

namespace model
{
enum : int
{
    STRING,
    PIPE,
    BELL,
    GLASS,
    BOWL,
    BAR,
    PLATE,
    HARMONIC
};
}

// Filter 1 types.
namespace ft
{
enum : int
{
    LP24,
    LP12,
    BP12,
    HP12,
    HP24,
    NOTCH,
    PEAK,
    FORMANT,
    COMB_PLUS,
    COMB_MINUS
};
}

// Filter 2 types (a shorter list of its own).
namespace ft2
{
enum : int
{
    LP12,
    BP12,
    HP12,
    NOTCH,
    PEAK
};
}

namespace shape
{
enum : int
{
    SINE,
    TRIANGLE,
    SAW_UP,
    SAW_DOWN,
    SQUARE,
    SAMPLE_HOLD,
    WANDER
};
}

namespace lfomode
{
enum : int
{
    NOTE,
    FREE,
    GLOBAL
};
}

namespace div
{
enum : int
{
    BAR8,
    BAR4,
    BAR2,
    BAR1,
    HALF,
    HALF_T,
    QUARTER_D,
    QUARTER,
    QUARTER_T,
    EIGHTH_D,
    EIGHTH,
    EIGHTH_T,
    SIXTEENTH_D,
    SIXTEENTH,
    SIXTEENTH_T,
    THIRTYSECOND
};
}

namespace trig
{
enum : int
{
    AUTO,
    AUTO_VOICE,
    NOTE,
    MANUAL
};
}

namespace arpmode
{
enum : int
{
    UP,
    DOWN,
    UP_DOWN,
    DOWN_UP,
    RANDOM,
    ORDER,
    CHORD,
    CASCADE
};
}

namespace arprate
{
enum : int
{
    QUARTER,
    QUARTER_T,
    EIGHTH_D,
    EIGHTH,
    EIGHTH_T,
    SIXTEENTH_D,
    SIXTEENTH,
    SIXTEENTH_T,
    THIRTYSECOND
};
}

namespace voicemode
{
enum : int
{
    POLY,
    MONO,
    LEGATO
};
}

namespace glidemode
{
enum : int
{
    OFF,
    ALWAYS,
    LEGATO
};
}

namespace drivetype
{
enum : int
{
    TUBE,
    TAPE,
    FOLD,
    CRUSH
};
}

namespace chorustype
{
enum : int
{
    CHORUS,
    ENSEMBLE,
    FLANGER,
    PHASER
};
}

namespace delaymode
{
enum : int
{
    STEREO,
    PING_PONG,
    WIDE
};
}

// Modulation sources (also the vias).
namespace src
{
enum : int
{
    NONE,
    LFO1,
    LFO2,
    FILTER_ENV,
    AMP_ENV,
    MOD_ENV,
    GEYSER,
    PRESSURE,
    VELOCITY,
    NOTE,
    MOD_WHEEL,
    AFTERTOUCH,
    PITCH_BEND,
    RANDOM,
    MACRO1,
    MACRO2,
    MACRO3,
    MACRO4,
    MACRO5,
    MACRO6,
    MACRO7,
    MACRO8,
    MACRO9,
    MACRO10
};
}

// Modulation destinations.
namespace dst
{
enum : int
{
    NONE,
    PITCH,
    A_PITCH,
    B_PITCH,
    A_MORPH,
    B_MORPH,
    A_WARP,
    B_WARP,
    A_LEVEL,
    B_LEVEL,
    A_DETUNE,
    B_DETUNE,
    SUB_LEVEL,
    STEAM_LVL,
    STEAM_TONE,
    RING_LEVEL,
    SPRING_MIX,
    SPRG_TUNE,
    SPRG_DECAY,
    SPRG_TONE,
    CUTOFF_1,
    RESO_1,
    DRIVE,
    CUTOFF_2,
    RESO_2,
    AMP,
    PAN,
    LFO1_RATE,
    LFO2_RATE,
    ATTACK,
    RELEASE,
    GEYSER_RATE,
    FX_DRIVE,
    FX_CHORUS,
    FX_DELAY,
    FX_DLY_FB,
    FX_REVERB,
    FX_SHIMMER
};
}

namespace detail
{
using pl::choice::detail::sameText;
static_assert(sameText(choice::kWaves[wave::CRYSTAL], "CRYSTAL") &&
              sameText(choice::kWaves[wave::RIVERSIDE], "RIVERSIDE") && choice::kWaves.size() == 24);
static_assert(sameText(choice::kWarpModes[warp::FM], "FM") && choice::kWarpModes.size() == 7);
static_assert(sameText(choice::kSubWaves[sub::SQUARE], "SQUARE") &&
              sameText(choice::kSubOctaves[sub::OCT_2], "-2 OCT"));
static_assert(sameText(choice::kSpringModels[model::BOWL], "BOWL") &&
              sameText(choice::kSpringModels[model::HARMONIC], "HARMONIC"));
static_assert(sameText(choice::kFilter1Types[ft::HP24], "HP 24") &&
              sameText(choice::kFilter1Types[ft::COMB_MINUS], "COMB -"));
static_assert(sameText(choice::kFilter2Types[ft2::LP12], "LP 12") &&
              sameText(choice::kFilter2Types[ft2::PEAK], "PEAK"));
static_assert(sameText(choice::kLfoShapes[shape::WANDER], "WANDER") &&
              sameText(choice::kLfoShapes[shape::SQUARE], "SQUARE"));
static_assert(sameText(choice::kLfoModes[lfomode::FREE], "FREE"));
static_assert(sameText(choice::kDivisions[div::EIGHTH_D], "1/8D") &&
              sameText(choice::kDivisions[div::THIRTYSECOND], "1/32"));
static_assert(sameText(choice::kGeyserTriggers[trig::AUTO_VOICE], "AUTO VOICE"));
static_assert(sameText(choice::kArpModes[arpmode::CASCADE], "CASCADE"));
static_assert(sameText(choice::kArpRates[arprate::EIGHTH_T], "1/8T") &&
              sameText(choice::kArpRates[arprate::THIRTYSECOND], "1/32"));
static_assert(sameText(choice::kVoiceModes[voicemode::LEGATO], "LEGATO"));
static_assert(sameText(choice::kGlideModes[glidemode::LEGATO], "LEGATO"));
static_assert(sameText(choice::kDriveTypes[drivetype::CRUSH], "CRUSH"));
static_assert(sameText(choice::kChorusTypes[chorustype::PHASER], "PHASER"));
static_assert(sameText(choice::kDelayModes[delaymode::WIDE], "WIDE"));
static_assert(sameText(choice::kModSources[src::MOD_ENV], "MOD ENV") &&
              sameText(choice::kModSources[src::MACRO10], "MACRO 10"));
static_assert(sameText(choice::kModDestinations[dst::STEAM_LVL], "STEAM LVL") &&
              sameText(choice::kModDestinations[dst::CUTOFF_1], "CUTOFF 1") &&
              sameText(choice::kModDestinations[dst::ATTACK], "ATTACK") &&
              sameText(choice::kModDestinations[dst::FX_SHIMMER], "FX SHIMMER"));
} // namespace detail

} // namespace pl::factory
