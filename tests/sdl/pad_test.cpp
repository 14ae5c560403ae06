// Game controllers reach the game's bit field: SDL's virtual controllers stand in for real pads, on the
// real start-up path (dummy video driver), plugged in and out while the game runs.
#include "sdl_fixture.h"

#include <cctype>
#include <fstream>
#include <optional>
#include <vector>

using namespace SdlTest;
using Platform::PadFirstPad;
using Platform::PadKeyboard;
using Platform::PadKeyboardAndFirstPad;

namespace {

constexpr int Down = 0x1, Left = 0x2, Right = 0x4, Up = 0x8;
constexpr int Button(int n) { return 0x10 << (n - 1); }

class Pad : public ::testing::Test {
protected:
    ScopedEnv video{"SDL_VIDEODRIVER", "dummy"};
    ScopedEnv audio{"SDL_AUDIODRIVER", "dummy"};
    ScopedEnv mappings{"SDL_GAMECONTROLLERCONFIG_FILE", nullptr};
    // The dummy video driver never gives its window the keyboard focus, and without it SDL drops every
    // controller press (the game's own pause in the background is tested with the window).
    ScopedEnv background{"SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1"};
    Platform::SdlBackend backend;
    std::vector<SDL_Joystick*> pads;   // the test's own handles, to set the virtual controls
    std::vector<std::string> warnings; // what the backend logged at warning level and above

    void SetUp() override
    {
        SDL_LogGetOutputFunction(&savedOutput, &savedUserdata);
        SDL_LogSetOutputFunction(
            [](void* self, int, SDL_LogPriority priority, const char* message) {
                if (priority >= SDL_LOG_PRIORITY_WARN)
                    static_cast<Pad*>(self)->warnings.emplace_back(message);
            },
            this);
        // Pads plugged in before the game starts need the joystick subsystem before the backend.
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0);
    }

    void TearDown() override
    {
        for (SDL_Joystick* pad : pads)
            if (pad)
                SDL_JoystickClose(pad);
        backend.EndPlatform();
        SDL_Quit();
        SDL_LogSetOutputFunction(savedOutput, savedUserdata);
    }

    void Start()
    {
        backend.SetHardwareRendering(0);
        backend.SetScreenMode(800, 600, 32, 60);
        ASSERT_EQ(backend.InitPlatform(), 0);
    }

    // A standard controller: its buttons and axes are numbered as SDL's controller buttons and axes.
    int Attach()
    {
        return Attach(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 0, SDL_CONTROLLER_BUTTON_MAX, SDL_CONTROLLER_AXIS_MAX);
    }

    int Attach(SDL_JoystickType type, Uint16 product, int buttons, int axes)
    {
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = static_cast<Uint16>(type);
        desc.nbuttons = static_cast<Uint16>(buttons);
        desc.naxes = static_cast<Uint16>(axes);
        desc.vendor_id = product ? 0x1234 : 0;
        desc.product_id = product;
        desc.name = "Test pad";
        const int index = SDL_JoystickAttachVirtualEx(&desc);
        EXPECT_GE(index, 0) << SDL_GetError();
        SDL_Joystick* joystick = SDL_JoystickOpen(index);
        EXPECT_NE(joystick, nullptr) << SDL_GetError();
        pads.push_back(joystick);
        return static_cast<int>(pads.size()) - 1;
    }

    void Detach(int pad)
    {
        const SDL_JoystickID id = SDL_JoystickInstanceID(pads[pad]);
        for (int i = 0; i < SDL_NumJoysticks(); ++i) {
            if (SDL_JoystickGetDeviceInstanceID(i) == id) {
                ASSERT_EQ(SDL_JoystickDetachVirtual(i), 0);
            }
        }
        SDL_JoystickClose(pads[pad]);
        pads[pad] = nullptr;
    }

