// sdl_drive: an LD_PRELOAD library that drives the real game without a person: on SDL's dummy video
// driver, where no keyboard exists, or in a real window. It counts the frames the game presents
// (SDL_RenderPresent) and, between frames, presses keys the way a keyboard would, or the buttons and
// stick of a virtual game controller; it can end the run with a window close, and it writes what it
// saw. Settings come from the environment:
//   SDL_DRIVE_SCRIPT=FILE   controls from an input script or a recording, read by the game's own reader
//                           ("FRAME BUTTON..." lines; from that presented frame on exactly these are
//                           down). Button k of the game is control k of the device in use: the key, or
//                           the controller's button the game maps to it; Escape only on the keyboard
//   SDL_DRIVE_RANDOM=SEED   random presses of the first twelve controls (arrows, Z X C A S D Q W, never
//                           Escape; or d-pad and buttons), held 1..40 frames; after the script's last
//                           line when both are given
//   SDL_DRIVE_RANDOM_KEYS="NAME..."  the controls the random presses choose from
//   SDL_DRIVE_PAD=1         a virtual game controller instead of the keyboard, plugged in after the
//                           first presented frame; its controls are named as SDL names them: dpdown
//                           dpleft dpright dpup a b x y leftshoulder rightshoulder back start, then
//                           leftx- leftx+ lefty- lefty+ (the left stick pushed all the way)
//   SDL_DRIVE_STEPS=FILE    the game runs in steps that another program appends to FILE while it runs:
//                           "FRAMES [CONTROL...]" runs FRAMES more frames with exactly these controls
//                           down (from the presented frame the step starts at), "quit" closes the
//                           window. Between steps the game waits in its last present; after 300 s
//                           without a new step it is closed.
//   SDL_DRIVE_DONE=FILE     the number of steps finished, rewritten after each one
//   SDL_DRIVE_FRAMES=N      after N presented frames, ask the game to quit (as a closed window);
//                           0: as soon as the window is made, before the first frame
//   SDL_DRIVE_QUIT=HOW      how that frame asks: close (the default), escape (Escape goes down), INT
//                           or TERM (the signal, sent to the game itself)
//   SDL_DRIVE_SNAPSHOTS="FRAME:FILE ..."  the picture of each named presented frame (counted from 1)
//                           as a binary PPM, read back just before it is shown
//   SDL_DRIVE_FOCUS=FRAME:MS  after presented frame FRAME the window loses the focus (as when another
//                           window is clicked) and gets it back MS milliseconds later
//   SDL_DRIVE_REPORT=FILE   "rss FRAME KB" every 1000 frames; at the end "first_present_ns T" (the
//                           wall clock, CLOCK_REALTIME, when the first frame was shown),
//                           "present I MS CPU_MS" for every frame (time since the first present, and
//                           the process's CPU time then), "quit_ns T CPU_NS" (the wall clock and the
//                           process's CPU time when the quit was asked), "peak_rss_kb K" and "frames N"
#include <SDL.h>

#include <dlfcn.h>
#include <signal.h>
#include <unistd.h>
#include <sys/resource.h>
#include <time.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "replay/input_script.h"

