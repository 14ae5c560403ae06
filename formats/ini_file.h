// Reading an ini file: the operating system's part of the configuration. The framework decides
// what the keys mean; this only splits the file into section, key and value.
#pragma once

#include "platform/file_read.h"

namespace Platform {

// One key of an ini file: its section and its name.
struct IniKey {
    const char* section;
    const char* key;
};

// Called for every key=value (or key:value) line, with names and value trimmed; returns nonzero.
using IniHandler = int (*)(void* user, const char* section, const char* key, const char* value);

// False (and *fault saying why) when the file cannot be read. Parsing goes on after a bad line.
bool ReadIniFile(const char* path, IniHandler handler, void* user, FileFault* fault = nullptr);

} // namespace Platform
