#pragma once

// Points HOME at a scratch folder for the rest of the process, so that a tool's
// renders use the program's default settings and never read or write the
// user's own. Call before anything touches JUCE's special locations. The
// folder is removed when the process exits; a tool that cannot make one
// stops with a message rather than touch the user's files.

namespace pl::tools
{
void useScratchHome();

// Fixes the user patch folder where it is now (unless the environment
// already names one), so that a later useScratchHome leaves the user's
// patches in the library. Call before useScratchHome.
void keepUserPatchFolder();
} // namespace pl::tools