namespace {

struct Step {
    long frame;
    unsigned controls; // bit k: control k of the device down
};

// clang-format off
const SDL_Scancode Keys[] = {SDL_SCANCODE_DOWN, SDL_SCANCODE_LEFT, SDL_SCANCODE_RIGHT, SDL_SCANCODE_UP,
                             SDL_SCANCODE_Z,    SDL_SCANCODE_X,    SDL_SCANCODE_C,     SDL_SCANCODE_A,
                             SDL_SCANCODE_S,    SDL_SCANCODE_D,    SDL_SCANCODE_Q,     SDL_SCANCODE_W,
                             SDL_SCANCODE_ESCAPE};
// clang-format on
constexpr int KeyCount = 13;
constexpr int EscapeKey = KeyCount - 1;

// The virtual controller's controls: a button, or the left stick pushed all the way one way.
struct PadControl {
    const char* name;
    int button; // SDL_GameControllerButton, or -1 for a stick direction
    int axis;
    int sign;
};
const PadControl PadControls[] = {
    {"dpdown", SDL_CONTROLLER_BUTTON_DPAD_DOWN, 0, 0},
    {"dpleft", SDL_CONTROLLER_BUTTON_DPAD_LEFT, 0, 0},
    {"dpright", SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 0, 0},
    {"dpup", SDL_CONTROLLER_BUTTON_DPAD_UP, 0, 0},
    {"a", SDL_CONTROLLER_BUTTON_A, 0, 0},
    {"b", SDL_CONTROLLER_BUTTON_B, 0, 0},
    {"x", SDL_CONTROLLER_BUTTON_X, 0, 0},
    {"y", SDL_CONTROLLER_BUTTON_Y, 0, 0},
    {"leftshoulder", SDL_CONTROLLER_BUTTON_LEFTSHOULDER, 0, 0},
    {"rightshoulder", SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, 0, 0},
    {"back", SDL_CONTROLLER_BUTTON_BACK, 0, 0},
    {"start", SDL_CONTROLLER_BUTTON_START, 0, 0},
    {"leftx-", -1, SDL_CONTROLLER_AXIS_LEFTX, -1},
    {"leftx+", -1, SDL_CONTROLLER_AXIS_LEFTX, 1},
    {"lefty-", -1, SDL_CONTROLLER_AXIS_LEFTY, -1},
    {"lefty+", -1, SDL_CONTROLLER_AXIS_LEFTY, 1},
};
constexpr int PadControlCount = sizeof PadControls / sizeof PadControls[0];

bool padMode = false; // set first thing by the driver: control names are those of the device in use

// The keyboard's controls: pad bit k of the game is key k, its Escape the last.
unsigned KeyControls(const Platform::InputStep& step)
{
    return static_cast<unsigned>(step.bits) | (step.escape ? 1u << EscapeKey : 0u);
}

// A control's name as a bit set: the game's button names on the keyboard (read as an input script
// reads them), SDL's on the controller. False for an unknown name.
bool ControlBits(const std::string& word, unsigned& bits)
{
    if (!padMode) {
        Platform::InputStep step{0, 0, false};
        if (!Platform::AddButton(word, step))
            return false;
        bits = KeyControls(step);
        return true;
    }
    for (int k = 0; k < PadControlCount; ++k) {
        if (word == PadControls[k].name) {
            bits = 1u << k;
            return true;
        }
    }
    return false;
}

struct Driver {
    std::vector<Step> script;
    size_t nextStep = 0;
    bool random = false;
    unsigned randomKeys = 0xFFFu;
    std::mt19937 rng;
    long holdUntil = 0;
    long quitAfter = -1;
    std::string quitHow = "close";
    std::uint64_t quitWall = 0;
    std::uint64_t quitCpu = 0;
    std::FILE* report = nullptr;
    long frames = 0;
    unsigned down = 0;
    SDL_Joystick* pad = nullptr;
    std::FILE* steps = nullptr;
    const char* donePath = nullptr;
    std::string pending;                     // the start of a step line its writer has not finished yet
    long stepEnd = 0;                        // the presented frame the running step ends at
    long stepsDone = -1;                     // -1: no step has started
    std::vector<std::uint64_t> presentTimes; // ns since the first present
    std::vector<std::uint64_t> presentCpu;   // the process's CPU time at each present, ns
    std::uint64_t firstPresent = 0;
    std::uint64_t firstPresentWall = 0;
    struct Snapshot {
        long frame;
        std::string path;
    };
    std::vector<Snapshot> snapshots;
    long focusLostAt = -1;
    unsigned focusAwayMs = 0;
    Uint32 windowId = 0;

    static void PushFocus(Uint32 window, Uint8 what)
    {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.windowID = window;
        event.window.event = what;
        SDL_PushEvent(&event);
    }
    // The focus comes back from a timer: the game waits for it in its event loop, presenting nothing.
    static Uint32 GiveFocusBack(Uint32, void* window)
    {
        PushFocus(static_cast<Uint32>(reinterpret_cast<std::uintptr_t>(window)), SDL_WINDOWEVENT_FOCUS_GAINED);
        return 0;
    }

