// glyphsheet: draws every character the game's texts can show, with the desktop's own font code
// (SdlText: the font fontconfig finds, SDL2_ttf's blended glyphs), into a glyph sheet for the
// browser. Usage: glyphsheet OUT_DIR FONT_LICENCE SOURCE_DIR...
// Characters: all of printable ASCII (formatted numbers and names) plus every character of every
// string literal under the source folders. Writes OUT_DIR/glyphs.bmp (8-bit grey: the palette index
// is the coverage), OUT_DIR/glyphs.txt (the index, see docs/web-assets.md) and a copy of the font's
// licence as OUT_DIR/glyphs-font-license.txt.
#include "literal_scan.h"
#include "backends/sdl/sdl_text.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <strings.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Placed {
    char32_t ch = 0;
    Platform::GlyphImage image; // ink still points into the SDL surface
    int x = 0, y = 0;           // where the ink box sits in the sheet
};

bool ReadFile(const fs::path& path, std::string& out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// Shrinks the image's box to the pixels with any coverage; an image with none keeps its height
// (it still counts toward a line's height) but no box.
void CutToInk(Platform::GlyphImage& g)
{
    int left = g.width, right = -1, top = g.rows, bottom = -1;
    for (int y = 0; y < g.rows; ++y)
        for (int x = 0; x < g.width; ++x)
            if (g.ink.At(x, y)) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    if (right < 0) {
        g.left = g.top = g.width = g.rows = 0;
        return;
    }
    g.ink.bytes += top * g.ink.pitch + left * g.ink.step;
    g.left += left;
    g.top += top;
    g.width = right - left + 1;
    g.rows = bottom - top + 1;
}

// Shelves of boxes, tallest first, `width` wide; returns the height used.
int Pack(std::vector<Placed*>& order, int width)
{
    int x = 0, y = 0, shelf = 0;
    for (Placed* p : order) {
        if (p->image.width == 0)
            continue;
        if (x + p->image.width > width) {
            x = 0;
            y += shelf;
            shelf = 0;
        }
        p->x = x;
        p->y = y;
        x += p->image.width;
        shelf = std::max(shelf, p->image.rows);
    }
    return y + shelf;
}

void PutLittle(std::string& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out += char(value >> (8 * i) & 0xFF);
}

// An uncompressed 8-bit BMP, bottom row first, with a grey palette: index = coverage = grey level.
std::string Bmp8(const std::vector<std::uint8_t>& plane, int width, int height)
{
    const int stride = (width + 3) / 4 * 4;
    const std::uint32_t offset = 14 + 40 + 256 * 4;
    std::string out;
    out += "BM";
    PutLittle(out, offset + std::uint32_t(stride * height), 4);
    PutLittle(out, 0, 4);
    PutLittle(out, offset, 4);
    PutLittle(out, 40, 4);
    PutLittle(out, std::uint32_t(width), 4);
    PutLittle(out, std::uint32_t(height), 4);
    PutLittle(out, 1, 2);
    PutLittle(out, 8, 2);
    PutLittle(out, 0, 4); // no compression
    PutLittle(out, std::uint32_t(stride * height), 4);
    PutLittle(out, 2835, 4); // 72 dpi
    PutLittle(out, 2835, 4);
    PutLittle(out, 256, 4);
    PutLittle(out, 0, 4);
    for (int i = 0; i < 256; ++i)
        PutLittle(out, std::uint32_t(i * 0x010101), 4);
    for (int y = height - 1; y >= 0; --y) {
        out.append(reinterpret_cast<const char*>(plane.data()) + std::size_t(y) * std::size_t(width),
                   std::size_t(width));
        out.append(std::size_t(stride - width), '\0');
    }
    return out;
}

bool WriteFile(const fs::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    return bool(out);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: glyphsheet OUT_DIR FONT_LICENCE SOURCE_DIR...\n");
        return 2;
    }
    const fs::path outDir = argv[1];
    const fs::path licence = argv[2];

    std::set<char32_t> wanted;
    for (char32_t ch = 0x20; ch < 0x7F; ++ch)
        wanted.insert(ch);
    for (int a = 3; a < argc; ++a) {
        std::error_code ec;
        std::vector<fs::path> files;
        for (fs::recursive_directory_iterator it(argv[a], ec), end; !ec && it != end; it.increment(ec))
            if (it->is_regular_file() && (it->path().extension() == ".cpp" || it->path().extension() == ".h"))
                files.push_back(it->path());
        if (ec || files.empty()) {
            std::fprintf(stderr, "glyphsheet: no C++ sources under %s\n", argv[a]);
            return 1;
        }
        for (const fs::path& file : files) {
            std::string source;
            if (!ReadFile(file, source)) {
                std::fprintf(stderr, "glyphsheet: cannot read %s\n", file.c_str());
                return 1;
            }
            GlyphSheetTool::CollectLiteralCharacters(source, wanted);
        }
    }
    // Control characters are laid out as nothing (and the line break as a new line).
    wanted.erase(wanted.begin(), wanted.lower_bound(0x20));
    wanted.erase(0x7F);

    Platform::SdlText text;
    if (!text.Open(nullptr)) {
        std::fprintf(stderr, "glyphsheet: no font (the desktop would draw no text either)\n");
        return 1;
    }
    // The licence shipped beside the sheet is IPA's: refuse to draw with any other font.
    if (strcasecmp(text.FontFamily().c_str(), "IPAGothic") != 0) {
        std::fprintf(stderr, "glyphsheet: the font found is %s, not IPAGothic (install fonts-ipafont-gothic)\n",
                     text.FontFamily().c_str());
        return 1;
    }

    std::vector<Placed> glyphs;
    std::string missing;
    for (char32_t ch : wanted) {
        const Platform::SdlText::Glyph& glyph = text.GlyphFor(ch);
        if (!glyph.provided) {
            char code[16];
            std::snprintf(code, sizeof code, " U+%04X", unsigned(ch));
            missing += code;
            continue;
        }
        Placed p{ch, glyph.image};
        CutToInk(p.image);
        glyphs.push_back(p);
    }
    if (!missing.empty()) {
        std::fprintf(stderr, "glyphsheet: %s lacks characters the game shows:%s\n", text.FontFamily().c_str(),
                     missing.c_str());
        return 1;
    }

    std::vector<Placed*> order;
    for (Placed& p : glyphs)
        order.push_back(&p);
    std::stable_sort(order.begin(), order.end(),
                     [](const Placed* a, const Placed* b) { return a->image.rows > b->image.rows; });
    // The narrowest of a few widths (multiples of 4: BMP rows need no padding) that gives the fewest bytes.
    int width = 0, height = 0;
    for (int w = 128; w <= 1024; w += 64) {
        const int h = Pack(order, w);
        if (width == 0 || w * h < width * height) {
            width = w;
            height = h;
        }
    }
    Pack(order, width);
    height = std::max(height, 1);

    std::vector<std::uint8_t> plane(std::size_t(width) * std::size_t(height), 0);
    std::string index = "# Glyph sheet: the desktop's glyphs for every character the game's texts can show.\n"
                        "# Font: " +
                        text.FontFamily() + " (" + fs::path(text.FontPath()).filename().string() +
                        ") at 16 px through SDL2_ttf, blended. Lines 16 apart, cells 8 and 16 wide.\n"
                        "# glyphs.bmp: 8-bit, palette index = coverage. Layout: docs/web-assets.md.\n";
    index += "sheet " + std::to_string(width) + " " + std::to_string(height) + "\n";
    index += "# code cell offset height left top width rows x y\n";
    for (const Placed& p : glyphs) {
        const Platform::GlyphImage& g = p.image;
        for (int y = 0; y < g.rows; ++y)
            for (int x = 0; x < g.width; ++x)
                plane[std::size_t(p.y + y) * std::size_t(width) + std::size_t(p.x + x)] = g.ink.At(x, y);
        char line[96];
        std::snprintf(line, sizeof line, "U+%04X %d %d %d %d %d %d %d %d %d\n", unsigned(p.ch), g.cell, g.offset,
                      g.height, g.left, g.top, g.width, g.rows, p.x, p.y);
        index += line;
    }

    std::string licenceText;
    std::error_code ec;
    fs::create_directories(outDir, ec);
    if (!ReadFile(licence, licenceText) || licenceText.empty()) {
        std::fprintf(stderr, "glyphsheet: cannot read the font's licence %s\n", licence.c_str());
        return 1;
    }
    if (!WriteFile(outDir / "glyphs.bmp", Bmp8(plane, width, height)) || !WriteFile(outDir / "glyphs.txt", index) ||
        !WriteFile(outDir / "glyphs-font-license.txt", licenceText)) {
        std::fprintf(stderr, "glyphsheet: cannot write into %s\n", outDir.c_str());
        return 1;
    }
    std::printf("glyphsheet: %zu glyphs on a %dx%d sheet\n", glyphs.size(), width, height);
    return 0;
}
