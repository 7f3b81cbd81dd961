// The link with the device's input thread and a surface thread running while
// the message thread registers, claims and removes clients and rescans: run
// under ThreadSanitizer by `make test-tsan`.

#include "LinkRig.h"

#include <gtest/gtest.h>

#include <array>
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
                rig.ports->deliver(pl::ControllerDevice::pot(value % pl::kPotCount, value));
        });
    std::thread surface(
        [&]
        {
            std::array<std::uint8_t, pl::kRowBytes> row{};
            for (int n = 0; !stop; ++n)
            {
                row[(std::size_t)n % row.size()] = (std::uint8_t)n;
                link->sendRow(n % pl::kDisplayCount, 0, row.data());
                if (link->isInputOpen() && link->isOutputOpen()) (void)link->getGeneration();
                (void)link->getOwner();
                (void)link->getOtherOwnerName();
                (void)link->getInputName();
            }
        });

    std::array<RecordingClient, 6> clients;
    std::array<bool, 6> registered{};
    std::mt19937 random(7);
    bool plugged = true;
    const auto heard = [&]
    {
        int count = 0;
        for (auto& client : clients)
            count += client.messageCount;
        return count;
    };
    // Enough steps to pass through every kind of change many times, and
    // enough messages heard to know the input thread ran alongside them.
    for (int step = 0; step < 600 || (heard() < 200 && step < 200000); ++step)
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
                if (registered[index])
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
