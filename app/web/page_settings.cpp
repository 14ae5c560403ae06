/*
 * Turns name=value lines into ini text in one pass, looking each name up in the known key table.
 */
#include "app/web/page_settings.h"

#include <strings.h>

#include "framework/config.h"

std::string IniFromPageSettings(std::string_view pairs)
{
    std::string ini;
    while (!pairs.empty()) {
        const std::size_t end = pairs.find('\n');
        std::string_view line = pairs.substr(0, end);
        // The npos test ends the loop after a last line without a newline: npos + 1 would wrap to
        // 0 and read that line again forever.
        pairs = end == std::string_view::npos ? std::string_view() : pairs.substr(end + 1);
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos)
            continue;
        const std::string name(line.substr(0, equals));
        std::string value(line.substr(equals + 1));
        // A value cannot start a line of its own.
        for (char& c : value)
            if (c == '\r')
                c = ' ';
        for (const Framework::IniValues::Key& key : Framework::IniValues::Keys) {
            if (strcasecmp(key.key, name.c_str()) == 0) {
                // A repeated name is written again, in input order.
                ini += std::string("[") + key.section + "]\n" + key.key + "=" + value + "\n";
                break;
            }
        }
    }
    return ini;
}
