// Tests run the game's code on the record backend with the trace kept in memory.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "framework/application.h"
#include "framework/image_catalogue.h"
#include "framework/main_loop.h"
#include "framework/sound_catalogue.h"
#include "platform/platform.h"
#include "backends/record/record_backend.h"
#include "replay/pad_tape.h"
#include "scene/loading.h"

// What a person holds down, for the record backend, which has no keyboard: steps replayed through a tape
// of their own that the backend's pad reads, so that the game's own tape stays free for a replay.
class HeldKeys {
public:
    explicit HeldKeys(Platform::RecordBackend& backend, std::vector<Platform::InputStep> steps = {})
    {
        script.steps = std::move(steps);
        tape.Replay(&script, Platform::PadTape::WholeRun);
        backend.ReadPadFrom(&tape);
    }
    HeldKeys(const HeldKeys&) = delete;
    HeldKeys& operator=(const HeldKeys&) = delete;

    // These buttons down from now on, in place of the steps.
    void Hold(int bits) { script.steps.assign(1, {0, bits, false}); }

private:
    Platform::InputScript script;
    Platform::PadTape tape;
};

class RecordFixture {
public:
    explicit RecordFixture(unsigned seed = 1) : file(open_memstream(&data, &size)), backend(file, seed)
    {
        Platform::InstallBackend(&backend);
        Framework::app->Reset();
        Framework::app->configPathOverride = "";
    }
    ~RecordFixture()
    {
        Framework::app->Reset();
        Platform::InstallBackend(nullptr);
        std::fclose(file);
        std::free(data);
    }
    RecordFixture(const RecordFixture&) = delete;
    RecordFixture& operator=(const RecordFixture&) = delete;

    // The trace written so far.
    std::string Trace()
    {
        std::fflush(file);
        return std::string(data + start, size - start);
    }
    // Forgets the trace written so far.
    void ClearTrace()
    {
        std::fflush(file);
        start = size;
    }

    // Loads every picture and sound from Resource/ in the current folder (tests run in the build folder).
    static bool LoadAllResources()
    {
        int count = 0;
        for (int row = 0; row < Framework::ImageRowCount; ++row) {
            if (Framework::LoadImageEntry(row, count) != 0)
                return false;
        }
        for (int index = 0; index < Framework::SoundIndexCount; ++index) {
            if (Framework::LoadSoundEntry(index, count) != 0)
                return false;
        }
        return true;
    }

    char* data = nullptr;
    size_t size = 0;
    size_t start = 0;
    std::FILE* file;
    Platform::RecordBackend backend;
};

// One whole run of the program on the record backend, without a trace: its event log. `held` are the
// buttons a person holds down; `replay`, when given, is replayed through the game's tape to its end,
// and `recorder`, when given, records the run.
inline std::string RunWithEvents(unsigned seed, std::vector<Platform::InputStep> held, int frames,
                                 const Platform::InputScript* replay, Platform::RecordingWriter* recorder = nullptr)
{
    char* data = nullptr;
    size_t size = 0;
    std::FILE* events = open_memstream(&data, &size);
    Platform::RecordBackend backend(nullptr, seed);
    HeldKeys keys(backend, std::move(held));
    backend.SetFrameLimit(frames);
    Platform::InstallBackend(&backend);
    Framework::app->Reset();
    Framework::app->configPathOverride = "";
    Framework::app->eventLog = events;
    Framework::app->tape.Replay(replay, replay ? replay->frames : 0);
    Framework::app->tape.Record(recorder);
    EXPECT_EQ(Framework::WinMain(Scene::FirstScene), 0);
    if (recorder)
        recorder->Finish();
    Framework::app->Reset();
    Platform::InstallBackend(nullptr);
    std::fclose(events);
    std::string log(data, size);
    std::free(data);
    return log;
}
