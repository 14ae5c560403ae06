// The SDL backend's clock counts from the machine's start, so the FPS figure reads 1 in the first
// second of a run instead of 0.
#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>

#include "framework/application.h"
#include "platform/platform.h"
#include "backends/sdl/sdl_backend.h"

namespace {

std::uint32_t BootMs()
{
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return static_cast<std::uint32_t>((std::uint64_t(now.tv_sec) * 1000 + std::uint64_t(now.tv_nsec) / 1000000) &
                                      0x7FFFFFFF);
}

TEST(SdlClock, CountsFromTheMachinesStartAndTheFirstFrameReadsOneFps)
{
    Platform::SdlBackend backend; // no InitPlatform: the clock does not need SDL started
    const std::uint32_t before = BootMs();
    const std::uint32_t clock = backend.GetTimeMs();
    const std::uint32_t after = BootMs();
    EXPECT_LE(before, clock);
    EXPECT_LE(clock, after);
    EXPECT_LE(clock, 0x7FFFFFFFu);

    Platform::InstallBackend(&backend);
    Framework::app->Reset();
    ASSERT_TRUE(Framework::app->IsFrameDue());
    EXPECT_EQ(Framework::app->fps, 1) << "the first frame closes the window that began at 0";
    Framework::app->Reset();
    Platform::InstallBackend(nullptr);
}

} // namespace
