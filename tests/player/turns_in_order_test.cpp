// The turns that put out-of-order work back in order: each index's turn comes only after every earlier
// one's, whichever thread is ready first, and abandoning them frees every thread that waits.
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "turns_in_order.h"

namespace {

// Eight items made ready in reverse order (the last one first): their turns still come 0, 1, 2, ...
TEST(TurnsInOrder, GivesTheTurnsInIndexOrderWhateverOrderTheItemsAreReadyIn) {
    TurnsInOrder turns;
    std::mutex taking;
    std::vector<long long> taken;
    std::vector<std::thread> threads;
    constexpr int items = 8;
    for (int index = 0; index < items; ++index) {
        threads.emplace_back([&, index] {
            std::this_thread::sleep_for(std::chrono::milliseconds(10 * (items - index)));
            ASSERT_TRUE(turns.wait(index));
            {
                const std::lock_guard lock(taking);
                taken.push_back(index);
            }
            turns.next();
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(taken, (std::vector<long long>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(turns.done(), items);
}

// Item 1 fails: 2 and 3, waiting for their turn or coming later, are refused, and the turns done stay at 1.
TEST(TurnsInOrder, AbandonedRefusesEveryTurnWaitingOrToCome) {
    TurnsInOrder turns;
    ASSERT_TRUE(turns.wait(0));
    turns.next();
    bool waited = true;
    std::thread waiting([&] { waited = turns.wait(2); });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(turns.abandoned());
    turns.abandon();  // item 1's step failed
    waiting.join();
    EXPECT_FALSE(waited);
    EXPECT_FALSE(turns.wait(3));
    EXPECT_TRUE(turns.abandoned());
    EXPECT_EQ(turns.done(), 1);
}

}  // namespace
