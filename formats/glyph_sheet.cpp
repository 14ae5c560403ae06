/*
 * Parses a text index of glyphs that lie on one sheet of coverage bytes, and looks them up by
 * character. Load copies the coverage, checks each glyph line against the sheet's size, sorts the
 * entries and fills two parallel arrays, `characters` and `images`, in which Has and Find search
 * by halving. The images point into the copied `pixels`, so that buffer must stay in place while
 * they are used. A failed Load leaves the sheet empty and says why in `error`.
 */
#include "formats/glyph_sheet.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

namespace Platform {

namespace {

// The next line of `text` from `pos`, without its line break.
std::string_view NextLine(std::string_view text, std::size_t& pos)
{
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos)
        end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    // For a last line without a break this is one past the size, which still ends the callers'
    // `pos < index.size()` loops.
    pos = end + 1;
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    return line;
}

// Reads whitespace-separated numbers (decimal, or hexadecimal after "U+") into `values`; false
// unless the line holds exactly that many.
bool ReadFields(std::string_view line, long* values, int count)
{
    int n = 0;
    std::size_t i = 0;
    while (true) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        if (i == line.size())
            return n == count;
        // Another field is waiting although the array is full: stopping here keeps from_chars from
        // writing past `values`.
        if (n == count)
            return false;
        int base = 10;
        // from_chars knows no such prefix, so it is skipped by hand and only switches the base.
        if (line.compare(i, 2, "U+") == 0) {
            i += 2;
            base = 16;
        }
        const auto [end, ec] = std::from_chars(line.data() + i, line.data() + line.size(), values[n], base);
        // A number must run up to a blank or the end of the line, so "12x" is refused instead of
        // being read as 12.
        if (ec != std::errc() || (end != line.data() + line.size() && *end != ' ' && *end != '\t'))
            return false;
        i = std::size_t(end - line.data());
        ++n;
    }
}

bool SheetLine(std::string_view line, int& width, int& height)
{
    long size[2];
    if (line.substr(0, 6) != "sheet " || !ReadFields(line.substr(6), size, 2) || size[0] <= 0 || size[1] <= 0 ||
        size[0] > 65536 || size[1] > 65536)
        return false;
    width = int(size[0]);
    height = int(size[1]);
    return true;
}

// The search comes first so that line[0] is looked at only when the line has a character. A '#'
// marks a comment only in the first column.
bool Blank(std::string_view line) { return line.find_first_not_of(" \t") == std::string_view::npos || line[0] == '#'; }

} // namespace

bool GlyphSheet::SheetSize(std::string_view index, int& width, int& height)
{
    // The first line that is neither blank nor a comment decides: if it is no sheet line, later
    // ones are not tried.
    for (std::size_t pos = 0; pos < index.size();) {
        std::string_view line = NextLine(index, pos);
        if (!Blank(line))
            return SheetLine(line, width, height);
    }
    return false;
}

bool GlyphSheet::Load(std::string_view index, const std::uint8_t* coverage, int width, int height, std::string& error)
{
    *this = GlyphSheet{};
    int statedWidth = 0, statedHeight = 0;
    if (!SheetSize(index, statedWidth, statedHeight)) {
        error = "the glyph index does not start with \"sheet WIDTH HEIGHT\"";
        return false;
    }
    if (statedWidth != width || statedHeight != height || !coverage) {
        error = "the glyph sheet is " + std::to_string(width) + "x" + std::to_string(height) + ", its index says " +
                std::to_string(statedWidth) + "x" + std::to_string(statedHeight);
        return false;
    }
    // Has to be filled before the glyph lines are read, as each glyph keeps a pointer into it.
    pixels.assign(coverage, coverage + std::size_t(width) * std::size_t(height));

    std::vector<std::pair<char32_t, GlyphImage>> read;
    bool sheetLineSeen = false;
    int lineNumber = 0;
    for (std::size_t pos = 0; pos < index.size();) {
        std::string_view line = NextLine(index, pos);
        ++lineNumber;
        if (Blank(line))
            continue;
        // SheetSize has already checked this line, so it is only stepped over.
        if (!sheetLineSeen) {
            sheetLineSeen = true;
            continue;
        }
        // U+code cell offset height left top width rows x y
        long f[10];
        bool ok = line.substr(0, 2) == "U+" && ReadFields(line, f, 10) && f[0] <= 0x10FFFF &&
                  (f[1] == TextHalfCell || f[1] == TextFullCell);
        // The bounds keep the sums below from overflowing and let the values fit an int.
        for (int k = 2; ok && k < 10; ++k)
            ok = f[k] >= 0 && f[k] <= 65536;
        // The inked rows must fit the glyph's height and its rectangle the sheet: on a sheet 256
        // wide, a glyph at x = 250 may be 6 wide but not 7.
        ok = ok && f[5] + f[7] <= f[3] && f[8] + f[6] <= width && f[9] + f[7] <= height;
        if (!ok) {
            *this = GlyphSheet{};
            error = "glyph index line " + std::to_string(lineNumber) +
                    " is not a glyph inside the sheet: " + std::string(line);
            return false;
        }
        GlyphImage g;
        g.cell = int(f[1]);
        g.offset = int(f[2]);
        g.height = int(f[3]);
        g.left = int(f[4]);
        g.top = int(f[5]);
        g.width = int(f[6]);
        g.rows = int(f[7]);
        // The ink starts at row y, column x of the sheet: with a width of 256, x = 8 and y = 2 it
        // is byte 520.
        g.ink = {pixels.data() + f[9] * width + f[8], width, 1};
        read.emplace_back(char32_t(f[0]), g);
    }
    // The index may list characters in any order; sorting allows the binary searches and puts
    // duplicates side by side for the check below.
    std::sort(read.begin(), read.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t k = 0; k < read.size(); ++k) {
        if (k > 0 && read[k].first == read[k - 1].first) {
            *this = GlyphSheet{};
            char code[16];
            std::snprintf(code, sizeof code, "U+%04X", unsigned(read[k].first));
            error = std::string("the glyph index lists ") + code + " twice";
            return false;
        }
        // Both arrays grow together, so a position found in one is valid in the other.
        characters.push_back(read[k].first);
        images.push_back(read[k].second);
    }
    return true;
}

bool GlyphSheet::Has(char32_t ch) const { return std::binary_search(characters.begin(), characters.end(), ch); }

// Always yields an image: a character the index lacks gets a blank one, half or full cell wide.
// Callers that must tell the difference ask Has.
const GlyphImage& GlyphSheet::Find(char32_t ch) const
{
    // Static, because a reference to it is returned and must outlive the call.
    static const GlyphImage halfBlank = [] {
        GlyphImage g;
        g.cell = TextHalfCell;
        return g;
    }();
    static const GlyphImage fullBlank = [] {
        GlyphImage g;
        g.cell = TextFullCell;
        return g;
    }();
    auto it = std::lower_bound(characters.begin(), characters.end(), ch);
    if (it != characters.end() && *it == ch)
        return images[std::size_t(it - characters.begin())];
    return WideByDefault(ch) ? fullBlank : halfBlank;
}

} // namespace Platform
