// Any bytes as the state a host hands back from a saved project. One
// processor lives for the whole run, as in a host that restores project
// after project into the same instance. After every restore the parameters
// must hold legal values, the identity and the controller view must be in
// range, our own state must restore to itself, and the sound must stay
// finite.

#include "FuzzSupport.h"

#include "patches/FactoryPatches.h"
#include "patches/PatchLibrary.h"
#include "processor/PluginProcessor.h"
#include "surface/Surface.h"

#include <cstdlib>

namespace
{

juce::File scratchFolder()
{
    static const auto folder = pl::fuzz::processScratchFolder("pl-fuzz-state");
    return folder;
}

struct Instance
{
    Instance()
    {
        // One user patch, so that restored states can name a user file.
        auto patch = pl::Patch::init();
        patch.name = "Fuzz User";
        library.saveUser(patch, {});
        processor.stopTimer(); // its work is done below, once per input
        processor.setHighQuality(false);
        // Prepared once, as a host prepares an instance before it restores
        // project after project into it.
        processor.prepareToPlay(48000.0, 64);
    }

    // The surface's thread draws the sixteen displays and takes no part in
    // a restore: it does not run.
    static pl::SurfaceSetup withoutThread()
    {
        pl::SurfaceSetup setup;
        setup.startThread = false;
        return setup;
    }
    ~Instance() { scratchFolder().deleteRecursively(); }

    juce::ScopedJuceInitialiser_GUI juce;
    pl::PatchLibrary library{scratchFolder().getChildFile("User Patches"), pl::buildFactoryPatches};
    pl::PumicelightProcessor processor{library, withoutThread()};
    juce::AudioBuffer<float> buffer{2, 64};
};

juce::MemoryBlock stateOf(pl::PumicelightProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation(block);
    return block;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The processor reads and writes its settings file under the home folder.
    scratchFolder().createDirectory();
    setenv("HOME", scratchFolder().getFullPathName().toRawUTF8(), 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    using namespace pl;
    using fuzz::require;
    static Instance instance;
    auto& p = instance.processor;

    p.setStateInformation(data, (int)size);
    p.timerCallback();

    const auto& table = params();
    for (int i = 0; i < kNumParams; ++i)
        require(fuzz::isLegal(table[(size_t)i], p.getValue(i)),
                "a restored parameter holds an illegal value");
    const auto identity = p.current();
    require(identity.category >= 0 && identity.category < kNumCategories,
            "a restored category is out of range");
    require(identity.userFile.isEmpty() || juce::File::isAbsolutePath(identity.userFile),
            "a restored user file is not an absolute path");
    const auto& surface = p.getSurface();
    require(surface.getPage() >= 0 && surface.getBank() >= 0 && surface.getBank() <= 3,
            "a restored view is out of range");

    const auto first = stateOf(p);
    p.setStateInformation(first.getData(), (int)first.getSize());
    require(stateOf(p) == first, "our own state does not restore to itself");

    // Whatever the project held, the sound stays finite.
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::noteOn(1, 60, (juce::uint8)100), 0);
    for (int block = 0; block < 2; ++block)
    {
        p.processBlock(instance.buffer, midi);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < instance.buffer.getNumSamples(); ++i)
                require(std::isfinite(instance.buffer.getSample(ch, i)),
                        "a restored sound renders non-finite");
    }
    return 0;
}
