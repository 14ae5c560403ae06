// The calls an ini reader makes for a text, one line a call ("[section] <key> = <value>"): ours and
// inih's, the oracle it is held against (the unit test over fuzz/corpus/ini and the ini fuzz target).
#pragma once

#include <ini.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "formats/ini_text.h"

namespace IniCalls {

inline int Record(void* user, const char* section, const char* key, const char* value)
{
    *static_cast<std::string*>(user) += std::string("[") + section + "] <" + key + "> = <" + value + ">\n";
    return 1;
}

inline std::string Ours(std::string_view text)
{
    std::string calls;
    Platform::ParseIniText(text, Record, &calls);
    return calls;
}

// Read as inih reads a file, so a zero byte inside a line counts as it does in a real file.
inline std::string Inih(std::string_view text)
{
    std::string calls, copy(text);
    // fmemopen refuses an empty buffer; an empty file makes no calls.
    if (copy.empty())
        return calls;
    std::FILE* file = fmemopen(copy.data(), copy.size(), "rb");
    if (!file)
        std::abort();
    ini_parse_file(file, Record, &calls);
    std::fclose(file);
    return calls;
}

} // namespace IniCalls
