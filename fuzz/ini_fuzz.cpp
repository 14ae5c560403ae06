// libFuzzer target: the ini reader. Its calls for the input must be inih's (an input where they differ
// is a fault; once fixed, it belongs in fuzz/corpus/ini, where the unit test holds the two readers to
// it). Then the input is written to a file and read as Mimi.ini would be, every key is looked up, and
// the text is also parsed on its own as an integer.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <unistd.h>

#include "framework/application.h"
#include "framework/config.h"
#include "tests/common/ini_calls.h"

namespace {
std::string TempPath()
{
    char path[] = "/tmp/mimi-ini-fuzz-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0)
        std::abort();
    close(fd);
    return path;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::string path = TempPath();

    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::string ours = IniCalls::Ours(bytes), inih = IniCalls::Inih(bytes);
    if (ours != inih) {
        std::fprintf(stderr, "our ini reader:\n%s\ninih:\n%s\n", ours.c_str(), inih.c_str());
        std::abort();
    }

    // The integer reader on the raw text, up to the first NUL.
    const std::string text(reinterpret_cast<const char*>(data), size);
    const int value = Framework::ParseIniInt(text.c_str(), -7);
    (void)value;

    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        std::abort();
    std::fwrite(data, 1, size, file);
    std::fclose(file);

    Framework::IniValues ini;
    if (!ini.Read(path))
        std::abort(); // the file exists: it must open
    for (const Framework::IniValues::Key& key : Framework::IniValues::Keys)
        (void)ini.Get(key.section, key.key, 12345);

    // The whole of LoadConfig: its clamped settings must stay in range whatever the file says.
    Framework::Application& app = Framework::Application::GetInstance();
    app.configPathOverride = path.c_str();
    app.LoadConfig();
    if (app.bgmVolume < 0 || app.bgmVolume > 255 || app.seVolume < 0 || app.seVolume > 255)
        std::abort();
    return 0;
}
