/*
 * Has mkdtemp create the folder in the constructor and deletes the whole tree in the destructor,
 * if one was made.
 */
#include "patches/PrivateTempFolder.h"

#include <cstdlib>
#include <vector>

namespace pl
{

PrivateTempFolder::PrivateTempFolder(const juce::String& prefix)
{
    const auto pattern = juce::File::getSpecialLocation(juce::File::tempDirectory)
                             .getChildFile(prefix + ".XXXXXX")
                             .getFullPathName()
                             .toStdString();
    // mkdtemp overwrites the six X characters in place, so it needs a writable, null-terminated
    // copy.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (::mkdtemp(name.data()) != nullptr) folder = juce::File(juce::String::fromUTF8(name.data()));
}

PrivateTempFolder::~PrivateTempFolder()
{
    if (exists()) folder.deleteRecursively();
}

} // namespace pl
