#pragma once

// The Quorvane Controller as the program knows it, in one place: its thirty
// pots and what each group of them is for, its sixteen displays, and its
// buttons by the number each sends. The surface, the editor's replica, the
// stand-in controller tool and the fuzzers all read it from here.

#include "params/ParamIds.h"

namespace pl
{

inline constexpr int kNumPots = 30;
inline constexpr int kNumDisplays = 16;

// Displays 0-14 sit above their pots (display n over pot n); display 15 is
// the main one, twice as tall.
inline constexpr int kMainDisplay = 15;

// A run of pots that do one job: pots first .. first + count - 1.
struct PotGroup
{
    int first;
    int count;

    constexpr bool contains(int pot) const noexcept { return pot >= first && pot < first + count; }
    // The pot's place in its group, 0 for the first.
    constexpr int indexOf(int pot) const noexcept { return pot - first; }
};

inline constexpr PotGroup kPageSelectorPot{0, 1}; // chooses the page
inline constexpr PotGroup kPagePots{1, 8};        // the page's eight parameters
inline constexpr PotGroup kBankPots{9, 4};        // the four-pot bank FLT / ENV steps through
inline constexpr PotGroup kCategoryPot{13, 1};    // browses the categories
inline constexpr PotGroup kPatchPot{14, 1};       // browses the patches of a category
inline constexpr PotGroup kMixerPots{15, 5};      // the source levels
inline constexpr PotGroup kMacroPots{20, 10};     // the ten macros, in order
static_assert(kMacroPots.first + kMacroPots.count == kNumPots, "the macros are the last pots");
static_assert(kMacroPots.count == kNumMacros, "one pot per macro");

// Where a pot points when it drives no parameter (a parameter's index
// otherwise): the page selector, the category and the patch browsers, or
// nothing at all.
inline constexpr int kNoTarget = -1;
inline constexpr int kPageSelectorTarget = -2;
inline constexpr int kCategoryTarget = -3;
inline constexpr int kPatchTarget = -4;
inline constexpr int kFirstMacroParam = pid::macro1; // macro pot n drives kFirstMacroParam + n

// The buttons, named as they are printed, numbered as they send (the
// control change number is the button number).
namespace button
{
inline constexpr int kFirst = 2;
inline constexpr int kFirstSection = 2; // buttons 2-10: the nine sections, in order
inline constexpr int kHold = 11;
inline constexpr int kOnOff = 12;
inline constexpr int kPage = 13;
inline constexpr int kVoice = 14;
inline constexpr int kGlide = 15;
inline constexpr int kMenu = 16;
inline constexpr int kBack = 17;
inline constexpr int kFltEnv = 18; // steps the bank of pots 9-12
inline constexpr int kArp = 19;
inline constexpr int kSave = 20;
inline constexpr int kErupt = 21;
inline constexpr int kMutate = 22;
inline constexpr int kCompare = 23;
inline constexpr int kUndo = 24;
inline constexpr int kLast = 24;
} // namespace button

} // namespace pl
