// The display transfer on its own: which rows go to the device, in what
// order, within what budget, and what is sent again without being asked.
// Times are milliseconds on a clock the test sets; 100 rows a second is 0.1
// row per millisecond.

#include "surface/DisplayTransfer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <set>
#include <utility>
#include <vector>

namespace
{

using pl::DisplayTransfer;

struct Row
{
    int display, page;
    bool operator==(const Row&) const = default;
};

class Recorder : public DisplayTransfer::Output
{
public:
    void sendRow(int display, int page, const std::uint8_t*) override { rows.push_back({display, page}); }
    void sendHeartbeat() override { ++heartbeats; }

    // The displays in the order their rows went out, each run of one display once.
    std::vector<int> displays() const
    {
        std::vector<int> order;
        for (const auto& r : rows)
            if (order.empty() || order.back() != r.display) order.push_back(r.display);
        return order;
    }

    std::vector<Row> rows;
    int heartbeats = 0;
};

constexpr int pagesOf(int display)
{
    return display == 15 ? 8 : 4;
}

struct TransferRig
{
    TransferRig()
    {
        for (int d = 0; d < 16; ++d)
            frames[(size_t)d].fill((std::uint8_t)(d + 1));
    }

    DisplayTransfer::Frames pointers() const
    {
        DisplayTransfer::Frames p{};
        for (int d = 0; d < 16; ++d)
            p[(size_t)d] = frames[(size_t)d].data();
        return p;
    }

    // Changes the first `count` pages of a display.
    void change(int display, int count)
    {
        for (int page = 0; page < count; ++page)
            ++frames[(size_t)display][(size_t)page * 128 + 5];
    }

    Recorder pass(double now, int lastPot = -1, double lastPotTime = 0.0, bool mainFirst = false,
                  std::uint64_t generation = 0)
    {
        Recorder out;
        DisplayTransfer::Situation s;
        s.now = now;
        s.generation = generation;
        s.lastPot = lastPot;
        s.lastPotTime = lastPotTime;
        s.mainFirst = mainFirst;
        transfer.pass(s, pointers(), out);
        time = now;
        return out;
    }

    // Every row sent and valid, the budget full again, the slow refresh just run.
    void syncAll()
    {
        for (int k = 0; k < 10; ++k)
            pass(time + 1000.0);
    }

    // Exactly 40 changed rows in ten displays of four pages, sent in one
    // pass with a full budget: the budget ends at exactly 0.
    void drainBudget()
    {
        syncAll();
        for (int d = 1; d <= 10; ++d)
            change(d, 4);
        const auto out = pass(time + 1000.0);
        ASSERT_EQ(out.rows.size(), 40u + 1u) << "forty changed rows and one slow-refresh row";
        ASSERT_DOUBLE_EQ(transfer.getBudget(), 0.0);
    }

