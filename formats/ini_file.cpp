/*
 * Reads the whole file into memory, bounded by MaxIniFileBytes, before parsing, so a failed read
 * returns without one call to the handler.
 */
#include "formats/ini_file.h"

#include <string>
#include <vector>

#include "platform/file_read.h"
#include "formats/ini_text.h"

namespace Platform {

bool ReadIniFile(const char* path, IniHandler handler, void* user, FileFault* fault)
{
    std::vector<unsigned char> bytes;
    if (!ReadWholeFile(path, MaxIniFileBytes, bytes, fault))
        return false;
    ParseIniText(std::string(bytes.begin(), bytes.end()), handler, user);
    return true;
}

} // namespace Platform
