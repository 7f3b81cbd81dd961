// The MIDI Tuning Standard's two retuning messages, and the broken ones
// that must change nothing.

#include "dsp/tuning/MtsMessage.h"
#include "support/MtsBytes.h"

#include <gtest/gtest.h>

#include <vector>

using pl::dsp::MtsMessage;
using Bytes = std::vector<std::uint8_t>;

namespace
{

// The whole message after F0, its closing F7 included.
Bytes withEnd(std::vector<std::uint8_t> body)
{
    // The fixture helpers build the body without its end byte, so the tests add it here, once.
    body.push_back(0xF7);
    return body;
}

Bytes singleNote(std::initializer_list<std::pair<int, pl::test::MtsFrequency>> changes)
{
    return withEnd(pl::test::mtsSingleNote(changes));
}

template <typename FrequencyOf> Bytes bulkDump(FrequencyOf&& frequencyOf)
{
    return withEnd(pl::test::mtsBulkDump(frequencyOf));
}

// The bytes passed on start after F0, unlike those isTuningMessage takes, which include it.
bool decode(const Bytes& body, MtsMessage& out)
{
    return MtsMessage::decode(body.data(), (int)body.size(), out);
}

} // namespace

TEST(MtsMessage, SingleNoteChangesCarryTheirKeysAndPitches)
{
    MtsMessage m;
    // Key 69 to 440 Hz plus half a semitone (8192/16384), key 60 to 61 exactly, key 1 left alone.
    ASSERT_TRUE(decode(singleNote({{69, {69, 0x40, 0x00}}, {60, {61, 0, 0}}, {1, {0x7F, 0x7F, 0x7F}}}), m));
    // Three changes went in but two come out: the frequency 7F 7F 7F means no change, so key 1
    // takes no slot.
    ASSERT_EQ(m.count, 2);
    EXPECT_EQ(m.keys[0], 69);
    EXPECT_FLOAT_EQ(m.pitches[0], 69.5f);
    EXPECT_EQ(m.keys[1], 60);
    EXPECT_FLOAT_EQ(m.pitches[1], 61.0f);
    // The finest step is 100/16384 cents, and the top of the range is just under 128.
    EXPECT_FLOAT_EQ(MtsMessage::pitchOf(0, 0, 1), 1.0f / 16384.0f);
    // The fraction is two 7-bit halves: 127 * 128 + 126 = 16382. With 7F as the last byte it would
    // be the no-change mark instead. Seven bits of semitone and fourteen of fraction fit a float
    // exactly.
    EXPECT_FLOAT_EQ(MtsMessage::pitchOf(127, 0x7F, 0x7E), 127.0f + 16382.0f / 16384.0f);
}

TEST(MtsMessage, AKeyNamedTwiceTakesTheLaterPitch)
{
    MtsMessage m;
    ASSERT_TRUE(decode(singleNote({{64, {64, 0, 0}}, {64, {65, 0, 0}}}), m));
    // The second change overwrites the first one's slot, so count is the number of different keys,
    // not of changes sent.
    ASSERT_EQ(m.count, 1);
    EXPECT_FLOAT_EQ(m.pitches[0], 65.0f);
}

TEST(MtsMessage, ABulkDumpRetunesEveryKeyItNames)
{
    MtsMessage m;
    const auto dump = bulkDump(
        [](int key) {
            return key == 5 ? pl::test::MtsFrequency{0x7F, 0x7F, 0x7F}
                            : pl::test::MtsFrequency{127 - key, 0x20, 0};
        });
    ASSERT_TRUE(decode(dump, m));
    // The arrays are packed: skipping key 5 moves each later key down one slot, so index 5 holds
    // key 6 at 127 - 6 + 0.25 = 121.25. An index is therefore not a key number.
    ASSERT_EQ(m.count, 127);
    EXPECT_EQ(m.keys[0], 0);
    EXPECT_FLOAT_EQ(m.pitches[0], 127.25f);
    EXPECT_EQ(m.keys[5], 6); // key 5 was left alone
    EXPECT_FLOAT_EQ(m.pitches[5], 121.25f);
    // Without the closing F7 it is the same message.
    Bytes open(dump.begin(), dump.end() - 1);
    MtsMessage again;
    ASSERT_TRUE(decode(open, again));
    EXPECT_EQ(again.count, 127);
}

