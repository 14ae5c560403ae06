#include "backends/sdl/sdl_window.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <strings.h>
#include <vector>

#include <SDL_opengl.h>

#include "formats/image_header.h"
#include "platform/quit_signal.h"
#include "backends/sdl/renderer_choice.h"
#include "backends/sdl/sdl_input.h"
#include "platform/problem_report.h"
#include "backends/sdl/window_manager.h"
#include "backends/sdl/window_placement.h"

namespace Platform {

namespace {
// Below this share of the window, a whole-number scale gives way to a smooth fractional one.
constexpr double IntegerScaleMinShare = 0.8;

const char* CurrentDriver()
{
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver ? driver : "no";
}

// The OpenGL renderer string of the renderer just made (its context is current), or "" when it is
// no OpenGL renderer.
std::string_view GlRendererName(const char* sdlRendererName)
{
    if (!sdlRendererName || strncasecmp(sdlRendererName, "opengl", 6) != 0 || !SDL_GL_GetCurrentContext())
        return {};
    using GetString = const unsigned char*(APIENTRY*)(GLenum);
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* name = getString ? getString(GL_RENDERER) : nullptr;
    return name ? std::string_view(reinterpret_cast<const char*>(name)) : std::string_view();
}

// Once on standard error, and in the log when there is one.
void SaySoftwareDrawing(const char* why, const char* detail)
{
    std::fprintf(stderr, "mimi: %s (%s): drawing with SDL's software renderer, as Hardware=0 does\n", why,
                 detail ? detail : "");
    SDL_LogVerbose(SDL_LOG_CATEGORY_CUSTOM, "Hardware=1: %s (%s); drawing with the software renderer", why,
                   detail ? detail : "");
}
} // namespace

// ---- Opening and closing -------------------------------------------------------------------------

bool SdlWindow::VideoDriverAllowed() const
{
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver)
        return false;
    if (strcasecmp(driver, "offscreen") != 0 && strcasecmp(driver, "dummy") != 0)
        return true;
    // The invisible drivers only when asked for by name (the variable may list several)
    // (DIFFERENCES.md D10).
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    if (!asked)
        return false;
    std::size_t length = std::strlen(driver);
    for (const char* p = asked; *p;) {
        const char* end = std::strchr(p, ',');
        std::size_t n = end ? static_cast<std::size_t>(end - p) : std::strlen(p);
        if (n == length && strncasecmp(p, driver, n) == 0)
            return true;
        p += n + (end ? 1 : 0);
    }
    return false;
}

