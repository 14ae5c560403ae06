// Frames of play allocate nothing: every object and pool is made with the scene; and a scene that
// cannot be made ends the program with a message and a failure status. This file replaces the global
// allocation functions of the test program with counting ones that can be told to fail.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "framework/application.h"
#include "game/drop.h"
#include "game/player.h"
#include "backends/record/record_backend.h"
#include "framework/main_loop.h"
#include "record_fixture.h"
#include "scene/gameplay.h"
#include "scene/loading.h"
#include "scene/logo.h"
#include "scene/title.h"

namespace {
std::atomic<long> allocations{0};
std::atomic<bool> failAllocations{false};
} // namespace

// Every form is replaced, so that no sanitizer's own allocator pairs with these. They sit on malloc
// and free, which the mismatch warning cannot know.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size)
{
    ++allocations;
    if (void* p = failAllocations ? nullptr : std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    ++allocations;
    return failAllocations ? nullptr : std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {

// Both characters, steering, jumping, swinging and throwing through a crowded game and past its end.
TEST(GamePlayAllocations, FramesAllocateNothing)
{
    for (int character = 0; character < 2; ++character) {
        Platform::RecordBackend backend(nullptr, 7u);
        Platform::InstallBackend(&backend);
        Framework::app->Reset();
        Framework::app->invincibility = true;

        auto* game = Framework::NewScene<Scene::GamePlay>();
        ASSERT_NE(game, nullptr);
        game->player.character = character;
        game->player.Init();
        game->spawnInterval = game->spawnCountdown = 10; // a launch every 10 frames from the start

        const long before = allocations.load();
        for (int frame = 0; frame < 6000; ++frame) {
            if (frame == 5000) {
                Framework::app->invincibility = false;
                game->player.life = 1;
            }
            // Left and right in turns, with a button pressed every few frames.
            int bits = (frame / 90) % 2 ? 0x2 : 0x4;
            if (frame % 7 == 0)
                bits |= 0x10;
            if (frame % 5 == 0)
                bits |= 0x20;
            if (frame % 11 == 0)
                bits |= 0x8;
            Framework::app->input.Update(bits);
            Framework::SceneBase* next = game->Update();
            game->Draw();
            ++game->frameCount;
            ++Framework::app->frameCount;
            ASSERT_EQ(next, game) << "frame " << frame;
        }
        EXPECT_EQ(allocations.load() - before, 0) << "character " << character;
        EXPECT_GT(game->dropPool.launchCount, 400);
        EXPECT_FALSE(game->player.active) << "the run reaches the game over";

        delete game;
        Framework::app->Reset();
        Platform::InstallBackend(nullptr);
    }
}

// Out of memory just as the next scene is made, in every way a scene hands over by choice: the scene
// says so on standard error, the program ends at once with a failure status.
TEST(SceneAllocation, AFailureEndsTheProgramWithAMessage)
{
    struct Case {
        const char* what;
        Framework::SceneBase* (*make)();
        int bits; // pad bits held in the frame that hands over
        int selection;
    } cases[] = {
        {"title to game", [] { return static_cast<Framework::SceneBase*>(new Scene::Title()); }, Platform::PadButton(1),
         0},
        {"title to staff roll", [] { return static_cast<Framework::SceneBase*>(new Scene::Title()); },
         Platform::PadButton(1), 2},
        {"logo to title", [] { return static_cast<Framework::SceneBase*>(new Scene::Logo()); }, Platform::PadButton(1),
         0},
    };
    for (const Case& c : cases) {
        RecordFixture record;
        std::unique_ptr<Framework::SceneBase> scene(c.make());
        if (auto* title = dynamic_cast<Scene::Title*>(scene.get()))
            title->selection = c.selection;
        Framework::app->input.Update(c.bits);
        testing::internal::CaptureStderr();
        failAllocations = true;
        Framework::SceneBase* next = scene->Update();
        failAllocations = false;
        const std::string errors = testing::internal::GetCapturedStderr();
        EXPECT_EQ(next, nullptr) << c.what;
        EXPECT_EQ(errors, "mimi: out of memory: cannot make the next scene\n") << c.what;
        EXPECT_NE(Framework::app->exitStatus, 0) << c.what;
    }
}

// The same for the first scene: the program does not start.
TEST(SceneAllocation, NoFirstSceneNoStart)
{
    RecordFixture record;
    testing::internal::CaptureStderr();
    const int status = Framework::WinMain([]() -> Framework::SceneBase* {
        failAllocations = true;
        Framework::SceneBase* first = Scene::FirstScene();
        failAllocations = false;
        return first;
    });
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_NE(status, 0);
    EXPECT_NE(errors.find("mimi: out of memory: cannot make the next scene\n"), std::string::npos) << errors;
    EXPECT_EQ(record.Trace().find("frame 0"), std::string::npos);
}

} // namespace
