// libFuzzer target: the reader of input scripts and recordings (mimi-trace --input, mimi --replay),
// with the game's own table of settings. Whatever it accepts must hold strictly increasing frames
// within the frames it says it covers, only the twelve pad bits and, for a recording, one value for
// every setting; a refusal must say which line.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "framework/config.h"
#include "replay/input_script.h"
#include "platform/platform.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    Platform::InputScript script;
    std::string error;
    if (Platform::ParseInputScript(text, script, error, Framework::IniValues::Keys)) {
        const auto& steps = script.steps;
        for (size_t i = 0; i < steps.size(); ++i) {
            if (steps[i].frame < 0 || steps[i].frame >= script.frames || (steps[i].bits & ~Platform::PadAllBits) != 0)
                std::abort();
            if (i > 0 && steps[i].frame <= steps[i - 1].frame)
                std::abort();
            if (Platform::StepAt(steps, steps[i].frame) != &steps[i])
                std::abort();
        }
        if (script.recording != (script.settings.size() == Framework::IniValues::KeyCount))
            std::abort();
    } else if (error.rfind("line ", 0) != 0) {
        std::abort();
    }
    return 0;
}
