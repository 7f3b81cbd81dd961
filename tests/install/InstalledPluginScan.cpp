// A host's scan after an install: searches the given folders, or with
// --host-folders the folders JUCE's hosts search by default (the home folder
// being the HOME this runs with), for the Pumicelight VST3 and LV2 and says
// what it found. With "present" each one must be there, the VST3 inside the
// given VST3 folder, and both must load and make an instance; with "absent"
// neither may be found (status 3 when one is). When PL_INSTANCE_HOME is set, the instances run with
// it as their home, so that their settings and patch folder stay out of the
// home folder an install is being checked in.
//
//     install_scan present|absent <vst3-folder> <lv2-folder> [--host-folders]

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdlib>
#include <iostream>

namespace
{

constexpr double kRate = 48000.0;
constexpr int kBlock = 256;
// Its own status, so that a caller can tell it from a failure of the scan
// (a sanitizer's report ends a program with 1).
constexpr int kFoundWhereNoneShouldBe = 3;

// Loads a found plug-in the way a host adds it to a track; false with the
// host's message when it cannot.
bool instantiate(juce::AudioPluginFormat& format, const juce::String& fileOrIdentifier)
{
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile(types, fileOrIdentifier);
    for (auto* type : types)
    {
        if (type->name != "Pumicelight") continue;
        juce::String error;
        if (format.createInstanceFromDescription(*type, kRate, kBlock, error) != nullptr) return true;
        std::cerr << format.getName() << ": " << fileOrIdentifier << " does not load: " << error << "\n";
        return false;
    }
    std::cerr << format.getName() << ": " << fileOrIdentifier << " holds no Pumicelight\n";
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    const juce::StringArray args(argv + 1, argc - 1);
    if (args.size() < 3 || !(args[0] == "present" || args[0] == "absent") ||
        (args.size() == 4 && args[3] != "--host-folders") || args.size() > 4)
    {
        std::cerr << "usage: install_scan present|absent <vst3-folder> <lv2-folder> [--host-folders]\n";
        return 2;
    }
    const bool present = args[0] == "present";
    const juce::File vst3Folder(args[1]);
    const bool hostFolders = args.size() == 4;

    juce::ScopedJuceInitialiser_GUI juce;
    juce::VST3PluginFormat vst3;
    juce::LV2PluginFormat lv2;

    juce::String vst3Found;
    const auto vst3Paths = hostFolders ? vst3.getDefaultLocationsToSearch() : juce::FileSearchPath(args[1]);
    for (const auto& path : vst3.searchPathsForPlugins(vst3Paths, true, false))
        if (juce::File(path).getFileName() == "Pumicelight.vst3" &&
            (vst3Found.isEmpty() || juce::File(path).isAChildOf(vst3Folder)))
            vst3Found = path;

    const auto lv2Paths = hostFolders ? lv2.getDefaultLocationsToSearch() : juce::FileSearchPath(args[2]);
    const bool lv2Found = lv2.searchPathsForPlugins(lv2Paths, true, false).contains(PL_LV2_URI);

    std::cout << "VST3: " << (vst3Found.isEmpty() ? juce::String("not found") : vst3Found) << "\n"
              << "LV2: " << (lv2Found ? PL_LV2_URI : "not found") << "\n";

    if (!present)
    {
        if (vst3Found.isEmpty() && !lv2Found) return 0;
        std::cerr << "found a Pumicelight where none should be\n";
        return kFoundWhereNoneShouldBe;
    }
    if (vst3Found.isEmpty() || !lv2Found)
    {
        std::cerr << "a host does not find what was installed\n";
        return 1;
    }
    if (!juce::File(vst3Found).isAChildOf(vst3Folder))
    {
        std::cerr << "the VST3 found is not the one installed into " << vst3Folder.getFullPathName() << "\n";
        return 1;
    }
    if (const char* home = std::getenv("PL_INSTANCE_HOME")) setenv("HOME", home, 1);
    return instantiate(vst3, vst3Found) && instantiate(lv2, PL_LV2_URI) ? 0 : 1;
}
