/*
 * Runs the game's window, input, timing, drawing and sound on SDL2. Start-up settings are stored
 * in fields and read when InitPlatform opens the window and renderer; several also act at once on
 * an open window. LoadSheet cuts pictures into cells whose handles the draw calls look up, and
 * those calls apply the brightness and blend last set. Drawing lands on an off-screen canvas of
 * the game's own size, which PresentFrame scales into the window. PumpMessages feeds events to
 * HandleEvent and blocks while the window is in the background. ReleaseAll undoes a failed start
 * as well as a finished run.
 */
#include "platform/sdl/sdl_backend.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <strings.h>

#include <SDL_image.h>

#include "platform/file_read.h"
#include "platform/image_header.h"
#include "platform/random_draw.h"

namespace Platform {

namespace {

constexpr double RadiansToDegrees = 180.0 / 3.14159265358979323846;
// Below this share of the window, a whole-number scale gives way to a smooth fractional one.
constexpr double IntegerScaleMinShare = 0.8;

// Clamps before narrowing, because a plain cast would wrap: 300 becomes 255 and not 44, and -5
// becomes 0.
std::uint8_t Clamp255(int v) { return static_cast<std::uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); }

// SDL calls this for each log line; userdata is the open FILE given to SDL_LogSetOutputFunction.
// The flush after every line keeps the log complete up to a crash.
void LogToFile(void* userdata, int, SDL_LogPriority priority, const char* message)
{
    static const char* const names[] = {"", "verbose", "debug", "info", "warn", "error", "critical"};
    auto* file = static_cast<std::FILE*>(userdata);
    // SDL's priorities start at 1 (verbose), so slot 0 is blank and also takes any value out of
    // range.
    int p = priority >= 0 && priority < SDL_NUM_LOG_PRIORITIES ? priority : 0;
    std::fprintf(file, "%8u %s: %s\n", static_cast<unsigned>(SDL_GetTicks()), names[p], message);
    std::fflush(file);
}

// SDL's own log output, fetched once before the first redirect to a file. Null means it has not
// been fetched yet.
SDL_LogOutputFunction defaultLogOutput = nullptr;
void* defaultLogUserdata = nullptr;

} // namespace

SdlBackend::SdlBackend()
    : random(static_cast<std::mt19937::result_type>(
          std::chrono::high_resolution_clock::now().time_since_epoch().count()))
{
}

SdlBackend::~SdlBackend()
{
    // After an explicit EndPlatform this is a second pass; the pointers and flags were cleared the
    // first time, so no SDL object is destroyed twice.
    EndPlatform();
}

// ---- Start-up settings ---------------------------------------------------------------------------

void SdlBackend::SetWindowTitle(const char* utf8)
{
    title = utf8 ? utf8 : "";
    if (window)
        SDL_SetWindowTitle(window, title.c_str());
}

// Before the window exists this only records the choice for CreateWindowAndRenderer. Afterwards
// the switch happens at once, and ApplyFullScreen may set the flag back if SDL refuses.
void SdlBackend::ChangeWindowMode(int flag)
{
    windowed = flag != 0;
    if (window)
        ApplyFullScreen();
}

// Read only while the renderer is being created, so a change during a run waits for the next
// InitPlatform.
void SdlBackend::SetHardwareRendering(int flag) { hardware = flag != 0; }

void SdlBackend::SetVSyncWait(int flag)
{
    vsync = flag != 0;
    if (renderer && !surfaceMode && SDL_RenderSetVSync(renderer, vsync ? 1 : 0) != 0)
        SDL_LogVerbose(SDL_LOG_CATEGORY_CUSTOM, "Renderer cannot change vsync");
}

void SdlBackend::SetScreenMode(int width, int height, int, int)
{
    // The size of the picture the game draws; full screen scales it onto the desktop, so neither the
    // colour depth nor the refresh rate changes anything.
    if (width > 0 && height > 0 && width <= MaxImageSide && height <= MaxImageSide) {
        // One bad side rejects the pair and keeps the earlier size. Window and canvas take their
        // size from these fields when they are created, so the call belongs before InitPlatform.
        screenWidth = width;
        screenHeight = height;
    }
}

