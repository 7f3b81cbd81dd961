#pragma once

// Ctrl-C, a closed terminal (SIGHUP) and a polite kill (SIGTERM) all ask a
// tool to stop; each tool then stops at its next safe point and unwinds, so
// that its temporary files go with it, instead of dying where it stands. A
// reader that went away (SIGPIPE) makes the write fail, which the tool
// reports, rather than killing it.

namespace pl::tools
{

// Installs the handlers; call once, before the work starts.
void catchInterruptions();

// The signal that asked the tool to stop, or 0.
int interruption() noexcept;

// The exit status for a tool stopped by `signal`: 128 + its number, as a shell reports it.
inline int interruptedExitStatus(int signal) noexcept
{
    return 128 + signal;
}

} // namespace pl::tools