    void Press(int pad, int button, bool down = true)
    {
        ASSERT_EQ(SDL_JoystickSetVirtualButton(pads[pad], button, down ? 1 : 0), 0);
    }
    void Release(int pad, int button) { Press(pad, button, false); }
    void Stick(int pad, int x, int y, SDL_GameControllerAxis across = SDL_CONTROLLER_AXIS_LEFTX,
               SDL_GameControllerAxis upDown = SDL_CONTROLLER_AXIS_LEFTY)
    {
        ASSERT_EQ(SDL_JoystickSetVirtualAxis(pads[pad], across, static_cast<Sint16>(x)), 0);
        ASSERT_EQ(SDL_JoystickSetVirtualAxis(pads[pad], upDown, static_cast<Sint16>(y)), 0);
    }

    // What the game reads in its next frame: the messages pumped, then the bits.
    int Frame(int which = PadKeyboardAndFirstPad)
    {
        backend.PumpMessages();
        return backend.ReadPadInput(which);
    }

private:
    SDL_LogOutputFunction savedOutput = nullptr;
    void* savedUserdata = nullptr;
};

TEST_F(Pad, ButtonsAndTheDpadSetTheirBits)
{
    Start();
    const int pad = Attach();
    struct Case {
        SDL_GameControllerButton button;
        int bits;
    } cases[] = {
        {SDL_CONTROLLER_BUTTON_A, Button(1)},
        {SDL_CONTROLLER_BUTTON_B, Button(2)},
        {SDL_CONTROLLER_BUTTON_X, Button(3)},
        {SDL_CONTROLLER_BUTTON_Y, Button(4)},
        {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, Button(5)},
        {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, Button(6)},
        {SDL_CONTROLLER_BUTTON_BACK, Button(7)},
        {SDL_CONTROLLER_BUTTON_START, Button(8)},
        {SDL_CONTROLLER_BUTTON_DPAD_UP, Up},
        {SDL_CONTROLLER_BUTTON_DPAD_DOWN, Down},
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, Left},
        {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, Right},
        // Nothing else on the pad means anything to the game.
        {SDL_CONTROLLER_BUTTON_GUIDE, 0},
        {SDL_CONTROLLER_BUTTON_LEFTSTICK, 0},
        {SDL_CONTROLLER_BUTTON_RIGHTSTICK, 0},
        {SDL_CONTROLLER_BUTTON_MISC1, 0},
        {SDL_CONTROLLER_BUTTON_PADDLE1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(SDL_GameControllerGetStringForButton(c.button));
        Press(pad, c.button);
        backend.PumpMessages();
        EXPECT_EQ(backend.ReadPadInput(PadFirstPad), c.bits);
        EXPECT_EQ(backend.ReadPadInput(PadKeyboard), 0) << "the keyboard alone has no pad";
        EXPECT_EQ(backend.ReadPadInput(PadKeyboardAndFirstPad), c.bits);
        EXPECT_EQ(Frame(), c.bits) << "held, it stays down";
        Release(pad, c.button);
        EXPECT_EQ(Frame(), 0);
    }
}

// The left stick reaches the shared mapping (its whole table of cases: tests/unit/input_map_test.cpp):
// a round dead zone, and a stick a little off straight moves one way only.
TEST_F(Pad, TheLeftStickHasADeadZoneAndEightDirections)
{
    Start();
    const int pad = Attach();
    struct Case {
        int x, y;
        int bits;
    } cases[] = {
        {5600, 5600, 0}, // 7920 from the centre
        {5800, 5800, Right | Down},
        {-32768, 0, Left},
        {32767, -12000, Right}, // 20 degrees above straight right: still only right
        {-15000, 32767, Left | Down},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "stick at " << c.x << ", " << c.y);
        Stick(pad, c.x, c.y);
        EXPECT_EQ(Frame(), c.bits);
        EXPECT_EQ(backend.ReadPadInput(PadKeyboard), 0);
    }
    Stick(pad, 0, 0);
    EXPECT_EQ(Frame(), 0) << "back in the centre";
    // The right stick and the triggers mean nothing.
    Stick(pad, 32767, 32767, SDL_CONTROLLER_AXIS_RIGHTX, SDL_CONTROLLER_AXIS_RIGHTY);
    EXPECT_EQ(Frame(), 0);
    Stick(pad, 32767, 32767, SDL_CONTROLLER_AXIS_TRIGGERLEFT, SDL_CONTROLLER_AXIS_TRIGGERRIGHT);
    EXPECT_EQ(Frame(), 0);
}

