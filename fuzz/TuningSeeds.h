#pragma once

// The tuning target's input format, shared with the seed generator: one
// byte says what the rest is (a scale's text, a keyboard map's text, both
// parted by a zero byte, or a SysEx message's bytes after F0).

#include <cstdint>
#include <string>
#include <vector>

namespace pl::fuzz::tuning
{

enum Kind : std::uint8_t
{
    kScale = 0,
    kMap = 1,
    kScaleAndMap = 2,
    kSysEx = 3,
    kNumKinds = 4
};

// Seeds: real files of each kind and the two tuning messages.
inline std::vector<std::vector<std::uint8_t>> seeds()
{
    auto of = [](Kind kind, const std::string& text)
    {
        std::vector<std::uint8_t> input{kind};
        input.insert(input.end(), text.begin(), text.end());
        return input;
    };
    const std::string just = "! just.scl\n5-limit just\n7\n!\n9/8\n5/4\n4/3\n3/2 fifth\n5/3\n15/8\n2/1\n";
    const std::string cents =
        "Quarter-comma meantone, partly\n 5\n 76.049\n 193.157\n 310.265\n 503.422\n 1200.0\n";
    const std::string bp = "Bohlen-Pierce\n3\n146.304\n-292.608\n3/1\n";
    const std::string map =
        "! white keys\n12\n0\n127\n60\n69\n432.0\n7\n0\nx\n1\nx\n2\n3\nx\n4\nx\n5\nx\n6\n";
    const std::string linear = "0\n21\n108\n60\n69\n440\n0\n";

    std::vector<std::uint8_t> single{kSysEx, 0x7F, 0x7F, 0x08, 0x02, 0x00, 0x02, 69,
                                     69,     0x40, 0x00, 60,   0x7F, 0x7F, 0x7F, 0xF7};
    std::vector<std::uint8_t> bulk{kSysEx, 0x7E, 0x00, 0x08, 0x01, 0x00};
    for (char c : std::string("Seed dump       "))
        bulk.push_back((std::uint8_t)c);
    for (int key = 0; key < 128; ++key)
        bulk.insert(bulk.end(), {(std::uint8_t)key, (std::uint8_t)(key & 0x7F), 0x00});
    std::uint8_t sum = 0;
    for (size_t i = 1; i < bulk.size(); ++i)
        sum ^= bulk[i];
    bulk.push_back(sum & 0x7F);
    bulk.push_back(0xF7);

    return {of(kScale, just), of(kScale, cents),
            of(kScale, bp),   of(kMap, map),
            of(kMap, linear), of(kScaleAndMap, just + std::string(1, '\0') + map),
            single,           bulk};
}

} // namespace pl::fuzz::tuning
