// Reading a wavetable's frames from WAV files in the layouts other programs
// write, and refusing everything else with a one-line reason.

#include "dsp/wavetables/WavReader.h"
#include "dsp/wavetables/Wavetable.h"
#include "support/WavBytes.h"

#include <gtest/gtest.h>

#include <limits>

using namespace pl::dsp;
using pl::test::WavLayout;
using pl::test::WavSample;

namespace
{

// One row pairs a file to write (layout, frames, size) with what the reader must report about it.
// The wanted values stand apart from the written ones because an untagged file leaves the reader
// to work out its frame size from the sample count.
struct Layout
{
    const char* what;
    WavLayout layout;
    int frames, size;
    int wantFrameSize, wantFrames;
    // Largest error allowed on a single sample: zero for the float rows, which must come back
    // exactly, and one integer step for the others, 1/32768 at 16 bits and 1/8388608 at 24.
    float tolerance;
};

WavLayout extensible()
{
    auto layout = pl::test::wavLayout(WavSample::Float32, 4, 2048);
    layout.extensible = true;
    return layout;
}

WavLayout withList()
{
    auto layout = pl::test::wavLayout(WavSample::Float32);
    // Seven characters, an odd length on purpose to keep: RIFF aligns chunks to even offsets, so a
    // pad byte belongs after this one and a reader that ignores it looks for the next chunk one
    // byte early.
    layout.extraChunk = "INFOabc";
    return layout;
}

class ReadsLayout : public ::testing::TestWithParam<Layout>
{
};

TEST_P(ReadsLayout, GivesTheFramesTheFileHolds)
{
    const auto& c = GetParam();
    const auto cycles = pl::test::testCycles(c.frames, c.size);
    const auto bytes = pl::test::wavBytes(cycles, c.layout);
    const auto r = readWavFrames(bytes.data(), bytes.size());
    ASSERT_TRUE(r.ok) << c.what << ": " << r.message;
    EXPECT_EQ(r.frames.frameSize, c.wantFrameSize) << c.what;
    EXPECT_EQ(r.frames.frameCount, c.wantFrames) << c.what;
    // Stops here on a mismatch, since the loop below indexes the result by the source's length.
    // The source holds one channel, so this also shows that a multichannel file gives back one
    // channel's samples.
    ASSERT_EQ(r.frames.samples.size(), cycles.size());
    float worst = 0.0f;
    for (size_t i = 0; i < cycles.size(); ++i)
        worst = std::max(worst, std::abs(r.frames.samples[i] - cycles[i]));
    EXPECT_LE(worst, c.tolerance) << c.what << " (the left channel, scaled to ±1)";
}

// A last layout argument of 0 leaves the frame size untagged: 3 x 2048 = 6144 samples must then
// split into three frames, while 1024 samples count as one short cycle. The 256-frame row is the
// largest count accepted; 257 is refused further down.
INSTANTIATE_TEST_SUITE_P(
    CommonLayouts, ReadsLayout,
    ::testing::Values(Layout{"clm 2048, float", pl::test::wavLayout(WavSample::Float32, 1, 2048), 4, 2048,
                             2048, 4, 0.0f},
                      Layout{"untagged 2048 frames, 16-bit", pl::test::wavLayout(WavSample::Pcm16, 1, 0), 3,
                             2048, 2048, 3, 1.0f / 32768},
                      Layout{"one 1024-sample cycle, 24-bit", pl::test::wavLayout(WavSample::Pcm24, 1, 0), 1,
                             1024, 1024, 1, 1.0f / 8388608},
                      Layout{"stereo 16-bit, left channel", pl::test::wavLayout(WavSample::Pcm16, 2, 0), 2,
                             2048, 2048, 2, 1.0f / 32768},
                      Layout{"clm 256, 24-bit", pl::test::wavLayout(WavSample::Pcm24, 1, 256), 8, 256, 256, 8,
                             1.0f / 8388608},
                      Layout{"extensible float, 4 channels", extensible(), 2, 2048, 2048, 2, 0.0f},
                      Layout{"a LIST chunk first", withList(), 2, 2048, 2048, 2, 0.0f},
                      Layout{"clm 600 (not a power of two)", pl::test::wavLayout(WavSample::Float32, 1, 600),
                             5, 600, 600, 5, 0.0f},
                      Layout{"256 frames", pl::test::wavLayout(WavSample::Pcm16, 1, 2048), 256, 2048, 2048,
                             256, 1.0f / 32768}),
    [](const auto& info)
    {
        // GoogleTest wants unique names of letters, digits and underscores, so "clm 2048, float"
        // becomes "clm2048float". Two rows differing only in punctuation would clash.
        std::string name;
        for (const char* p = info.param.what; *p != 0; ++p)
            if (std::isalnum((unsigned char)*p)) name += *p;
        return name;
    });

struct Bad
{
    const char* what;
    std::vector<unsigned char> bytes;
    // A fragment of the expected reason, so the wording around it can change freely.
    const char* messageHas;
};

std::vector<Bad> badFiles()
{
    // A valid mono float file of two frames. Later cases cut it or patch single header bytes, so
    // their offsets hold only while the format chunk starts at byte 12.
    const auto good =
        pl::test::wavBytes(pl::test::testCycles(2, 2048), pl::test::wavLayout(WavSample::Float32, 1, 0));
    std::vector<Bad> cases;
    cases.push_back({"empty", {}, "empty"});
    cases.push_back({"not RIFF", {'R', 'I', 'F', 'X', 0, 0, 0, 0, 'W', 'A', 'V', 'E'}, "not a WAV"});
    cases.push_back({"text", std::vector<unsigned char>(100, 'a'), "not a WAV"});
    // Twenty bytes end just after the format chunk's length field, before any of its body.
    cases.push_back({"cut in the header", {good.begin(), good.begin() + 20}, "format"});
    cases.push_back({"cut before the data", {good.begin(), good.begin() + 44}, "no samples"});
    // 2048 + 1000 samples: no frame size fits.
    cases.push_back(
        {"3048 samples",
         pl::test::wavBytes(pl::test::testCycles(1, 3048), pl::test::wavLayout(WavSample::Float32, 1, 0)),
         "2048"});
    cases.push_back(
        {"clm that does not divide",
         pl::test::wavBytes(pl::test::testCycles(1, 3000), pl::test::wavLayout(WavSample::Float32, 1, 2048)),
         "whole number"});
    // 8193 is 4 x 2048 + 1, and the reason must quote that count.
    cases.push_back(
        {"8192 samples untagged is 4 frames, 8193 is nothing",
         pl::test::wavBytes(pl::test::testCycles(1, 8193), pl::test::wavLayout(WavSample::Pcm16, 1, 0)),
         "8193"});
    cases.push_back(
        {"257 frames",
         pl::test::wavBytes(pl::test::testCycles(257, 2048), pl::test::wavLayout(WavSample::Pcm16, 1, 0)),
         "too many frames"});
    // 4096 zeros make two whole frames, so the length is fine and only the content can be refused.
    cases.push_back(
        {"silent",
         pl::test::wavBytes(std::vector<float>(4096, 0.0f), pl::test::wavLayout(WavSample::Float32, 1, 0)),
         "silent"});
    auto nan = pl::test::testCycles(1, 2048);
    nan[100] = std::numeric_limits<float>::quiet_NaN();
    cases.push_back(
        {"a NaN", pl::test::wavBytes(nan, pl::test::wavLayout(WavSample::Float32, 1, 0)), "not numbers"});
    auto eightBit = good;
    eightBit[34] = 8; // bits per sample
    cases.push_back({"8-bit", eightBit, "unsupported"});
    auto noChannels = good;
    // The channel count is a little-endian 16-bit field; its high byte is already zero for mono,
    // so clearing the low one gives 0.
    noChannels[22] = 0;
    cases.push_back({"no channels", noChannels, "no channels"});
    auto hugeChunk = good;
    // The length becomes 4294967295, which would wrap if added to an offset in 32 bits.
    hugeChunk[16] = hugeChunk[17] = hugeChunk[18] = hugeChunk[19] = 0xFF; // fmt length
    cases.push_back({"a chunk longer than the file", hugeChunk, "no audio"});
    return cases;
}

TEST(WavReader, RefusesBadFilesWithAOneLineReason)
{
    for (const auto& c : badFiles())
    {
        // For the empty case data() may be null, with a size of 0.
        const auto r = readWavFrames(c.bytes.data(), c.bytes.size());
        EXPECT_FALSE(r.ok) << c.what;
        EXPECT_NE(r.message.find(c.messageHas), std::string::npos) << c.what << ": " << r.message;
        EXPECT_EQ(r.message.find('\n'), std::string::npos) << c.what;
        EXPECT_TRUE(r.frames.samples.empty()) << c.what;
    }
}

TEST(WavReader, ATruncatedDataChunkKeepsWhatArrived)
{
    // Four frames promised, three and a bit there: refused as a length that
    // is no whole number of frames, never read past the end.
    auto bytes =
        pl::test::wavBytes(pl::test::testCycles(4, 2048), pl::test::wavLayout(WavSample::Float32, 1, 2048));
    // Drops 1000 four-byte samples: 8192 - 1000 = 7192, which is three frames and 1048 samples
    // over. The header still promises all four frames.
    bytes.resize(bytes.size() - 4 * 1000);
    const auto r = readWavFrames(bytes.data(), bytes.size());
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.message.find("whole number"), std::string::npos) << r.message;

