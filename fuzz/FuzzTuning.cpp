// Any bytes as a Scala scale, a keyboard map, both, or a tuning SysEx
// message. A reader either accepts, and what it made holds to the format's
// limits, or refuses with a message; a table made from what they accepted,
// and a table any decoded message retunes, holds finite pitches in range.

#include "TuningSeeds.h"

#include "FuzzSupport.h"

#include "dsp/tuning/KeyboardMap.h"
#include "dsp/tuning/MtsMessage.h"
#include "dsp/tuning/Scale.h"
#include "dsp/tuning/TuningTable.h"

#include <string_view>

namespace
{

using namespace pl::dsp;
using pl::fuzz::require;

// Tables built from files and tables retuned by a message both end here, so they are held to the
// same bounds.
void requireSaneTable(const TuningTable& table)
{
    for (int key = 0; key < TuningTable::kNumKeys; ++key)
    {
        const float pitch = table.pitch(key);
        require(std::isfinite(pitch) && pitch >= TuningTable::kLowestPitch &&
                    pitch <= TuningTable::kHighestPitch,
                "a key's pitch is out of range");
    }
    require(table.keysPerOctave() >= 1 && table.keysPerOctave() <= TuningTable::kNumKeys,
            "the keys per octave are out of range");
}

std::optional<Scale> readScale(std::string_view text)
{
    auto read = Scale::read(text);
    // Exactly one outcome may be present: a value with an empty error, or no value with a message.
    // A value that also carries a message fails, and so does a silent refusal.
    require(read.value.has_value() == read.error.empty(), "a scale reading has both or neither outcome");
    if (!read) return std::nullopt;
    const Scale& s = *read.value;
    require(s.size() >= 1 && s.size() <= Scale::kMaxNotes, "a read scale has a bad note count");
    for (const double c : s.cents)
        require(std::isfinite(c) && std::abs(c) <= Scale::kLargestCents, "a read pitch is out of range");
    require(s.period() > 0.0, "a read scale has no period");
    // s refers into read.value, so the move has to come after the last check.
    return std::move(read.value);
}

std::optional<KeyboardMap> readMap(std::string_view text)
{
    auto read = KeyboardMap::read(text);
    require(read.value.has_value() == read.error.empty(), "a map reading has both or neither outcome");
    if (!read) return std::nullopt;
    const KeyboardMap& m = *read.value;
    // A map of a single key passes, since firstKey may equal lastKey; a reversed span fails.
    require(m.firstKey >= 0 && m.firstKey <= m.lastKey && m.lastKey <= KeyboardMap::kHighestKey,
            "a read map's keys are out of range");
    require(m.middleKey >= 0 && m.middleKey <= KeyboardMap::kHighestKey && m.referenceKey >= 0 &&
                m.referenceKey <= KeyboardMap::kHighestKey,
            "a read map's middle or reference key is out of range");
    require(std::isfinite(m.referenceHz) && m.referenceHz > 0.0, "a read map's frequency is not positive");
    require((int)m.degrees.size() <= m.mapSize, "a read map holds more entries than its size");
    return std::move(read.value);
}

// Each argument was accepted by its reader or is the standard one, yet the pair may still be
// refused. That is a legal outcome as long as build gives a message.
void buildTable(const Scale& scale, const KeyboardMap& map)
{
    std::string error;
    const auto table = TuningTable::build(scale, map, error);
    require(table.has_value() == error.empty(), "a table build has both or neither outcome");
    if (table) requireSaneTable(*table);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    using namespace pl::fuzz::tuning;
    if (size == 0) return 0;
    // The first byte is spent on the choice of case, so a one-byte input reaches the readers as
    // empty text.
    const std::string_view text((const char*)data + 1, size - 1);
    switch (data[0] % kNumKinds)
    {
        case kScale:
            if (const auto scale = readScale(text)) buildTable(*scale, KeyboardMap::standard());
            break;
        case kMap:
            if (const auto map = readMap(text)) buildTable(Scale::standard(), *map);
            break;
        case kScaleAndMap:
        {
            // With "A\0B" split is 1: the scale text is "A", the map text "B". With no zero byte
            // the scale gets the whole text and the map an empty one; npos is tested first because
            // npos + 1 would wrap to 0.
            const size_t split = text.find('\0');
            const auto scale = readScale(text.substr(0, split));
            const auto map =
                readMap(split == std::string_view::npos ? std::string_view{} : text.substr(split + 1));
            // Both readers have run by now, so a refused scale does not keep the map text from
            // being checked.
            if (scale && map) buildTable(*scale, *map);
            break;
        }
        default:
        {
            MtsMessage message;
            const bool decoded = MtsMessage::decode(data + 1, (int)size - 1, message);
            require(decoded || message.count == 0, "a refused message left changes behind");
            // Checked before the loop, where count bounds the indexing of keys and pitches.
            require(message.count >= 0 && message.count <= MtsMessage::kNumKeys,
                    "a message's count is out of range");
            TuningTable table;
            for (int i = 0; i < message.count; ++i)
            {
                require(message.keys[(size_t)i] < MtsMessage::kNumKeys, "a message names a key beyond 127");
                require(message.pitches[(size_t)i] >= 0.0f && message.pitches[(size_t)i] < 128.0f,
                        "a message's pitch is out of range");
                table.retune(message.keys[(size_t)i], message.pitches[(size_t)i]);
            }
            // Covers the keys the message left alone too; after a refusal count is 0 and this
            // checks a table as constructed.
            requireSaneTable(table);
            break;
        }
    }
    return 0;
}
