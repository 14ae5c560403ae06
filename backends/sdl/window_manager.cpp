#include "backends/sdl/window_manager.h"

#include <SDL_syswm.h>

#include <cstring>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

namespace Platform {

#if defined(SDL_VIDEO_DRIVER_X11)
namespace {

// A window property holding atoms or windows (32-bit items), up to `room` of them; how many were read.
long ReadProperty(Display* display, Window window, Atom property, Atom type, unsigned long* items, long room)
{
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, property, 0, room, False, type, &actualType, &format, &count, &after,
                           &data) != Success ||
        !data)
        return 0;
    long n = 0;
    if (actualType == type && format == 32) {
        const auto* values = reinterpret_cast<const unsigned long*>(data); // Xlib gives 32-bit items as longs
        for (; n < static_cast<long>(count) && n < room; ++n)
            items[n] = values[n];
    }
    XFree(data);
    return n;
}

} // namespace
#endif

bool WindowSystemDoesFullScreen(SDL_Window* window)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return true;
    Display* display = info.info.x11.display;
    const Window root = DefaultRootWindow(display);
    // A running manager that follows the window-manager hints names its own window on the root window
    // and again on that window.
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    unsigned long manager = 0, again = 0;
    if (ReadProperty(display, root, check, XA_WINDOW, &manager, 1) != 1 ||
        ReadProperty(display, manager, check, XA_WINDOW, &again, 1) != 1 || again != manager)
        return false;
    const Atom supported = XInternAtom(display, "_NET_SUPPORTED", False);
    const Atom fullScreen = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False);
    static unsigned long atoms[1024];
    const long n = ReadProperty(display, root, supported, XA_ATOM, atoms, 1024);
    for (long i = 0; i < n; ++i) {
        if (atoms[i] == fullScreen)
            return true;
    }
    return false;
#else
    (void)window;
    return true;
#endif
}

} // namespace Platform
