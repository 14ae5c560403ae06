// The caption fade and the two timed scenes built on it, run frame by frame on the record backend.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "framework/application.h"
#include "framework/image_catalogue.h"
#include "framework/main_loop.h"
#include "framework/sound_catalogue.h"
#include "game/player.h"
#include "backends/record/record_backend.h"
#include "record_fixture.h"
#include "scene/credit.h"
#include "scene/demo.h"
#include "scene/gameplay.h"
#include "scene/loading.h"
#include "scene/logo.h"
#include "scene/step_fade.h"
#include "scene/title.h"
#include "scene/trailer.h"

using Framework::app;

TEST(StepFade, RisesFallsAndClamps)
{
    struct Case {
        int start;
        bool shown;
        int steps;
        int expected;
    };
    const Case cases[] = {
        {0, true, 1, 8},     {0, true, 31, 248},  {0, true, 32, 255}, {250, true, 1, 255}, {255, false, 1, 247},
        {255, false, 31, 7}, {255, false, 32, 0}, {3, false, 1, 0},   {0, false, 5, 0},    {255, true, 9, 255},
    };
    for (const Case& c : cases) {
        bool shown[1] = {c.shown};
        int alpha[1] = {c.start};
        for (int i = 0; i < c.steps; ++i)
            Scene::StepFade(shown, alpha, 1);
        EXPECT_EQ(alpha[0], c.expected) << c.start << (c.shown ? " up " : " down ") << c.steps;
    }
    // each line on its own; nothing beyond n is touched
    bool shown[3] = {true, false, true};
    int alpha[3] = {100, 100, 100};
    Scene::StepFade(shown, alpha, 2);
    EXPECT_EQ(alpha[0], 108);
    EXPECT_EQ(alpha[1], 92);
    EXPECT_EQ(alpha[2], 100);

    const int slide[][2] = {{8, 31}, {7, 31}, {64, 24}, {248, 1}, {255, 0}};
    for (const auto& s : slide)
        EXPECT_EQ(Scene::SlideOffset(s[0]), s[1]) << "alpha " << s[0];
}

namespace {

struct TextDraw {
    int blend; // parameter of the last alpha blend set before it
    int x, y;
    std::string colour;
    std::string text;
};

// Runs one scene frame by frame on the record backend, keeping each frame's trace.
class SceneRun {
public:
    explicit SceneRun(Framework::SceneBase* (*make)(), std::vector<Platform::InputStep> input = {},
                      bool smallWindow = false)
    {
        stream = open_memstream(&buffer, &size);
        backend = std::make_unique<Platform::RecordBackend>(stream, 1);
        keys = std::make_unique<HeldKeys>(*backend, std::move(input));
        Platform::InstallBackend(backend.get());
        app->Reset();
        app->smallWindow = smallWindow;
        app->screenWidth = smallWindow ? 512 : 800;
        app->screenHeight = smallWindow ? 384 : 600;
        scene = make();
    }
    ~SceneRun()
    {
        delete scene;
        app->Reset();
        Platform::InstallBackend(nullptr);
        std::fclose(stream);
        std::free(buffer);
    }

    // One frame; returns the scene that runs next (the current one is replaced when it hands over).
    Framework::SceneBase* Frame()
    {
        std::fflush(stream);
        const size_t start = size;
        Platform::ClearScreen();
        Framework::SceneBase* next = scene->Run();
        std::fflush(stream);
        last.assign(buffer + start, size - start);
        if (next != scene) {
            delete scene;
            scene = next;
        }
        return next;
    }

    std::vector<TextDraw> Texts() const
    {
        std::vector<TextDraw> out;
        std::istringstream lines(last);
        std::string line;
        int blend = -1;
        while (std::getline(lines, line)) {
            int p = 0;
            if (std::sscanf(line.c_str(), "SetBlendMode BlendAlpha %d", &p) == 1)
                blend = p;
            if (line.rfind("DrawText ", 0) != 0)
                continue;
            TextDraw d{blend, 0, 0, "", ""};
            std::istringstream fields(line.substr(9));
            fields >> d.x >> d.y >> d.colour;
            const size_t open = line.find('"');
            d.text = line.substr(open + 1, line.size() - open - 2);
            out.push_back(d);
        }
        return out;
    }

    Framework::SceneBase* scene = nullptr;
    std::string last;

private:
    char* buffer = nullptr;
    size_t size = 0;
    std::FILE* stream = nullptr;
    std::unique_ptr<Platform::RecordBackend> backend;
    std::unique_ptr<HeldKeys> keys;
};

Framework::SceneBase* MakeLogo() { return new Scene::Logo(); }
Framework::SceneBase* MakeTrailer() { return new Scene::Trailer(); }
Framework::SceneBase* MakeTitle() { return new Scene::Title(); }
Framework::SceneBase* MakeDemo() { return new Scene::Demo(); }
Framework::SceneBase* MakeCredit() { return new Scene::Credit(); }

} // namespace

