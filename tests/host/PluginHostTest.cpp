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
    // The plug-ins read the settings file in the default folder (the scratch
    // home's): without one they start in high quality.
    void SetUp() override { pl::Settings::get().file().deleteFile(); }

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

    // The init sound: every one of our parameters back to its default, as a
    // host would set them. A fresh instance starts on the first factory patch.
    static void loadInitSound(juce::AudioPluginInstance& p)
    {
        for (auto* param : ours(p))
            param->setValueNotifyingHost(param->getDefaultValue());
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

    // Changes the sound of a prepared instance as a host does and saves it.
    static juce::MemoryBlock changeAndSave(juce::AudioPluginInstance& p)
    {
        auto params = ours(p);
        params[pl::pid::a_wave]->setValueNotifyingHost(3.0f / 23.0f);
        params[pl::pid::f1_cutoff]->setValueNotifyingHost(0.2f);
        process(p, -1, 1); // a host delivers parameter changes with the audio
        juce::MemoryBlock saved;
        p.getStateInformation(saved);
        return saved;
    }

    // What a fresh instance plays after restoring `state`: `blocks` blocks
    // after a note-on. Empty when the plug-in does not load.
    juce::AudioBuffer<float> playRestored(const juce::MemoryBlock& state, int note, int blocks)
    {
        auto fresh = load();
        if (fresh == nullptr) return {};
        fresh->setStateInformation(state.getData(), (int)state.getSize());
        prepare(*fresh);
        process(*fresh, -1, 1);
        return process(*fresh, note, blocks);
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
    loadInitSound(*plugin);
    process(*plugin, -1, 1); // a host delivers parameter changes with the audio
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
    const auto saved = changeAndSave(*plugin);
    const auto first = process(*plugin, 57, 20);
    const auto second = playRestored(saved, 57, 20);
    ASSERT_EQ(second.getNumSamples(), first.getNumSamples());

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

namespace
{

// Every one of our parameters as the plug-in itself holds it: the plain
// values in the state it saves.
std::map<juce::String, float> valuesInState(juce::AudioPluginInstance& p)
{
    juce::MemoryBlock saved;
    p.getStateInformation(saved);
    // A VST3 host wraps the component's state in XML of its own, an LV2 host
    // in Turtle: our own binary document is inside either.
    juce::MemoryBlock ours;
    if (const auto xml = juce::AudioProcessor::getXmlFromBinary(saved.getData(), (int)saved.getSize()))
    {
        if (auto* component = xml->getChildByName("IComponent"))
            ours.fromBase64Encoding(component->getAllSubText());
    }
    else
    {
        const auto text = saved.toString();
        const int quote = text.indexOf(text.indexOf("StateString"), "\"");
        ours.fromBase64Encoding(text.substring(quote + 1, text.indexOf(quote + 1, "\"")));
    }
    std::map<juce::String, float> values;
    if (const auto doc = juce::AudioProcessor::getXmlFromBinary(ours.getData(), (int)ours.getSize()))
        if (auto* list = doc->getChildByName("PARAMS"))
            for (auto* param : list->getChildIterator())
                values[param->getStringAttribute("id")] = (float)param->getDoubleAttribute("value");
    return values;
}

} // namespace

TEST_P(PluginHost, TheHostSeesEveryValueThatPlays)
{
    // What a host shows, automates from and writes back is its own copy of
    // each value: it must be what plays after the plug-in is made, after a
    // program the host chose and after a state it restored. A copy left
    // behind loses the sound the next time the host writes it back.
    auto plugin = load();
    ASSERT_NE(plugin, nullptr);
    prepare(*plugin);
    auto source = load();
    ASSERT_NE(source, nullptr);
    prepare(*source);
    const auto edited = changeAndSave(*source);

    const auto& table = pl::params();
    const auto expectHostSeesState = [&](const char* when)
    {
        // A VST3 host hands a program to the plug-in's controller when it
        // next flushes its queue (saving does), and either format hears of
        // values with the audio.
        valuesInState(*plugin);
        process(*plugin, -1, 2);
        const auto truth = valuesInState(*plugin);
        ASSERT_EQ(truth.size(), table.size()) << when;
        const auto params = ours(*plugin);
        int wrong = 0;
        for (size_t i = 0; i < table.size(); ++i)
        {
            const auto& info = table[i];
            const float plain = truth.at(info.id);
            // An LV2 host knows plain values over the declared range; a VST3
            // host the framework's normalised ones.
            const float expected = isLv2() ? (plain - info.minValue) / (info.maxValue - info.minValue)
                                           : pl::toNormalised(info, plain);
            if (std::abs(params[i]->getValue() - expected) > 1e-4f && ++wrong <= 5)
                ADD_FAILURE() << when << ": " << info.id << " shows " << params[i]->getValue() << ", plays "
                              << expected;
        }
        EXPECT_EQ(wrong, 0) << when;
    };
    expectHostSeesState("made");
    plugin->setCurrentProgram(185);
    // The framework's VST3 host takes a plug-in's own changes into its copy
    // only from edits the plug-in makes on its message thread, which is not
    // this one, and hands the plug-in's output changes to its controller
    // alone: after a program it never learns the program's values, whatever
    // the plug-in does. Hosts that read the output (Ardour) are checked in
    // the Ardour session test.
    if (isLv2()) expectHostSeesState("after a program");
    plugin->setStateInformation(edited.getData(), (int)edited.getSize());
    expectHostSeesState("after a restored state");
}

namespace
{

// The state a host saved, damaged where the framework's wrapper reads a
// size: in a VST3 state the 64-bit length before the "JUCEPrivateData"
// trailer of the component's state, in an LV2 state the byte count before
// the base64 text. Empty when the state is not laid out as expected.
juce::MemoryBlock withALyingSize(const juce::MemoryBlock& saved, bool lv2)
{
    if (lv2)
    {
        // A turtle document; our state is the literal after the "…StateString" key.
        auto text = saved.toString();
        const int key = text.indexOf("StateString");
        const int quote = key < 0 ? -1 : text.indexOf(key, "\"");
        const int dot = quote < 0 ? -1 : text.indexOf(quote, ".");
        if (dot < 0 || !text.substring(quote + 1, dot).containsOnly("0123456789")) return {};
        text = text.replaceSection(quote + 1, dot - quote - 1, "-1");
        return juce::MemoryBlock(text.toRawUTF8(), text.getNumBytesAsUTF8());
    }

    // The host's own XML around the component's state, which ends
    // [our state][8 zero bytes][private data][64-bit length]["JUCEPrivateData"].
    const auto xml = juce::AudioProcessor::getXmlFromBinary(saved.getData(), (int)saved.getSize());
    auto* component = xml != nullptr ? xml->getChildByName("IComponent") : nullptr;
    juce::MemoryBlock bytes;
    if (component == nullptr || !bytes.fromBase64Encoding(component->getAllSubText())) return {};
    const juce::String trailer = "JUCEPrivateData";
    const size_t tail = (size_t)trailer.length() + sizeof(juce::uint64);
    if (bytes.getSize() < tail + sizeof(juce::uint64) ||
        juce::String::fromUTF8(static_cast<const char*>(bytes.getData()) + bytes.getSize() -
                                   (size_t)trailer.length(),
                               trailer.length()) != trailer)
        return {};
    const juce::uint64 lie = juce::ByteOrder::swapIfBigEndian((juce::uint64)0x00ffffffffffff00ull);
    bytes.copyFrom(&lie, (int)(bytes.getSize() - tail), sizeof(lie));
    component->deleteAllTextElements();
    component->addTextElement(bytes.toBase64Encoding());
    juce::MemoryBlock out;
    juce::AudioProcessor::copyXmlToBinary(*xml, out);
    return out;
}

} // namespace

TEST_P(PluginHost, AProjectDamagedWhereTheWrapperReadsASizeStillRestoresTheSound)
{
    // Unmended, the VST3 wrapper reads far outside the state and the LV2
    // wrapper throws std::bad_alloc out of the host's callback: the whole
    // session is lost. Mended, the sound comes back whole.
    auto plugin = load();
    ASSERT_NE(plugin, nullptr);
    prepare(*plugin);
    const auto saved = changeAndSave(*plugin);
    const auto first = process(*plugin, 52, 20);

    const auto damaged = withALyingSize(saved, isLv2());
    ASSERT_GT(damaged.getSize(), 0u) << "the saved state is not laid out as this test expects";
    const auto second = playRestored(damaged, 52, 20);
    ASSERT_EQ(second.getNumSamples(), first.getNumSamples());
    for (int i = 0; i < first.getNumSamples(); ++i)
        ASSERT_NEAR(first.getSample(0, i), second.getSample(0, i), 1e-5f) << i;
}

INSTANTIATE_TEST_SUITE_P(Formats, PluginHost,
                         ::testing::Values(Format{"VST3", PL_PLUGIN_ARTEFACTS "/VST3/Pumicelight.vst3"},
                                           Format{"LV2", PL_PLUGIN_ARTEFACTS "/LV2/Pumicelight.lv2"}),
                         [](const auto& info) { return std::string(info.param.name); });
