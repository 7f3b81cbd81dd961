// A process taking part in the controller's ownership as another instance
// or product would: one client on a link with no device, an owner folder and
// a clock chosen by the test that starts it. The clock runs `speed` times as
// fast as the wall clock from `base` on, the same in every child, so that the
// three-second rules pass quickly; the link's tick runs as often, scaled.
//
//     link_child FOLDER NAME BASE_MS SPEED
//
// Prints "owner 1 -" or "owner 0 NAME-OF-OTHER-OWNER" (or "-") whenever that
// changes. Reads "claim" and "quit" from its standard input; quits at its end.

#include "device/DevicePorts.h"
#include "surface/ControllerLink.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include <poll.h>
#include <unistd.h>

namespace
{

class Client : public pl::ControllerLink::Client
{
public:
    void controllerMessage(const juce::MidiMessage&) override {}
    void controllerOwnershipChanged(bool) override {}
};

} // namespace

int main(int argc, char** argv)
{
    if (argc != 5)
    {
        std::fprintf(stderr, "usage: link_child FOLDER NAME BASE_MS SPEED\n");
        return 2;
    }
    const juce::File folder(juce::String::fromUTF8(argv[1]));
    const juce::String name = juce::String::fromUTF8(argv[2]);
    const double base = std::atof(argv[3]);
    const double speed = std::atof(argv[4]);
    if (!(speed >= 1.0)) return 2;

    const auto clock = [base, speed]
    { return base + ((double)juce::Time::currentTimeMillis() - base) * speed; };
    pl::ControllerLink link({std::make_shared<pl::DevicePorts>(), clock, folder, false});
    Client client;
    link.addClient(client, name);

    const int tickMs = std::max(1, (int)(pl::ControllerLink::kTimerIntervalMs / speed));
    double nextTick = juce::Time::getMillisecondCounterHiRes() + tickMs;
    std::string input, shown;
    for (;;)
    {
        const auto state =
            link.getOwner() == &client
                ? std::string("owner 1 -")
                : "owner 0 " + (link.getOtherOwnerName().isEmpty() ? std::string("-")
                                                                   : link.getOtherOwnerName().toStdString());
        if (state != shown)
        {
            shown = state;
            std::printf("%s\n", state.c_str());
            std::fflush(stdout);
        }

        const double now = juce::Time::getMillisecondCounterHiRes();
        pollfd in{STDIN_FILENO, POLLIN, 0};
        if (::poll(&in, 1, std::max(0, (int)(nextTick - now))) > 0)
        {
            char buffer[256];
            const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof(buffer));
            if (got <= 0) break;
            input.append(buffer, (std::size_t)got);
            bool quit = false;
            for (auto end = input.find('\n'); end != std::string::npos; end = input.find('\n'))
            {
                const auto command = input.substr(0, end);
                input.erase(0, end + 1);
                if (command == "claim") link.claim(client);
                if (command == "quit") quit = true;
            }
            if (quit) break;
        }
        if (juce::Time::getMillisecondCounterHiRes() >= nextTick)
        {
            link.tick();
            nextTick += tickMs;
        }
    }
    link.removeClient(client);
    return 0;
}