    Driver()
    {
        if (const char* flag = std::getenv("SDL_DRIVE_PAD"))
            padMode = std::strcmp(flag, "0") != 0 && *flag;
        if (const char* path = std::getenv("SDL_DRIVE_SCRIPT"))
            LoadScript(path);
        if (const char* path = std::getenv("SDL_DRIVE_STEPS")) {
            steps = std::fopen(path, "r");
            if (!steps) {
                std::fprintf(stderr, "sdl_drive: cannot read %s\n", path);
                std::exit(3);
            }
            donePath = std::getenv("SDL_DRIVE_DONE");
        }
        if (const char* seed = std::getenv("SDL_DRIVE_RANDOM")) {
            random = true;
            rng.seed(static_cast<unsigned>(std::strtoul(seed, nullptr, 10)));
        }
        if (const char* names = std::getenv("SDL_DRIVE_RANDOM_KEYS"))
            randomKeys = ParseKeys(names, "SDL_DRIVE_RANDOM_KEYS") & 0xFFFu;
        if (const char* n = std::getenv("SDL_DRIVE_FRAMES"))
            quitAfter = std::strtol(n, nullptr, 10);
        if (const char* how = std::getenv("SDL_DRIVE_QUIT"))
            quitHow = how;
        if (quitHow != "close" && quitHow != "escape" && quitHow != "INT" && quitHow != "TERM") {
            std::fprintf(stderr, "sdl_drive: SDL_DRIVE_QUIT is close, escape, INT or TERM, not %s\n", quitHow.c_str());
            std::exit(3);
        }
        if (const char* path = std::getenv("SDL_DRIVE_REPORT"))
            report = std::fopen(path, "w");
        if (const char* list = std::getenv("SDL_DRIVE_SNAPSHOTS"))
            LoadSnapshots(list);
        if (const char* focus = std::getenv("SDL_DRIVE_FOCUS")) {
            if (std::sscanf(focus, "%ld:%u", &focusLostAt, &focusAwayMs) != 2) {
                std::fprintf(stderr, "sdl_drive: SDL_DRIVE_FOCUS wants FRAME:MS, got %s\n", focus);
                std::exit(3);
            }
        }
        presentTimes.reserve(1 << 16);
        presentCpu.reserve(1 << 16);
    }

    ~Driver()
    {
        if (!report)
            return;
        std::fprintf(report, "first_present_ns %llu\n", static_cast<unsigned long long>(firstPresentWall));
        if (quitWall)
            std::fprintf(report, "quit_ns %llu %llu\n", static_cast<unsigned long long>(quitWall),
                         static_cast<unsigned long long>(quitCpu));
        for (size_t i = 0; i < presentTimes.size(); ++i)
            std::fprintf(report, "present %zu %.3f %.3f\n", i + 1, presentTimes[i] / 1e6, presentCpu[i] / 1e6);
        long peak = 0;
        if (std::FILE* status = std::fopen("/proc/self/status", "r")) {
            char line[256];
            while (std::fgets(line, sizeof line, status))
                if (std::sscanf(line, "VmHWM: %ld", &peak) == 1)
                    break;
            std::fclose(status);
        }
        std::fprintf(report, "peak_rss_kb %ld\n", peak);
        std::fprintf(report, "frames %ld\n", frames);
        std::fclose(report);
    }

    // Pad bit k of the game is control k of either device (the game's mapping keeps that order).
    void LoadScript(const char* path)
    {
        Platform::InputScript input;
        std::string error;
        if (!Platform::LoadInputScript(path, input, error)) {
            std::fprintf(stderr, "sdl_drive: %s\n", error.c_str());
            std::exit(3);
        }
        for (const Platform::InputStep& step : input.steps) {
            if (step.escape && padMode) {
                std::fprintf(stderr, "sdl_drive: %s: a controller has no Escape (frame %d)\n", path, step.frame);
                std::exit(3);
            }
            script.push_back({step.frame, KeyControls(step)});
        }
    }

    void LoadSnapshots(const char* list)
    {
        std::string rest = list;
        size_t at = 0;
        while ((at = rest.find_first_not_of(" \t", at)) != std::string::npos) {
            const size_t end = std::min(rest.find_first_of(" \t", at), rest.size());
            const std::string item = rest.substr(at, end - at);
            const size_t colon = item.find(':');
            if (colon == std::string::npos) {
                std::fprintf(stderr, "sdl_drive: SDL_DRIVE_SNAPSHOTS wants FRAME:FILE, got %s\n", item.c_str());
                std::exit(3);
            }
            snapshots.push_back({std::strtol(item.c_str(), nullptr, 10), item.substr(colon + 1)});
            at = end;
        }
    }

    // Before the present of frame frames + 1: the picture as it is about to be shown.
    void BeforePresent(SDL_Renderer* renderer)
    {
        for (const Snapshot& shot : snapshots) {
            if (shot.frame != frames + 1)
                continue;
            int w = 0, h = 0;
            if (SDL_GetRendererOutputSize(renderer, &w, &h) != 0 || w <= 0 || h <= 0)
                continue;
            std::vector<unsigned char> rgb(static_cast<size_t>(w) * h * 3);
            if (SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGB24, rgb.data(), w * 3) != 0) {
                std::fprintf(stderr, "sdl_drive: cannot read frame %ld: %s\n", shot.frame, SDL_GetError());
                continue;
            }
            if (std::FILE* out = std::fopen(shot.path.c_str(), "wb")) {
                std::fprintf(out, "P6\n%d %d\n255\n", w, h);
                std::fwrite(rgb.data(), 1, rgb.size(), out);
                std::fclose(out);
            }
        }
    }

