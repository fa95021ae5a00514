// Long work that its caller may stop part way: the edit mode makes the show's music again after every save
// of the score, and a newer save makes the run in flight worthless. Such work takes a std::stop_token and,
// at points between two pieces of work, calls stopIfRequested, which throws WorkStopped once a stop has
// been asked for; the work's outputs are then left unfinished and the caller drops them. A default
// std::stop_token never asks, so the same code serves the callers that never stop, with the same results.
//
// What it does not do: stop anything by itself, or say how long a piece of work may run between two checks.
// A loop over samples asks every stopCheckStride of them, so that a check costs nothing beside the work.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <stop_token>

namespace bytes {

class WorkStopped : public std::runtime_error {
  public:
    WorkStopped() : std::runtime_error("stopped") {}
};

inline void stopIfRequested(const std::stop_token& stop) {
    if (stop.stop_requested()) {
        throw WorkStopped();
    }
}

// Samples (or frames) of a loop between two checks: a millisecond or so of the synthesiser's costliest
// loops, about a second and a half of sound at 44.1 kHz.
inline constexpr std::size_t stopCheckStride = std::size_t(1) << 16;

// In a loop over samples: checks at every stopCheckStride-th index, starting with the first.
inline void stopIfRequestedAt(const std::stop_token& stop, std::size_t index) {
    if (index % stopCheckStride == 0) {
        stopIfRequested(stop);
    }
}

}  // namespace bytes
