// Turns taken in index order by threads that work on numbered items out of order: the frames of an export
// are encoded by a pool of threads at once, and each one's last step, putting its file in place, waits until
// every frame before it has taken that step. So the frames in place are always the first ones, with no gap,
// whenever the export stops.
//
// A thread calls wait(index) once its item is ready, does the ordered step, then next(); or abandon() when
// that step failed, after which every turn waiting or still to come is refused (wait returns false), so no
// thread waits for a turn that never comes. Every index from 0 on must be waited for by some thread, or the
// turns abandoned, or the later ones wait for ever.
//
// Thread-safe: any number of threads may wait at once; each index is waited for once.
#pragma once

#include <condition_variable>
#include <mutex>

class TurnsInOrder {
  public:
    // Blocks until the turns of every index below `index` are done; false when the turns were abandoned.
    bool wait(long long index) {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return refused || turn == index; });
        return !refused;
    }
    // Ends the turn of the index waited for: the next index's turn begins.
    void next() {
        std::lock_guard lock(mutex);
        ++turn;
        changed.notify_all();
    }
    // No turn is given from now on: every wait, now and later, returns false.
    void abandon() {
        std::lock_guard lock(mutex);
        refused = true;
        changed.notify_all();
    }
    bool abandoned() {
        std::lock_guard lock(mutex);
        return refused;
    }
    // The turns done so far: the items whose ordered step is done, from index 0 on.
    long long done() {
        std::lock_guard lock(mutex);
        return turn;
    }

  private:
    std::mutex mutex;
    std::condition_variable changed;
    long long turn = 0;    // the index whose turn it is
    bool refused = false;  // abandoned: no more turns
};