    std::array<std::array<std::uint8_t, 1024>, 16> frames{};
    DisplayTransfer transfer;
    double time = 0.0;
};

TEST(DisplayTransfer, ADisplaysRowsGoTogetherEvenPastTheBudget)
{
    TransferRig rig;
    rig.drainBudget();
    const double t = rig.time;

    // 5 ms refill 0.5 row: three changed rows of one display all go.
    rig.change(11, 3);
    auto out = rig.pass(t + 5.0);
    EXPECT_EQ(out.rows, (std::vector<Row>{{11, 0}, {11, 1}, {11, 2}}));
    EXPECT_NEAR(rig.transfer.getBudget(), -2.5, 1e-9);

    // Nothing more until the budget is above zero again: -2.5 + 2.0 = -0.5.
    rig.change(12, 1);
    out = rig.pass(t + 25.0);
    EXPECT_TRUE(out.rows.empty());
    EXPECT_NEAR(rig.transfer.getBudget(), -0.5, 1e-9);
    out = rig.pass(t + 35.0);
    EXPECT_EQ(out.rows, (std::vector<Row>{{12, 0}}));
    EXPECT_NEAR(rig.transfer.getBudget(), -0.5, 1e-9);
}

TEST(DisplayTransfer, ABudgetOfExactlyNothingSendsNothing)
{
    // Refills of a fraction of a row that add up to exactly what was spent
    // (0.55 earned, one row sent, 0.45 earned) leave nothing; summed in
    // floating point they left 5.6e-17, on which a whole display went out.
    TransferRig rig;
    rig.drainBudget();
    const double t = rig.time;
    rig.change(11, 1);
    EXPECT_EQ(rig.pass(t + 5.5).rows, (std::vector<Row>{{11, 0}}));
    rig.change(12, 4);
    EXPECT_TRUE(rig.pass(t + 10.0).rows.empty());
    EXPECT_DOUBLE_EQ(rig.transfer.getBudget(), 0.0);
    EXPECT_EQ(rig.pass(t + 10.001).rows.size(), 4u) << "a microsecond's credit is above nothing";
}

TEST(DisplayTransfer, TheBudgetRefillsAtAHundredRowsASecondUpToForty)
{
    TransferRig rig;
    rig.syncAll();
    EXPECT_DOUBLE_EQ(rig.transfer.getBudget(), 40.0) << "a long rest fills it only to the burst";
    rig.drainBudget();
    const double t = rig.time;
    rig.pass(t + 123.0);
    EXPECT_NEAR(rig.transfer.getBudget(), 12.3, 1e-9);
    rig.pass(t + 1000.0);
    EXPECT_DOUBLE_EQ(rig.transfer.getBudget(), 40.0);
}

TEST(DisplayTransfer, UnchangedRowsAreNotSent)
{
    TransferRig rig;
    rig.syncAll();
    rig.change(4, 2);
    rig.change(15, 8);
    const auto out = rig.pass(rig.time + 100.0); // under 150 ms: no slow refresh in this pass
    std::set<std::pair<int, int>> rows;
    for (const auto& r : out.rows)
        rows.insert({r.display, r.page});
    EXPECT_EQ(out.rows.size(), 10u);
    EXPECT_EQ(rows,
              (std::set<std::pair<int, int>>{
                  {4, 0}, {4, 1}, {15, 0}, {15, 1}, {15, 2}, {15, 3}, {15, 4}, {15, 5}, {15, 6}, {15, 7}}));
}

TEST(DisplayTransfer, OrderIsTheTurnedPotThenTheBusyMainDisplayThenThePageDisplayThenTakingTurns)
{
    struct Case
    {
        int lastPot;
        double sincePot;
        bool mainFirst;
        std::vector<int> firstPart;
    };
    const std::vector<Case> cases{
        {5, 100.0, false, {5, 0}},     {5, 100.0, true, {5, 15, 0}},
        {22, 100.0, false, {15, 0}}, // pots above 15 show on the main display
        {22, 100.0, true, {15, 0}},  // ... which is then first only once
        {5, 1500.0, false, {0}},     // a pot moved 1500 ms ago no longer counts
        {5, 1499.0, true, {5, 15, 0}}, {-1, 0.0, true, {15, 0}},
        {-1, 0.0, false, {0}},         {0, 10.0, false, {0}},
    };
    for (const auto& c : cases)
    {
        TransferRig rig;
        rig.syncAll();
        const int start = rig.transfer.getRoundRobinStart();
        for (int d = 0; d < 16; ++d)
            rig.change(d, pagesOf(d));
        // 100 ms after the sync: the budget is full (40 rows) and the slow
        // refresh is not due.
        const double t = rig.time + 100.0;
        const auto order = rig.pass(t, c.lastPot, t - c.sincePot, c.mainFirst).displays();

        std::vector<int> expected = c.firstPart;
        for (int k = 0; k < 16; ++k)
        {
            const int d = (start + k) % 16;
            if (std::find(expected.begin(), expected.end(), d) == expected.end()) expected.push_back(d);
        }
        // Only as many displays as the 40-row budget reached.
        int budget = 40;
        size_t reached = 0;
        while (reached < expected.size() && budget > 0)
            budget -= pagesOf(expected[reached++]);
        expected.resize(reached);
        EXPECT_EQ(order, expected) << "pot " << c.lastPot << " main first " << c.mainFirst;
    }
}

TEST(DisplayTransfer, ATurnedPotGoesFirstTwicePassesInARowThenTakingTurnsHasOne)
{
    // Pot 3 turns all the time while other displays wait; each 40 ms pass
    // refills four rows, one display's worth.
    TransferRig rig;
    rig.drainBudget();
    for (int d = 4; d <= 14; ++d)
        rig.change(d, 4);
    std::vector<int> sent;
    std::vector<int> starts;
    for (int k = 1; k <= 9; ++k)
    {
        rig.change(3, 4);
        starts.push_back(rig.transfer.getRoundRobinStart());
        const double t = rig.time + 40.0;
        const auto out = rig.pass(t, 3, t - 10.0, false);
        ASSERT_FALSE(out.rows.empty());
        sent.push_back(out.rows.front().display);
    }
    // The round-robin part starts where the last one stopped; what it sends
    // there is the first display from that start with changes.
    const auto takingTurns = [&](int start)
    {
        for (int k = 0; k < 16; ++k)
            if (const int d = (start + k) % 16; d >= 3 && d <= 14) return d;
        return -1;
    };
    EXPECT_EQ(sent[0], 3);
    EXPECT_EQ(sent[1], 3);
    EXPECT_EQ(sent[2], takingTurns(starts[2]));
    EXPECT_EQ(sent[3], 3);
    EXPECT_EQ(sent[4], 3);
    EXPECT_EQ(sent[5], takingTurns(starts[5]));
    EXPECT_EQ(sent[6], 3);
    EXPECT_NE(sent[2], sent[5]) << "taking turns moves on";
}

TEST(DisplayTransfer, StreakAndTurnAreLeftAloneByDisplaysWithNothingToSend)
{
    TransferRig rig;
    rig.syncAll();
    const int start = rig.transfer.getRoundRobinStart();
    rig.change(7, 1);
    rig.pass(rig.time + 100.0, 7, rig.time + 90.0, true); // display 7 first, then 15 and 0 unchanged
    EXPECT_EQ(rig.transfer.getPriorityStreak(), 1);
    EXPECT_EQ(rig.transfer.getRoundRobinStart(), start);
    int other = 1;
    for (int k = 2; k < 16; ++k)
        if (other = (start + k) % 16; other != 0 && other != 7) break;
    rig.change(other, 1); // a display that is only ever sent in turn
    rig.pass(rig.time + 100.0);
    EXPECT_EQ(rig.transfer.getPriorityStreak(), 0) << "a display sent in turn ends the streak";
    EXPECT_NE(rig.transfer.getRoundRobinStart(), start);
}

TEST(DisplayTransfer, EveryRowGoesAgainAfterAResyncOrANewGeneration)
{
    for (const bool byGeneration : {false, true})
    {
        TransferRig rig;
        rig.syncAll();
        if (!byGeneration) rig.transfer.requestResync();
        std::set<std::pair<int, int>> rows;
        for (int k = 0; k < 4; ++k)
        {
            const auto out = rig.pass(rig.time + 1000.0, -1, 0.0, false, byGeneration ? 7 : 0);
            for (const auto& r : out.rows)
                rows.insert({r.display, r.page});
        }
        EXPECT_EQ(rows.size(), 68u) << (byGeneration ? "generation" : "resync");
        // Once: later passes send only the slow refresh's row.
        const auto out = rig.pass(rig.time + 1000.0, -1, 0.0, false, byGeneration ? 7 : 0);
        EXPECT_EQ(out.rows.size(), 1u);
    }
}

TEST(DisplayTransfer, SlowRefreshWalksEveryRowEvery150Ms)
{
    TransferRig rig;
    rig.syncAll();
    int position = rig.transfer.getRefreshIndex();
    for (int k = 0; k < 140; ++k)
    {
        const auto early = rig.pass(rig.time + 149.0);
        EXPECT_TRUE(early.rows.empty()) << "not before 150 ms";
        const auto out = rig.pass(rig.time + 1.0);
        ASSERT_EQ(out.rows.size(), 1u);
        // Positions 0-59 are displays 0-14, four pages each; 60-67 the main display's eight.
        const Row expected = position < 60 ? Row{position / 4, position % 4} : Row{15, position - 60};
        EXPECT_EQ(out.rows[0], expected) << "position " << position;
        position = (position + 1) % 68;
    }
}

TEST(DisplayTransfer, AHeartbeatEverySecond)
{
    TransferRig rig;
    int heartbeats = 0;
    for (double t = 1000.0; t < 4000.0; t += 100.0)
        heartbeats += rig.pass(t).heartbeats;
    EXPECT_EQ(heartbeats, 3);
}

} // namespace
