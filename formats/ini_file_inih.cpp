// The desktop and the headless runner read ini files with inih, from bytes read the one way every
// file is read.
#include "formats/ini_file.h"

#include <vector>

#include <ini.h>

#include "platform/file_read.h"

namespace Platform {

namespace {
// The file's bytes handed to inih line by line, as fgets would hand them from the file.
struct IniText {
    const unsigned char* at;
    const unsigned char* end;
};

char* ReadIniLine(char* line, int room, void* stream)
{
    auto* text = static_cast<IniText*>(stream);
    if (room < 1 || text->at == text->end)
        return nullptr;
    int n = 0;
    while (n < room - 1 && text->at < text->end) {
        const char c = static_cast<char>(*text->at++);
        line[n++] = c;
        if (c == '\n')
            break;
    }
    line[n] = '\0';
    return line;
}
} // namespace

bool ReadIniFile(const char* path, IniHandler handler, void* user, FileFault* fault)
{
    std::vector<unsigned char> bytes;
    if (!ReadWholeFile(path, MaxIniFileBytes, bytes, fault))
        return false;
    IniText text{bytes.data(), bytes.data() + bytes.size()};
    if (ini_parse_stream(ReadIniLine, &text, handler, user) >= 0)
        return true;
    if (fault)
        *fault = FileFault::Unreadable; // inih ran out of memory
    return false;
}

} // namespace Platform
