/*
 * Decides in each pass which display rows go out, and in what order. pass() handles resync and the
 * heartbeat, refills the credit, orders the displays and hands each to sendChanged() while credit
 * lasts; slowRefresh() then may repeat one row. Both senders rely on lastSent, whose rows count
 * only while their valid flag is set.
 */
#include "surface/DisplayTransfer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace pl
{

std::int64_t DisplayTransfer::ticksOf(double ms) noexcept
{
    constexpr double kLimitMs = 1.0e15;
    // The negated comparison is also true for NaN, which therefore lands at the low end. The limit
    // gives 1e18 ticks, which still fits 64 bits.
    if (!(ms > -kLimitMs)) return -(std::int64_t)kLimitMs * kTicksPerMs;
    if (!(ms < kLimitMs)) return (std::int64_t)kLimitMs * kTicksPerMs;
    return std::llround(ms * (double)kTicksPerMs);
}

void DisplayTransfer::refreshRow(int position, int& display, int& page) noexcept
{
    // The second modulo brings negative positions into range: -1 becomes 67, the last display's
    // page 7.
    position = ((position % kRefreshPositions) + kRefreshPositions) % kRefreshPositions;
    if (position < 60)
    {
        display = position / 4;
        page = position % 4;
    }
    else
    {
        display = kNumDisplays - 1;
        page = position - 60;
    }
}

int DisplayTransfer::sendChanged(int display, const std::uint8_t* frame, Output& output)
{
    int count = 0;
    for (int page = 0; page < pagesOf(display); ++page)
    {
        const auto* row = frame + page * kRowBytes;
        auto* copy = lastSent[(size_t)display].data() + page * kRowBytes;
        auto& isValid = valid[(size_t)display][(size_t)page];
        if (isValid && std::memcmp(row, copy, kRowBytes) == 0) continue;
        output.sendRow(display, page, row);
        std::memcpy(copy, row, kRowBytes);
        isValid = true;
        ++count;
    }
    sentCount.fetch_add(count);
    return count;
}

void DisplayTransfer::slowRefresh(double now, Output& output)
{
    if (now - refreshTime < kRefreshMs) return;
    refreshTime = now;
    int display = 0, page = 0;
    refreshRow(refreshIndex, display, page);
    refreshIndex = (refreshIndex + 1) % kRefreshPositions;
    // A row not yet valid has no copy worth repeating; sendChanged() will send it, and the walk
    // has already moved on.
    if (!valid[(size_t)display][(size_t)page]) return;
    output.sendRow(display, page, lastSent[(size_t)display].data() + page * kRowBytes);
    sentCount.fetch_add(1);
}

void DisplayTransfer::pass(const Situation& s, const Frames& frames, Output& output)
{
    // Ports that reopened may lead to a device that was switched off
    // meanwhile: it has forgotten everything.
    if (s.generation != lastGeneration)
    {
        lastGeneration = s.generation;
        resync.store(true);
    }
    // Reading and clearing in one step keeps a request that another thread makes meanwhile for the
    // next pass.
    if (resync.exchange(false))
        for (auto& pages : valid)
            pages.fill(false);

    if (s.now - heartbeatTime >= kHeartbeatMs)
    {
        output.sendHeartbeat();
        heartbeatTime = s.now;
    }

    const auto now = ticksOf(s.now);
    // A clock that steps back earns nothing, and a long pause earns at most the burst.
    budget = std::min(budget + std::max(now - budgetTime, (std::int64_t)0), kBurstTicks);
    budgetTime = now;

    // This pass's order: the first part (the pot being turned, the main
    // display while it is busy, the page display), then every display in
    // turn from where the last pass stopped.
    const int potDisplay =
        s.lastPot >= 0 && s.now - s.lastPotTime < kPotFirstMs ? displayOfPot(s.lastPot) : -1;
    std::array<int, kNumDisplays> order{};
    std::array<bool, kNumDisplays> taken{};
    int count = 0, firstPart = 0;
    const auto add = [&](int display)
    {
        if (taken[(size_t)display]) return;
        taken[(size_t)display] = true;
        order[(size_t)count++] = display;
    };
    if (potDisplay >= 0 && priorityStreak <= kMaxPotStreak) add(potDisplay);
    if (s.mainFirst) add(kNumDisplays - 1);
    add(0);
    firstPart = count;
    for (int k = 0; k < kNumDisplays; ++k)
        add((roundRobinStart + k) % kNumDisplays);

    for (int k = 0; k < count && budget > 0; ++k)
    {
        const int display = order[(size_t)k];
        const int sent = sendChanged(display, frames[(size_t)display], output);
        // With 10 ticks left, eight rows at 10000 each leave -79990, so nothing changed goes out
        // for about 80 ms.
        budget -= sent * kTicksPerRow; // may go below zero: a display's rows go together
        if (sent == 0) continue;
        const bool fromFirstPart = k < firstPart;
        // Another display sending later in the same pass also resets the streak.
        priorityStreak = display == potDisplay && fromFirstPart ? priorityStreak + 1 : 0;
        // The last display to send outside the first part sets where the next pass starts.
        if (!fromFirstPart) roundRobinStart = (display + 1) % kNumDisplays;
    }

    slowRefresh(s.now, output);
}

} // namespace pl
