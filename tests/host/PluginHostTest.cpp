// Loads the built VST3 and LV2 plug-ins the way a host does and checks what a
// host sees: parameters and their texts, sound, latency and saved state.

#include "params/Params.h"
#include "params/ValueFormat.h"
#include "processor/PluginProcessor.h"
#include "processor/Settings.h"
#include "support/Measure.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <map>

namespace
{

constexpr double kRate = 48000.0;
constexpr int kBlock = 512;

struct Format
{
    const char* name;
    juce::String pluginPath;
};

class PluginHost : public ::testing::TestWithParam<Format>
{
protected:
    void SetUp() override { pl::settingsFile().deleteFile(); } // the default: high quality

    static bool isLv2() { return juce::String(GetParam().name) == "LV2"; }

    // A VST3 host knows parameters by a number derived from our id.
    static juce::String hostId(const juce::String& id)
    {
        return isLv2() ? juce::String("des:" PL_LV2_URI ":") + id
                       : juce::String((int)((juce::uint32)id.hashCode() & 0x7fffffffu));
    }

    std::unique_ptr<juce::AudioPluginInstance> load()
    {
        std::unique_ptr<juce::AudioPluginFormat> format;
        if (isLv2())
        {
            // An LV2 host finds bundles in its search folders, one of which is
            // ~/.lv2 (the test's own scratch home): put ours there.
            const auto link = juce::File::getSpecialLocation(juce::File::userHomeDirectory)
                                  .getChildFile(".lv2")
                                  .getChildFile("Pumicelight.lv2");
            link.getParentDirectory().createDirectory();
            if (!link.exists()) juce::File(GetParam().pluginPath).createSymbolicLink(link, true);
            format = std::make_unique<juce::LV2PluginFormat>();
        }
        else
            format = std::make_unique<juce::VST3PluginFormat>();

        juce::OwnedArray<juce::PluginDescription> found;
        format->findAllTypesForFile(found, isLv2() ? juce::String(PL_LV2_URI) : GetParam().pluginPath);
        const juce::PluginDescription* ours = nullptr;
        for (auto* d : found)
            if (d->name == "Pumicelight") ours = d;
        if (ours == nullptr) return nullptr;
        juce::String error;
        auto instance = format->createInstanceFromDescription(*ours, kRate, kBlock, error);
        EXPECT_TRUE(error.isEmpty()) << error;
        return instance;
    }

    // Our parameters in table order. A VST3 build lists them first, then the
    // MIDI-controller proxies hosts use; an LV2 host lists its own bypass and
    // then ours by name, so those are matched by id.
    static std::vector<juce::AudioProcessorParameter*> ours(juce::AudioPluginInstance& p)
    {
        std::vector<juce::AudioProcessorParameter*> result;
        const auto& table = pl::params();
        if (!isLv2())
        {
            for (auto* param : p.getParameters())
                if (result.size() < table.size()) result.push_back(param);
            return result;
        }
        std::map<juce::String, juce::AudioProcessorParameter*> byId;
        for (auto* param : p.getParameters())
            if (auto* withId = dynamic_cast<juce::HostedAudioProcessorParameter*>(param))
                byId[withId->getParameterID()] = param;
        for (const auto& info : table)
            if (auto it = byId.find(hostId(info.id)); it != byId.end()) result.push_back(it->second);
        return result;
    }

    static void prepare(juce::AudioPluginInstance& p)
    {
        p.enableAllBuses();
        p.setRateAndBufferSizeDetails(kRate, kBlock);
        p.prepareToPlay(kRate, kBlock);
    }

    // Renders blocks after a note-on at the start (no note when `note` is negative).
    static juce::AudioBuffer<float> process(juce::AudioPluginInstance& p, int note, int blocks)
    {
        juce::AudioBuffer<float> out(2, kBlock * blocks), block(2, kBlock);
        for (int b = 0; b < blocks; ++b)
        {
            juce::MidiBuffer midi;
            if (b == 0 && note >= 0) midi.addEvent(juce::MidiMessage::noteOn(1, note, (juce::uint8)110), 0);
            block.clear();
            p.processBlock(block, midi);
            for (int ch = 0; ch < 2; ++ch)
                out.copyFrom(ch, b * kBlock, block, ch, 0, kBlock);
        }
        return out;
    }

