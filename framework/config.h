// Reading Mimi.ini: integer values looked up by section and key, without regard to case.
#pragma once

#include <array>
#include <span>
#include <string>
#include <vector>

#include "formats/ini_file.h"
#include "platform/file_read.h"

namespace Framework {

class Application;

// Reads a value as the Windows ini integer reader does: optional blanks, an optional sign, then
// leading decimal digits; anything else gives the default. Far out-of-range values saturate.
int ParseIniInt(const char* text, int defaultValue);

// The values of the game's keys in an ini file; the first occurrence of a key counts and
// everything else in the file is passed over, however long it is.
class IniValues {
public:
    // False (and *fault saying why) when the file cannot be read; what could be read is kept either way.
    bool Read(const std::string& path, Platform::FileFault* fault = nullptr);
    // The value of one of the game's keys, or the default when the file did not give it.
    int Get(const char* section, const char* key, int defaultValue) const;
    // Key `index` of Keys takes this value, as if the file had given it.
    void Set(int index, int value);
    // Every key `other` gives takes its value from there.
    void Merge(const IniValues& other);

    // What a reader of the log should know about the file read: each value of a game's key that is
    // not a number (so the default is taken), each section and key the game does not know (a
    // misspelling, "[ Sound ]"), at most MaxNotes of them.
    std::vector<std::string> Notes() const;
    static constexpr int MaxNotes = 20;

    static constexpr int KeyCount = 15;
    using Key = Platform::IniKey;
    static const Key Keys[KeyCount];

private:
    std::string values[KeyCount];
    bool found[KeyCount] = {};
    std::vector<std::string> unknown; // "[Section] Key" of every entry that is not one of the game's keys
    friend int StoreIniEntry(void*, const char*, const char*, const char*);
};

// The application's settings as one value per key of IniValues::Keys, each the one that, read back,
// gives the same setting (FpsControl as 0..3, volumes clamped): what a recording keeps.
std::array<int, IniValues::KeyCount> EffectiveSettings(const Application& application);

// A recording's settings (one per key of IniValues::Keys) as values for LoadConfig: all of them, or
// only those that change the game itself (the small screen, invincibility, half drawing), so that a
// replay in the window keeps the viewer's own window, drawing, sound and log settings.
IniValues RecordedSettings(std::span<const int> values, bool all);

} // namespace Framework