int SdlWindow::Open()
{
    if (!VideoDriverAllowed()) {
        SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "No display to open a window on (SDL chose the %s video driver)",
                     CurrentDriver());
        return -1;
    }
    int display = settings.display;
    if (display < 0 || display >= SDL_GetNumVideoDisplays()) {
        if (display != 0)
            SDL_LogVerbose(SDL_LOG_CATEGORY_CUSTOM, "Display %d does not exist, using 0", display);
        display = 0;
    }
    int x = SDL_WINDOWPOS_CENTERED_DISPLAY(display);
    int y = SDL_WINDOWPOS_CENTERED_DISPLAY(display);
    const int width = settings.width;
    const int height = settings.height;
    if (settings.positionGiven && settings.windowed) {
        std::vector<ScreenRect> screens;
        for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
            SDL_Rect bounds{};
            if (SDL_GetDisplayBounds(i, &bounds) == 0)
                screens.push_back({bounds.x, bounds.y, bounds.w, bounds.h});
        }
        if (PlacementVisible(settings.x, settings.y, width, height, screens)) {
            x = settings.x;
            y = settings.y;
        } else {
            ReportProblem("PositionX=%d, PositionY=%d puts the window off every screen; it opens centred on screen %d "
                          "instead",
                          settings.x, settings.y, display);
        }
    }
    // Full screen is applied once the window exists, when it is known who makes it: hidden till then.
    Uint32 flags = SDL_WINDOW_RESIZABLE | (settings.windowed ? 0 : SDL_WINDOW_HIDDEN);
    // Hardware drawing wants an OpenGL window from the start: SDL's OpenGL renderer would replace a
    // plain one with a new window, which shows as a flash. Without OpenGL, a plain window.
    if (settings.hardware)
        window.reset(SDL_CreateWindow(settings.title.c_str(), x, y, width, height, flags | SDL_WINDOW_OPENGL));
    if (!window)
        window.reset(SDL_CreateWindow(settings.title.c_str(), x, y, width, height, flags));
    if (!window) {
        SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "Cannot open the window: %s", SDL_GetError());
        return -1;
    }
    SDL_SetWindowMinimumSize(window.get(), std::max(1, width / 4), std::max(1, height / 4));
    if (!settings.windowed) {
        ApplyFullScreen();
        SDL_ShowWindow(window.get());
    }

    // Software drawing shows its frames straight through the window system where it can: SDL would
    // otherwise put them on screen through OpenGL, which on X11 costs a quarter of a second at start
    // and several times the drawing itself in every frame when the GL is a software one. Set before
    // any renderer, as SDL decides it once, with the first software renderer. Where the window system
    // takes no software frames (Wayland), the hint would leave no software drawing at all.
    if (DriverShowsSoftwareFrames(CurrentDriver()))
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (settings.hardware)
        renderer = AcceleratedRenderer();
    if (!renderer)
        renderer.reset(SDL_CreateRenderer(window.get(), -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE));
    if (!renderer) {
        SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "Cannot create a renderer: %s", SDL_GetError());
        Close();
        return -1;
    }
    if (SDL_RenderSetVSync(renderer.get(), settings.vsync ? 1 : 0) != 0)
        SDL_LogVerbose(SDL_LOG_CATEGORY_CUSTOM, "Renderer cannot set vsync %d", settings.vsync ? 1 : 0);
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer.get(), &info) == 0)
        SDL_LogVerbose(SDL_LOG_CATEGORY_CUSTOM, "Drawing with the %s renderer, flags 0x%x", info.name, info.flags);

    canvas.reset(SDL_CreateTexture(renderer.get(), SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width, height));
    if (canvas && SDL_SetRenderTarget(renderer.get(), canvas.get()) == 0) {
        SDL_SetTextureBlendMode(canvas.get(), SDL_BLENDMODE_NONE);
        SDL_SetTextureScaleMode(canvas.get(), SDL_ScaleModeNearest);
        canvasNearest = true;
    } else {
        // No render targets: let SDL scale every draw instead (letterboxed, aspect kept).
        SDL_LogWarn(SDL_LOG_CATEGORY_APPLICATION, "No render target, scaling each draw");
        canvas.reset();
        if (SDL_RenderSetLogicalSize(renderer.get(), width, height) != 0)
            SDL_LogWarn(SDL_LOG_CATEGORY_APPLICATION, "Cannot scale the picture: %s", SDL_GetError());
    }
    return 0;
}

// SDL's accelerated renderer for the window, or none when there is none or it draws on the CPU after
// all (OpenGL without a GPU: a virtual machine, a remote desktop, a missing driver), where the software
// renderer makes the same picture for a fraction of the processor time (DIFFERENCES.md D18). The
// window stays as it is either way.
RendererPtr SdlWindow::AcceleratedRenderer()
{
    RendererPtr made(SDL_CreateRenderer(window.get(), -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE));
    if (!made) {
        SaySoftwareDrawing("no accelerated renderer", SDL_GetError());
        return nullptr;
    }
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(made.get(), &info) != 0)
        return made;
    // A copy: the driver's string goes with the renderer.
    const std::string gl(GlRendererName(info.name));
    RendererFacts facts;
    facts.accelerated = (info.flags & SDL_RENDERER_ACCELERATED) != 0;
    facts.glRenderer = gl;
    const char* asked = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    facts.askedForByName = asked && info.name && strcasecmp(asked, info.name) == 0;
    facts.softwareShownDirectly = DriverShowsSoftwareFrames(CurrentDriver());
    if (!gl.empty())
        SDL_LogVerbose(SDL_LOG_CATEGORY_CUSTOM, "SDL's %s renderer draws with %s", info.name, gl.c_str());
    if (!DrawInSoftwareInstead(facts))
        return made;
    made.reset();
    if (!facts.accelerated)
        SaySoftwareDrawing("SDL offers no accelerated renderer", info.name);
    else
        SaySoftwareDrawing("OpenGL draws in software here", gl.c_str());
    return nullptr;
}

