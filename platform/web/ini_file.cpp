/*
 * Reads an ini file whole, then passes its text to ParseIniText with the caller's handler; false
 * means the file would not open.
 */
#include "platform/ini_file.h"

#include <fstream>
#include <iterator>
#include <string>

#include "platform/web/ini_text.h"

namespace Platform {

bool ReadIniFile(const char* path, IniHandler handler, void* user)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    ParseIniText(text, handler, user);
    return true;
}

} // namespace Platform
