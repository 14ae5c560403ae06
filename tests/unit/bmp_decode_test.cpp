// Our BMP reader: the pixel layouts a paint program writes come out as the same 2x2 picture, and a file
// that does not add up is refused instead of being read past its end.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "formats/bmp_decode.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Small BMP files are built in memory, decoded, and compared with one fixed 2x2 picture. Each
// Layout describes a variant; MakeBmp turns it into bytes, calling the layout's pixel writer for
// depths of 8 bits and more and packing indices itself below that. All multi-byte values pass
// through Put, lowest byte first, as BMP stores them. The refusal test starts from files that
// decode and damages one property at a time, so its byte offsets depend on MakeBmp's field order.
void Put(Bytes& b, std::uint32_t v, int n)
{
    for (int i = 0; i < n; ++i)
        b.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

// The picture every layout encodes: red, green / blue, white (top row first).
const std::uint32_t Expected[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};

struct Layout {
    const char* name;
    // 12 selects the short header with 16-bit sizes and 3-byte palette entries; other values take
    // the long form.
    int headerSize;
    int bits;
    std::uint32_t compression;
    std::vector<std::uint32_t> masks; // after a 40-byte header, or inside a longer one
    std::vector<std::uint32_t> palette;
    bool topDown;
    // Left null below 8 bits, where a pixel is less than a byte and MakeBmp never calls it.
    std::function<void(Bytes&, int colour)> pixel; // appends one pixel of Expected[colour]
};

// A whole file: header, masks, palette, then rows padded to 4 bytes.
Bytes MakeBmp(const Layout& l)
{
    Bytes head;
    const bool core = l.headerSize == 12;
    Put(head, static_cast<std::uint32_t>(l.headerSize), 4);
    if (core) {
        Put(head, 2, 2);
        Put(head, 2, 2);
        Put(head, 1, 2);
        Put(head, static_cast<std::uint32_t>(l.bits), 2);
    } else {
        Put(head, 2, 4);
        // A negative height marks rows stored from the top down.
        Put(head, l.topDown ? static_cast<std::uint32_t>(-2) : 2u, 4);
        Put(head, 1, 2);
        Put(head, static_cast<std::uint32_t>(l.bits), 2);
        Put(head, l.compression, 4);
        Put(head, 0, 4);
        Put(head, 2835, 4);
        Put(head, 2835, 4);
        Put(head, static_cast<std::uint32_t>(l.palette.size()), 4);
        Put(head, 0, 4);
        // With a 40-byte header the masks make head 56 bytes for three masks padded to none, or 52
        // before any palette; with a 124-byte one they lie inside it and zeros fill the rest.
        for (std::uint32_t m : l.masks)
            Put(head, m, 4);
        while (head.size() < static_cast<std::size_t>(l.headerSize))
            head.push_back(0);
    }
    for (std::uint32_t c : l.palette)
        Put(head, c, core ? 3 : 4);

    Bytes rows;
    for (int r = 0; r < 2; ++r) {
        // Bottom-up files store the last row first, so r = 0 writes picture row 1, colours 2 and
        // 3.
        const int y = l.topDown ? r : 1 - r;
        Bytes row;
        if (l.bits < 8) {
            // Two palette indices packed into the first byte (bits 1 or 4 per pixel).
            const int i0 = y * 2, i1 = y * 2 + 1;
            // The leftmost pixel takes the highest bits. Row 1 has indices 2 and 3: 0x23 at 4
            // bits, and 0x40 at 1 bit, where only the lowest bit of each index is kept.
            row.push_back(static_cast<unsigned char>(l.bits == 4 ? i0 << 4 | i1 : (i0 & 1) << 7 | (i1 & 1) << 6));
        } else {
            l.pixel(row, y * 2);
            l.pixel(row, y * 2 + 1);
        }
        // Two 24-bit pixels take 6 bytes and are padded to 8; two palette indices are padded from
        // 2 to 4.
        while (row.size() % 4)
            row.push_back(0);
        rows.insert(rows.end(), row.begin(), row.end());
    }
    Bytes file{'B', 'M'};
    Put(file, static_cast<std::uint32_t>(14 + head.size() + rows.size()), 4);
    Put(file, 0, 4);
    // The pixel offset counts everything in head, so it stays right whatever masks or palette were
    // added.
    Put(file, static_cast<std::uint32_t>(14 + head.size()), 4);
    file.insert(file.end(), head.begin(), head.end());
    file.insert(file.end(), rows.begin(), rows.end());
    return file;
}

void Bgr(Bytes& b, int c) { Put(b, Expected[c] & 0xFFFFFF, 3); }
void Index(Bytes& b, int c) { b.push_back(static_cast<unsigned char>(c)); }
// Keeps the top 5, 6 and 5 bits of red, green and blue: pure green becomes 0x07E0. Every channel
// in Expected is 0 or 255, so the picture survives the lost bits if full scale expands to 255.
void Rgb565(Bytes& b, int c)
{
    const std::uint32_t p = Expected[c];
    Put(b, ((p >> 19) & 0x1F) << 11 | ((p >> 10) & 0x3F) << 5 | ((p >> 3) & 0x1F), 2);
}
void Xrgb555(Bytes& b, int c)
{
    const std::uint32_t p = Expected[c];
    Put(b, ((p >> 19) & 0x1F) << 10 | ((p >> 11) & 0x1F) << 5 | ((p >> 3) & 0x1F), 2);
}
void Argb(Bytes& b, int c) { Put(b, Expected[c], 4); }
// The decoded picture must still be opaque, so a reader cannot take these zeros as transparency.
void Xrgb0(Bytes& b, int c) { Put(b, Expected[c] & 0xFFFFFF, 4); } // alpha byte zero everywhere
// Alpha sits in the lowest byte, matching the masks of the V5 layout: red is written as
// 0xFF0000FF.
void Rgba(Bytes& b, int c) { Put(b, (Expected[c] & 0xFFFFFF) << 8 | 0xFF, 4); }

const std::vector<std::uint32_t> Palette4 = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};

