// pumicelight-surface: draws the controller's sixteen displays for a
// processor in a chosen state, as PBM files and one PNG sheet. See --help.

#include "render/ToolMain.h"
#include "support/ScratchHome.h"
#include "surfacetool/SurfaceRender.h"

int main(int argc, char* argv[])
{
    namespace tool = pl::surfacetool;
    // The processor's timers need a message manager, and so do the images:
    // runTool starts the framework before the run. A command-line tool never
    // writes the settings file, which the controls' QUALITY and TAKEOVER
    // would: a scratch home takes their writes, with the user's patches kept
    // in sight.
    return pl::render::runTool<tool::Request>(argc, argv, "pumicelight-surface", tool::parseCommandLine,
                                              tool::usageText, tool::run,
                                              []
                                              {
                                                  pl::tools::keepUserPatchFolder();
                                                  pl::tools::useScratchHome();
                                              });
}