void SdlBackend::EnablePlatformLog(int flag)
{
    logEnabled = flag != 0;
    if (logEnabled && !logFile) {
        if (!defaultLogOutput)
            SDL_LogGetOutputFunction(&defaultLogOutput, &defaultLogUserdata);
        logFile = std::fopen("mimi.log", "w");
        if (logFile)
            SDL_LogSetOutputFunction(LogToFile, logFile);
    } else if (!logEnabled && logFile) {
        // SDL gets its earlier output back before the file is closed; a line logged in between
        // would otherwise write to a closed stream.
        SDL_LogSetOutputFunction(defaultLogOutput, defaultLogUserdata);
        std::fclose(logFile);
        logFile = nullptr;
    }
    // Without the file (not writable) the verbose lines go to stderr.
    if (logEnabled)
        SDL_LogSetAllPriority(SDL_LOG_PRIORITY_VERBOSE);
    else
        SDL_LogResetPriorities();
}

void SdlBackend::MoveWindowTo(int x, int y)
{
    // Remembered in full screen too, though only a windowed game is moved now.
    // CreateWindowAndRenderer uses the position if the window opens later.
    positionGiven = true;
    positionX = x;
    positionY = y;
    if (window && windowed)
        SDL_SetWindowPosition(window, x, y);
}

void SdlBackend::SelectGraphicsDevice(int index) { displayIndex = index; }

// ---- Start and end -------------------------------------------------------------------------------

int SdlBackend::InitPlatform()
{
    // A renderer from an earlier start, or from InitForSurface, counts as started, and nothing is
    // opened twice.
    if (renderer)
        return 0;
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
        SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "SDL failed to start: %s", SDL_GetError());
        return -1;
    }
    sdlStarted = true;
    if (logEnabled)
        SDL_LogSetAllPriority(SDL_LOG_PRIORITY_VERBOSE);
    // Asks the library loaded at run time, which can be another version than the headers used for
    // building.
    SDL_version linked;
    SDL_GetVersion(&linked);
    SDL_LogVerbose(SDL_LOG_CATEGORY_CUSTOM, "SDL %d.%d.%d, video driver %s", linked.major, linked.minor,
                   linked.patch, SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "(none)");
    if (!VideoDriverAllowed()) {
        SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "No display to open a window on (SDL chose the %s video driver)",
                     SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "no");
        ReleaseAll();
        return -1;
    }
    if (CreateWindowAndRenderer() != 0) {
        ReleaseAll();
        return -1;
    }
    // Without the font the game still runs, only its text is missing.
    text.Open(renderer);
    input.Open();
    audio.Open();
    audioOpen = true;
    return 0;
}

// Refuses to start where SDL fell back to a driver that shows nothing, since the game would run
// unseen. The invisible drivers pass only if SDL_VIDEODRIVER names the one in use, in any letter
// case.
bool SdlBackend::VideoDriverAllowed() const
{
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver)
        return false;
    if (strcasecmp(driver, "offscreen") != 0 && strcasecmp(driver, "dummy") != 0)
        return true;
    // The invisible drivers only when asked for by name (the variable may list several).
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    if (!asked)
        return false;
    std::size_t length = std::strlen(driver);
    // Walks the comma-separated list. With "x11,dummy" and the driver "dummy", the first entry has
    // length 3 and is skipped by moving 4 characters on; the second has length 5 and matches.
    for (const char* p = asked; *p;) {
        const char* end = std::strchr(p, ',');
        std::size_t n = end ? static_cast<std::size_t>(end - p) : std::strlen(p);
        // The lengths must agree first, or an entry that merely begins with the driver's name
        // would match too.
        if (n == length && strncasecmp(p, driver, n) == 0)
            return true;
        p += n + (end ? 1 : 0);
    }
    return false;
}

