#include <gtest/gtest.h>

#include <chrono>

#include "platform/window/FramePacer.h"
#include "platform/window/Window.h"

TEST(WindowTest, TheGameViewKeepsThePhoneAspectCentredInAnyWindow) {
    struct Case {
        glm::ivec2 window;
        glm::ivec4 view;
    };
    const glm::ivec2 phone(540, 960);
    std::vector<Case> cases{
        {{540, 960}, {0, 0, 540, 960}},       // as made
        {{1080, 1920}, {0, 0, 1080, 1920}},   // doubled: still exact
        {{1920, 1080}, {656, 0, 607, 1080}},  // a landscape monitor: bars left and right
        {{540, 1200}, {0, 120, 540, 960}},    // taller: bars above and below
        {{0, 0}, {0, 0, 0, 0}},               // minimised
    };
    for (const Case& c : cases)
        EXPECT_EQ(Window::Letterbox(c.window, phone), c.view) << c.window.x << " x " << c.window.y;
}

TEST(WindowTest, PointerPositionsMapIntoTheCanvasOfTheView) {
    glm::ivec4 view(656, 0, 607, 1080);  // a letterboxed 9:16 view
    glm::vec2 canvas(1080, 1920);
    EXPECT_EQ(Window::WindowToCanvas({656, 0}, view, canvas), glm::vec2(0, 0));
    EXPECT_EQ(Window::WindowToCanvas({656 + 607, 1080}, view, canvas), canvas);
    glm::vec2 middle = Window::WindowToCanvas({656 + 303.5f, 540}, view, canvas);
    EXPECT_NEAR(middle.x, 540.0f, 1e-3f);
    EXPECT_NEAR(middle.y, 960.0f, 1e-3f);
    EXPECT_LT(Window::WindowToCanvas({10, 10}, view, canvas).x, 0.0f) << "on the bar: outside the canvas";
}

TEST(WindowTest, KeysGoByTheirInputNames) {
    EXPECT_EQ(Window::KeyName(' '), "space");
    EXPECT_EQ(Window::KeyName(27), "escape");
    for (char digit = '1'; digit <= '5'; ++digit) EXPECT_EQ(Window::KeyName(digit), std::string(1, digit));
    EXPECT_EQ(Window::KeyName('a'), "a");
}

TEST(FramePacerTest, FramesBeginOneSlotApartWithoutDrift) {
    using namespace std::chrono;
    using Clock = FramePacer::Clock;
    FramePacer pacer;
    Clock::time_point t{};
    EXPECT_EQ(pacer.NextWait(t), Clock::duration::zero()) << "no rate: no waiting";

    pacer.SetRate(50.0);  // 20 ms slots
    EXPECT_EQ(pacer.NextWait(t), Clock::duration::zero()) << "the first frame starts the schedule";
    // A frame taking 5 ms waits out the rest of its slot; one taking 18 ms waits 2 ms.
    t += milliseconds(5);
    EXPECT_EQ(duration_cast<milliseconds>(pacer.NextWait(t)), milliseconds(15));
    t += milliseconds(15) + milliseconds(18);
    EXPECT_EQ(duration_cast<milliseconds>(pacer.NextWait(t)), milliseconds(2));
    // A frame 5 ms over its slot is not made up by waiting less than zero...
    t += milliseconds(2) + milliseconds(25);
    EXPECT_EQ(pacer.NextWait(t), Clock::duration::zero());
    // ...and the next one keeps to the schedule: frames begin at 0, 20, 40, (65), 80 ms.
    t += milliseconds(3);
    EXPECT_EQ(duration_cast<milliseconds>(pacer.NextWait(t)), milliseconds(12));
    // Far behind (a hitch of a second): the schedule starts again instead of rushing.
    t += milliseconds(12) + seconds(1);
    EXPECT_EQ(pacer.NextWait(t), Clock::duration::zero());
    t += milliseconds(4);
    EXPECT_EQ(duration_cast<milliseconds>(pacer.NextWait(t)), milliseconds(16));
}
