// Writes a Picture as a 24-bit uncompressed BMP, plain or scrambled (every byte complemented).
#pragma once

#include "picture.h"

#include <filesystem>

namespace Assetgen::Images {

bool WriteBmp(const std::filesystem::path& path, const Picture& picture, bool scrambled);

} // namespace Assetgen::Images
