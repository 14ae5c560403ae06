// Our ini reader, the one every build uses: the lines of Mimi.ini give the section, key and value calls
// inih would give (the unit test IniText and the ini fuzz target hold the two side by side over
// fuzz/corpus/ini; inih is only their oracle).
#pragma once

#include <string_view>

#include "formats/ini_file.h"

namespace Platform {

void ParseIniText(std::string_view text, IniHandler handler, void* user);

} // namespace Platform
