#pragma once

// Table positions of the parameters by id, for code that reads a snapshot or a
// patch's values. The numbers come from the rows' places in ParamTable.h and
// are fixed: a position never changes meaning.

#include "params/ParamTable.h"

namespace pl
{

namespace pid
{
// One id a row, numbered by its place in the table.
#define PL_PARAM_ID(kind, id, ...) id,
enum : int
{
    PL_PARAM_TABLE(PL_PARAM_ID)
};
#undef PL_PARAM_ID
} // namespace pid

#define PL_PARAM_COUNT(...) +1
inline constexpr int kNumParams = 0 PL_PARAM_TABLE(PL_PARAM_COUNT);
#undef PL_PARAM_COUNT

inline constexpr int kNumModSlots = 16;
inline constexpr int kNumMacros = 10;

static_assert(pid::m1_src + 4 * kNumModSlots == pid::macro1,
              "the matrix slots lie between m1_src and macro1");
static_assert(pid::macro1 + kNumMacros == pid::arp_on, "the macros lie between macro1 and arp_on");

namespace pid
{
// Matrix slot s (0-based) occupies four consecutive rows: source, via, destination, amount.
constexpr int modSlotSource(int slot)
{
    return m1_src + 4 * slot;
}
constexpr int modSlotVia(int slot)
{
    return m1_via + 4 * slot;
}
constexpr int modSlotDest(int slot)
{
    return m1_dst + 4 * slot;
}
constexpr int modSlotAmount(int slot)
{
    return m1_amt + 4 * slot;
}
constexpr int macro(int k)
{
    return macro1 + k;
} // k 0-based
} // namespace pid

} // namespace pl
