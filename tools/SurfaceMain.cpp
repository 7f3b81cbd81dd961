// pumicelight-surface: draws the controller's sixteen displays for a
// processor in a chosen state, as PBM files and one PNG sheet. See --help.

#include "render/ToolMain.h"
#include "surfacetool/SurfaceRender.h"

int main(int argc, char* argv[])
{
    namespace tool = pl::surfacetool;
    // The processor's timers need a message manager, and so do the images:
    // runTool starts the framework before the run.
    return pl::render::runTool<tool::Request>(argc, argv, "pumicelight-surface", tool::parseCommandLine,
                                              tool::usageText, tool::run, [] {});
}
