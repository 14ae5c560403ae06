// Which renderer the hardware setting keeps: the OpenGL renderer strings of real drivers, software
// and hardware, and the decision made from what SDL says of the renderer it made.
#include "backends/sdl/renderer_choice.h"

#include <gtest/gtest.h>

using Platform::DrawInSoftwareInstead;
using Platform::GlRastersInSoftware;
using Platform::RendererFacts;

TEST(RendererChoice, OpenGlRendererStringsOfCpuDriversAndOfGpus)
{
    struct Case {
        const char* glRenderer;
        bool software;
    } cases[] = {
        // Mesa on the CPU: no GPU, a virtual machine without 3D, Xvfb, a remote desktop.
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"llvmpipe (LLVM 11.0.1, 128 bits)", true},
        {"softpipe", true},
        {"swrast", true},
        {"Software Rasterizer", true},
        {"zink Vulkan 1.3(llvmpipe (LLVM 15.0.7, 256 bits) (MESA_LLVMPIPE))", true},
        {"LLVMPIPE (LLVM 17.0.6, 256 BITS)", true},
        // GPUs, some of whose strings name LLVM as their shader compiler.
        {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)", false},
        {"AMD Radeon Graphics (renoir, LLVM 15.0.6, DRM 3.54, 6.5.0-1-amd64)", false},
        {"SVGA3D; build: RELEASE;  LLVM;", false},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2", false},
        {"virgl (Mesa Intel(R) Xe Graphics (TGL GT2))", false},
        {"Mali-G52 (Panfrost)", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GlRastersInSoftware(c.glRenderer), c.software) << '"' << c.glRenderer << '"';
}

TEST(RendererChoice, SoftwareWhereTheAcceleratedRendererIsNone)
{
    const char* const gpu = "Mesa Intel(R) UHD Graphics 620 (KBL GT2)";
    const char* const cpu = "llvmpipe (LLVM 15.0.6, 256 bits)";
    struct Case {
        RendererFacts facts; // accelerated, OpenGL renderer, asked for by name, software shown directly
        bool softwareInstead;
        const char* what;
    } cases[] = {
        {{true, gpu, false, true}, false, "OpenGL on a GPU"},
        {{true, "", false, true}, false, "an accelerated renderer that is no OpenGL one"},
        {{true, cpu, false, true}, true, "OpenGL on the CPU"},
        {{false, "", false, true}, true, "SDL made no accelerated renderer"},
        {{false, "", false, false}, true, "no accelerated renderer, on Wayland"},
        {{false, "", true, true}, true, "SDL_RENDER_DRIVER=software"},
        {{true, cpu, true, true}, false, "SDL_RENDER_DRIVER names the OpenGL renderer"},
        {{true, cpu, false, false}, false, "OpenGL on the CPU, but software frames would go through it too"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DrawInSoftwareInstead(c.facts), c.softwareInstead) << c.what;
}

TEST(RendererChoice, VideoDriversThatShowSoftwareFramesThemselves)
{
    EXPECT_TRUE(Platform::DriverShowsSoftwareFrames("x11"));
    EXPECT_TRUE(Platform::DriverShowsSoftwareFrames("X11"));
    EXPECT_TRUE(Platform::DriverShowsSoftwareFrames("dummy"));
    EXPECT_FALSE(Platform::DriverShowsSoftwareFrames("wayland"));
    EXPECT_FALSE(Platform::DriverShowsSoftwareFrames("KMSDRM"));
    EXPECT_FALSE(Platform::DriverShowsSoftwareFrames("x11x"));
    EXPECT_FALSE(Platform::DriverShowsSoftwareFrames(""));
}