// The refusal test picks entries 0 and 3 by position, so new layouts belong after those.
std::vector<Layout> Layouts()
{
    return {
        {"24 bits, bottom-up", 40, 24, 0, {}, {}, false, Bgr},
        {"24 bits, top-down", 40, 24, 0, {}, {}, true, Bgr},
        {"24 bits, OS/2 header", 12, 24, 0, {}, {}, false, Bgr},
        {"8 bits with palette", 40, 8, 0, {}, Palette4, false, Index},
        {"8 bits, OS/2 palette", 12, 8, 0, {}, Palette4, false, Index},
        {"4 bits with palette", 40, 4, 0, {}, Palette4, false, nullptr},
        {"16 bits, 5-5-5", 40, 16, 0, {}, {}, false, Xrgb555},
        {"16 bits, 5-6-5 masks", 40, 16, 3, {0xF800, 0x07E0, 0x001F}, {}, false, Rgb565},
        {"32 bits with alpha", 40, 32, 0, {}, {}, false, Argb},
        {"32 bits, alpha byte unused", 40, 32, 0, {}, {}, false, Xrgb0},
        {"32 bits, V5 header with masks",
         124,
         32,
         3,
         {0xFF000000, 0x00FF0000, 0x0000FF00, 0x000000FF},
         {},
         false,
         Rgba},
    };
}

TEST(BmpDecode, EveryLayoutGivesTheSamePicture)
{
    for (const Layout& l : Layouts()) {
        const Bytes file = MakeBmp(l);
        Platform::DecodedPicture picture;
        // A failed decode ends the test here, before the size and pixels of an unfilled picture
        // are looked at.
        ASSERT_TRUE(Platform::DecodeBmp(file.data(), file.size(), picture)) << l.name;
        ASSERT_EQ(picture.width, 2) << l.name;
        ASSERT_EQ(picture.height, 2) << l.name;
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(picture.pixels[static_cast<std::size_t>(i)], Expected[i]) << l.name << ", pixel " << i;
    }
    // A 1-bit picture has two colours: black and white alternate in each row.
    Layout mono{"1 bit", 40, 1, 0, {}, {0x000000, 0xFFFFFF}, false, nullptr};
    const Bytes file = MakeBmp(mono);
    Platform::DecodedPicture picture;
    ASSERT_TRUE(Platform::DecodeBmp(file.data(), file.size(), picture));
    // Both rows are the same byte, 0x40, so this checks bit order and palette lookup but not row
    // order.
    EXPECT_EQ(picture.pixels, (std::vector<std::uint32_t>{0xFF000000, 0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF}));
}

TEST(BmpDecode, FilesThatDoNotAddUpAreRefused)
{
    const Bytes good = MakeBmp(Layouts()[0]);
    // Overwrites n bytes of a copy, lowest first, leaving good intact for the next case.
    auto with = [&](std::size_t at, std::uint32_t value, int n) {
        Bytes b = good;
        for (int i = 0; i < n; ++i)
            b[at + static_cast<std::size_t>(i)] = static_cast<unsigned char>(value >> (8 * i));
        return b;
    };
    // The good file is 70 bytes: 14 + 40 + two rows of 8. The offsets patched are 10 for the pixel
    // data, 14 header size, 18 width, 22 height, 28 bits per pixel and 30 compression. A width of
    // 60000 would need 180000 bytes a row, far more than the file holds.
    const struct {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"empty", {}},
        {"header only", Bytes(good.begin(), good.begin() + 30)},
        {"last pixel byte missing", Bytes(good.begin(), good.end() - 1)},
        {"not BM", with(0, 'X', 1)},
        {"unknown header size", with(14, 20, 4)},
        {"width 0", with(18, 0, 4)},
        {"height 0", with(22, 0, 4)},
        {"60000 pixels wide", with(18, 60000, 4)},
        {"7 bits per pixel", with(28, 7, 2)},
        {"run-length compressed", with(30, 1, 4)},
        {"bit fields on 24 bits", with(30, 3, 4)},
        {"pixel data beyond the end", with(10, 0xFFFFFF00u, 4)},
    };
    for (const auto& c : cases) {
        Platform::DecodedPicture picture;
        EXPECT_FALSE(Platform::DecodeBmp(c.bytes.data(), c.bytes.size(), picture)) << c.name;
    }
    Layout paletted = Layouts()[3];
    Bytes shortPalette = MakeBmp(paletted);
    // Leaves 62 of 78 bytes, while the header still announces four palette entries and pixels
    // starting at 70.
    shortPalette.resize(14 + 40 + 8); // the palette cut after two entries
    Platform::DecodedPicture picture;
    EXPECT_FALSE(Platform::DecodeBmp(shortPalette.data(), shortPalette.size(), picture)) << "palette cut short";
}

} // namespace
