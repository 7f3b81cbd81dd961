#pragma once

// Points the process's settings at a fresh folder of its own for as long as
// it lives, and back at the default folder after: a test starts without a
// settings file and never reads or writes anyone's real one.

#include "processor/Settings.h"
#include "support/TempFolder.h"

namespace pl::test
{

class ScratchSettings
{
public:
    ScratchSettings() { Settings::get().useFolder(folder.get()); }
    ~ScratchSettings() { Settings::get().useFolder(std::nullopt); }

    ScratchSettings(const ScratchSettings&) = delete;
    ScratchSettings& operator=(const ScratchSettings&) = delete;

    juce::File file() const { return Settings::get().file(); }

private:
    TempFolder folder;
};

} // namespace pl::test
