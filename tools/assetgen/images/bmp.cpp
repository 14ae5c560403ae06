/*
 * Builds the whole BMP in memory, a 54-byte header followed by the picture's pixel bytes, so that
 * scrambling can run over the finished file before a single write.
 */
#include "bmp.h"

#include <cstdio>
#include <fstream>

namespace Assetgen::Images {

namespace {
void Put16(std::vector<std::uint8_t>& v, std::uint32_t x)
{
    v.push_back(std::uint8_t(x));
    v.push_back(std::uint8_t(x >> 8));
}
// Low half first, so 54 becomes the bytes 36 00 00 00 in hex.
void Put32(std::vector<std::uint8_t>& v, std::uint32_t x)
{
    Put16(v, x & 0xFFFF);
    Put16(v, x >> 16);
}
} // namespace

bool WriteBmp(const std::filesystem::path& path, const Picture& picture, bool scrambled)
{
    const std::vector<std::uint8_t> pixels = picture.BmpPixels();
    std::vector<std::uint8_t> file;
    file.reserve(54 + pixels.size());
    file.push_back('B');
    file.push_back('M');
    Put32(file, std::uint32_t(54 + pixels.size()));
    Put32(file, 0);  // reserved
    Put32(file, 54); // pixel data offset
    Put32(file, 40); // BITMAPINFOHEADER
    Put32(file, std::uint32_t(picture.Width()));
    Put32(file, std::uint32_t(picture.Height())); // positive: rows bottom-up
    Put16(file, 1);                               // planes
    Put16(file, 24);                              // bits per pixel
    Put32(file, 0);                               // BI_RGB
    Put32(file, std::uint32_t(pixels.size()));
    Put32(file, 2835); // 72 dpi
    Put32(file, 2835);
    Put32(file, 0);
    Put32(file, 0);
    // Copied as they come: bottom-up order and the padding of rows to four bytes must already be
    // in what BmpPixels returns.
    file.insert(file.end(), pixels.begin(), pixels.end());
    // The header is complemented too, so 'B' (0x42) becomes 0xBD; complementing every byte again
    // restores the plain file.
    if (scrambled)
        for (std::uint8_t& b : file)
            b = std::uint8_t(255 - b);

    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    // Stream errors stick, so this one test also covers a failed open.
    if (!out) {
        std::fprintf(stderr, "assetgen: cannot write %s\n", path.string().c_str());
        return false;
    }
    return true;
}

} // namespace Assetgen::Images
