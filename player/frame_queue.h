// A bounded queue that hands captured frames from the thread that draws them to the thread that encodes and
// writes them, so that drawing and writing overlap while at most `capacity` frames wait in memory.
//
// push blocks while the queue is full, pop while it is empty; tryPop never blocks. close ends the stream: pop
// then gives what is left and after that nothing, and push refuses (returns false), so either side can stop
// the other: the drawing side when it is done, the writing side when it fails.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>

template <typename Item>
class FrameQueue {
  public:
    explicit FrameQueue(std::size_t capacity) : capacity(capacity) {}

    // False when the queue was closed; the item is dropped.
    bool push(Item item) {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return closed || items.size() < capacity; });
        if (closed) {
            return false;
        }
        items.push_back(std::move(item));
        changed.notify_all();
        return true;
    }

    // The oldest item; nothing once the queue is closed and empty.
    std::optional<Item> pop() {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return closed || !items.empty(); });
        return takeOldest();
    }

    // The oldest item if there is one, without waiting.
    std::optional<Item> tryPop() {
        std::lock_guard lock(mutex);
        return takeOldest();
    }

    void close() {
        std::lock_guard lock(mutex);
        closed = true;
        changed.notify_all();
    }

  private:
    // With the lock held: the oldest item, or nothing when there is none.
    std::optional<Item> takeOldest() {
        if (items.empty()) {
            return std::nullopt;
        }
        Item item = std::move(items.front());
        items.pop_front();
        changed.notify_all();
        return item;
    }

    std::size_t capacity;
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<Item> items;
    bool closed = false;
};