    // Control names separated by blanks, as a bit set.
    static unsigned ParseKeys(const char* text, const char* where)
    {
        unsigned keys = 0;
        std::string rest = text;
        size_t at = 0;
        while (at < rest.size()) {
            const size_t start = rest.find_first_not_of(" \t\r\n", at);
            if (start == std::string::npos)
                break;
            const size_t end = std::min(rest.find_first_of(" \t\r\n", start), rest.size());
            const std::string word = rest.substr(start, end - start);
            unsigned bits = 0;
            if (!ControlBits(word, bits)) {
                std::fprintf(stderr, "sdl_drive: unknown control %s in %s\n", word.c_str(), where);
                std::exit(3);
            }
            keys |= bits;
            at = end;
        }
        return keys;
    }

    void Push(Uint32 type, int k)
    {
        SDL_Event event{};
        event.type = type;
        event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.key.keysym.scancode = Keys[k];
        event.key.keysym.sym = SDL_GetKeyFromScancode(Keys[k]);
        event.key.windowID = 0;
        SDL_PushEvent(&event);
    }

    void SetKeys(unsigned wanted)
    {
        if (padMode) {
            SetPad(wanted);
        } else {
            for (int k = 0; k < KeyCount; ++k) {
                const unsigned bit = 1u << k;
                if ((down & bit) != (wanted & bit))
                    Push(wanted & bit ? SDL_KEYDOWN : SDL_KEYUP, k);
            }
        }
        down = wanted;
    }

    // The controller takes its new state with the game's next message pump.
    void SetPad(unsigned wanted)
    {
        if (!pad)
            return;
        int axes[SDL_CONTROLLER_AXIS_MAX] = {};
        for (int k = 0; k < PadControlCount; ++k) {
            const PadControl& c = PadControls[k];
            const bool on = (wanted >> k) & 1u;
            if (c.button >= 0)
                SDL_JoystickSetVirtualButton(pad, c.button, on ? 1 : 0);
            else if (on)
                axes[c.axis] += c.sign;
        }
        for (int axis : {SDL_CONTROLLER_AXIS_LEFTX, SDL_CONTROLLER_AXIS_LEFTY})
            SDL_JoystickSetVirtualAxis(pad, axis, static_cast<Sint16>(axes[axis] < 0 ? -32768 : axes[axis] * 32767));
    }

