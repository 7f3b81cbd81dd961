#pragma once

// The seventeen patch categories: the sixteen of the factory bank, in bank
// order, then User. A category is an int everywhere in the program.

#include <array>

namespace pl
{

inline constexpr int kNumFactoryCategories = 16;
inline constexpr int kUserCategory = 16;
inline constexpr int kNumCategories = 17;

// The display names. Patch files store the category by this name and searches
// match against it, so a rewording would orphan stored files.
inline constexpr std::array<const char*, kNumCategories> kCategoryNames{"Pads",
                                                                        "Atmospheres",
                                                                        "Keys",
                                                                        "Bells & Mallets",
                                                                        "Plucks",
                                                                        "Bass",
                                                                        "Leads",
                                                                        "Strings & Brass",
                                                                        "Arps & Sequences",
                                                                        "Textures",
                                                                        "Drones",
                                                                        "Soundscapes & FX",
                                                                        "Voices & Choirs",
                                                                        "Percussion",
                                                                        "Chords & Stabs",
                                                                        "Cinematic",
                                                                        "User"};

// Short labels for the controller's small displays.
inline constexpr std::array<const char*, kNumCategories> kCategoryShort{
    "PADS",     "ATMOSPHERE", "KEYS", "BELLS",  "PLUCKS",     "BASS",  "LEADS",     "STRINGS", "ARPS",
    "TEXTURES", "DRONES",     "FX",   "VOICES", "PERCUSSION", "STABS", "CINEMATIC", "USER"};

} // namespace pl
