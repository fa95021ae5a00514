/*
 * Checks the timing, event handling and step order of the frame loop without opening a window.
 * Times go in as plain numbers and a frame's steps as lambdas that log their names, so only the
 * event tests start SDL, queueing made-up events before they call handleEvents. From both
 * handleEvents and runFrame, true means carry on and false means end.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame_loop.h"

namespace {

TEST(FrameBudget, SleepsOutTheRestOfFortyOneMilliseconds) {
    const struct {
        Uint32 start, now, delay;
    } cases[] = {
        {1000, 1000, 41}, {1000, 1010, 31}, {1000, 1040, 1},      {1000, 1041, 0},
        {1000, 1100, 0},  {1000, 61000, 0}, {0xFFFFFFF0u, 4, 21},  // the tick counter wrapped during the
                                                                   // frame: 20 ms of work
    };
    // 10 ms of work leaves 41 - 10 = 31. From 41 ms on the answer must be 0, since a negative
    // remainder in a Uint32 would become an enormous delay.
    for (const auto& c : cases) {
        EXPECT_EQ(frameDelay(c.start, c.now), c.delay) << c.start << " to " << c.now;
    }
}

class EventPump : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0) << SDL_GetError(); }
    // Runs even when SetUp fails; quitting SDL drops leftover events, so no test sees another's.
    void TearDown() override { SDL_Quit(); }

    static void pushKey(Uint32 type, SDL_Keycode key) {
        SDL_Event event{};
        event.type = type;
        event.key.type = type;
        event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.key.keysym.sym = key;
        SDL_PushEvent(&event);
    }
    static void pushQuit() {
        SDL_Event event{};
        event.type = SDL_QUIT;
        SDL_PushEvent(&event);
    }
    // With a null buffer SDL only counts the matching events and leaves them queued.
    static int queued() { return SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT); }
};

TEST_F(EventPump, EmptyQueueKeepsRunning) {
    EXPECT_TRUE(handleEvents());
}

TEST_F(EventPump, QuitEventEndsAndLeavesLaterEventsQueued) {
    pushQuit();
    pushKey(SDL_KEYUP, SDLK_r);
    EXPECT_FALSE(handleEvents());
    EXPECT_EQ(queued(), 1);
}

TEST_F(EventPump, EscapeEndsOnlyWhenReleased) {
    pushKey(SDL_KEYDOWN, SDLK_ESCAPE);
    // Checked before the release is queued, so this result can come from the press alone.
    EXPECT_TRUE(handleEvents());
    EXPECT_EQ(queued(), 0) << "the press was drained";
    pushKey(SDL_KEYUP, SDLK_ESCAPE);
    EXPECT_FALSE(handleEvents());
}

TEST_F(EventPump, OtherKeysAreDrainedAndIgnored) {
    for (SDL_Keycode key : {SDLK_r, SDLK_p, SDLK_q, SDLK_RETURN}) {
        pushKey(SDL_KEYDOWN, key);
        pushKey(SDL_KEYUP, key);
    }
    EXPECT_TRUE(handleEvents());
    EXPECT_EQ(queued(), 0);
}

// A frame is cleared, drawn, presented and waited for, in that order; the end code's frame is cleared and
// asked for, and then neither presented nor waited for.
TEST(RunFrame, PresentsAndWaitsOnlyWhenTheShowGoesOn) {
    for (const bool goesOn : {true, false}) {
        std::vector<std::string> steps;
        // The draw step's return value decides whether the last two steps run.
        const bool result = runFrame({
            [&] { steps.push_back("clear"); },
            [&] {
                steps.push_back("draw");
                return goesOn;
            },
            [&] { steps.push_back("present"); },
            [&] { steps.push_back("wait"); },
        });
        EXPECT_EQ(result, goesOn);
        const std::vector<std::string> expected =
            goesOn ? std::vector<std::string>{"clear", "draw", "present", "wait"}
                   : std::vector<std::string>{"clear", "draw"};
        EXPECT_EQ(steps, expected);
    }
}

}  // namespace