TEST(MtsMessage, RefusesAnythingButAWholeTuningMessage)
{
    const Bytes good = singleNote({{69, {70, 0, 0}}});
    auto bulk = bulkDump([](int key) { return pl::test::MtsFrequency{key, 0, 0}; });
    Bytes badChecksum = bulk;
    // The checksum is the last byte before F7; flipping one bit leaves the length and every other
    // byte intact.
    badChecksum[badChecksum.size() - 2] ^= 1;
    // 200 bytes cannot hold the 128 three-byte frequencies of a dump, which alone take 384.
    Bytes cutBulk(bulk.begin(), bulk.begin() + 200);
    Bytes longer = good;
    // One extra data byte before F7 makes the length disagree with the number of changes the
    // message announces.
    longer.insert(longer.end() - 1, 0x00);
    Bytes statusInside = good;
    // Bytes inside a SysEx message must stay below 0x80; 0x90 is a status byte.
    statusInside[7] = 0x90;
    Bytes notTuning = good;
    notTuning[2] = 0x09;
    Bytes nonRealTimeSingle = good;
    // The first byte tells real time (7F) from non-real time (7E). A single-note change is
    // accepted here only under 7F and a bulk dump only under 7E, so each is tried with the
    // other's.
    nonRealTimeSingle[0] = 0x7E;
    Bytes realTimeBulk = bulk;
    realTimeBulk[0] = 0x7F;
    // This has a tuning header but asks for a dump and carries no pitches, so there is nothing to
    // apply.
    Bytes request{0x7E, 0x00, 0x08, 0x00, 0x00, 0xF7};
    const Bytes cases[] = {
        {},
        {0xF7},
        {0x7F, 0x7F, 0x08},
        Bytes(good.begin(), good.end() - 3), // the last change cut short
        longer,
        statusInside,
        notTuning,
        nonRealTimeSingle,
        realTimeBulk,
        badChecksum,
        cutBulk,
        request,
        {0x7D, 0x51, 0x56, 0x01, 0x02, 0x03, 0xF7}, // someone else's SysEx
    };
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        MtsMessage m;
        // A stale count shows that a refusal resets it to 0, so a caller reading the result anyway
        // finds no changes.
        m.count = 99;
        EXPECT_FALSE(decode(cases[i], m)) << "case " << i;
        EXPECT_EQ(m.count, 0) << "case " << i;
    }
    MtsMessage m;
    EXPECT_FALSE(MtsMessage::decode(nullptr, 10, m));
    // The unaltered message passes, so the refusals above come from the alterations made to it.
    EXPECT_TRUE(decode(good, m));
}

TEST(MtsMessage, TellsTuningMessagesByTheirHeader)
{
    auto whole = [](Bytes body)
    {
        body.insert(body.begin(), 0xF0);
        return body;
    };
    const Bytes single = whole(singleNote({{69, {70, 0, 0}}}));
    const Bytes bulk = whole(bulkDump([](int key) { return pl::test::MtsFrequency{key, 0, 0}; }));
    const Bytes request = whole({0x7E, 0x00, 0x08, 0x00, 0x00, 0xF7});
    // The bytes 08 02 occur in here too, but under the manufacturer byte 7D, so finding them
    // somewhere in the message is not enough.
    const Bytes controller = whole({0x7D, 0x51, 0x56, 0x08, 0x02, 0x00, 0xF7});
    EXPECT_TRUE(MtsMessage::isTuningMessage(single.data(), (int)single.size()));
    EXPECT_TRUE(MtsMessage::isTuningMessage(bulk.data(), (int)bulk.size()));
    EXPECT_FALSE(MtsMessage::isTuningMessage(request.data(), (int)request.size()));
    EXPECT_FALSE(MtsMessage::isTuningMessage(controller.data(), (int)controller.size()));
    EXPECT_FALSE(MtsMessage::isTuningMessage(single.data(), 6)); // cut short
}