    void PlugInPad()
    {
        const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                                    SDL_CONTROLLER_BUTTON_MAX, 0);
        pad = index >= 0 ? SDL_JoystickOpen(index) : nullptr;
        if (!pad) {
            std::fprintf(stderr, "sdl_drive: no virtual controller: %s\n", SDL_GetError());
            std::exit(3);
        }
    }

    // The next whole line of the step file, waiting for its writer; false after 300 s without one.
    bool NextStepLine(std::string& line)
    {
        for (int waited = 0; waited < 60000; ++waited) {
            int c;
            while ((c = std::fgetc(steps)) != EOF) {
                if (c == '\n') {
                    line.swap(pending);
                    pending.clear();
                    return true;
                }
                pending += static_cast<char>(c);
            }
            std::clearerr(steps);
            SDL_Delay(5);
        }
        std::fprintf(stderr, "sdl_drive: no step for 300 s, closing the game\n");
        return false;
    }

    void WriteDone() const
    {
        if (!donePath)
            return;
        const std::string temporary = std::string(donePath) + ".new";
        if (std::FILE* file = std::fopen(temporary.c_str(), "w")) {
            std::fprintf(file, "%ld\n", stepsDone);
            std::fclose(file);
            std::rename(temporary.c_str(), donePath);
        }
    }

    // Between frames: once the running step is over, says so and waits for the next one.
    void RunSteps()
    {
        if (!steps || frames < stepEnd)
            return;
        ++stepsDone;
        if (stepsDone > 0)
            WriteDone();
        std::string line;
        if (!NextStepLine(line) || line.rfind("quit", 0) == 0) {
            SetKeys(0);
            Quit();
            std::fclose(steps);
            steps = nullptr;
            return;
        }
        char* rest = nullptr;
        const long count = std::strtol(line.c_str(), &rest, 10);
        if (count < 1) {
            std::fprintf(stderr, "sdl_drive: a step needs a number of frames: %s\n", line.c_str());
            std::exit(3);
        }
        SetKeys(ParseKeys(rest, "SDL_DRIVE_STEPS"));
        stepEnd = frames + count;
    }

    static void Quit()
    {
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
    }

    // Runs after the game presented frame `frames`; the game reads the events before its next frame.
    void AfterPresent()
    {
        timespec monotonic{};
        clock_gettime(CLOCK_MONOTONIC, &monotonic);
        const std::uint64_t now = static_cast<std::uint64_t>(monotonic.tv_sec) * 1000000000ull + monotonic.tv_nsec;
        if (frames == 0) {
            firstPresent = now;
            timespec wall{};
            clock_gettime(CLOCK_REALTIME, &wall);
            firstPresentWall = static_cast<std::uint64_t>(wall.tv_sec) * 1000000000ull + wall.tv_nsec;
        }
        // Times of the first 65536 frames only: the game's memory is measured too, so the record
        // never grows.
        if (presentTimes.size() < presentTimes.capacity() && presentCpu.size() < presentCpu.capacity()) {
            presentTimes.push_back(now - firstPresent);
            timespec cpu{};
            clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
            presentCpu.push_back(static_cast<std::uint64_t>(cpu.tv_sec) * 1000000000ull + cpu.tv_nsec);
        }
        ++frames;
        if (padMode && !pad) {
            PlugInPad();
            SetPad(down); // what the script held down before there was a pad
        }
        if (report && frames % 1000 == 0) {
            long pages = 0, resident = 0;
            if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
                if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
                    resident = 0;
                std::fclose(statm);
            }
            std::fprintf(report, "rss %ld %ld\n", frames, resident * 4);
            std::fflush(report);
        }
        RunSteps();
        if (nextStep < script.size()) {
            unsigned wanted = down;
            while (nextStep < script.size() && script[nextStep].frame <= frames)
                wanted = script[nextStep++].controls;
            SetKeys(wanted);
            holdUntil = frames + 1;
        } else if (random && frames >= holdUntil) {
            // Mostly one or two keys, sometimes none, from the chosen ones (never Escape).
            unsigned wanted = 0;
            const int n = static_cast<int>(rng() % 3);
            for (int i = 0; i < n; ++i)
                wanted |= 1u << (rng() % 12);
            SetKeys(wanted & randomKeys);
            holdUntil = frames + 1 + static_cast<long>(rng() % 40);
        }
        if (frames == focusLostAt) {
            PushFocus(windowId, SDL_WINDOWEVENT_FOCUS_LOST);
            SDL_AddTimer(focusAwayMs, GiveFocusBack, reinterpret_cast<void*>(static_cast<std::uintptr_t>(windowId)));
        }
        if (quitAfter >= 0 && frames == quitAfter)
            AskToQuit();
    }

    // The quit SDL_DRIVE_FRAMES asks for, the way SDL_DRIVE_QUIT says.
    void AskToQuit()
    {
        timespec wall{}, cpu{};
        clock_gettime(CLOCK_REALTIME, &wall);
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
        quitWall = static_cast<std::uint64_t>(wall.tv_sec) * 1000000000ull + wall.tv_nsec;
        quitCpu = static_cast<std::uint64_t>(cpu.tv_sec) * 1000000000ull + cpu.tv_nsec;
        if (quitHow == "escape") {
            Push(SDL_KEYDOWN, EscapeKey);
        } else if (quitHow == "INT" || quitHow == "TERM") {
            kill(getpid(), quitHow == "INT" ? SIGINT : SIGTERM);
        } else {
            Quit();
        }
    }
};

Driver& TheDriver()
{
    static Driver driver;
    return driver;
}

} // namespace

extern "C" void SDL_RenderPresent(SDL_Renderer* renderer)
{
    using Present = void (*)(SDL_Renderer*);
    static Present real = reinterpret_cast<Present>(dlsym(RTLD_NEXT, "SDL_RenderPresent"));
    TheDriver().BeforePresent(renderer);
    real(renderer);
    TheDriver().AfterPresent();
}

extern "C" SDL_Window* SDL_CreateWindow(const char* title, int x, int y, int w, int h, Uint32 flags)
{
    using Create = SDL_Window* (*)(const char*, int, int, int, int, Uint32);
    static Create real = reinterpret_cast<Create>(dlsym(RTLD_NEXT, "SDL_CreateWindow"));
    SDL_Window* window = real(title, x, y, w, h, flags);
    if (window)
        TheDriver().windowId = SDL_GetWindowID(window);
    if (TheDriver().quitAfter == 0)
        TheDriver().AskToQuit();
    return window;
}