// Builds window, renderer and canvas in that order, each needing the one before. On -1 whatever
// was already made stays in the fields, and the caller must run ReleaseAll. A missing canvas is
// not a failure.
int SdlBackend::CreateWindowAndRenderer()
{
    int displays = SDL_GetNumVideoDisplays();
    int display = displayIndex;
    if (display < 0 || display >= displays) {
        // Stays quiet for index 0, which lands here only when SDL reports no displays at all.
        if (display != 0)
            SDL_LogVerbose(SDL_LOG_CATEGORY_CUSTOM, "Display %d does not exist, using 0", display);
        display = 0;
    }
    int x = SDL_WINDOWPOS_CENTERED_DISPLAY(display);
    int y = SDL_WINDOWPOS_CENTERED_DISPLAY(display);
    if (positionGiven && windowed) {
        x = positionX;
        y = positionY;
    }
    Uint32 flags = SDL_WINDOW_RESIZABLE | (windowed ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    window = SDL_CreateWindow(title.c_str(), x, y, screenWidth, screenHeight, flags);
    if (!window) {
        SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "Cannot open the window: %s", SDL_GetError());
        return -1;
    }
    // A quarter of the picture size, so 640x480 may shrink to 160x120. The lower bound of 1
    // matters for sides under 4, where the division gives 0, a minimum SDL does not accept.
    SDL_SetWindowMinimumSize(window, std::max(1, screenWidth / 4), std::max(1, screenHeight / 4));
    if (!windowed)
        SDL_ShowCursor(SDL_DISABLE);

    if (hardware) {
        // A failure here is not final: renderer stays null and the software branch below takes
        // over.
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
        if (!renderer)
            SDL_LogWarn(SDL_LOG_CATEGORY_APPLICATION, "No accelerated renderer (%s), drawing in software",
                        SDL_GetError());
    }
    if (!renderer) {
        // Software drawing shows its frames straight through the window system: SDL would otherwise
        // put them on screen through OpenGL, which on X11 costs a quarter of a second at start and
        // several times the drawing itself in every frame when the GL is a software one.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
    }
    if (!renderer) {
        SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "Cannot create a renderer: %s", SDL_GetError());
        return -1;
    }
    if (SDL_RenderSetVSync(renderer, vsync ? 1 : 0) != 0)
        SDL_LogVerbose(SDL_LOG_CATEGORY_CUSTOM, "Renderer cannot set vsync %d", vsync ? 1 : 0);
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) == 0)
        SDL_LogVerbose(SDL_LOG_CATEGORY_CUSTOM, "Renderer %s, flags 0x%x", info.name, info.flags);

    // The canvas has the game's picture size, whatever the window measures, so the draw calls use
    // game coordinates unchanged. It stays the render target between frames.
    canvas = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, screenWidth, screenHeight);
    if (canvas && SDL_SetRenderTarget(renderer, canvas) == 0) {
        // Copied without blending, so alpha values left in the canvas by earlier drawing cannot
        // let the black background show through. canvasNearest records the scale mode, which
        // ShowCanvas then changes only when needed.
        SDL_SetTextureBlendMode(canvas, SDL_BLENDMODE_NONE);
        SDL_SetTextureScaleMode(canvas, SDL_ScaleModeNearest);
        canvasNearest = true;
    } else {
        // No render targets: let SDL scale every draw instead (letterboxed, aspect kept).
        SDL_LogWarn(SDL_LOG_CATEGORY_APPLICATION, "No render target, scaling each draw");
        // The texture may exist even though it cannot be a target. The null canvas afterwards is
        // what tells PresentFrame and the others to use the window directly.
        if (canvas)
            SDL_DestroyTexture(canvas);
        canvas = nullptr;
        if (SDL_RenderSetLogicalSize(renderer, screenWidth, screenHeight) != 0)
            SDL_LogWarn(SDL_LOG_CATEGORY_APPLICATION, "Cannot scale the picture: %s", SDL_GetError());
    }
    return 0;
}

// Draws into a surface of the caller's, with no window, canvas, sound or opened input. Any running
// session is released first, even if the target turns out to be null. The surface remains the
// caller's and must outlive the renderer, which ends in ReleaseAll.
int SdlBackend::InitForSurface(SDL_Surface* target)
{
    ReleaseAll();
    if (!target)
        return -1;
    if (SDL_Init(SDL_INIT_EVENTS) != 0)
        return -1;
    sdlStarted = true;
    surfaceMode = true;
    screenWidth = target->w;
    screenHeight = target->h;
    renderer = SDL_CreateSoftwareRenderer(target);
    if (!renderer) {
        ReleaseAll();
        return -1;
    }
    text.Open(renderer);
    return 0;
}

void SdlBackend::EndPlatform()
{
    // Runs before the log file is closed, so lines logged during the release still reach it.
    ReleaseAll();
    if (logFile) {
        SDL_LogSetOutputFunction(defaultLogOutput, defaultLogUserdata);
        std::fclose(logFile);
        logFile = nullptr;
    }
}

// Takes things down in reverse order of need: textures before their renderer, the renderer before
// its window, SDL itself last. Every image handle becomes invalid. Title, size, window mode and
// the other settings survive, so a later InitPlatform uses them again.
void SdlBackend::ReleaseAll()
{
    if (audioOpen)
        audio.Close();
    audioOpen = false;
    input.Close();
    text.Close();
    for (Sheet& s : sheets) {
        // A sheet without transparent pixels holds the same texture in both fields, and it must be
        // destroyed only once.
        if (s.keyed && s.keyed != s.opaque)
            SDL_DestroyTexture(s.keyed);
        if (s.opaque)
            SDL_DestroyTexture(s.opaque);
    }
    sheets.clear();
    cells.clear();
    if (canvas)
        SDL_DestroyTexture(canvas);
    canvas = nullptr;
    if (renderer)
        SDL_DestroyRenderer(renderer);
    renderer = nullptr;
    if (window)
        SDL_DestroyWindow(window);
    window = nullptr;
    if (sdlStarted)
        SDL_Quit();
    sdlStarted = false;
    surfaceMode = false;
    focused = true;
    minimised = false;
    quitRequested = false;
}

