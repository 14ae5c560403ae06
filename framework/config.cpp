/*
 * Carries settings between ini text and the application's fields, in both directions. LoadConfig
 * reads each file into its own IniValues, with StoreIniEntry receiving the entries, then merges
 * them so that later files win and configOverride wins over them all. Values stay text until Get
 * parses them, so a bad number turns into a default only at that point. A key's position in Keys
 * ties everything together: it indexes found and values, and orders the numbers EffectiveSettings
 * gives out and RecordedSettings takes back.
 */
#include "framework/config.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "framework/application.h"
#include "formats/ini_file.h"
#include "platform/game_folders.h"
#include "platform/platform.h"
#include "platform/problem_report.h"

namespace Framework {

// Text after the digits is ignored: " -12px" gives -12, while "", "-" and "- 5" give the default.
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
        // Capping at every digit keeps value from overflowing however long the number is. The cap
        // is one above INT_MAX because INT_MIN needs it: "-9999999999" ends as -2147483648, and
        // "9999999999" is brought down to 2147483647 at the end.
        if (value > static_cast<long long>(INT_MAX) + 1)
            value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative)
        return static_cast<int>(-value);
    return value > INT_MAX ? INT_MAX : static_cast<int>(value);
}

// clang-format off
const IniValues::Key IniValues::Keys[KeyCount] = {
    {"Window", "FullScreen"}, {"Window", "SmallWindow"}, {"Window", "GraphicDevice"},
    {"Window", "DefaultPosition"}, {"Window", "PositionX"}, {"Window", "PositionY"},
    {"Draw", "Hardware"}, {"Draw", "FpsControl"}, {"Draw", "HalfDraw"},
    {"Sound", "Bgm"}, {"Sound", "Se"}, {"Sound", "SeVolume"}, {"Sound", "BgmVolume"},
    {"Debug", "Log"}, {"Debug", "Invincibility"},
};
// clang-format on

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

// The user pointer must be the IniValues that Read passes as this. Nothing is parsed here; the
// text is kept so that Notes can quote it.
int StoreIniEntry(void* user, const char* section, const char* key, const char* value)
{
    auto* ini = static_cast<IniValues*>(user);
    const int i = FindKey(section, key);
    // With SeVolume=10 and later SeVolume=20 in one file, 10 stays and the repeat leaves no note.
    if (i >= 0 && !ini->found[i]) {
        ini->found[i] = true;
        ini->values[i] = value;
    }
    // The list stops at 21 entries, one above MaxNotes, so a file full of foreign lines cannot
    // grow it further, yet Notes can still see that the limit was passed. Repeats count here,
    // since they are folded only in Notes.
    if (i < 0 && ini->unknown.size() <= static_cast<std::size_t>(IniValues::MaxNotes)) {
        bool knownSection = false;
        for (const IniValues::Key& k : IniValues::Keys)
            knownSection = knownSection || strcasecmp(k.section, section) == 0;
        ini->unknown.push_back(knownSection
                                   ? "[" + std::string(section) + "] " + key + " is not a setting the game knows"
                                   : "section \"[" + std::string(section) +
                                         "]\" is not one the game reads (Window, Draw, Sound, Debug)");
    }
    return 1; // keep going after a bad line
}

bool IniValues::Read(const std::string& path, Platform::FileFault* fault)
{
    // Old texts stay in values; clearing found is enough, because no value is used unless its flag
    // is set.
    for (int i = 0; i < KeyCount; ++i)
        found[i] = false;
    unknown.clear();
    return Platform::ReadIniFile(path.c_str(), StoreIniEntry, this, fault);
}

