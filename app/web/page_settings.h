// The game's settings from a page address: Mimi.ini's keys given as name=value pairs.
#pragma once

#include <string>
#include <string_view>

// An ini file with each known key under its section (names compared without case, the first one given
// counts, as in Mimi.ini); unknown names are left out. `pairs` holds one "name=value" a line.
std::string IniFromPageSettings(std::string_view pairs);
