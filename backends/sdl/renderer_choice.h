// Which renderer the hardware setting ends up with: SDL's accelerated one, unless that one draws on
// the CPU after all (OpenGL without a GPU behind it), where SDL's own software renderer gives the same
// picture for a fraction of the processor time.
#pragma once

#include <string_view>

namespace Platform {

// Whether an OpenGL renderer string names a driver that rasterises on the CPU: Mesa's llvmpipe,
// softpipe and swrast (also behind zink or as "Software Rasterizer").
bool GlRastersInSoftware(std::string_view glRenderer);

// Whether SDL's video driver puts a software renderer's frames on screen itself (X11 does). The others
// (Wayland, KMS/DRM) hand them to OpenGL as well, which on llvmpipe still costs three times as much as
// the X11 way (measured there); they keep the accelerated renderer.
bool DriverShowsSoftwareFrames(std::string_view videoDriver);

struct RendererFacts {
    bool accelerated = false;           // SDL flags the renderer it made as accelerated
    std::string_view glRenderer;        // its OpenGL renderer string; empty when it is no OpenGL renderer
    bool askedForByName = false;        // SDL_RENDER_DRIVER names this very renderer
    bool softwareShownDirectly = false; // DriverShowsSoftwareFrames
};

// Whether to drop the renderer SDL made for hardware drawing and draw as Hardware=0 does.
bool DrawInSoftwareInstead(const RendererFacts& facts);

} // namespace Platform
