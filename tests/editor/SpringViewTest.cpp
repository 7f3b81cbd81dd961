// The spring view on a real processor: what silence leaves (bands at 0, no
// droplets, the steam that still rises) and the caption after a patch change.

#include "ShellRig.h"

#include "editor/SpringView.h"
#include "editor/Theme.h"
#include "params/ParamIds.h"
#include "patches/Categories.h"

#include <cmath>

namespace pl::test
{
namespace
{

constexpr float kFrame = 1.0f / 60.0f;

// Members are built in the order written: the link before the instance that joins it, the instance
// before the view that reads its processor. They go in reverse, so the view is destroyed while its
// processor still exists.
struct SpringRig
{
    SharedLink shared;
    Instance instance{shared};
    PumicelightProcessor& processor = instance.processor;
    SpringView view{processor};
    juce::AudioBuffer<float> buffer{2, 512};

    SpringRig()
    {
        view.setBounds(PumicelightEditor::kSpringBounds.withZeroOrigin());
        processor.prepareToPlay(48000.0, 512);
        // A dry sound with the Steam and the geyser off.
        for (const int id : {pid::st_on, pid::gy_on, pid::rv_on, pid::dl_on, pid::ch_on})
            processor.setValue(id, 0.0f);
    }

    // Audio for the given time, and the view's ticks over the same time.
    void run(float seconds)
    {
        // Rounded up to whole blocks: 0.6 s is 56.25 blocks, so 57 are played.
        const int blocks = (int)std::ceil(seconds * 48000.0f / 512.0f);
        for (int b = 0; b < blocks; ++b)
        {
            // Empty for each block, so a test's notes come in through the processor's
            // keyboardState and sound only while blocks are being played.
            juce::MidiBuffer midi;
            processor.processBlock(buffer, midi);
            // One tick covers two blocks, about 21.3 ms, which keeps the view's time level with
            // the audio. Of 57 blocks the last has no partner, so 28 ticks follow.
            if (b % 2 == 1) view.tick(2.0f * 512.0f / 48000.0f);
        }
    }
    float loudestBand() const
    {
        float most = 0.0f;
        for (const float level : view.getSpectrum().levels())
            most = std::max(most, level);
        return most;
    }
};

TEST_F(ShellTest, SilenceBringsTheBandsToZeroThrowsNoDropletsAndTheSteamStillRises)
{
    SpringRig rig;
    rig.processor.keyboardState.noteOn(1, 60, 0.8f);
    rig.run(0.6f);
    ASSERT_GT(rig.loudestBand(), 0.3f) << "a held note lights the bands";
    rig.processor.keyboardState.noteOff(1, 60, 0.0f);
    rig.run(4.0f);
    // The Steam's level counts only while the Steam is on.
    rig.processor.setValue(pid::st_level, 1.0f);

    // The count already includes steam from the ticks inside run, so the rate is taken from the
    // difference.
    const auto steamBefore = rig.view.getMotion().getSteamSpawned();
    const int seconds = 40;
    // Only the view moves on here, with no block played: 2400 ticks of 1/60 s make the 40 seconds.
    for (int i = 0; i < seconds * 60; ++i)
        rig.view.tick(kFrame);
    // Exact zero is meant: a band that only creeps towards it would fail.
    for (int b = 0; b < SpringSpectrum::kBands; ++b)
        EXPECT_EQ(rig.view.getSpectrum().level(b), 0.0f) << b;
    // No earlier count is subtracted, so the held note must not have thrown any either.
    EXPECT_EQ(rig.view.getMotion().getDropletsSpawned(), 0);
    EXPECT_LT(rig.view.getMotion().getActivity(), 1.0e-3f);
    const double rate = (double)(rig.view.getMotion().getSteamSpawned() - steamBefore) / seconds;
    // Between 160 and 240 puffs over the 40 seconds pass. The level set to 1 above must not raise
    // the rate.
    EXPECT_NEAR(rate, 5.0, 1.0);
}

TEST_F(ShellTest, ALongNameIsCutWithAMarkBeforeItRunsOutOfTheView)
{
    SpringRig rig;
    auto patch = Patch::init();
    patch.name = juce::String::repeatedString("WM", 20); // the widest 40 characters a name can have
    rig.processor.loadPatchData(patch, 0, -1);
    rig.processor.setValue(pid::a_morph, 0.9f); // the EDIT tag too
    // The test runs no message loop, so the callback is called by hand, ahead of the tick whose
    // tags are checked.
    rig.processor.timerCallback();
    rig.view.tick(kFrame);
    ASSERT_EQ(rig.view.getCaptionName(), patch.name);
    ASSERT_FALSE(rig.view.getTags().isEmpty());
    const auto shown = rig.view.getShownCaptionName();
    EXPECT_TRUE(shown.endsWithChar((juce::juce_wchar)0x2026)) << shown;
    // Without the ellipsis, and any space left before it, the rest must be the unaltered start of
    // the name.
    EXPECT_TRUE(patch.name.startsWith(shown.dropLastCharacters(1).trimEnd()));
    // The text's width plus 28 pixels on either side has to fit in the view.
    EXPECT_LT(theme::light(40.0f).getStringWidthFloat(shown) + 28.0f, (float)rig.view.getWidth() - 28.0f);

    auto shortPatch = Patch::init();
    shortPatch.name = "Mud Pot";
    rig.processor.loadPatchData(shortPatch, 0, -1);
    rig.view.tick(kFrame);
    EXPECT_EQ(rig.view.getShownCaptionName(), "Mud Pot") << "a name that fits is drawn whole";
}

TEST_F(ShellTest, ChangingPatchesRestartsTheCaptionFade)
{
    SpringRig rig;
    for (int i = 0; i < 120; ++i)
        rig.view.tick(kFrame);
    ASSERT_GT(rig.view.getMotion().getCaptionFade(), 0.99f);
    const auto firstName = rig.view.getCaptionName();

    rig.processor.stepPatch(+1);
    rig.view.tick(1.0f / 30.0f);
    // A single tick both notices the new patch and moves the restarted fade on, so it reads 0.2
    // and not 0.
    EXPECT_NEAR(rig.view.getMotion().getCaptionFade(), 0.2f, 1.0e-4f);
    const auto current = rig.processor.current();
    EXPECT_EQ(rig.view.getCaptionName(), current.name);
    EXPECT_NE(rig.view.getCaptionName(), firstName);
    EXPECT_EQ(rig.view.getCaptionTitle(),
              juce::String(kCategoryNames[(size_t)current.category]).toUpperCase());

    for (int i = 0; i < 120; ++i)
        rig.view.tick(kFrame);
    EXPECT_GT(rig.view.getMotion().getCaptionFade(), 0.99f) << "and it comes back";
}

} // namespace
} // namespace pl::test
