/*
 * Small checks on numbers and text that keep no state.
 */
#include "platform/arguments.h"

namespace Platform {

bool CellRequestValid(int cellCount, int across, int down, int cellWidth, int cellHeight, const int* handles)
{
    // The product is taken in 64 bits, so 65536 × 65536 cells cannot wrap to 0 and match a
    // cellCount of 0.
    return handles && across > 0 && down > 0 && cellWidth > 0 && cellHeight > 0 &&
           static_cast<long long>(across) * down == cellCount;
}

bool CellsFit(int across, int down, int cellWidth, int cellHeight, int width, int height)
{
    return static_cast<long long>(across) * cellWidth <= width && static_cast<long long>(down) * cellHeight <= height;
}

std::string BaseName(std::string_view path)
{
    const std::size_t slash = path.find_last_of('/');
    std::string_view base = slash == std::string_view::npos ? path : path.substr(slash + 1);
    // Sought only after the folder is cut off, so "a.b/c" gives "c"; "x.tar.gz" loses just ".gz".
    const std::size_t dot = base.find_last_of('.');
    return std::string(dot == std::string_view::npos ? base : base.substr(0, dot));
}

} // namespace Platform
