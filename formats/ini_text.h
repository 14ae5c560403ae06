// Our ini reader, the one every build uses: the lines of Mimi.ini give the section, key and value calls
// inih would give (a unit test holds the two side by side; inih is only that test's oracle).
#pragma once

#include <string_view>

#include "formats/ini_file.h"

namespace Platform {

void ParseIniText(std::string_view text, IniHandler handler, void* user);

} // namespace Platform
