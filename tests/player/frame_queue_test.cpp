// The queue between the drawing and the writing thread: order kept, the drawing side held back when the
// writer falls behind, and either side able to stop the other.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "frame_queue.h"

namespace {

TEST(FrameQueue, KeepsOrderAndHoldsThePusherAtCapacity) {
    FrameQueue<int> queue(2);
    std::atomic<int> pushed{0};
    std::thread drawing([&] {
        for (int frame = 0; frame < 5; ++frame) {
            ASSERT_TRUE(queue.push(frame));
            ++pushed;
        }
        queue.close();
    });
    // Two go in at once; a third could only go in if the queue let it, however long the wait.
    for (int wait = 0; wait < 500 && pushed < 2; ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(pushed, 2) << "held back at two frames waiting";
    for (int frame = 0; frame < 5; ++frame) {
        EXPECT_EQ(queue.pop(), frame);
    }
    EXPECT_EQ(queue.pop(), std::nullopt) << "closed and empty";
    drawing.join();
}

TEST(FrameQueue, ClosingWakesABlockedPusherAndRefusesIt) {
    FrameQueue<int> queue(1);
    ASSERT_TRUE(queue.push(1));
    std::thread writing([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        queue.close();  // as a writer that failed does
    });
    EXPECT_FALSE(queue.push(2));
    writing.join();
    EXPECT_EQ(queue.tryPop(), 1) << "what was queued before is still there";
    EXPECT_EQ(queue.tryPop(), std::nullopt) << "and nothing to wait for";
    EXPECT_EQ(queue.pop(), std::nullopt);
}

}  // namespace