// The d-pad and the stick, and pad and keyboard, act on the same bits: each read is their union, and
// the keyboard alone or the pad alone reads only its own.
TEST_F(Pad, KeyboardAndPadCombine)
{
    Start();
    const int pad = Attach();
    PushKey(SDL_SCANCODE_X, true);
    PushKey(SDL_SCANCODE_Z, true);
    Press(pad, SDL_CONTROLLER_BUTTON_A);
    Press(pad, SDL_CONTROLLER_BUTTON_DPAD_LEFT);
    Stick(pad, 0, -30000);
    EXPECT_EQ(Frame(), Button(2) | Button(1) | Left | Up);
    EXPECT_EQ(backend.ReadPadInput(PadKeyboard), Button(2) | Button(1));
    EXPECT_EQ(backend.ReadPadInput(PadFirstPad), Button(1) | Left | Up);
    PushKey(SDL_SCANCODE_Z, false);
    EXPECT_EQ(Frame(), Button(2) | Button(1) | Left | Up) << "A still holds button 1";
    Release(pad, SDL_CONTROLLER_BUTTON_A);
    EXPECT_EQ(Frame(), Button(2) | Left | Up);
    Press(pad, SDL_CONTROLLER_BUTTON_DPAD_UP);
    Stick(pad, 0, 0);
    EXPECT_EQ(Frame(), Button(2) | Left | Up) << "the d-pad still holds up";
    Release(pad, SDL_CONTROLLER_BUTTON_DPAD_UP);
    Release(pad, SDL_CONTROLLER_BUTTON_DPAD_LEFT);
    PushKey(SDL_SCANCODE_X, false);
    EXPECT_EQ(Frame(), 0);
}

// A pad button that goes down and up between two frames (the loop pumps messages several times per
// frame) still reaches the game, for exactly one read.
TEST_F(Pad, AQuickPressIsSeenOnce)
{
    Start();
    const int pad = Attach();
    EXPECT_EQ(Frame(), 0); // the game opens the pad as it hears of it
    Press(pad, SDL_CONTROLLER_BUTTON_B);
    backend.PumpMessages();
    Release(pad, SDL_CONTROLLER_BUTTON_B);
    EXPECT_EQ(Frame(), Button(2));
    EXPECT_EQ(Frame(), 0);
}

TEST_F(Pad, APadPluggedInBeforeTheStartIsUsed)
{
    const int pad = Attach();
    Press(pad, SDL_CONTROLLER_BUTTON_START);
    Start();
    EXPECT_EQ(Frame(), Button(8));
}

TEST_F(Pad, APadPluggedInLaterIsUsedFromTheNextFrame)
{
    Start();
    EXPECT_EQ(Frame(), 0);
    const int pad = Attach();
    Press(pad, SDL_CONTROLLER_BUTTON_A);
    Stick(pad, 30000, 0);
    EXPECT_EQ(Frame(), Button(1) | Right);
}

