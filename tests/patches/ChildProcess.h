#pragma once

// Runs a piece of a test in a forked child process, for conditions that must
// not leak into the test runner: a file-size limit that makes every write
// fail as on a full disk, or a user that file permissions apply to. (The
// tests run as root on the build machines, and root reads unreadable files
// and writes into read-only folders; the child drops to "nobody" first.)

#include <csignal>
#include <functional>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace pl::test
{

// Exit code of a child that could not set up its condition.
inline constexpr int kChildSetupFailed = 99;

// Runs `body` in a forked child and returns its exit code (-1 when the child
// did not exit normally). The child leaves with _exit, so no destructor or
// test-framework hook of the parent runs twice.
inline int runInChild(const std::function<int()>& body, const std::function<bool()>& setUp)
{
    const pid_t pid = fork();
    if (pid < 0) return -1;
    if (pid == 0) _exit(setUp() ? body() : kChildSetupFailed);
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// As an unprivileged user.
inline int runUnprivileged(const std::function<int()>& body)
{
    return runInChild(body, [] { return geteuid() != 0 || (setgid(65534) == 0 && setuid(65534) == 0); });
}

// With files unable to grow past 4 KB, less than any patch document: every
// write of one runs out of room.
inline int runWithFullDisk(const std::function<int()>& body)
{
    return runInChild(body,
                      []
                      {
                          std::signal(SIGXFSZ, SIG_IGN);
                          const rlimit limit{4096, 4096};
                          return setrlimit(RLIMIT_FSIZE, &limit) == 0;
                      });
}

} // namespace pl::test
