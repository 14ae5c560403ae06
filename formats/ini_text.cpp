#include "formats/ini_text.h"

#include <cctype>
#include <cstring>
#include <string>

namespace Platform {

namespace {

// What inih keeps of a line, a section name and a key name (each with its terminating zero).
constexpr std::size_t MaxLine = 200;
constexpr std::size_t MaxName = 50;

bool Space(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

char* SkipSpace(char* s)
{
    while (*s && Space(*s))
        ++s;
    return s;
}

void TrimEnd(char* s)
{
    char* end = s + std::strlen(s);
    while (end > s && Space(end[-1]))
        *--end = '\0';
}

// The first of `stops` in s, or a ';' after white space (an inline comment), or the end.
char* FindStopOrComment(char* s, const char* stops)
{
    bool afterSpace = false;
    while (*s && !(stops && std::strchr(stops, *s)) && !(afterSpace && *s == ';')) {
        afterSpace = Space(*s);
        ++s;
    }
    return s;
}

void CopyName(std::string& to, const char* from) { to.assign(from, std::min(std::strlen(from), MaxName - 1)); }

} // namespace

void ParseIniText(std::string_view text, IniHandler handler, void* user)
{
    std::string section, previousKey;
    char line[MaxLine];
    std::size_t at = 0;
    bool first = true;
    while (at < text.size()) {
        // A line as fgets gives it: up to the newline, at most MaxLine - 1 characters; the rest of a longer
        // line comes as the next one.
        std::size_t length = 0;
        while (at < text.size() && length < MaxLine - 1) {
            const char c = text[at++];
            line[length++] = c;
            if (c == '\n')
                break;
        }
        line[length] = '\0'; // a zero byte inside ends the line there, as in C strings
        char* start = line;
        if (first && std::strncmp(start, "\xEF\xBB\xBF", 3) == 0)
            start += 3;
        first = false;
        TrimEnd(start);
        start = SkipSpace(start);

        if (*start == ';' || *start == '#') {
            // a comment line
        } else if (!previousKey.empty() && *start && start > line) {
            // An indented line continues the value of the key before, inline comment and all.
            handler(user, section.c_str(), previousKey.c_str(), start);
        } else if (*start == '[') {
            char* end = FindStopOrComment(start + 1, "]");
            if (*end == ']') {
                *end = '\0';
                CopyName(section, start + 1);
                previousKey.clear();
            }
        } else if (*start) {
            char* end = FindStopOrComment(start, "=:");
            if (*end == '=' || *end == ':') {
                *end = '\0';
                TrimEnd(start);
                char* value = end + 1;
                end = FindStopOrComment(value, nullptr);
                *end = '\0';
                value = SkipSpace(value);
                TrimEnd(value);
                CopyName(previousKey, start);
                handler(user, section.c_str(), start, value);
            }
        }
    }
}

} // namespace Platform