    juce::ScopedJuceInitialiser_GUI juce;
};

} // namespace

TEST_P(PluginHost, ShowsEveryParameterWithItsIdNameAndTexts)
{
    auto plugin = load();
    ASSERT_NE(plugin, nullptr) << "could not load " << GetParam().pluginPath;
    EXPECT_EQ(plugin->getName(), "Pumicelight");
    EXPECT_TRUE(plugin->acceptsMidi());

    const auto params = ours(*plugin);
    ASSERT_EQ(params.size(), (size_t)pl::kNumParams);
    const auto& table = pl::params();
    for (size_t i = 0; i < params.size(); ++i)
    {
        const auto& info = table[i];
        auto* param = params[i];
        SCOPED_TRACE(info.id);
        auto* withId = dynamic_cast<juce::HostedAudioProcessorParameter*>(param);
        ASSERT_NE(withId, nullptr);
        EXPECT_EQ(withId->getParameterID(), hostId(info.id));
        EXPECT_EQ(param->getName(100), info.name);
        // LV2 has no value-to-text call: its hosts print numbers themselves.
        if (!isLv2() && (info.kind == pl::Kind::Continuous || info.kind == pl::Kind::Choice))
            for (float t : {0.0f, 1.0f})
            {
                const auto expected =
                    info.kind == pl::Kind::Choice
                        ? info.choices[(int)std::lround(t * (float)(info.choices.size() - 1))]
                        : pl::formatValue(info, pl::fromNormalised(info, t), false);
                EXPECT_EQ(param->getText(t, 100), expected);
            }
    }
}

TEST_P(PluginHost, PlaysInTuneAndReportsItsLatency)
{
    auto plugin = load();
    ASSERT_NE(plugin, nullptr);
    prepare(*plugin);
    const auto out = process(*plugin, 69, 40);
    EXPECT_EQ(plugin->getLatencySamples(), 19 + 58) << "high quality at 48 kHz, and the limiter's look-ahead";
    const float* left = out.getReadPointer(0);
    const double level = pl::test::rms(left + 4800, 9600);
    EXPECT_GT(level, 0.01);
    EXPECT_LT(pl::test::peak(left, out.getNumSamples()), 1.0f);
    EXPECT_NEAR(pl::test::zeroCrossingFrequency(left + 4800, 9600, kRate), 440.0, 2.0);
}

TEST_P(PluginHost, AFreshInstanceRestoresTheSavedSound)
{
    // A changed sound saved by the host comes back in a fresh instance, which
    // then renders exactly the same audio.
    auto plugin = load();
    ASSERT_NE(plugin, nullptr);
    prepare(*plugin);
    auto params = ours(*plugin);
    params[pl::pid::a_wave]->setValueNotifyingHost(3.0f / 23.0f);
    params[pl::pid::f1_cutoff]->setValueNotifyingHost(0.2f);
    process(*plugin, -1, 1); // a host delivers parameter changes with the audio
    juce::MemoryBlock saved;
    plugin->getStateInformation(saved);
    const auto first = process(*plugin, 57, 20);

    auto fresh = load();
    ASSERT_NE(fresh, nullptr);
    fresh->setStateInformation(saved.getData(), (int)saved.getSize());
    prepare(*fresh);
    process(*fresh, -1, 1);
    const auto second = process(*fresh, 57, 20);

    auto untouched = load();
    ASSERT_NE(untouched, nullptr);
    prepare(*untouched);
    process(*untouched, -1, 1);
    const auto plain = process(*untouched, 57, 20);

    double difference = 0.0;
    for (int i = 0; i < first.getNumSamples(); ++i)
    {
        ASSERT_NEAR(first.getSample(0, i), second.getSample(0, i), 1e-5f) << i;
        difference = std::max(difference, (double)std::abs(first.getSample(0, i) - plain.getSample(0, i)));
    }
    EXPECT_GT(difference, 0.01) << "the restored sound is not the default sound";
}

INSTANTIATE_TEST_SUITE_P(Formats, PluginHost,
                         ::testing::Values(Format{"VST3", PL_PLUGIN_ARTEFACTS "/VST3/Pumicelight.vst3"},
                                           Format{"LV2", PL_PLUGIN_ARTEFACTS "/LV2/Pumicelight.lv2"}),
                         [](const auto& info) { return std::string(info.param.name); });
