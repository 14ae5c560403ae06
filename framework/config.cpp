#include "framework/config.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "framework/application.h"
#include "platform/ini_file.h"
#include "platform/platform.h"

namespace Framework {

int ParseIniInt(const char* text, int defaultValue)
{
    const char* p = text;
    while (*p == ' ' || *p == '\t')
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    if (!std::isdigit(static_cast<unsigned char>(*p)))
        return defaultValue;
    long long value = 0;
    for (; std::isdigit(static_cast<unsigned char>(*p)); ++p) {
        value = value * 10 + (*p - '0');
        if (value > static_cast<long long>(INT_MAX) + 1)
            value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative)
        return static_cast<int>(-value);
    return value > INT_MAX ? INT_MAX : static_cast<int>(value);
}

const IniValues::Key IniValues::Keys[KeyCount] = {
    {"Window", "FullScreen"}, {"Window", "SmallWindow"}, {"Window", "GraphicDevice"},
    {"Window", "DefaultPosition"}, {"Window", "PositionX"}, {"Window", "PositionY"},
    {"Draw", "Hardware"}, {"Draw", "FpsControl"}, {"Draw", "HalfDraw"},
    {"Sound", "Bgm"}, {"Sound", "Se"}, {"Sound", "SeVolume"}, {"Sound", "BgmVolume"},
    {"Debug", "Log"}, {"Debug", "Invincibility"},
};

namespace {
int FindKey(const char* section, const char* key)
{
    // Section and key names are compared without regard to case, as the Windows reader does.
    for (int i = 0; i < IniValues::KeyCount; ++i) {
        if (strcasecmp(IniValues::Keys[i].section, section) == 0 && strcasecmp(IniValues::Keys[i].key, key) == 0)
            return i;
    }
    return -1;
}
} // namespace

int StoreIniEntry(void* user, const char* section, const char* key, const char* value)
{
    auto* ini = static_cast<IniValues*>(user);
    const int i = FindKey(section, key);
    if (i >= 0 && !ini->found[i]) {
        ini->found[i] = true;
        ini->values[i] = value;
    }
    return 1; // keep going after a bad line
}

bool IniValues::Read(const std::string& path, Platform::FileFault* fault)
{
    for (int i = 0; i < KeyCount; ++i)
        found[i] = false;
    return Platform::ReadIniFile(path.c_str(), StoreIniEntry, this, fault);
}

int IniValues::Get(const char* section, const char* key, int defaultValue) const
{
    const int i = FindKey(section, key);
    return i >= 0 && found[i] ? ParseIniInt(values[i].c_str(), defaultValue) : defaultValue;
}

int Application::LoadConfig()
{
    if (!useConfigFile)
        return 0;
    // An empty override means no file at all: every setting takes its default.
    std::string path = configPathOverride ? configPathOverride
                                          : std::string(Platform::ExecutableDir()) + shortName + ".ini";
    IniValues ini;
    // No file is the usual case and says nothing; a file that is there but cannot be read (a folder,
    // a FIFO, too large, no permission) is worth one line, and the defaults.
    Platform::FileFault fault = Platform::FileFault::None;
    if (!path.empty() && !ini.Read(path, &fault) && fault != Platform::FileFault::Missing)
        std::fprintf(stderr, "mimi: the settings file %s %s; using the defaults\n", path.c_str(),
                     Platform::DescribeFileFault(fault));
    fullScreen = ini.Get("Window", "FullScreen", 0) != 0;
    smallWindow = ini.Get("Window", "SmallWindow", 0) != 0;
    graphicDevice = ini.Get("Window", "GraphicDevice", 0);
    defaultPosition = ini.Get("Window", "DefaultPosition", 1) != 0;
    positionX = ini.Get("Window", "PositionX", 0);
    positionY = ini.Get("Window", "PositionY", 0);
    hardware = ini.Get("Draw", "Hardware", 1) != 0;
    switch (ini.Get("Draw", "FpsControl", 1)) {
    case 0: freeRunning = false; waitVSync = false; break;
    case 2: freeRunning = true; waitVSync = false; break;
    case 3: freeRunning = true; waitVSync = true; break;
    default: freeRunning = false; waitVSync = true; break;
    }
    halfDraw = ini.Get("Draw", "HalfDraw", 0) != 0;
    bgm = ini.Get("Sound", "Bgm", 1) != 0;
    se = ini.Get("Sound", "Se", 1) != 0;
    seVolume = ini.Get("Sound", "SeVolume", 255);
    bgmVolume = ini.Get("Sound", "BgmVolume", 255);
    log = ini.Get("Debug", "Log", 0) != 0;
    invincibility = ini.Get("Debug", "Invincibility", 0) != 0;
    bgmVolume = bgmVolume < 0 ? 0 : bgmVolume > 255 ? 255 : bgmVolume;
    seVolume = seVolume < 0 ? 0 : seVolume > 255 ? 255 : seVolume;
    return 0;
}

} // namespace Framework
