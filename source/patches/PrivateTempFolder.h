#pragma once

// A folder of this process's own in the system's temporary folder, under a
// name no other process can have ("<prefix>.<random>", made by mkdtemp with
// only its owner's rights), removed with everything in it when the object
// goes. A tool that is interrupted unwinds to its destructor, so nothing it
// kept there stays behind.

#include <juce_core/juce_core.h>

namespace pl
{

class PrivateTempFolder
{
public:
    explicit PrivateTempFolder(const juce::String& prefix);
    ~PrivateTempFolder();

    PrivateTempFolder(const PrivateTempFolder&) = delete;
    PrivateTempFolder& operator=(const PrivateTempFolder&) = delete;

    // False when the folder could not be made (the temporary folder missing or full).
    bool exists() const noexcept { return folder != juce::File(); }
    const juce::File& get() const noexcept { return folder; }

private:
    juce::File folder;
};

} // namespace pl