void SdlBackend::SetDrawTargetBackBuffer()
{
    if (canvas)
        SDL_SetRenderTarget(renderer, canvas);
}

void SdlBackend::SetTransparentColor(int r, int g, int b)
{
    // The key is applied while a picture is loaded, so it must be set before the load; sheets
    // already loaded keep the key they were made with.
    keyR = Clamp255(r);
    keyG = Clamp255(g);
    keyB = Clamp255(b);
}

// Music always goes through SDL2_mixer; there is no other sequencer to choose.
void SdlBackend::SetMidiPlaybackMode(int) {}

// ---- Frame ---------------------------------------------------------------------------------------

std::uint32_t SdlBackend::GetTimeMs() { return static_cast<std::uint32_t>(SDL_GetTicks64() & 0x7FFFFFFF); }

void SdlBackend::SleepOneMs() { SDL_Delay(1); }
// A negative time cast to unsigned would wait for weeks: -1 would become 4294967295 ms, about 49
// days.
void SdlBackend::SleepMs(int ms) { SDL_Delay(ms > 0 ? static_cast<Uint32>(ms) : 0); }

void SdlBackend::ClearScreen()
{
    if (!renderer)
        return;
    // Set anew each time because DrawRect leaves its own colour in the renderer.
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
}

void SdlBackend::PresentFrame()
{
    if (!renderer)
        return;
    if (canvas)
        ShowCanvas();
    else
        SDL_RenderPresent(renderer);
}

// Scales the finished picture into the window: whole-number steps with sharp pixels where they fill
// most of it, otherwise the largest fit, smoothed; black bars keep the aspect either way.
void SdlBackend::ShowCanvas()
{
    // The window's size, asked with no target set: the software renderer answers with the target's.
    SDL_SetRenderTarget(renderer, nullptr);
    int outW = 0, outH = 0;
    // Without a usable window size the frame is skipped, but the canvas must become the target
    // again or the next draws would go to the window.
    if (SDL_GetRendererOutputSize(renderer, &outW, &outH) != 0 || outW <= 0 || outH <= 0) {
        SDL_SetRenderTarget(renderer, canvas);
        return;
    }
    // A 640x480 picture in a 1920x1080 window fits 2.25 times; 2 / 2.25 is 0.89, so it is drawn at
    // exactly 2 as 1280x960, with bars of 320 and 60 pixels. In 1200x900 it fits 1.875 times; 1 /
    // 1.875 is only 0.53, so it is smoothed to the full 1200x900. The test for at least 1 covers
    // windows smaller than the picture.
    double fit = std::min(static_cast<double>(outW) / screenWidth, static_cast<double>(outH) / screenHeight);
    double whole = std::floor(fit);
    bool integer = whole >= 1.0 && whole / fit >= IntegerScaleMinShare;
    double scale = integer ? whole : fit;
    int w = static_cast<int>(std::lround(screenWidth * scale));
    int h = static_cast<int>(std::lround(screenHeight * scale));
    SDL_Rect dst{(outW - w) / 2, (outH - h) / 2, w, h};
    if (integer != canvasNearest) {
        SDL_SetTextureScaleMode(canvas, integer ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
        canvasNearest = integer;
    }
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, canvas, nullptr, &dst);
    SDL_RenderPresent(renderer);
    // The game goes on drawing into the canvas. Its contents outlast the present, which lets
    // HandleEvent show the same picture again.
    SDL_SetRenderTarget(renderer, canvas);
}

void SdlBackend::ApplyFullScreen()
{
    if (SDL_SetWindowFullscreen(window, windowed ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
        SDL_LogWarn(SDL_LOG_CATEGORY_APPLICATION, "Cannot switch full screen: %s", SDL_GetError());
        // After a refusal the flag is read back from the window, so it and the cursor follow the
        // real state.
        windowed = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) == 0;
    }
    SDL_ShowCursor(windowed ? SDL_ENABLE : SDL_DISABLE);
}

