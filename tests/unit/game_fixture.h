// Shared set-up of the play tests: the record backend with its trace captured, the real picture and
// sound catalogues loaded through it, and random numbers that a test can
// script draw by draw.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "framework/application.h"
#include "framework/image_catalogue.h"
#include "framework/input_control.h"
#include "framework/sound_catalogue.h"
#include "game/moving_object.h"
#include "platform/platform.h"
#include "backends/record/record_backend.h"

namespace GameTest {

// Bits of the pad, as ReadPadInput reports them.
constexpr int UpBit = Platform::PadUp, LeftBit = Platform::PadLeft, RightBit = Platform::PadRight,
              Button1Bit = Platform::PadButton(1), Button2Bit = Platform::PadButton(2),
              Button3Bit = Platform::PadButton(3);

// The record backend whose GetRandom answers from a queue first; every draw's max is kept.
class ScriptedBackend : public Platform::RecordBackend {
public:
    using RecordBackend::RecordBackend;
    int GetRandom(int max) override
    {
        draws.push_back(max);
        if (!answers.empty()) {
            const int value = answers.front();
            answers.pop_front();
            return value;
        }
        return RecordBackend::GetRandom(max);
    }
    std::deque<int> answers;
    std::vector<int> draws;
};

class PlayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        trace = open_memstream(&buffer, &size);
        ASSERT_NE(trace, nullptr);
        backend = std::make_unique<ScriptedBackend>(trace, 1u);
        Platform::InstallBackend(backend.get());
        Framework::app->Reset();
        int count = 0;
        for (int row = 0; row < Framework::ImageRowCount; ++row)
            ASSERT_EQ(Framework::LoadImageEntry(row, count), 0) << "image row " << row << " (run in the build folder)";
        for (int index = 0; index < Framework::SoundIndexCount; ++index)
            ASSERT_EQ(Framework::LoadSoundEntry(index, count), 0) << "sound " << index;
        backend->draws.clear();
        ClearTrace();
    }

    void TearDown() override
    {
        Framework::app->Reset();
        Platform::InstallBackend(nullptr);
        std::fclose(trace);
        std::free(buffer);
    }

    // The lines written since the last ClearTrace.
    std::vector<std::string> Trace()
    {
        std::fflush(trace);
        std::vector<std::string> lines;
        std::string line;
        for (size_t i = mark; i < size; ++i) {
            if (buffer[i] == '\n') {
                lines.push_back(line);
                line.clear();
            } else {
                line += buffer[i];
            }
        }
        return lines;
    }

    // The traced lines that start with prefix.
    std::vector<std::string> TraceOf(const std::string& prefix)
    {
        std::vector<std::string> matching;
        for (const std::string& line : Trace()) {
            if (line.rfind(prefix, 0) == 0)
                matching.push_back(line);
        }
        return matching;
    }

    void ClearTrace()
    {
        std::fflush(trace);
        mark = size;
    }

    // The buttons that are down in the next frame, as SceneBase::Run would feed them.
    static void Buttons(int bits) { Framework::app->input.Update(bits); }
    static const Framework::ButtonRecord& Button(int index) { return Framework::app->input.buttons[index]; }

    std::unique_ptr<ScriptedBackend> backend;

private:
    std::FILE* trace = nullptr;
    char* buffer = nullptr;
    size_t size = 0;
    size_t mark = 0;
};

} // namespace GameTest