// The whole attract demo: when each caption appears and where, the page turns, and the hand-over.
TEST(DemoScene, TimetableSlideAndEnd)
{
    const int shownAt[Scene::CaptionCount] = {
        120,  240,  360,  480,  600,  720,  1320, 1440, 1560, 1680, 1800, 1920, 2520,
        2640, 2760, 2880, 3480, 3600, 3720, 3840, 3960, 4560, 4680, 4800, 4920, 5040,
        5160, 5280, 5400, 5520, 6120, 6600, 6720, 6840, 6960, 7080, 7200, 7320,
    };
    std::map<std::string, int> index;
    for (int j = 0; j < Scene::CaptionCount; ++j)
        index[Scene::CaptionTable[j].text] = j;

    SceneRun run(MakeDemo);
    std::vector<int> first(Scene::CaptionCount, -1), last(Scene::CaptionCount, -1);
    for (int frame = 0; frame <= 7921; ++frame) {
        Framework::SceneBase* next = run.Frame();
        ASSERT_EQ(next == nullptr, false);
        const bool handedOver = dynamic_cast<Scene::Logo*>(next) != nullptr;
        ASSERT_EQ(handedOver, frame == 7921) << "frame " << frame;
        for (const TextDraw& d : run.Texts()) {
            const int j = index.at(d.text);
            if (first[j] < 0) {
                first[j] = frame;
                // appears nearly transparent, 31 px right of its place
                EXPECT_EQ(d.blend, 32) << "caption " << j;
                EXPECT_EQ(d.x, 41) << "caption " << j;
                EXPECT_EQ(d.y, 30 + 25 * Scene::CaptionTable[j].row) << "caption " << j;
                EXPECT_EQ(d.colour, "#FFFFFF");
            }
            last[j] = frame;
            if (frame == 7921) {
                EXPECT_EQ(d.blend, 1020) << "caption " << j; // clamped to 255 by the platform
                EXPECT_EQ(d.x, 10) << "caption " << j;
            }
        }
        if (frame == 1350) { // the first page's last frame: alpha 7, still 31 px out
            const auto texts = run.Texts();
            ASSERT_FALSE(texts.empty());
            EXPECT_EQ(texts[0].text, Scene::CaptionTable[0].text);
            EXPECT_EQ(texts[0].blend, 28);
            EXPECT_EQ(texts[0].x, 41);
        }
    }
    for (int j = 0; j < Scene::CaptionCount; ++j) {
        EXPECT_EQ(first[j], shownAt[j]) << "caption " << j;
        // a page's captions are last drawn 30 frames after the next page starts; the last page stays
        const int nextPage = j < 31 ? (j < 6    ? 1320
                                       : j < 12 ? 2520
                                       : j < 16 ? 3480
                                       : j < 21 ? 4560
                                       : j < 30 ? 6120
                                                : 6600)
                                    : 7921;
        EXPECT_EQ(last[j], j < 31 ? nextPage + 30 : 7921) << "caption " << j;
    }
}

TEST(DemoScene, Button1ReturnsToTitleButton5DoesNothing)
{
    // S (Button5) down in frame 3, Z (Button1) down in frame 6
    SceneRun run(MakeDemo, {{3, 0x100, false}, {4, 0, false}, {6, 0x10, false}});
    for (int frame = 0; frame < 6; ++frame)
        ASSERT_EQ(run.Frame(), run.scene) << "frame " << frame;
    EXPECT_NE(dynamic_cast<Scene::Title*>(run.Frame()), nullptr);
}

