#pragma once

// Short names for the choice lists, for the code that writes the factory
// bank: recipes read far better as `wave::kCrystal` or `ft::kHp24` than as
// choice::filter1::kHp24 or 4. Each is the parameter table's own list
// (params/Choices.h), so a name cannot drift from its text.

#include "params/Choices.h"

namespace pl::factory
{

namespace wave = choice::wave;
namespace warp = choice::warp;
namespace sub = choice::sub;         // the sub oscillator's waves and octaves
namespace model = choice::spring;    // the Spring's resonator models
namespace ft = choice::filter1;      // filter 1 types
namespace ft2 = choice::filter2;     // filter 2 types (a shorter list of its own)
namespace shape = choice::lfo;       // LFO shapes
namespace lfomode = choice::lfo;     // LFO modes
namespace div = choice::division;    // note divisions
namespace trig = choice::geyser;     // the geyser's triggers
namespace arpmode = choice::arp;     // arpeggiator modes
namespace arprate = choice::arp;     // arpeggiator rates
namespace voicemode = choice::voice; // poly, mono, legato
namespace glidemode = choice::voice; // glide modes
namespace drivetype = choice::drive;
namespace chorustype = choice::chorus;
namespace delaymode = choice::delay;
namespace src = choice::mod; // modulation sources (also the vias)
namespace dst = choice::mod; // modulation destinations

} // namespace pl::factory
