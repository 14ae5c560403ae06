// The desktop and the headless runner read ini files with inih.
#include "platform/ini_file.h"

#include <ini.h>

namespace Platform {

bool ReadIniFile(const char* path, IniHandler handler, void* user) { return ini_parse(path, handler, user) >= 0; }

} // namespace Platform