int SdlWindow::OpenOnSurface(SDL_Surface* target)
{
    Close();
    surfaceMode = true;
    settings.width = target->w;
    settings.height = target->h;
    renderer.reset(SDL_CreateSoftwareRenderer(target));
    return renderer ? 0 : -1;
}

void SdlWindow::Close()
{
    canvas.reset();
    renderer.reset();
    window.reset();
    surfaceMode = false;
    ownFullScreen = false;
    focused = true;
    minimised = false;
    quitRequested = false;
}

// ---- Settings that also apply to an open window --------------------------------------------------

void SdlWindow::SetTitle(const char* utf8)
{
    settings.title = utf8 ? utf8 : "";
    if (window)
        SDL_SetWindowTitle(window.get(), settings.title.c_str());
}

void SdlWindow::SetWindowed(bool windowed)
{
    settings.windowed = windowed;
    if (window)
        ApplyFullScreen();
}

void SdlWindow::SetVSync(bool vsync)
{
    settings.vsync = vsync;
    if (renderer && !surfaceMode && SDL_RenderSetVSync(renderer.get(), vsync ? 1 : 0) != 0)
        SDL_LogVerbose(SDL_LOG_CATEGORY_CUSTOM, "Renderer cannot change vsync");
}

void SdlWindow::MoveTo(int x, int y)
{
    settings.positionGiven = true;
    settings.x = x;
    settings.y = y;
    if (window && settings.windowed)
        SDL_SetWindowPosition(window.get(), x, y);
}

// The size of the picture the game draws; full screen scales it onto the desktop.
void SdlWindow::SetSize(int width, int height)
{
    if (width > 0 && height > 0 && width <= MaxImageSide && height <= MaxImageSide) {
        settings.width = width;
        settings.height = height;
    }
}

