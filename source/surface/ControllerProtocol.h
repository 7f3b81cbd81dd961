#pragma once

// What the program sends to the Quorvane Controller: display rows and the
// heartbeat, as system-exclusive messages that start with the controller's
// id (surface/ControllerMessages.h holds the id and what the device sends).

#include "surface/ControllerLayout.h"
#include "surface/ControllerMessages.h"

#include <cstdint>

namespace pl
{

inline constexpr std::uint8_t kDisplayRowCommand = 0x01;
inline constexpr std::uint8_t kHeartbeatCommand = 0x02;

// Displays 0-14 are 128 x 32 (four pages of eight rows); the main display
// (ControllerLayout.h) is 128 x 64 (eight pages).
inline constexpr int kRowBytes = 128;

// A row travels in groups of seven bytes, each group led by a byte that
// carries their top bits: 18 full groups and one of two bytes.
inline constexpr int kRowGroupSize = 7;
inline constexpr int kPackedRowBytes = 147;
// Id, command, display, page and the packed row: the SysEx data of a row.
inline constexpr int kDisplayRowMessageSize = kControllerSysExHeaderSize + 2 + kPackedRowBytes;

constexpr int pagesOfDisplay(int display) noexcept
{
    return display == kMainDisplay ? 8 : 4;
}

constexpr bool isValidRow(int display, int page) noexcept
{
    return display >= 0 && display < kNumDisplays && page >= 0 && page < pagesOfDisplay(display);
}

// Packs the 128 bytes of one page into the 147 7-bit bytes the device takes.
void packRow(const std::uint8_t* row, std::uint8_t* packed) noexcept;

} // namespace pl
