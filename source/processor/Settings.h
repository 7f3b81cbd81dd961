#pragma once

// The program's own settings, shared by every instance on the machine:
// quality, the controller's takeover mode, the editor's size and keyboard.
// One small XML document; every writer reads it whole, changes its one key
// and writes it back, so keys owned by other parts survive.

#include <juce_core/juce_core.h>

#include <memory>

namespace pl
{

// "settings.xml" in the program's folder of the user's application data.
juce::File settingsFile();

// The settings document, or an empty one when the file is missing or unreadable.
std::unique_ptr<juce::XmlElement> readSettings(const juce::File& file);

// A key read as a yes/no: the first non-space character 1, t, T, y or Y means yes.
bool settingAsBool(const juce::XmlElement& settings, const juce::String& key, bool fallback);

// Read-modify-write of one key. Returns false when the file could not be written.
bool writeSetting(const juce::File& file, const juce::String& key, const juce::String& value);

} // namespace pl