// The whole staff roll: each line's entrance, each page's exit, and the end of the program.
TEST(CreditScene, ScheduleAndEnd)
{
    // clang-format off
    const int shownAt[Scene::CreditLineCount] = {60,  120, 180, 240, 300, 360,  420,  600,  660,  720,  780,
                                                 840, 900, 960, 1020, 1080, 1140, 1320, 1380, 1680, 1680, 1680};
    // clang-format on
    // clang-format off
    const int hiddenAt[Scene::CreditLineCount] = {600,  600,  600,  600,  600,  600,  600,  1320,
                                                  1320, 1320, 1320, 1320, 1320, 1320, 1320, 1320,
                                                  1320, 1680, 1680, -1,   -1,   -1};
    // clang-format on
    SceneRun run(MakeCredit);
    std::vector<int> first(Scene::CreditLineCount, -1), last(Scene::CreditLineCount, -1);
    for (int frame = 0; frame <= 2401; ++frame) {
        ASSERT_TRUE(app->running) << "frame " << frame;
        ASSERT_EQ(run.Frame(), run.scene);
        for (const TextDraw& d : run.Texts()) {
            int j = 0;
            while (j < Scene::CreditLineCount &&
                   !(d.text == Scene::CreditLines[j].text && d.y == 64 + Scene::CreditLines[j].y &&
                     (first[j] < 0 || last[j] == frame - 1)))
                ++j;
            ASSERT_LT(j, Scene::CreditLineCount) << d.text << " at frame " << frame;
            if (first[j] < 0) {
                first[j] = frame;
                EXPECT_EQ(d.blend, 8) << "line " << j; // the blend follows alpha itself
                EXPECT_EQ(d.x, 32 + Scene::CreditLines[j].x + 31) << "line " << j;
            }
            last[j] = frame;
        }
    }
    EXPECT_FALSE(app->running); // cleared in frame 2401, which was still drawn
    for (int j = 0; j < Scene::CreditLineCount; ++j) {
        EXPECT_EQ(first[j], shownAt[j]) << "line " << j;
        EXPECT_EQ(last[j], hiddenAt[j] < 0 ? 2401 : hiddenAt[j] + 30) << "line " << j;
    }
    const auto closing = run.Texts();
    ASSERT_EQ(closing.size(), 3u);
    EXPECT_EQ(closing[1].colour, "#FF0000");
    for (const TextDraw& d : closing)
        EXPECT_TRUE(d.x == 32 && d.y == 64 && d.blend == 255) << d.text;
}

// Every timed hand-over waits for the frame after the named count.
TEST(FrontendTimers, HandOverOneFrameAfterTheCount)
{
    struct Case {
        const char* name;
        Framework::SceneBase* (*make)();
        int lastFrame; // the scene's frameCount of its last frame
        bool (*isNext)(Framework::SceneBase*);
    };
    const Case cases[] = {
        {"logo", MakeLogo, 181, [](Framework::SceneBase* s) { return dynamic_cast<Scene::Trailer*>(s) != nullptr; }},
        {"trailer", MakeTrailer, 301,
         [](Framework::SceneBase* s) { return dynamic_cast<Scene::Title*>(s) != nullptr; }},
        {"title", MakeTitle, 3601, [](Framework::SceneBase* s) { return dynamic_cast<Scene::Demo*>(s) != nullptr; }},
    };
    for (const Case& c : cases) {
        SceneRun run(c.make);
        for (int frame = 0; frame < c.lastFrame; ++frame)
            ASSERT_EQ(run.Frame(), run.scene) << c.name << " frame " << frame;
        EXPECT_TRUE(c.isNext(run.Frame())) << c.name;
    }
}

// What moves with the screen size and what does not, on 800x600 and 512x384.
TEST(FrontendLayout, BothScreenSizes)
{
    struct Case {
        Framework::SceneBase* (*make)();
        bool small;
        std::vector<std::string> lines; // each must be in the scene's first frame
    };
    const Case cases[] = {
        {MakeLogo, false, {"DrawRect 0 0 800 600 #FFFFFF 1", "DrawImage 272 172 ?#0 0"}},
        {MakeLogo, true, {"DrawRect 0 0 512 384 #FFFFFF 1", "DrawImage 128 64 ?#0 0"}},
        {MakeTrailer,
         false,
         {"DrawImageStretched 0 0 800 600 ?#0 0", "DrawText 30 60 #FFFFFF", "DrawText 30 335 #FFFFFF"}},
        {MakeTrailer,
         true,
         {"DrawImageStretched 0 0 512 384 ?#0 0", "DrawText 10 40 #FFFFFF", "DrawText 10 315 #FFFFFF"}},
        {MakeTitle,
         false,
         {"DrawImageStretched 0 0 800 600 ?#0 0", "SetBlendMode BlendNone 0\nDrawImage 544 440 ?#0 1",
          "SetBlendMode BlendAlpha 64\nDrawImage 576 480 ?#0 1", "DrawImage 576 520 ?#0 1"}},
        {MakeTitle,
         true,
         {"DrawImageStretched 0 0 512 384 ?#0 0", "DrawImage 256 264 ?#0 1", "DrawImage 288 304 ?#0 1",
          "DrawImage 288 344 ?#0 1"}},
        {MakeCredit, false, {"DrawImage 288 216 ?#0 0"}},
        {MakeCredit, true, {"DrawImage 0 0 ?#0 0"}},
    };
    // The catalogue as loading leaves it, with no handles behind it (other tests may have loaded it).
    using Framework::ImageSlot;
    struct Saved {
        ImageSlot* slots;
        int n;
        ImageSlot copy[4];
        // clang-format off
    } saved[] = {{Framework::logo, 1, {}}, {Framework::moon, 1, {}}, {Framework::title, 1, {}},
                 {Framework::menu, 4, {}}, {Framework::credit, 1, {}}};
    // clang-format on
    for (Saved& s : saved)
        for (int k = 0; k < s.n; ++k) {
            s.copy[k] = s.slots[k];
            s.slots[k].handle = 0;
        }
    for (ImageSlot& m : Framework::menu)
        m.width = 256;

    for (const Case& c : cases) {
        SceneRun run(c.make, {}, c.small);
        run.Frame();
        EXPECT_NE(run.last.find("SetBrightness 0 0 0\n"), std::string::npos) << run.last;
        for (const std::string& line : c.lines)
            EXPECT_NE(run.last.find(line), std::string::npos) << line << " in\n" << run.last;
    }
    for (Saved& s : saved)
        for (int k = 0; k < s.n; ++k)
            s.slots[k] = s.copy[k];
}

