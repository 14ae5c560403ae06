// Our own BMP reader, the one every backend decodes pictures with, so a picture that loads (or is
// refused) on the desktop does the same headless and in the browser.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Platform {

struct DecodedPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels; // 0xAARRGGBB, rows from the top
};

// Uncompressed BMP files (1, 4, 8, 16, 24 and 32 bits per pixel, bit-field masks, rows stored either
// way up). False for anything else: another format, a run-length-compressed file, a header that does not
// add up, a side over MaxImageSide, or pixel data that the file does not hold in full.
bool DecodeBmp(const unsigned char* bytes, std::size_t size, DecodedPicture& out);

} // namespace Platform