// Changes the flags focused, minimised and quitRequested, which PumpMessages tests after each
// event to decide whether to wait, go on or report the end.
void SdlBackend::HandleEvent(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_QUIT:
        quitRequested = true;
        break;
    case SDL_WINDOWEVENT:
        switch (event.window.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST:
            focused = false;
            // Keys let go while another window has the focus send no key-up here, so they would
            // seem held for ever.
            input.ReleaseAllKeys();
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            focused = true;
            minimised = false;
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
            minimised = true;
            break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_SHOWN:
            minimised = false;
            break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            // While paused nobody presents, so show the last picture again at the new size.
            if (canvas && (!focused || minimised))
                ShowCanvas();
            break;
        default:
            break;
        }
        break;
    case SDL_KEYDOWN:
        // Repeats are ignored, or holding F11 would flip the mode over and over. The shortcut
        // needs a window, and its key press is not passed on to input.
        if (window && !event.key.repeat &&
            (event.key.keysym.scancode == SDL_SCANCODE_F11 ||
             (event.key.keysym.scancode == SDL_SCANCODE_RETURN && (event.key.keysym.mod & KMOD_ALT)))) {
            windowed = !windowed;
            ApplyFullScreen();
            break;
        }
        input.HandleEvent(event);
        break;
    default:
        input.HandleEvent(event);
        break;
    }
}

// Handles all waiting events and returns 1 once the window was asked to close. That answer stays
// until ReleaseAll clears it, so the game may act on it later.
int SdlBackend::PumpMessages()
{
    if (!sdlStarted)
        return 0;
    SDL_Event event;
    while (SDL_PollEvent(&event))
        HandleEvent(event);
    // In the background the game stands still, its sound too: wait here until the window is back
    // or closed.
    if (window && !quitRequested && (!focused || minimised)) {
        audio.Pause(true);
        while (window && !quitRequested && (!focused || minimised)) {
            // Sleeps until an event arrives instead of spinning. An SDL error leaves the loop,
            // since the flags might then never change.
            if (!SDL_WaitEvent(&event))
                break;
            HandleEvent(event);
        }
        audio.Pause(false);
    }
    return quitRequested ? 1 : 0;
}

int SdlBackend::IsKeyDown(int key) { return input.IsKeyDown(key) ? 1 : 0; }

int SdlBackend::ReadPadInput(int which) { return input.Read(which); }

int SdlBackend::GetRandom(int max)
{
    return DrawRandom(random, max);
}

void SdlBackend::ShowErrorBox(const char* text, const char* caption)
{
    const char* t = text ? text : "";
    const char* c = caption ? caption : "";
    // Written to stderr first, so the message is not lost where no box can be shown. The window
    // may still be null, in which case the box has no parent.
    std::fprintf(stderr, "%s: %s\n", c, t);
    std::fflush(stderr);
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, c, t, window) != 0)
        SDL_LogVerbose(SDL_LOG_CATEGORY_CUSTOM, "No message box: %s", SDL_GetError());
}

// ---- Drawing -------------------------------------------------------------------------------------

void SdlBackend::SetBrightness(int r, int g, int b)
{
    brightR = Clamp255(r);
    brightG = Clamp255(g);
    brightB = Clamp255(b);
}

void SdlBackend::SetBlendMode(int mode, int parameter)
{
    // An unknown mode turns into BlendNone. The parameter is stored in any case but has an effect
    // only with the two blending modes.
    blendMode = mode == BlendAlpha || mode == BlendAdd ? mode : BlendNone;
    blendParam = Clamp255(parameter);
}

// Turns a 1-based handle into its cell. Handle 0, negative or too large ones and a missing
// renderer give null, on which the draw calls do nothing. The pointer goes into a vector, so it
// must not be kept across a load.
const SdlBackend::Cell* SdlBackend::FindCell(int image) const
{
    if (!renderer || image < 1 || static_cast<std::size_t>(image) > cells.size())
        return nullptr;
    return &cells[static_cast<std::size_t>(image) - 1];
}

