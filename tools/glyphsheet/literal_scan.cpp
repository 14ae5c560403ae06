/*
 * Walks C++ source text once, left to right, and collects the code points of its string literals.
 * The character at the current index picks the branch: comments are jumped over, identifiers and
 * numbers are taken whole, and quotes go to a reader that moves the shared index past the literal.
 * The readers return bytes, which are then split into code points. Nothing is preprocessed, so
 * quoted include names and literals in disabled blocks are collected too.
 */
#include "literal_scan.h"

#include "formats/text_grid.h"

#include <cctype>
#include <string>

namespace GlyphSheetTool {

namespace {

// The cast matters because isalnum is undefined for negative values, which bytes of UTF-8 text can
// be where char is signed.
bool IdentifierChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Compares the whole token, so a longer name that merely ends in R does not count. Prefixes
// without R are absent because their literals still have escapes and belong to ReadQuoted.
bool RawPrefix(std::string_view token)
{
    return token == "R" || token == "u8R" || token == "uR" || token == "UR" || token == "LR";
}

// Lead byte first, then six bits per following byte: U+3042 becomes E3 81 82.
void AppendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | cp >> 6);
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | cp >> 12);
        out += char(0x80 | (cp >> 6 & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | cp >> 18);
        out += char(0x80 | (cp >> 12 & 0x3F));
        out += char(0x80 | (cp >> 6 & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

// Returns -1 for a character that is no hex digit, which ends the digit loops in ReadQuoted.
int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    c = char(std::tolower(static_cast<unsigned char>(c)));
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// Reads a quoted literal whose opening quote is at `i`; leaves `i` after the closing quote and
// returns its bytes with escapes decoded (\u and \U as UTF-8, \x and octal as bytes).
std::string ReadQuoted(std::string_view s, std::size_t& i)
{
    const char quote = s[i++];
    std::string bytes;
    // Stopping at a line break keeps a stray quote, such as an apostrophe in an #error text, from
    // swallowing the lines after it.
    while (i < s.size() && s[i] != quote && s[i] != '\n') {
        // A backslash as the very last character is kept as it is, since no escape letter follows
        // to be read.
        if (s[i] != '\\' || i + 1 >= s.size()) {
            bytes += s[i++];
            continue;
        }
        const char e = s[++i];
        ++i;
        switch (e) {
        case 'n': bytes += '\n'; break;
        case 't': bytes += '\t'; break;
        case 'r': bytes += '\r'; break;
        case 'a': bytes += '\a'; break;
        case 'b': bytes += '\b'; break;
        case 'f': bytes += '\f'; break;
        case 'v': bytes += '\v'; break;
        case 'x': {
            unsigned value = 0;
            // Takes as many hex digits as follow, as C++ does; only the low byte is kept.
            while (i < s.size() && HexValue(s[i]) >= 0)
                value = value * 16 + unsigned(HexValue(s[i++]));
            bytes += char(value & 0xFF);
            break;
        }
        case 'u':
        case 'U': {
            char32_t cp = 0;
            for (int n = e == 'u' ? 4 : 8; n > 0 && i < s.size() && HexValue(s[i]) >= 0; --n)
                cp = cp * 16 + char32_t(HexValue(s[i++]));
            AppendUtf8(bytes, cp);
            break;
        }
        default:
            if (e >= '0' && e <= '7') {
                unsigned value = unsigned(e - '0');
                // The first digit is already in value, so at most two more follow: \101 gives 1,
                // 8, then 65, the letter A.
                for (int n = 1; n < 3 && i < s.size() && s[i] >= '0' && s[i] <= '7'; ++n)
                    value = value * 8 + unsigned(s[i++] - '0');
                bytes += char(value & 0xFF);
            } else {
                bytes += e; // \" \' \\ \? and line continuations
            }
        }
    }
    if (i < s.size() && s[i] == quote)
        ++i;
    return bytes;
}

// Reads R"delimiter( ... )delimiter" whose opening quote is at `i`.
std::string ReadRaw(std::string_view s, std::size_t& i)
{
    const std::size_t open = s.find('(', i);
    if (open == std::string_view::npos) {
        i = s.size();
        return {};
    }
    // The closing mark includes the delimiter, so in R"x(a)b)x" the first parenthesis does not end
    // the text and the result is a)b.
    const std::string close = ")" + std::string(s.substr(i + 1, open - i - 1)) + "\"";
    std::size_t end = s.find(close, open);
    if (end == std::string_view::npos)
        end = s.size();
    std::string bytes(s.substr(open + 1, end - open - 1));
    // Without a closing mark the text runs to the end of the source, and the clamp keeps the index
    // from passing it.
    i = std::min(s.size(), end + close.size());
    return bytes;
}

} // namespace

void CollectLiteralCharacters(std::string_view s, std::set<char32_t>& out)
{
    std::size_t i = 0;
    while (i < s.size()) {
        const char c = s[i];
        if (c == '/' && i + 1 < s.size() && s[i + 1] == '/') {
            i = s.find('\n', i);
            if (i == std::string_view::npos)
                return;
        } else if (c == '/' && i + 1 < s.size() && s[i + 1] == '*') {
            i = s.find("*/", i + 2);
            if (i == std::string_view::npos)
                return;
            i += 2;
        } else if (IdentifierChar(c)) {
            // A whole identifier or number (digit separators included); a literal's prefix ends here.
            const std::size_t start = i;
            // In a number such as 1'000 the apostrophe must not be taken for the start of a
            // character literal, which would hide what follows on the line.
            const bool number = std::isdigit(static_cast<unsigned char>(c));
            while (i < s.size() && (IdentifierChar(s[i]) || (number && (s[i] == '\'' || s[i] == '.'))))
                ++i;
            // The index now rests on the quote, where ReadRaw expects it. After other prefixes,
            // such as u8, the next pass finds the quote and reads an ordinary literal.
            if (!number && i < s.size() && s[i] == '"' && RawPrefix(s.substr(start, i - start))) {
                std::string bytes = ReadRaw(s, i);
                for (std::size_t k = 0; k < bytes.size();)
                    out.insert(Platform::NextCodePoint(bytes, k));
            }
        } else if (c == '"') {
            std::string bytes = ReadQuoted(s, i);
            for (std::size_t k = 0; k < bytes.size();)
                out.insert(Platform::NextCodePoint(bytes, k));
        } else if (c == '\'') {
            // The bytes are dropped, but the literal must still be read: the quote inside '"'
            // would otherwise open a string.
            ReadQuoted(s, i);
        } else {
            ++i;
        }
    }
}

} // namespace GlyphSheetTool
