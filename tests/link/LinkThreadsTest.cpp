// The link with the device's input thread and a surface thread running while
// the message thread registers, claims and removes clients and rescans: run
// under ThreadSanitizer by `make test-tsan`.

#include "LinkRig.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <random>
#include <thread>

namespace
{

using pl::test::LinkRig;
using pl::test::RecordingClient;

TEST(LinkThreads, InputAndRowsFlowWhileClientsComeAndGo)
{
    LinkRig rig;
    const auto link = rig.makeLink();
    std::atomic<bool> stop{false};

    std::thread input(
        [&]
        {
            for (int value = 0; !stop; value = (value + 1) % 128)
                rig.ports->deliver(pl::ControllerDevice::pot(value % pl::kNumPots, value));
        });
    std::thread surface(
        [&]
        {
            std::array<std::uint8_t, pl::kRowBytes> row{};
            for (int n = 0; !stop; ++n)
            {
                row[(std::size_t)n % row.size()] = (std::uint8_t)n;
                link->sendRow(n % pl::kNumDisplays, 0, row.data());
                if (link->isInputOpen() && link->isOutputOpen()) (void)link->getGeneration();
                (void)link->getOwner();
                (void)link->getOtherOwnerName();
                (void)link->getInputName();
            }
        });

    std::array<RecordingClient, 6> clients;
    std::array<bool, 6> registered{};
    // The first client stays for the whole test, so that there is always
    // someone to hear the device however the others come and go.
    link->addClient(clients[0]);
    registered[0] = true;
    std::mt19937 random(7);
    bool plugged = true;
    const auto heard = [&]
    {
        int count = 0;
        for (auto& client : clients)
            count += client.messageCount;
        return count;
    };
    // Enough steps to pass through every kind of change many times.
    for (int step = 0; step < 600; ++step)
    {
        auto& client = clients[random() % clients.size()];
        const auto index = (std::size_t)(&client - clients.data());
        switch (random() % 5)
        {
            case 0:
                if (!registered[index] && !client.removed)
                {
                    link->addClient(client);
                    registered[index] = true;
                }
                break;
            case 1:
                link->claim(client);
                break;
            case 2:
                if (registered[index] && index != 0)
                {
                    link->removeClient(client);
                    registered[index] = false;
                    client.removed = true;
                }
                break;
            case 3:
                // Now and then the device goes, or comes back.
                if (random() % 4 == 0)
                {
                    plugged = !plugged;
                    plugged ? rig.ports->plugIn() : rig.ports->unplug();
                }
                link->rescan();
                break;
            default:
                rig.advance(300);
                link->tick();
        }
    }
    // Then the device stays and the first client owns it until enough has
    // been heard to know the input thread ran alongside all of that; a slow
    // build (a sanitizer's) may not have delivered much during the changes.
    if (!plugged) rig.ports->plugIn();
    link->rescan();
    link->claim(clients[0]);
    for (int wait = 0; heard() < 200 && wait < 20000; ++wait)
    {
        rig.advance(300);
        link->tick();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    stop = true;
    input.join();
    surface.join();

    for (auto& client : clients)
        EXPECT_EQ(client.messagesAfterRemoval, 0);
    EXPECT_GE(heard(), 200);
    for (std::size_t i = 0; i < clients.size(); ++i)
        if (registered[i]) link->removeClient(clients[i]);
}

} // namespace
