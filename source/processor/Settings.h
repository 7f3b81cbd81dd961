#pragma once

// The program's own settings, shared by every instance on the machine:
// quality, the controller's takeover mode, the editor's size and keyboard.
// One small XML document, a "PumicelightSettings" element with one attribute
// per key; every write reads it whole, changes its one key and writes it
// back, so keys owned by other parts survive.
//
// One object reads and writes it for the whole process, Settings::get(). It
// follows the user's application data folder unless pointed at another
// folder, which is how tests and tools keep to a scratch folder rather than
// touch the user's own file. Any thread may call it; this process's reads
// and writes of the file take turns.

#include <juce_core/juce_core.h>

#include <memory>
#include <optional>

namespace pl
{

class Settings
{
public:
    // The process-wide settings, in defaultFolder() until pointed elsewhere.
    static Settings& get();

    // "Application Support/Quillmere Studio/Pumicelight" in the user's
    // application data, looked up afresh each time (it follows HOME).
    static juce::File defaultFolder();

    static constexpr const char* kFileName = "settings.xml";

    // Settings in defaultFolder(), or in `folder` when one is given.
    explicit Settings(std::optional<juce::File> folder = std::nullopt);

    Settings(const Settings&) = delete;
    Settings& operator=(const Settings&) = delete;

    // Reads and writes "settings.xml" in `folder` from now on; no folder
    // goes back to defaultFolder().
    void useFolder(std::optional<juce::File> folder);

    // The file read and written now.
    juce::File file() const;

    // The whole document, or an empty one when the file is missing, larger
    // than any of ours, unreadable or not a settings document.
    std::unique_ptr<juce::XmlElement> read() const;

    // A key's text, or `fallback` when the file or the key is missing.
    juce::String getString(const juce::String& key, const juce::String& fallback) const;

    // A key read as a yes/no: the first non-space character 1, t, T, y or Y
    // means yes; `fallback` when the file or the key is missing.
    bool getBool(const juce::String& key, bool fallback) const;

    // Read-modify-write of one key, creating the folder when needed. Returns
    // false when the file could not be written (it is then left as it was).
    bool set(const juce::String& key, const juce::String& value);

private:
    mutable juce::CriticalSection lock; // the folder, and one file access at a time
    std::optional<juce::File> folder;
};

} // namespace pl
