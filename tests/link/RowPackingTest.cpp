// Display rows on the wire: the packing of a page into seven-bit groups, the
// whole message, and the device's decoding of what the link sends.

#include "LinkRig.h"

#include "surface/ControllerProtocol.h"

#include <gtest/gtest.h>

#include <array>
#include <random>

namespace
{

using Row = std::array<std::uint8_t, pl::kRowBytes>;
using Packed = std::array<std::uint8_t, pl::kPackedRowBytes>;

Packed pack(const Row& row)
{
    Packed packed{};
    pl::packRow(row.data(), packed.data());
    return packed;
}

Row rowFromDevice(pl::DevicePorts& ports, int display, int page)
{
    Row row{};
    ports.withDevice(
        [&](pl::ControllerDevice& device)
        { std::copy_n(device.frame(display) + page * pl::kRowBytes, pl::kRowBytes, row.begin()); });
    return row;
}

int rowsAtDevice(pl::DevicePorts& ports)
{
    int rows = 0;
    ports.withDevice([&](pl::ControllerDevice& device) { rows = device.rowsReceived(); });
    return rows;
}

TEST(RowPacking, AllSetPacksToFullHeadersThenAShortGroup)
{
    Row row;
    row.fill(0xFF);
    const auto packed = pack(row);
    // Eighteen groups of a header 7F and seven 7F bytes, then 03 7F 7F.
    for (int i = 0; i < 18 * 8; ++i)
        EXPECT_EQ(packed[(std::size_t)i], 0x7F) << i;
    EXPECT_EQ(packed[144], 0x03);
    EXPECT_EQ(packed[145], 0x7F);
    EXPECT_EQ(packed[146], 0x7F);
}

TEST(RowPacking, AlternatingBytesPutEachTopBitUnderItsOwnByte)
{
    Row row;
    for (std::size_t x = 0; x < row.size(); ++x)
        row[x] = x % 2 == 0 ? 0xAA : 0x55;
    const auto packed = pack(row);
    // A group starting on an even column holds AA 55 AA 55 AA 55 AA: top bits
    // under bytes 0, 2, 4, 6 (header 55). One starting on an odd column holds
    // 55 AA 55 AA 55 AA 55: top bits under bytes 1, 3, 5 (header 2A).
    for (int group = 0; group < 18; ++group)
    {
        const std::size_t at = (std::size_t)group * 8;
        const bool evenStart = group % 2 == 0;
        EXPECT_EQ(packed[at], evenStart ? 0x55 : 0x2A) << "group " << group;
        for (std::size_t k = 0; k < 7; ++k)
            EXPECT_EQ(packed[at + 1 + k], (k % 2 == 0) == evenStart ? 0x2A : 0x55) << group << ":" << k;
    }
    // Columns 126 (AA) and 127 (55).
    EXPECT_EQ(packed[144], 0x01);
    EXPECT_EQ(packed[145], 0x2A);
    EXPECT_EQ(packed[146], 0x55);
}

TEST(RowPacking, ARowGoesOutAsOneWholeMessage)
{
    pl::test::LinkRig rig;
    const auto link = rig.makeLink();
    Row row{};
    row[0] = 0x80;
    row[127] = 0x01;
    link->sendRow(15, 7, row.data());

    const auto sent = rig.ports->lastSentToDevice();
    ASSERT_EQ(sent.getRawDataSize(), 155);
    const auto* bytes = sent.getRawData();
    const std::uint8_t head[] = {0xF0, 0x7D, 0x51, 0x56, 0x01, 15, 7, 0x01, 0x00};
    for (std::size_t i = 0; i < sizeof(head); ++i)
        EXPECT_EQ(bytes[i], head[i]) << i;
    EXPECT_EQ(bytes[151], 0x00); // header of the last group: column 127 has no top bit
    EXPECT_EQ(bytes[153], 0x01);
    EXPECT_EQ(bytes[154], 0xF7);
}

TEST(RowPacking, TheDeviceDecodesEveryRandomPageExactly)
{
    pl::test::LinkRig rig;
    const auto link = rig.makeLink();
    std::mt19937 random(20240617);
    for (int n = 0; n < 300; ++n)
    {
        const int display = (int)(random() % pl::kNumDisplays);
        const int page = (int)(random() % (unsigned)pl::pagesOfDisplay(display));
        Row row;
        for (auto& b : row)
            b = (std::uint8_t)random();
        link->sendRow(display, page, row.data());
        ASSERT_EQ(rowFromDevice(*rig.ports, display, page), row) << "display " << display << " page " << page;
    }
    EXPECT_EQ(rowsAtDevice(*rig.ports), 300);
}

TEST(RowPacking, RowsThatDoNotExistAreNotSent)
{
    pl::test::LinkRig rig;
    const auto link = rig.makeLink();
    Row row{};
    const std::pair<int, int> wrong[] = {{-1, 0}, {16, 0}, {0, -1}, {3, 4}, {14, 7}, {15, 8}};
    for (const auto& [display, page] : wrong)
        link->sendRow(display, page, row.data());
    link->sendRow(0, 0, nullptr);
    EXPECT_EQ(rowsAtDevice(*rig.ports), 0);
    link->sendRow(14, 3, row.data());
    EXPECT_EQ(rowsAtDevice(*rig.ports), 1);
}

TEST(RowPacking, SendRefusesBytesThatWouldBreakTheMessage)
{
    pl::test::LinkRig rig;
    const auto link = rig.makeLink();
    const std::uint8_t heartbeat[] = {0x7D, 0x51, 0x56, 0x02};
    const std::uint8_t broken[] = {0x7D, 0x51, 0x56, 0x82};
    link->send(broken, 4);
    link->send(heartbeat, -1);
    int heartbeats = -1;
    rig.ports->withDevice([&](pl::ControllerDevice& d) { heartbeats = d.heartbeatsReceived(); });
    EXPECT_EQ(heartbeats, 0);
    link->send(heartbeat, 4);
    rig.ports->withDevice([&](pl::ControllerDevice& d) { heartbeats = d.heartbeatsReceived(); });
    EXPECT_EQ(heartbeats, 1);
}

TEST(RowPacking, NothingIsSentOnceTheDeviceHasGone)
{
    pl::test::LinkRig rig;
    const auto link = rig.makeLink();
    rig.ports->unplug();
    link->rescan();
    // Back, but not yet found again: the link's output is still closed.
    rig.ports->plugIn();
    Row row{};
    link->sendRow(0, 0, row.data());
    EXPECT_EQ(rowsAtDevice(*rig.ports), 0);
    link->rescan();
    link->sendRow(0, 0, row.data());
    EXPECT_EQ(rowsAtDevice(*rig.ports), 1);
}

} // namespace