// Pulled out mid-game: what it held is let go in the very next frame, the keyboard goes on, and a press
// it had not yet reported does not come back with the next pad.
TEST_F(Pad, APadPulledOutLetsGoOfEverything)
{
    Start();
    const int pad = Attach();
    PushKey(SDL_SCANCODE_LEFT, true);
    Press(pad, SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    Stick(pad, 0, 30000);
    Press(pad, SDL_CONTROLLER_BUTTON_X);
    EXPECT_EQ(Frame(), Left | Right | Down | Button(3));
    Press(pad, SDL_CONTROLLER_BUTTON_B);
    backend.PumpMessages();
    Release(pad, SDL_CONTROLLER_BUTTON_B);
    Detach(pad);
    EXPECT_EQ(Frame(), Left);
    EXPECT_EQ(Frame(), Left);
    PushKey(SDL_SCANCODE_Z, true);
    EXPECT_EQ(Frame(), Left | Button(1)) << "the keyboard goes on";
    Attach();
    EXPECT_EQ(Frame(), Left | Button(1)) << "a new pad brings nothing of the old one";
}

// The pad in use stays in use while others come and go; when it goes, the one plugged in longest
// takes over.
TEST_F(Pad, ASecondPadWaitsForTheFirstToGo)
{
    Start();
    const int first = Attach();
    EXPECT_EQ(Frame(), 0);
    const int second = Attach();
    Press(second, SDL_CONTROLLER_BUTTON_A);
    Stick(second, -30000, 0);
    EXPECT_EQ(Frame(), 0) << "the second pad is not read";
    Press(first, SDL_CONTROLLER_BUTTON_B);
    EXPECT_EQ(Frame(), Button(2));
    Detach(first);
    EXPECT_EQ(Frame(), Button(1) | Left) << "the remaining pad is used";
    const int third = Attach();
    Press(third, SDL_CONTROLLER_BUTTON_Y);
    EXPECT_EQ(Frame(), Button(1) | Left) << "a newer pad does not take over";
    Release(second, SDL_CONTROLLER_BUTTON_A);
    EXPECT_EQ(Frame(), Left);
    Detach(second);
    EXPECT_EQ(Frame(), Button(4));
    Detach(third);
    EXPECT_EQ(Frame(), 0);
}

// SDL_GAMECONTROLLERCONFIG_FILE maps a pad SDL does not know; a file that cannot be read, or lines in
// it that are no mapping, are reported once and the game goes on without them.
TEST_F(Pad, AMappingFileMapsUnknownPads)
{
    const std::string path =
        (std::filesystem::temp_directory_path() / ("mimi-pad-mappings-" + std::to_string(getpid()) + ".txt")).string();
    // A plain stick of four buttons; the mapping below makes its third button A.
    const auto plugInStick = [this] { return Attach(SDL_JOYSTICK_TYPE_UNKNOWN, 0x5678, 4, 2); };
    char guid[64];
    SDL_JoystickGetGUIDString(SDL_JoystickGetGUID(pads[plugInStick()]), guid, sizeof guid);
    // SDL keeps mappings, its own reading of the file included, until its joystick subsystem ends:
    // every case starts SDL afresh.
    SDL_Quit();
    pads.clear();
    const std::string mapping = std::string(guid) + ",Test stick,a:b2,b:b0,leftx:a0,lefty:a1,";
    const std::string here = std::string("platform:") + SDL_GetPlatform() + ",";
    std::string hereSmall = here;
    for (char& ch : hereSmall)
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    const std::string otherSystems = "030000005e0400008e02000000000000,Other,a:b0,platform:Windows,\n";
    struct Case {
        const char* what;
        std::optional<std::string> text; // none: no such file
        bool mapped;
        bool reported;
    } cases[] = {
        {"a mapping for this system", "# my pads\n" + mapping + here + "\n", true, false},
        {"a mapping naming no system, CRLF", "\r\n" + mapping + "\r\n", true, false},
        {"this system named in small letters", mapping + hereSmall + "\n", true, false},
        {"only another system's", mapping + "platform:Windows,\n", false, false},
        {"a broken line among good ones", otherSystems + "not a mapping\n" + mapping + here + "\n", true, true},
        {"nothing but bytes", std::string("\x01\xfe\xff\n\x00zz", 6), false, true},
        {"empty", "", false, false},
        {"missing", std::nullopt, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(path);
        if (c.text)
            std::ofstream(path, std::ios::binary) << *c.text;
        ScopedEnv file("SDL_GAMECONTROLLERCONFIG_FILE", path.c_str());
        warnings.clear();
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0);
        const int stick = plugInStick();
        Start();
        Press(stick, 2);
        EXPECT_EQ(Frame(), c.mapped ? Button(1) : 0);
        Release(stick, 2);
        // Plugging in another pad does not read the file again.
        const int pad = Attach();
        Press(pad, SDL_CONTROLLER_BUTTON_B);
        EXPECT_EQ(Frame(), c.mapped ? 0 : Button(2));
        Detach(pad);
        int reports = 0;
        for (const std::string& w : warnings)
            reports += w.find(path) != std::string::npos;
        EXPECT_EQ(reports, c.reported ? 1 : 0) << ::testing::PrintToString(warnings);
        SDL_JoystickClose(pads[stick]);
        pads.clear();
        backend.EndPlatform(); // SDL_Quit
    }
    std::filesystem::remove(path);
}

} // namespace