std::vector<std::string> IniValues::Notes() const
{
    std::vector<std::string> notes;
    for (int i = 0; i < KeyCount; ++i) {
        // The reader takes leading digits ("12px" is 12); only a value without any is lost.
        const char* p = values[i].c_str();
        // These steps mirror the start of ParseIniInt and must change along with it, or the notes
        // would disagree with the values Get returns.
        while (*p == ' ' || *p == '\t')
            ++p;
        if (*p == '+' || *p == '-')
            ++p;
        if (found[i] && !std::isdigit(static_cast<unsigned char>(*p)))
            notes.push_back("[" + std::string(Keys[i].section) + "] " + Keys[i].key + "=" + values[i] +
                            " is not a number; the default is used");
    }
    // Two sections of the same unknown name say the same thing.
    for (const std::string& note : unknown) {
        bool said = false;
        for (const std::string& n : notes)
            said = said || n == note;
        if (!said)
            notes.push_back(note);
    }
    // The closing line comes on top of the limit, so 25 notes become 20 and "and more", 21 in all.
    if (notes.size() > static_cast<std::size_t>(MaxNotes)) {
        notes.resize(MaxNotes);
        notes.push_back("and more");
    }
    return notes;
}

// The default covers three cases: a name not in Keys, a key that was not given, and a text without
// digits.
int IniValues::Get(const char* section, const char* key, int defaultValue) const
{
    const int i = FindKey(section, key);
    return i >= 0 && found[i] ? ParseIniInt(values[i].c_str(), defaultValue) : defaultValue;
}

// The index is not checked and must lie in 0..KeyCount-1. The number goes back to text so that Get
// treats it like a value from a file.
void IniValues::Set(int index, int value)
{
    found[index] = true;
    values[index] = std::to_string(value);
}

// A text that is no number also replaces an earlier good one: BgmVolume=100 merged with
// BgmVolume=abc ends at the caller's default, not at 100. The unknown entries are not carried
// over, so notes must be taken from each file's own object before merging.
void IniValues::Merge(const IniValues& other)
{
    for (int i = 0; i < KeyCount; ++i) {
        if (other.found[i]) {
            found[i] = true;
            values[i] = other.values[i];
        }
    }
}

// Returns 0 in every case; problems go to configNotes and the problem report. With useConfigFile
// off, the settings keep their present values and configOverride is not applied either.
int Application::LoadConfig()
{
    configFiles.clear();
    configNotes.clear();
    if (!useConfigFile)
        return 0;
    // An empty override means no file at all: every setting takes its default. Otherwise the file
    // beside the program (a packager's or a portable copy's), then the user's own, key by key on top
    // (DIFFERENCES.md D21).
    std::vector<std::string> paths;
    if (configPathOverride) {
        if (*configPathOverride)
            paths.push_back(configPathOverride);
    } else {
        // Folder and name are joined as they are, so both folder strings have to end in a
        // separator.
        paths.push_back(std::string(Platform::ExecutableDir()) + shortName + ".ini");
        const std::string user = Platform::UserConfigFolder();
        if (!user.empty())
            paths.push_back(user + shortName + ".ini");
    }
    IniValues ini;
    for (const std::string& path : paths) {
        // No file is the usual case and says nothing; a file that is there but cannot be read (a folder,
        // a FIFO, too large, no permission) is worth one line, and the defaults (DIFFERENCES.md D20).
        IniValues file;
        Platform::FileFault fault = Platform::FileFault::None;
        const bool read = file.Read(path, &fault);
        if (!read && fault == Platform::FileFault::Missing)
            continue;
        configFiles.push_back(path);
        // An unreadable file is still listed in configFiles, and the loop goes on: whatever Read
        // did get from it is noted and merged like the rest.
        if (!read) {
            Platform::ReportProblem("the settings file %s %s; using the defaults", path.c_str(),
                                    Platform::DescribeFileFault(fault));
            configNotes.push_back(path + " " + Platform::DescribeFileFault(fault));
        }
        for (const std::string& note : file.Notes()) {
            Platform::ReportProblem("%s: %s", path.c_str(), note.c_str());
            configNotes.push_back(path + ": " + note);
        }
        ini.Merge(file);
    }
    // Merged last, so a recording's values beat both files; keys it does not give keep the files'
    // values.
    if (configOverride)
        ini.Merge(*configOverride);
    fullScreen = ini.Get("Window", "FullScreen", 0) != 0;
    smallWindow = ini.Get("Window", "SmallWindow", 0) != 0;
    graphicDevice = ini.Get("Window", "GraphicDevice", 0);
    defaultPosition = ini.Get("Window", "DefaultPosition", 1) != 0;
    positionX = ini.Get("Window", "PositionX", 0);
    positionY = ini.Get("Window", "PositionY", 0);
    hardware = ini.Get("Draw", "Hardware", 1) != 0;
    // clang-format off
    switch (ini.Get("Draw", "FpsControl", 1)) {
    // One number sets two switches: freeRunning turns off the frame timer's pacing, waitVSync
    // waits for the display. 0 is timer alone, 1 both, 2 neither, 3 display alone. Any other
    // number, such as 7, counts as 1.
    case 0: freeRunning = false; waitVSync = false; break;
    case 2: freeRunning = true; waitVSync = false; break;
    case 3: freeRunning = true; waitVSync = true; break;
    default: freeRunning = false; waitVSync = true; break;
    }
    // clang-format on
    halfDraw = ini.Get("Draw", "HalfDraw", 0) != 0;
    bgm = ini.Get("Sound", "Bgm", 1) != 0;
    se = ini.Get("Sound", "Se", 1) != 0;
    seVolume = ini.Get("Sound", "SeVolume", 255);
    bgmVolume = ini.Get("Sound", "BgmVolume", 255);
    log = ini.Get("Debug", "Log", 0) != 0;
    invincibility = ini.Get("Debug", "Invincibility", 0) != 0;
    // Volumes are held to 0..255, so 300 becomes 255 and -5 becomes 0.
    bgmVolume = bgmVolume < 0 ? 0 : bgmVolume > 255 ? 255 : bgmVolume;
    seVolume = seVolume < 0 ? 0 : seVolume > 255 ? 255 : seVolume;
    return 0;
}

