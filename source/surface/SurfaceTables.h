#pragma once

// The controller's fixed assignments that are not pages: the parameters of
// the four-pot banks of pots 9-12 and of the mixer pots 15-19, and the main
// display's menu. Input and screens both index these, so they live here
// once; which pot does what is ControllerLayout.h's.

#include "params/ParamIds.h"
#include "surface/ControllerLayout.h"

#include <array>

namespace pl
{

// Pots 9-12: four banks of four parameters, stepped through with FLT / ENV.
inline constexpr int kNumFeBanks = 4;
inline constexpr std::array<std::array<int, 4>, kNumFeBanks> kFeParams{{
    {pid::f1_cutoff, pid::f1_reso, pid::f1_env, pid::f1_drive},
    {pid::fe_a, pid::fe_d, pid::fe_s, pid::fe_r},
    {pid::amp_a, pid::amp_d, pid::amp_s, pid::amp_r},
    {pid::me_a, pid::me_d, pid::me_s, pid::me_r},
}};
inline constexpr std::array<const char*, kNumFeBanks> kFePageNames{"FILTER", "FILTER ENV", "AMP ENV",
                                                                   "MOD ENV"};

// Pots 15-19: the source levels, shown on the main display's mixer overlay.
inline constexpr int kNumMixerPots = kMixerPots.count;
inline constexpr std::array<int, kNumMixerPots> kMixerParams{pid::a_level, pid::b_level, pid::sub_level,
                                                             pid::st_level, pid::sp_mix};
inline constexpr std::array<const char*, kNumMixerPots> kMixerNames{"OSC A", "OSC B", "SUB", "STEAM",
                                                                    "SPRING"};

// The main display's menu, in cursor order.
inline constexpr int kNumMenuItems = 7;
inline constexpr std::array<const char*, kNumMenuItems> kMenuItems{
    "SAVE PATCH", "INIT PATCH", "RANDOMIZE", "PANIC", "QUALITY", "TAKEOVER", "ABOUT"};

// Takeover modes of a pot that does not match its parameter's value.
inline constexpr int kTakeoverJump = 0;
inline constexpr int kTakeoverScale = 1;
inline constexpr int kTakeoverPickup = 2;

} // namespace pl
