#include "support/PatchRenderer.h"

#include "processor/PluginProcessor.h"
#include "surface/OfflineLink.h"

#include <algorithm>
#include <cmath>

namespace pl::tools
{

juce::AudioBuffer<float> renderPatch(const Patch& patch, const Phrase& phrase, const RenderOptions& options)
{
    // Offline: no controller, no owner file, no MIDI ports asked for, and
    // nobody to look at the screens, so the surface thread does not run.
    PumicelightProcessor processor(PatchLibrary::get(), SurfaceSetup{makeOfflineLink(), {}, false});
    processor.setNonRealtime(true); // an offline render must never shed voices
    processor.setPlayConfigDetails(0, 2, options.sampleRate, options.blockSize);
    for (int i = 0; i < kNumParams; ++i)
        processor.setValue(i, patch.values[(size_t)i]);
    processor.prepareToPlay(options.sampleRate, options.blockSize);

    struct Event
    {
        std::int64_t sample;
        juce::MidiMessage message;
    };
    std::vector<Event> events;
    for (const auto& n : phrase.notes)
    {
        const auto on = (std::int64_t)std::llround(n.start * options.sampleRate);
        const auto off = (std::int64_t)std::llround((n.start + n.length) * options.sampleRate);
        events.push_back({on, juce::MidiMessage::noteOn(1, n.note, (juce::uint8)n.velocity)});
        events.push_back({off, juce::MidiMessage::noteOff(1, n.note)});
    }
    // Offs before ons at the same sample, so a repeated note is re-struck.
    std::stable_sort(events.begin(), events.end(),
                     [](const Event& a, const Event& b) {
                         return a.sample != b.sample ? a.sample < b.sample
                                                     : a.message.isNoteOff() && !b.message.isNoteOff();
                     });

    const int total = (int)std::ceil(phrase.seconds * options.sampleRate);
    juce::AudioBuffer<float> out(2, total);
    juce::AudioBuffer<float> block(2, options.blockSize);
    juce::MidiBuffer midi;
    size_t next = 0;
    for (int pos = 0; pos < total; pos += options.blockSize)
    {
        const int n = std::min(options.blockSize, total - pos);
        block.setSize(2, n, false, false, true);
        block.clear();
        midi.clear();
        for (; next < events.size() && events[next].sample < pos + n; ++next)
            midi.addEvent(events[next].message, (int)std::max<std::int64_t>(0, events[next].sample - pos));
        processor.processBlock(block, midi);
        for (int ch = 0; ch < 2; ++ch)
            out.copyFrom(ch, pos, block, ch, 0, n);
    }
    return out;
}

} // namespace pl::tools