// Picks the keyed or the opaque texture and gives it the current brightness and blend.
SDL_Texture* SdlBackend::PrepareTexture(const Cell& cell, int transparent)
{
    const Sheet& sheet = sheets[static_cast<std::size_t>(cell.sheet)];
    SDL_Texture* texture = transparent ? sheet.keyed : sheet.opaque;
    SDL_BlendMode mode = SDL_BLENDMODE_NONE;
    std::uint8_t alpha = 255;
    if (blendMode == BlendAlpha) {
        mode = SDL_BLENDMODE_BLEND;
        alpha = blendParam;
    } else if (blendMode == BlendAdd) {
        mode = SDL_BLENDMODE_ADD;
        alpha = blendParam;
    } else if (transparent && sheet.keyedHasAlpha) {
        // Opaque, but the cut-out pixels must stay out.
        mode = SDL_BLENDMODE_BLEND;
    }
    // These values stay with the texture, and all cells of a sheet share it, so all three are set
    // before every draw; a value left out would carry over from the previous one.
    SDL_SetTextureColorMod(texture, brightR, brightG, brightB);
    SDL_SetTextureAlphaMod(texture, alpha);
    SDL_SetTextureBlendMode(texture, mode);
    return texture;
}

void SdlBackend::DrawImage(int x, int y, int image, int transparent)
{
    const Cell* cell = FindCell(image);
    if (!cell)
        return;
    SDL_Texture* texture = PrepareTexture(*cell, transparent);
    SDL_Rect src{cell->x, cell->y, cell->w, cell->h};
    SDL_Rect dst{x, y, cell->w, cell->h};
    SDL_RenderCopy(renderer, texture, &src, &dst);
}

void SdlBackend::DrawImageStretched(int x1, int y1, int x2, int y2, int image, int transparent)
{
    const Cell* cell = FindCell(image);
    // The second corner is exclusive: 10 to 74 gives a width of 64. Unlike in DrawRect, swapped
    // corners draw nothing.
    if (!cell || x2 <= x1 || y2 <= y1)
        return;
    SDL_Texture* texture = PrepareTexture(*cell, transparent);
    SDL_Rect src{cell->x, cell->y, cell->w, cell->h};
    SDL_Rect dst{x1, y1, x2 - x1, y2 - y1};
    SDL_RenderCopy(renderer, texture, &src, &dst);
}

void SdlBackend::DrawCell(const Cell& cell, int transparent, double x, double y, double w, double h, double angleRad,
                          double pivotX, double pivotY, int mirror)
{
    // Written as a negated test so that NaN is refused along with zero and negative sizes.
    if (!(w > 0.0) || !(h > 0.0))
        return;
    SDL_Texture* texture = PrepareTexture(cell, transparent);
    SDL_Rect src{cell.x, cell.y, cell.w, cell.h};
    SDL_FRect dst{static_cast<float>(x), static_cast<float>(y), static_cast<float>(w), static_cast<float>(h)};
    if (angleRad == 0.0 && !mirror) {
        SDL_RenderCopyF(renderer, texture, &src, &dst);
        return;
    }
    // SDL measures the pivot from the top-left corner of the destination, not of the screen, and
    // turns in degrees.
    SDL_FPoint pivot{static_cast<float>(pivotX), static_cast<float>(pivotY)};
    SDL_RenderCopyExF(renderer, texture, &src, &dst, angleRad * RadiansToDegrees, &pivot,
                      mirror ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE);
}

void SdlBackend::DrawImageRotated(int x, int y, double scale, double angle, int image, int transparent, int mirror)
{
    const Cell* cell = FindCell(image);
    if (!cell)
        return;
    double w = cell->w * scale;
    double h = cell->h * scale;
    // (x, y) is the centre of the picture. A 32x32 cell at scale 2 drawn at (100, 100) covers 68
    // to 132 both ways and turns about (32, 32) within itself.
    DrawCell(*cell, transparent, x - w / 2, y - h / 2, w, h, angle, w / 2, h / 2, mirror);
}

void SdlBackend::DrawImageRotatedAt(int x, int y, int cx, int cy, double scale, double angle, int image,
                                    int transparent, int mirror)
{
    const Cell* cell = FindCell(image);
    if (!cell)
        return;
    // (cx, cy) is already in scaled pixels from the cell's top-left corner.
    DrawCell(*cell, transparent, x - cx, y - cy, cell->w * scale, cell->h * scale, angle, cx, cy, mirror);
}

