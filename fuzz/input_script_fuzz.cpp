// libFuzzer target: the input-script parser of mimi-trace. A script it accepts must hold strictly
// increasing frames and only the twelve pad bits; a refusal must say which line.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/record/input_script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<Platform::InputStep> steps;
    std::string error;
    if (Platform::ParseInputScript(text, steps, error)) {
        for (size_t i = 0; i < steps.size(); ++i) {
            if (steps[i].frame < 0 || (steps[i].bits & ~Platform::PadAllBits) != 0)
                std::abort();
            if (i > 0 && steps[i].frame <= steps[i - 1].frame)
                std::abort();
        }
    } else if (error.rfind("line ", 0) != 0) {
        std::abort();
    }
    return 0;
}
