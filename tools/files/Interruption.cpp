#include "files/Interruption.h"

#include <atomic>
#include <csignal>

namespace pl::tools
{
namespace
{

std::atomic<int> caught{0};
static_assert(std::atomic<int>::is_always_lock_free, "set from a signal handler");

extern "C" void onInterruption(int signal)
{
    caught.store(signal);
}

} // namespace

void catchInterruptions()
{
    struct sigaction action
    {
    };
    action.sa_handler = onInterruption;
    sigemptyset(&action.sa_mask);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
    {
        // One that was ignored when the tool started stays so: under nohup a
        // closed terminal must not stop it, nor Ctrl-C a job in the background.
        struct sigaction before
        {
        };
        if (sigaction(signal, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
        sigaction(signal, &action, nullptr);
    }
    std::signal(SIGPIPE, SIG_IGN);
}

int interruption() noexcept
{
    return caught.load();
}

} // namespace pl::tools
