// A patch browser open on the message thread while another thread saves
// patches into the user folder (as another instance or the controller's
// surface would): the browser follows the library's user revision, listing
// every patch once the writer is done, and nothing races (this program runs
// under ThreadSanitizer in the thread-test build).

#include "BrowserRig.h"

#include <atomic>
#include <thread>

namespace
{

using pl::PatchBrowser;
using pl::test::BrowserRig;
using pl::test::pump;

TEST(BrowserThreads, FollowsTheUserListWhileAnotherThreadSaves)
{
    BrowserRig rig(false); // painted into images; no window needed
    rig.addUser("Seed");
    rig.processor.loadPatch(pl::kUserCategory, 0);
    rig.open();
    ASSERT_EQ(rig.browser.getBrowseCategory(), pl::kUserCategory);

    constexpr int kSaves = 40;
    std::atomic<bool> done{false};
    std::atomic<int> failures{0};
    std::thread writer(
        [&]
        {
            for (int i = 0; i < kSaves; ++i)
            {
                auto p = pl::Patch::init();
                p.name = "Thread " + juce::String(i);
                if (rig.library.saveUser(p, {}) < 0) ++failures;
            }
            done = true;
        });

    juce::Image image(juce::Image::ARGB, BrowserRig::kWidth, BrowserRig::kHeight, true);
    int ticks = 0;
    auto followAndPaint = [&]
    {
        rig.browser.tick();
        juce::Graphics g(image);
        rig.browser.paintEntireComponent(g, true);
        ++ticks;
        // Whatever the list holds at this moment, the cards name real patches.
        for (const auto& e : rig.browser.getEntries())
            EXPECT_TRUE(e.name.isNotEmpty());
    };
    while (!done)
        followAndPaint();
    writer.join();
    followAndPaint();

    EXPECT_EQ(failures.load(), 0);
    EXPECT_GT(ticks, 1);
    EXPECT_EQ((int)rig.browser.getEntries().size(), kSaves + 1);
    EXPECT_EQ(rig.library.count(pl::kUserCategory), kSaves + 1);
    // The current patch is still the seed, found again after every rescan.
    ASSERT_GE(rig.browser.getSelected(), 0);
    EXPECT_EQ(rig.browser.getEntries()[(size_t)rig.browser.getSelected()].name, "Seed");
    EXPECT_EQ(rig.processor.current().name, "Seed");
    pump();
}

} // namespace
