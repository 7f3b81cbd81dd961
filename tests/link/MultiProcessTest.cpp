// Ownership between real processes: children of the link_child program share
// an owner folder and a clock that runs ten times as fast as the wall clock.
// One owns, the others follow and name it; a claim moves the controller; the
// owner killed without clean-up loses it once its file goes stale; and a
// reader hammering the file throughout never sees a partial one.

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace
{

constexpr double kSpeed = 10.0;

class Child
{
public:
    Child(const juce::File& folder, const std::string& name, double base) : name(name)
    {
        int toChild[2], fromChild[2];
        if (::pipe2(toChild, O_CLOEXEC) != 0 || ::pipe2(fromChild, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, toChild[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, fromChild[1], STDOUT_FILENO);
        const std::string program = PL_LINK_CHILD, path = folder.getFullPathName().toStdString(),
                          baseText = std::to_string((long long)base), speedText = std::to_string(kSpeed);
        char* args[] = {const_cast<char*>(program.c_str()),   const_cast<char*>(path.c_str()),
                        const_cast<char*>(name.c_str()),      const_cast<char*>(baseText.c_str()),
                        const_cast<char*>(speedText.c_str()), nullptr};
        if (::posix_spawn(&pid, program.c_str(), &actions, nullptr, args, environ) != 0) pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(toChild[0]);
        ::close(fromChild[1]);
        in = toChild[1];
        out = fromChild[0];
        ::fcntl(out, F_SETFL, O_NONBLOCK);
    }

    ~Child()
    {
        if (pid > 0)
        {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        if (in >= 0) ::close(in);
        if (out >= 0) ::close(out);
    }

    bool running() const { return pid > 0; }

    // The last state line the child printed.
    const std::string& state()
    {
        char buffer[512];
        ssize_t got;
        while ((got = ::read(out, buffer, sizeof(buffer))) > 0)
            pending.append(buffer, (std::size_t)got);
        for (auto end = pending.find('\n'); end != std::string::npos; end = pending.find('\n'))
        {
            last = pending.substr(0, end);
            pending.erase(0, end + 1);
        }
        return last;
    }

    void command(const std::string& text) { (void)!::write(in, (text + "\n").data(), text.size() + 1); }

    void kill()
    {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        pid = -1;
    }

    // Exit status after "quit", or -1.
    int quit()
    {
        command("quit");
        int status = 0;
        const pid_t done = ::waitpid(pid, &status, 0);
        pid = -1;
        return done > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    bool owns() { return state() == "owner 1 -"; }
    bool follows(const Child& other) { return state() == "owner 0 " + other.name; }

    const std::string name;

private:
    pid_t pid = -1;
    int in = -1, out = -1;
    std::string pending, last;
};

// Polls until the condition holds, for at most `ms` of wall time.
bool waitFor(const std::function<bool()>& condition, int ms = 5000)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < until)
    {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return condition();
}

// Reads the owner file as fast as it can; every read that finds it must
// find a whole file.
class Hammer
{
public:
    explicit Hammer(const juce::File& file) : path(file.getFullPathName().toStdString())
    {
        thread = std::thread(
            [this]
            {
                const std::regex whole("[0-9a-f]+\r\n[0-9]+\r\n[ABC]\r\n");
                while (!stop)
                {
                    std::ifstream in(path, std::ios::binary);
                    if (!in) continue;
                    std::stringstream text;
                    text << in.rdbuf();
                    if (std::regex_match(text.str(), whole))
                        ++whole_;
                    else
                        ++torn;
                }
            });
    }

    ~Hammer() { finish(); }

    void finish()
    {
        stop = true;
        if (thread.joinable()) thread.join();
    }

    std::atomic<int> whole_{0}, torn{0};

private:
    std::string path;
    std::atomic<bool> stop{false};
    std::thread thread;
};

TEST(MultiProcess, ProcessesSettleClaimAndTakeOverFromAKilledOwner)
{
    pl::test::TempFolder folder;
    const auto file = folder.child("owner.txt");
    const double base = (double)juce::Time::currentTimeMillis();
    Hammer hammer(file);

    Child a(folder.get(), "A", base);
    ASSERT_TRUE(a.running());
    ASSERT_TRUE(waitFor([&] { return a.owns(); })) << a.state();

    Child b(folder.get(), "B", base), c(folder.get(), "C", base);
    ASSERT_TRUE(waitFor([&] { return b.follows(a) && c.follows(a); })) << b.state() << " / " << c.state();
    EXPECT_TRUE(a.owns());

    b.command("claim");
    ASSERT_TRUE(waitFor([&] { return b.owns() && a.follows(b) && c.follows(b); }))
        << a.state() << " / " << b.state() << " / " << c.state();

    // Killed: no clean-up, the file stays until it is stale. One of the
    // others then takes the controller and the last one names it.
    b.kill();
    ASSERT_TRUE(waitFor([&] { return (a.owns() && c.follows(a)) || (c.owns() && a.follows(c)); }))
        << a.state() << " / " << c.state();
    // And it stays settled.
    auto& owner = a.owns() ? a : c;
    auto& follower = a.owns() ? c : a;
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    EXPECT_TRUE(owner.owns());
    EXPECT_TRUE(follower.follows(owner)) << follower.state();

    // The owner leaves; the last to leave takes the file with it.
    EXPECT_EQ(owner.quit(), 0);
    EXPECT_EQ(follower.quit(), 0);
    EXPECT_FALSE(file.exists());

    hammer.finish();
    EXPECT_GT(hammer.whole_.load(), 0);
    EXPECT_EQ(hammer.torn.load(), 0);
}

} // namespace
