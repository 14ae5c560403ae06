// mimi-trace: runs the real program on the record backend and prints every platform call it makes.
//   mimi-trace [--frames N] [--input FILE] [--seed S] [--ini FILE]
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>

#include "framework/application.h"
#include "framework/main_loop.h"
#include "platform/file_read.h"
#include "platform/record/input_script.h"
#include "platform/record/record_backend.h"
#include "scene/loading.h"

namespace {

int UsageError(const std::string& message)
{
    std::fprintf(stderr, "mimi-trace: %s\n", message.c_str());
    return 2;
}

bool ParseNumber(const char* text, long long low, long long high, long long& value)
{
    if (!*text)
        return false;
    char* end = nullptr;
    errno = 0;
    value = std::strtoll(text, &end, 10);
    return errno == 0 && *end == '\0' && value >= low && value <= high;
}

} // namespace

int main(int argc, char** argv)
{
    long long frames = -1;
    long long seed = 1;
    const char* inputPath = nullptr;
    const char* iniPath = nullptr;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (option != "--frames" && option != "--input" && option != "--seed" && option != "--ini")
            return UsageError("unknown argument \"" + option + "\" (usage: mimi-trace [--frames N] [--input FILE] [--seed S] [--ini FILE])");
        if (i + 1 >= argc)
            return UsageError(option + " needs a value");
        const char* value = argv[++i];
        if (option == "--frames" && !ParseNumber(value, 0, INT_MAX, frames))
            return UsageError("--frames takes a whole number from 0, got \"" + std::string(value) + "\"");
        if (option == "--seed" && !ParseNumber(value, 0, UINT_MAX, seed))
            return UsageError("--seed takes a whole number from 0 to 4294967295, got \"" + std::string(value) + "\"");
        if (option == "--input")
            inputPath = value;
        if (option == "--ini")
            iniPath = value;
    }

    std::vector<Platform::InputStep> steps;
    if (inputPath) {
        std::string text;
        if (std::strcmp(inputPath, "-") == 0) {
            text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
        } else {
            std::vector<unsigned char> bytes;
            if (!Platform::ReadWholeFile(inputPath, Platform::MaxScriptFileBytes, bytes))
                return UsageError("cannot read the input script " + std::string(inputPath));
            text.assign(bytes.begin(), bytes.end());
        }
        std::string error;
        if (!Platform::ParseInputScript(text, steps, error))
            return UsageError("input script " + std::string(inputPath) + ": " + error);
    }

    static char buffer[1 << 16];
    std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
    Platform::RecordBackend backend(stdout, static_cast<unsigned>(seed));
    backend.SetInput(std::move(steps));
    backend.SetFrameLimit(static_cast<int>(frames));
    Platform::InstallBackend(&backend);

    // Without --ini every setting takes its default; the game's own Mimi.ini is never read here.
    Framework::app->configPathOverride = iniPath ? iniPath : "";
    // --frames 0: the window is closed before the first frame, so only start-up and shut-down run.
    if (frames == 0)
        Framework::app->running = false;
    const int status = Framework::WinMain(Scene::FirstScene);
    std::fflush(stdout);
    return status;
}
