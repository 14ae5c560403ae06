#include "backends/sdl/renderer_choice.h"

#include <algorithm>
#include <cctype>

namespace Platform {

namespace {
bool ContainsNoCase(std::string_view text, std::string_view word)
{
    return std::search(text.begin(), text.end(), word.begin(), word.end(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
           }) != text.end();
}
} // namespace

bool GlRastersInSoftware(std::string_view glRenderer)
{
    // "LLVM" alone is no sign: Mesa names it in the strings of real GPUs too ("AMD Radeon ... LLVM 15").
    constexpr std::string_view cpuDrivers[] = {"llvmpipe", "softpipe", "swrast", "software rasterizer"};
    return std::any_of(std::begin(cpuDrivers), std::end(cpuDrivers),
                       [&](std::string_view driver) { return ContainsNoCase(glRenderer, driver); });
}

bool DriverShowsSoftwareFrames(std::string_view videoDriver)
{
    constexpr std::string_view withFramebuffer[] = {"x11", "offscreen", "dummy"};
    return std::any_of(std::begin(withFramebuffer), std::end(withFramebuffer), [&](std::string_view driver) {
        return videoDriver.size() == driver.size() && ContainsNoCase(videoDriver, driver);
    });
}

bool DrawInSoftwareInstead(const RendererFacts& facts)
{
    if (!facts.accelerated)
        return true;
    // Whoever names the renderer in SDL_RENDER_DRIVER gets it, software OpenGL or not.
    if (facts.askedForByName || !facts.softwareShownDirectly)
        return false;
    return GlRastersInSoftware(facts.glRenderer);
}

} // namespace Platform