std::array<int, IniValues::KeyCount> EffectiveSettings(const Application& application)
{
    const Application& a = application;
    // FpsControl back from the two switches it sets.
    const int fpsControl = a.freeRunning ? (a.waitVSync ? 3 : 2) : (a.waitVSync ? 1 : 0);
    std::array<int, IniValues::KeyCount> values{};
    // Walking Keys keeps the result in table order whatever the order of the tests below. Only the
    // key name is compared, not its section, so key names must stay unique across sections, and a
    // key added to Keys needs its own test here or it is recorded as 0.
    for (int i = 0; i < IniValues::KeyCount; ++i) {
        const std::string key = IniValues::Keys[i].key;
        values[i] = key == "FullScreen"        ? a.fullScreen
                    : key == "SmallWindow"     ? a.smallWindow
                    : key == "GraphicDevice"   ? a.graphicDevice
                    : key == "DefaultPosition" ? a.defaultPosition
                    : key == "PositionX"       ? a.positionX
                    : key == "PositionY"       ? a.positionY
                    : key == "Hardware"        ? a.hardware
                    : key == "FpsControl"      ? fpsControl
                    : key == "HalfDraw"        ? a.halfDraw
                    : key == "Bgm"             ? a.bgm
                    : key == "Se"              ? a.se
                    : key == "SeVolume"        ? a.seVolume
                    : key == "BgmVolume"       ? a.bgmVolume
                    : key == "Log"             ? a.log
                    : key == "Invincibility"   ? a.invincibility
                                               : 0;
    }
    return values;
}

IniValues RecordedSettings(std::span<const int> values, bool all)
{
    IniValues ini;
    // The shorter length decides: missing values leave their keys not given, so LoadConfig falls
    // back to the files or defaults for them, and surplus values are ignored.
    for (int i = 0; i < IniValues::KeyCount && i < static_cast<int>(values.size()); ++i) {
        const std::string key = IniValues::Keys[i].key;
        if (all || key == "SmallWindow" || key == "Invincibility" || key == "HalfDraw")
            ini.Set(i, values[i]);
    }
    return ini;
}

} // namespace Framework