void SdlWindow::ApplyFullScreen()
{
    if (!settings.windowed && !ownFullScreen && !WindowSystemDoesFullScreen(window.get())) {
        CoverScreen();
    } else if (settings.windowed && ownFullScreen) {
        Uncover();
    } else if (!ownFullScreen &&
               SDL_SetWindowFullscreen(window.get(), settings.windowed ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
        SDL_LogWarn(SDL_LOG_CATEGORY_APPLICATION, "Cannot switch full screen: %s", SDL_GetError());
        settings.windowed = (SDL_GetWindowFlags(window.get()) & SDL_WINDOW_FULLSCREEN) == 0;
    }
    SDL_ShowCursor(settings.windowed ? SDL_ENABLE : SDL_DISABLE);
}

// Full screen with no window manager to ask: the window itself, without a border, over its whole
// screen; the place it had is kept for the way back (DIFFERENCES.md D23).
void SdlWindow::CoverScreen()
{
    SDL_Window* w = window.get();
    SDL_GetWindowPosition(w, &windowedPlace.x, &windowedPlace.y);
    SDL_GetWindowSize(w, &windowedPlace.w, &windowedPlace.h);
    const int display = std::max(0, SDL_GetWindowDisplayIndex(w));
    SDL_Rect bounds{};
    if (SDL_GetDisplayBounds(display, &bounds) != 0) {
        SDL_LogWarn(SDL_LOG_CATEGORY_APPLICATION, "Cannot switch full screen: %s", SDL_GetError());
        settings.windowed = true;
        return;
    }
    SDL_SetWindowBordered(w, SDL_FALSE);
    SDL_SetWindowPosition(w, bounds.x, bounds.y);
    SDL_SetWindowSize(w, bounds.w, bounds.h);
    SDL_RaiseWindow(w);
    ownFullScreen = true;
    SDL_LogInfo(SDL_LOG_CATEGORY_CUSTOM,
                "Full screen: no window manager does it here; the window covers screen %d (%dx%d)", display, bounds.w,
                bounds.h);
}

void SdlWindow::Uncover()
{
    SDL_Window* w = window.get();
    SDL_SetWindowBordered(w, SDL_TRUE);
    SDL_SetWindowSize(w, windowedPlace.w, windowedPlace.h);
    SDL_SetWindowPosition(w, windowedPlace.x, windowedPlace.y);
    ownFullScreen = false;
}

// ---- Frames --------------------------------------------------------------------------------------

void SdlWindow::TargetCanvas()
{
    if (canvas)
        SDL_SetRenderTarget(renderer.get(), canvas.get());
}

void SdlWindow::Clear()
{
    if (!renderer)
        return;
    SDL_SetRenderDrawColor(renderer.get(), 0, 0, 0, 255);
    SDL_RenderClear(renderer.get());
}

void SdlWindow::Present()
{
    if (!renderer)
        return;
    if (canvas)
        ShowCanvas();
    else
        SDL_RenderPresent(renderer.get());
}

// Scales the finished picture into the window: whole-number steps with sharp pixels where they fill
// most of it, otherwise the largest fit, smoothed; black bars keep the aspect either way
// (DIFFERENCES.md D5).
void SdlWindow::ShowCanvas()
{
    SDL_Renderer* r = renderer.get();
    // The window's size, asked with no target set: the software renderer answers with the target's.
    SDL_SetRenderTarget(r, nullptr);
    int outW = 0, outH = 0;
    if (SDL_GetRendererOutputSize(r, &outW, &outH) != 0 || outW <= 0 || outH <= 0) {
        SDL_SetRenderTarget(r, canvas.get());
        return;
    }
    const double fit =
        std::min(static_cast<double>(outW) / settings.width, static_cast<double>(outH) / settings.height);
    const double whole = std::floor(fit);
    const bool integer = whole >= 1.0 && whole / fit >= IntegerScaleMinShare;
    const double scale = integer ? whole : fit;
    const int w = static_cast<int>(std::lround(settings.width * scale));
    const int h = static_cast<int>(std::lround(settings.height * scale));
    SDL_Rect dst{(outW - w) / 2, (outH - h) / 2, w, h};
    if (integer != canvasNearest) {
        SDL_SetTextureScaleMode(canvas.get(), integer ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
        canvasNearest = integer;
    }
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);
    SDL_RenderCopy(r, canvas.get(), nullptr, &dst);
    SDL_RenderPresent(r);
    SDL_SetRenderTarget(r, canvas.get());
}

// ---- Events --------------------------------------------------------------------------------------

void SdlWindow::HandleEvent(const SDL_Event& event, SdlInput& input)
{
    switch (event.type) {
    case SDL_QUIT: quitRequested = true; break;
    case SDL_WINDOWEVENT:
        switch (event.window.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST:
            focused = false;
            input.ReleaseAllKeys();
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            focused = true;
            minimised = false;
            break;
        case SDL_WINDOWEVENT_MINIMIZED: minimised = true; break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_SHOWN: minimised = false; break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            // While paused nobody presents, so show the last picture again at the new size.
            if (canvas && (!focused || minimised))
                ShowCanvas();
            break;
        default: break;
        }
        break;
    case SDL_KEYDOWN:
        // F11 or Alt+Enter: full screen or back (DIFFERENCES.md D5).
        if (window && !event.key.repeat &&
            (event.key.keysym.scancode == SDL_SCANCODE_F11 ||
             (event.key.keysym.scancode == SDL_SCANCODE_RETURN && (event.key.keysym.mod & KMOD_ALT)))) {
            SetWindowed(!settings.windowed);
            break;
        }
        input.HandleEvent(event);
        break;
    default: input.HandleEvent(event); break;
    }
}

void SdlWindow::PollEvents(SdlInput& input)
{
    SDL_Event event;
    while (SDL_PollEvent(&event))
        HandleEvent(event, input);
}

bool SdlWindow::InBackground() const { return window && !quitRequested && (!focused || minimised); }

void SdlWindow::WaitWhileInBackground(SdlInput& input)
{
    // Woken now and then to see whether SIGINT or SIGTERM came meanwhile (they send no event).
    SDL_Event event;
    while (InBackground() && !QuitSignalled()) {
        if (SDL_WaitEventTimeout(&event, 100))
            HandleEvent(event, input);
    }
}

} // namespace Platform