void SdlBackend::DrawRect(int x1, int y1, int x2, int y2, Color colour, int filled)
{
    if (!renderer)
        return;
    // The corners may come in either order. The far edge is exclusive, so 10 to 14 is 4 wide, and
    // equal coordinates draw nothing.
    SDL_Rect rect{std::min(x1, x2), std::min(y1, y2), std::abs(x2 - x1), std::abs(y2 - y1)};
    if (rect.w == 0 || rect.h == 0)
        return;
    // Takes one 8-bit channel out of the colour, red from bit 16 and blue from bit 0, and scales
    // it by the brightness: 200 at brightness 128 gives 200 * 128 / 255 = 100.
    auto mod = [](Color c, int shift, std::uint8_t bright) {
        return static_cast<std::uint8_t>(((c >> shift) & 0xFF) * bright / 255);
    };
    SDL_BlendMode mode = blendMode == BlendAlpha ? SDL_BLENDMODE_BLEND
                         : blendMode == BlendAdd ? SDL_BLENDMODE_ADD
                                                 : SDL_BLENDMODE_NONE;
    SDL_SetRenderDrawBlendMode(renderer, mode);
    SDL_SetRenderDrawColor(renderer, mod(colour, 16, brightR), mod(colour, 8, brightG), mod(colour, 0, brightB),
                           mode == SDL_BLENDMODE_NONE ? 255 : blendParam);
    if (filled)
        SDL_RenderFillRect(renderer, &rect);
    else
        SDL_RenderDrawRect(renderer, &rect);
}

void SdlBackend::DrawText(int x, int y, Color colour, const char* utf8)
{
    if (!renderer)
        return;
    auto mod = [](Color c, int shift, std::uint8_t bright) {
        return static_cast<Uint8>(((c >> shift) & 0xFF) * bright / 255);
    };
    SDL_Color c{mod(colour, 16, brightR), mod(colour, 8, brightG), mod(colour, 0, brightB), 255};
    // Glyph edges are always blended; BlendNone only means full strength.
    SDL_BlendMode mode = blendMode == BlendAdd ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
    text.Draw(x, y, c, mode, blendMode == BlendNone ? 255 : blendParam, utf8);
}

// ---- Images --------------------------------------------------------------------------------------

int SdlBackend::LoadImageDivided(const char* path, int cellCount, int across, int down, int cellWidth,
                                 int cellHeight, int* handles, int)
{
    if (!renderer || !path)
        return -1;
    std::vector<unsigned char> bytes;
    if (!ReadWholeFile(path, MaxPictureFileBytes, bytes)) {
        SDL_LogVerbose(SDL_LOG_CATEGORY_CUSTOM, "Cannot read image %s", path);
        return -1;
    }
    return LoadSheet(bytes.data(), bytes.size(), path, cellCount, across, down, cellWidth, cellHeight, handles);
}

int SdlBackend::CreateImageDividedFromMemory(const void* bytes, int size, int cellCount, int across, int down,
                                             int cellWidth, int cellHeight, int* handles, int, int, int, int)
{
    if (!renderer || !bytes || size <= 0)
        return -1;
    return LoadSheet(bytes, static_cast<std::size_t>(size), "(memory)", cellCount, across, down, cellWidth,
                     cellHeight, handles);
}

