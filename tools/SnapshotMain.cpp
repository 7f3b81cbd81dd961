// pumicelight-snapshot: paints the editor window of a processor in a chosen
// state into a PNG, offscreen. See --help.

#include "render/ToolMain.h"
#include "snapshot/Snapshot.h"
#include "support/ScratchHome.h"

int main(int argc, char* argv[])
{
    namespace snapshot = pl::snapshot;
    // The editor reads and writes the settings file: a scratch home keeps
    // the user's own untouched and the snapshot at the defaults. The user's
    // patches stay in sight: their folder is fixed before home moves.
    return pl::render::runTool<snapshot::Request>(
        argc, argv, "pumicelight-snapshot", snapshot::parseCommandLine, snapshot::usageText, snapshot::run,
        []
        {
            pl::tools::keepUserPatchFolder();
            pl::tools::useScratchHome();
        });
}
