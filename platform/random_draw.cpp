#include "platform/random_draw.h"

#include <cstdint>

namespace Platform {

// Multiply a 32-bit draw by the size of the range and keep the high word; draws whose low word
// falls under 2^32 mod range are thrown away so every value is equally likely.
int DrawRandom(std::mt19937& generator, int max)
{
    if (max <= 0)
        return 0;
    const std::uint32_t range = static_cast<std::uint32_t>(max) + 1;
    std::uint64_t product = std::uint64_t{generator()} * range;
    auto low = static_cast<std::uint32_t>(product);
    if (low < range) {
        const std::uint32_t threshold = (0u - range) % range;
        while (low < threshold) {
            product = std::uint64_t{generator()} * range;
            low = static_cast<std::uint32_t>(product);
        }
    }
    return static_cast<int>(product >> 32);
}

} // namespace Platform
