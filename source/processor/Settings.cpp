/*
 * Keeps key and value pairs in one small XML file, going back to disk for every query, so a change
 * made by another instance shows at the next read. set() builds on read(), which builds on file(),
 * and all three take the same lock; it is re-entrant, so the calls can nest.
 */
#include "processor/Settings.h"

#include "patches/SafeFile.h"

namespace pl
{
namespace
{
constexpr const char* kRootTag = "PumicelightSettings";
constexpr juce::int64 kMaxSettingsBytes = 64 * 1024; // ours is a few hundred bytes
} // namespace

Settings& Settings::get()
{
    static Settings settings;
    return settings;
}

juce::File Settings::defaultFolder()
{
    return juce::File::getSpecialLocation(juce::File::userApplicationDataDirectory)
        .getChildFile("Application Support")
        .getChildFile("Quillmere Studio")
        .getChildFile("Pumicelight");
}

Settings::Settings(std::optional<juce::File> folderToUse) : folder(std::move(folderToUse))
{
}

void Settings::useFolder(std::optional<juce::File> newFolder)
{
    const juce::ScopedLock sl(lock);
    folder = std::move(newFolder);
}

juce::File Settings::file() const
{
    const juce::ScopedLock sl(lock);
    return folder.value_or(defaultFolder()).getChildFile(kFileName);
}

std::unique_ptr<juce::XmlElement> Settings::read() const
{
    const juce::ScopedLock sl(lock);
    const auto f = file();
    std::unique_ptr<juce::XmlElement> root;
    juce::MemoryBlock bytes;
    // The size is tested before loading, so an oversized file never reaches memory; exactly 65536
    // bytes still passes.
    if (f.existsAsFile() && f.getSize() <= kMaxSettingsBytes && f.loadFileAsData(bytes))
        root = parseXmlGuarded(textFromBytes(bytes));
    // The getters and set() use the result without a null check, so every path must end with a
    // root element.
    if (root == nullptr || !root->hasTagName(kRootTag)) root = std::make_unique<juce::XmlElement>(kRootTag);
    return root;
}

juce::String Settings::getString(const juce::String& key, const juce::String& fallback) const
{
    const auto root = read();
    return root->hasAttribute(key) ? root->getStringAttribute(key) : fallback;
}

bool Settings::getBool(const juce::String& key, bool fallback) const
{
    const auto root = read();
    if (!root->hasAttribute(key)) return fallback;
    // A key that is present but blank gives a null character here and reads as false, not as the
    // fallback. " Yes" gives 'Y' and true; "on" gives 'o' and false.
    const auto first = root->getStringAttribute(key).trimStart()[0];
    return first == '1' || first == 't' || first == 'T' || first == 'y' || first == 'Y';
}

bool Settings::set(const juce::String& key, const juce::String& value)
{
    // Held from the read to the write, so that two keys set at once in this
    // process both survive.
    const juce::ScopedLock sl(lock);
    const auto f = file();
    auto root = read();
    root->setAttribute(key, value);
    if (!f.getParentDirectory().createDirectory()) return false;
    juce::MemoryOutputStream text;
    root->writeTo(text, juce::XmlElement::TextFormat());
    return replaceFileAtomically(f, text.getData(), text.getDataSize());
}

} // namespace pl