    // Cut at a frame's end, it is the frames that arrived.
    bytes.resize(bytes.size() - 4 * (2048 - 1000));
    // The second cut took those 1048 samples, leaving 6144 = 3 x 2048.
    const auto cut = readWavFrames(bytes.data(), bytes.size());
    ASSERT_TRUE(cut.ok) << cut.message;
    EXPECT_EQ(cut.frames.frameCount, 3);
}

TEST(WavReader, BringsFloatsBeyondFullScaleWithinIt)
{
    // Finite but enormous samples, as a careless float writer leaves them:
    // blending two frames once overflowed to infinity.
    auto cycles = pl::test::testCycles(2, 256);
    // The factor lies close to the largest float, about 3.4e38, so subtracting two such samples of
    // opposite sign can overflow.
    for (size_t i = 0; i < cycles.size(); ++i)
        cycles[i] *= i % 256 < 128 ? 3e38f : -3e38f;
    const auto bytes = pl::test::wavBytes(cycles, pl::test::wavLayout(WavSample::Float32, 1, 256));
    const auto r = readWavFrames(bytes.data(), bytes.size());
    ASSERT_TRUE(r.ok) << r.message;
    float peak = 0.0f;
    for (const float v : r.frames.samples)
        peak = std::max(peak, std::abs(v));
    EXPECT_FLOAT_EQ(peak, 1.0f);
    // Blending neighbouring frames takes their difference, the step that needs samples already
    // scaled down.
    for (const float v : morphCycles(r.frames))
        ASSERT_TRUE(std::isfinite(v));
}

} // namespace
