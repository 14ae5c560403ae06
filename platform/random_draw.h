// A whole number from 0 to max drawn from the game's Mersenne Twister. Our own arithmetic, so every
// platform and C++ library draws the same numbers for the same seed (library distributions differ
// between implementations); it gives exactly what GCC's std::uniform_int_distribution gives, so
// traces recorded before it existed still match.
#pragma once

#include <random>

namespace Platform {

// 0 when max is 0 or less.
int DrawRandom(std::mt19937& generator, int max);

} // namespace Platform
