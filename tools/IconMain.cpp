// Writes the application's icon into a hicolor theme folder, one PNG per size
// asked for (<folder>/<N>x<N>/apps/pumicelight.png). The build runs it with
// the sizes desktops look for, and installing copies the folder into
// share/icons/hicolor.
//
//     pumicelight-icon <folder> <size>...

#include "icon/AppIcon.h"

#include <iostream>

namespace
{

bool writePng(const juce::Image& image, const juce::File& file)
{
    if (!file.getParentDirectory().createDirectory()) return false;
    juce::TemporaryFile temporary(file);
    {
        juce::FileOutputStream out(temporary.getFile());
        juce::PNGImageFormat png;
        if (!out.openedOk() || !png.writeImageToStream(image, out)) return false;
        out.flush();
        if (out.getStatus().failed()) return false;
    }
    return temporary.overwriteTargetFileWithTemporary();
}

} // namespace

int main(int argc, char** argv)
{
    const auto usage = []
    {
        std::cerr << "usage: pumicelight-icon <folder> <size>...\n"
                     "Writes <folder>/<N>x<N>/apps/pumicelight.png for each size N (8 to 1024).\n";
        return 2;
    };
    if (argc < 3 || juce::String(argv[1]).startsWith("-")) return usage();
    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile(argv[1]);
    for (int arg = 2; arg < argc; ++arg)
    {
        const juce::String text(argv[arg]);
        const int size = text.getIntValue();
        if (text.isEmpty() || text.length() > 4 || !text.containsOnly("0123456789") || size < 8 ||
            size > 1024)
            return usage();
        const auto name = juce::String(size) + "x" + juce::String(size);
        const auto file = folder.getChildFile(name).getChildFile("apps").getChildFile("pumicelight.png");
        if (!writePng(pl::drawAppIcon(size), file))
        {
            std::cerr << "pumicelight-icon: cannot write " << file.getFullPathName() << "\n";
            return 1;
        }
    }
    return 0;
}
