#include "processor/Settings.h"

#include "patches/SafeFile.h"

namespace pl
{
namespace
{
constexpr const char* kRootTag = "PumicelightSettings";
constexpr juce::int64 kMaxSettingsBytes = 64 * 1024; // ours is a few hundred bytes
} // namespace

juce::File settingsFile()
{
    return juce::File::getSpecialLocation(juce::File::userApplicationDataDirectory)
        .getChildFile("Application Support")
        .getChildFile("Quillmere Studio")
        .getChildFile("Pumicelight")
        .getChildFile("settings.xml");
}

std::unique_ptr<juce::XmlElement> readSettings(const juce::File& file)
{
    std::unique_ptr<juce::XmlElement> root;
    if (file.existsAsFile() && file.getSize() <= kMaxSettingsBytes)
        root = parseXmlGuarded(file.loadFileAsString());
    if (root == nullptr || !root->hasTagName(kRootTag)) root = std::make_unique<juce::XmlElement>(kRootTag);
    return root;
}

bool settingAsBool(const juce::XmlElement& settings, const juce::String& key, bool fallback)
{
    if (!settings.hasAttribute(key)) return fallback;
    const auto first = settings.getStringAttribute(key).trimStart()[0];
    return first == '1' || first == 't' || first == 'T' || first == 'y' || first == 'Y';
}

bool writeSetting(const juce::File& file, const juce::String& key, const juce::String& value)
{
    auto root = readSettings(file);
    root->setAttribute(key, value);
    if (!file.getParentDirectory().createDirectory()) return false;
    juce::MemoryOutputStream text;
    root->writeTo(text, juce::XmlElement::TextFormat());
    return replaceFileAtomically(file, text.getData(), text.getDataSize());
}

} // namespace pl