// Checks and decodes a picture, makes its textures, then adds one sheet and cellCount cells.
// Handles are written only after everything else worked; on -1 the lists and the caller's array
// are unchanged.
int SdlBackend::LoadSheet(const void* bytes, std::size_t size, const char* what, int cellCount, int across, int down, int cellWidth,
                          int cellHeight, int* handles)
{
    // The grid may have spare places, such as 10 cells in 4x3, but not too few. The product is
    // formed in long long because it could overflow an int.
    if (!handles || cellCount <= 0 || across <= 0 || down <= 0 || cellWidth <= 0 || cellHeight <= 0 ||
        static_cast<long long>(across) * down < cellCount)
        return -1;
    // The declared size is tested before decoding, since the decoder reserves memory according to
    // it.
    if (!ImageHeaderSane(static_cast<const unsigned char*>(bytes), size)) {
        SDL_LogWarn(SDL_LOG_CATEGORY_APPLICATION, "Image %s declares a size out of range; refused", what);
        return -1;
    }
    SDL_RWops* rw = SDL_RWFromConstMem(bytes, static_cast<int>(size));
    // Only BMP, the game's format: other decoders loop for ever on a cut PNG or ask for terabytes.
    SDL_Surface* loaded = rw && IMG_isBMP(rw) ? IMG_LoadBMP_RW(rw) : nullptr;
    if (rw)
        SDL_RWclose(rw);
    if (!loaded) {
        SDL_LogVerbose(SDL_LOG_CATEGORY_CUSTOM, "Image %s: %s", what, IMG_GetError());
        return -1;
    }
    // The whole grid must lie inside the picture; extra pixels at the right or bottom are allowed
    // and stay unused.
    bool fits = loaded->w <= MaxImageSide && loaded->h <= MaxImageSide &&
                static_cast<long long>(across) * cellWidth <= loaded->w &&
                static_cast<long long>(down) * cellHeight <= loaded->h;
    // With ARGB8888 each pixel is one 32-bit value with alpha in the top byte, which the loop over
    // the pixels relies on.
    SDL_Surface* pixels = fits ? SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0) : nullptr;
    SDL_FreeSurface(loaded);
    if (!pixels) {
        SDL_LogVerbose(SDL_LOG_CATEGORY_CUSTOM, "Image %s is too small for %dx%d cells of %dx%d", what, across, down,
                       cellWidth, cellHeight);
        return -1;
    }

    Sheet sheet;
    // Must come before the loop below, which erases the key colour in these same pixels; the
    // texture holds its own copy.
    sheet.opaque = SDL_CreateTextureFromSurface(renderer, pixels);
    // The keyed copy: the transparent colour becomes fully transparent black.
    bool anyKey = false;
    bool anyAlpha = false;
    if (sheet.opaque && SDL_LockSurface(pixels) == 0) {
        // Has the layout of a pixel without alpha: a key of (0, 255, 0) is 0x0000FF00. The
        // comparison masks alpha away, so matching pixels are cut out whatever their alpha.
        const std::uint32_t key = static_cast<std::uint32_t>(keyR) << 16 | keyG << 8 | keyB;
        for (int row = 0; row < pixels->h; ++row) {
            // Rows are found through pitch, the row length in bytes, which may include padding
            // after the last pixel.
            auto* p = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(pixels->pixels) + row * pixels->pitch);
            for (int col = 0; col < pixels->w; ++col) {
                if ((p[col] & 0x00FFFFFF) == key) {
                    p[col] = 0;
                    anyKey = true;
                } else if (p[col] >> 24 != 0xFF) {
                    anyAlpha = true;
                }
            }
        }
        SDL_UnlockSurface(pixels);
        // If no pixel matched the key, both fields share one texture, which saves the second copy;
        // ReleaseAll allows for this.
        sheet.keyed = anyKey ? SDL_CreateTextureFromSurface(renderer, pixels) : sheet.opaque;
    }
    SDL_FreeSurface(pixels);
    if (!sheet.opaque || !sheet.keyed) {
        SDL_LogWarn(SDL_LOG_CATEGORY_APPLICATION, "Cannot make a texture of %s: %s", what, SDL_GetError());
        if (sheet.opaque)
            SDL_DestroyTexture(sheet.opaque);
        return -1;
    }
    // Tells PrepareTexture that even an unblended transparent draw needs blending to keep these
    // pixels out.
    sheet.keyedHasAlpha = anyKey || anyAlpha;
    sheets.push_back(sheet);
    int sheetIndex = static_cast<int>(sheets.size()) - 1;
    for (int i = 0; i < cellCount; ++i) {
        // Cells are numbered row by row. With 4 across and 32x32 cells, i = 5 is column 1, row 1,
        // so it starts at (32, 32).
        cells.push_back({sheetIndex, (i % across) * cellWidth, (i / across) * cellHeight, cellWidth, cellHeight});
        handles[i] = static_cast<int>(cells.size()); // handles count from 1; 0 is "no image"
    }
    return 0;
}

// ---- Sound and music -----------------------------------------------------------------------------

int SdlBackend::LoadSound(const char* path, int buffers, int)
{
    // The sound and music calls test audioOpen first. It is set by InitPlatform only, so before
    // that, and when drawing on a surface, loads return -1 and the rest do nothing.
    return audioOpen ? audio.LoadSound(path, buffers) : -1;
}

void SdlBackend::SetSoundVolume(int volume, int handle)
{
    if (audioOpen)
        audio.SetSoundVolume(volume, handle);
}

void SdlBackend::StartSound(int handle, int playType, int fromStart)
{
    if (audioOpen)
        audio.StartSound(handle, playType, fromStart);
}

void SdlBackend::StopSound(int handle)
{
    if (audioOpen)
        audio.StopSound(handle);
}

int SdlBackend::LoadMusicMem(const char* path) { return audioOpen ? audio.LoadMusicMem(path) : -1; }

void SdlBackend::StartMusic(int handle, int playType)
{
    if (audioOpen)
        audio.StartMusic(handle, playType);
}

void SdlBackend::HaltMusic(int handle)
{
    if (audioOpen)
        audio.HaltMusic(handle);
}

// A volume given before InitPlatform is dropped, not kept for later as the start-up settings are.
void SdlBackend::SetMusicVolume(int volume)
{
    if (audioOpen)
        audio.SetMusicVolume(volume);
}

} // namespace Platform
