// A cheap look at an image file's header before decoding it, so a file that declares an enormous
// picture is turned away instead of allocating for it.
#pragma once

#include <cstddef>

namespace Platform {

// Larger sides are refused before decoding (DIFFERENCES.md D2).
constexpr int MaxImageSide = 8192;

// False for a BMP or PNG whose declared width or height is not within 1..MaxImageSide.
// Other formats are left to the decoder.
bool ImageHeaderSane(const unsigned char* bytes, std::size_t size);

} // namespace Platform
