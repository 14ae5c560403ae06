// Where Mimi.ini may put the window: enough of it on a screen to see and grab, or it opens centred.
#include "backends/sdl/window_placement.h"

#include <climits>
#include <gtest/gtest.h>

TEST(WindowPlacement, EnoughOfTheWindowOnOneScreen)
{
    // Two screens side by side, the second one higher and smaller.
    const Platform::ScreenRect screens[] = {{0, 0, 1920, 1080}, {1920, -200, 1280, 1024}};
    struct Case {
        int x, y;
        bool visible;
    };
    // clang-format off
    const Case cases[] = {
        {0, 0, true}, {100, 100, true},
        {-5000, 0, false}, {0, -5000, false}, {5000, 0, false},
        {-800 + 64, 0, true},  {-800 + 63, 0, false},  // 64 pixels of its width on the screen, or not
        {1920 - 64, 0, true},  {1920 + 1280 - 63, 0, false},
        {0, 1080 - 32, true},  {0, 1080 - 31, false},   // its top strip must be on the screen
        {0, -32, false},       {0, -31, false},         // top strip above the first screen: no title bar to grab
        {2000, -200, true},    {2000, -201, false},     // on the second screen, which reaches higher
        {INT_MAX, INT_MAX, false}, {INT_MIN, INT_MIN, false},
    };
    // clang-format on
    for (const Case& c : cases)
        EXPECT_EQ(Platform::PlacementVisible(c.x, c.y, 800, 600, screens), c.visible) << c.x << "," << c.y;
    EXPECT_FALSE(Platform::PlacementVisible(0, 0, 800, 600, {})); // no screen known
}
