// Keyboard keys reach the game's bit field through the message pump; closing the window ends it.
#include "sdl_fixture.h"

using namespace SdlTest;

namespace {

class Input : public SdlCanvas {};

// Each key is pressed, read and released before the next, so a bit can come only from the key
// under test; rows with 0 are keys that must not set any.
TEST_F(Input, KeysSetTheirBits)
{
    struct Case {
        SDL_Scancode key;
        int bits;
        // clang-format off
    } cases[] = {
        {SDL_SCANCODE_DOWN, 0x1},  {SDL_SCANCODE_KP_2, 0x1},  {SDL_SCANCODE_LEFT, 0x2},  {SDL_SCANCODE_KP_4, 0x2},
        {SDL_SCANCODE_RIGHT, 0x4}, {SDL_SCANCODE_KP_6, 0x4},  {SDL_SCANCODE_UP, 0x8},    {SDL_SCANCODE_KP_8, 0x8},
        {SDL_SCANCODE_Z, 0x10},    {SDL_SCANCODE_X, 0x20},    {SDL_SCANCODE_C, 0x40},    {SDL_SCANCODE_A, 0x80},
        {SDL_SCANCODE_S, 0x100},   {SDL_SCANCODE_D, 0x200},   {SDL_SCANCODE_Q, 0x400},   {SDL_SCANCODE_W, 0x800},
        {SDL_SCANCODE_SPACE, 0},   {SDL_SCANCODE_ESCAPE, 0},  {SDL_SCANCODE_KP_5, 0},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(SDL_GetScancodeName(c.key));
        PushKey(c.key, true);
        // Events take effect when they are pumped, so the pump comes before the read; 0 means that
        // nobody has asked to close.
        EXPECT_EQ(backend.PumpMessages(), 0);
        EXPECT_EQ(backend.ReadPadInput(Platform::PadKeyboardAndFirstPad), c.bits);
        EXPECT_EQ(backend.ReadPadInput(1), 0) << "the pad alone has no keys";
        PushKey(c.key, false);
        // The release must be pumped too, or the key would still be held in the next case.
        backend.PumpMessages();
        EXPECT_EQ(backend.ReadPadInput(Platform::PadKeyboardAndFirstPad), 0);
    }
}

// No key is released here, so all three are held at the read and their bits are joined: 0x2 | 0x20
// | 0x8 = 0x2A.
TEST_F(Input, KeysCombineAndEscapeIsSeparate)
{
    PushKey(SDL_SCANCODE_LEFT, true);
    PushKey(SDL_SCANCODE_X, true);
    PushKey(SDL_SCANCODE_KP_8, true);
    backend.PumpMessages();
    EXPECT_EQ(backend.ReadPadInput(Platform::PadKeyboardAndFirstPad), 0x2 | 0x20 | 0x8);
    EXPECT_EQ(backend.IsKeyDown(Platform::KeyEscape), 0);
    PushKey(SDL_SCANCODE_ESCAPE, true);
    backend.PumpMessages();
    EXPECT_NE(backend.IsKeyDown(Platform::KeyEscape), 0);
}

// A key that goes down and up between two frames still reaches the game, for exactly one read.
TEST_F(Input, AQuickTapIsSeenOnce)
{
    PushKey(SDL_SCANCODE_Z, true);
    PushKey(SDL_SCANCODE_Z, false);
    // One pump handles both events, so the key is already up again when it is read; the bit has to
    // come from a remembered press.
    backend.PumpMessages();
    EXPECT_EQ(backend.ReadPadInput(Platform::PadKeyboardAndFirstPad), 0x10);
    backend.PumpMessages();
    EXPECT_EQ(backend.ReadPadInput(Platform::PadKeyboardAndFirstPad), 0);
}

TEST_F(Input, ClosingTheWindowIsReported)
{
    EXPECT_EQ(backend.PumpMessages(), 0);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    // SDL returns 1 only when the event was really queued; otherwise the checks below would prove
    // nothing.
    ASSERT_EQ(SDL_PushEvent(&quit), 1);
    EXPECT_NE(backend.PumpMessages(), 0);
    EXPECT_NE(backend.PumpMessages(), 0) << "and stays reported";
}

// The argument is the highest value, included in the range, so 3 allows four results. With even
// chances, 400 draws practically never miss one.
TEST(Random, CoversTheWholeRangeAndNothingElse)
{
    Platform::SdlBackend backend;
    int seen[4] = {};
    for (int i = 0; i < 400; ++i) {
        int v = backend.GetRandom(3);
        // These two checks must stop the test, because `v` is used as an index into `seen`
        // straight after.
        ASSERT_GE(v, 0);
        ASSERT_LE(v, 3);
        ++seen[v];
    }
    for (int count : seen)
        EXPECT_GT(count, 0);
    EXPECT_EQ(backend.GetRandom(0), 0);
}

} // namespace
