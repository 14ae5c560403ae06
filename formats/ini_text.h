// The ini reader of the web build, where inih is not at hand: the same lines give the same section,
// key and value calls as inih gives on the desktop (a unit test holds the two side by side).
#pragma once

#include <string_view>

#include "formats/ini_file.h"

namespace Platform {

void ParseIniText(std::string_view text, IniHandler handler, void* user);

} // namespace Platform