// The title's choice: the item reached by a move in the same frame is the one taken.
TEST(TitleScene, ChoiceStartsTheChosenScene)
{
    constexpr int Up = 0x8, Down = 0x1, Z = 0x10;
    struct Case {
        int bits;      // down in frame 2 only
        int character; // the game's character, or -1 for the staff roll
    };
    const Case cases[] = {{Z, 0}, {Down | Z, 1}, {Up | Z, -1}, {Up | Down | Z, -1}};
    for (const Case& c : cases) {
        SceneRun run(MakeTitle, {{2, c.bits, false}, {3, 0, false}});
        run.Frame();
        run.Frame();
        Framework::SceneBase* next = run.Frame();
        if (c.character < 0) {
            EXPECT_NE(dynamic_cast<Scene::Credit*>(next), nullptr) << c.bits;
        } else {
            auto* game = dynamic_cast<Scene::GamePlay*>(next);
            ASSERT_NE(game, nullptr) << c.bits;
            EXPECT_EQ(game->player.character, c.character) << c.bits;
        }
    }
}

// A file that cannot be loaded ends the program after the frame that tried it: that frame is still
// drawn and presented, nothing after it is loaded, the file is named and the status is a failure.
TEST(FrontendLoading, MissingFileEndsTheRunAfterItsFrame)
{
    namespace fs = std::filesystem;
    struct Case {
        std::vector<std::string> removed; // under Resource/
        int frames;                       // frames run, the failing one included
        std::string lastLoad;             // the last load call of the run
        std::string message;
    };
    const Case cases[] = {
        {{"image/moon.bmp", "image/moon.img"},
         7,
         "LoadImageDivided Resource/image/moon.img 1 1 1 800 600 -1",
         "mimi: cannot load the picture \"moon\" from Resource/image/moon.bmp or Resource/image/moon.img\n"},
        {{"sound/coin03.wav"},
         28,
         "LoadSound Resource/sound/coin03.wav -1",
         "mimi: cannot load the sound Resource/sound/coin03.wav\n"},
    };
    const fs::path home = fs::current_path();
    const fs::path dir = fs::temp_directory_path() / ("mimi-loading-" + std::to_string(getpid()));
    for (const Case& c : cases) {
        fs::remove_all(dir);
        fs::create_directories(dir);
        fs::copy(home / "Resource", dir / "Resource", fs::copy_options::recursive);
        for (const std::string& file : c.removed)
            fs::remove(dir / "Resource" / file);
        fs::current_path(dir);
        int status = 0;
        std::string trace, errors;
        {
            RecordFixture record;
            testing::internal::CaptureStderr();
            status = Framework::WinMain(Scene::FirstScene);
            errors = testing::internal::GetCapturedStderr();
            trace = record.Trace();
        }
        fs::current_path(home);
        fs::remove_all(dir);

        EXPECT_NE(status, 0) << c.lastLoad;
        EXPECT_EQ(errors, c.message);
        const std::string lastFrame = "frame " + std::to_string(c.frames - 1) + "\n";
        const size_t at = trace.find(lastFrame);
        ASSERT_NE(at, std::string::npos) << trace;
        EXPECT_EQ(trace.find("frame " + std::to_string(c.frames) + "\n"), std::string::npos) << c.lastLoad;
        const std::string tail = trace.substr(at);
        // the failing load is the last one; its frame still shows the figure and is presented
        const size_t load = tail.find(c.lastLoad + "\n");
        ASSERT_NE(load, std::string::npos) << tail;
        EXPECT_EQ(tail.find("\nLoad", load), std::string::npos) << tail;
        EXPECT_EQ(tail.find("\nCreateImage", load), std::string::npos) << tail;
        EXPECT_NE(tail.find("\"Now Loading... "), std::string::npos) << tail;
        EXPECT_TRUE(tail.ends_with("PresentFrame\nEndPlatform\n")) << tail;
    }
}
