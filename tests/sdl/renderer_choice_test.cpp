// Which renderer the hardware setting keeps: the OpenGL renderer strings of real drivers, software
// and hardware, and the decision made from what SDL says of the renderer it made.
#include "platform/sdl/renderer_choice.h"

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
    struct Case {
        RendererFacts facts;
        bool softwareInstead;
        const char* what;
    } cases[] = {
        {{true, "Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false}, false, "OpenGL on a GPU"},
        {{true, "", false}, false, "an accelerated renderer that is no OpenGL one"},
        {{true, "llvmpipe (LLVM 15.0.6, 256 bits)", false}, true, "OpenGL on the CPU"},
        {{false, "", false}, true, "SDL made no accelerated renderer"},
        {{false, "", true}, true, "SDL_RENDER_DRIVER=software"},
        {{true, "llvmpipe (LLVM 15.0.6, 256 bits)", true}, false, "SDL_RENDER_DRIVER names the OpenGL renderer"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DrawInSoftwareInstead(c.facts), c.softwareInstead) << c.what;
}
