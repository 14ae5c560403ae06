// Reading Mimi.ini: integer values looked up by section and key, without regard to case.
#pragma once

#include <string>

#include "platform/file_read.h"

namespace Framework {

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

    static constexpr int KeyCount = 15;
    struct Key {
        const char* section;
        const char* key;
    };
    static const Key Keys[KeyCount];

private:
    std::string values[KeyCount];
    bool found[KeyCount] = {};
    friend int StoreIniEntry(void*, const char*, const char*, const char*);
};

} // namespace Framework
