#include "platform/random_draw.h"

#include <climits>
#include <gtest/gtest.h>

namespace {

// Our draw must give the numbers GCC's distribution gives, so the golden traces stay as they were
// and the WebAssembly build (another C++ library) draws the same game.
TEST(RandomDraw, MatchesTheDistributionTheTracesWereMadeWith)
{
    const int ranges[] = {1, 2, 7, 8, 30, 31, 90, 255, 256, 1535, 1536, 100000, 1 << 30, INT_MAX - 1, INT_MAX};
    for (unsigned seed : {1u, 3u, 12345u, 4294967295u}) {
        for (int max : ranges) {
            std::mt19937 ours(seed), reference(seed);
            for (int i = 0; i < 2000; ++i) {
                const int expected = std::uniform_int_distribution<int>(0, max)(reference);
                ASSERT_EQ(Platform::DrawRandom(ours, max), expected)
                    << "seed " << seed << " max " << max << " draw " << i;
            }
        }
    }
}

TEST(RandomDraw, NothingToDrawFromGivesZeroAndLeavesTheGeneratorAlone)
{
    for (int max : {0, -1, INT_MIN}) {
        std::mt19937 generator(7), untouched(7);
        EXPECT_EQ(Platform::DrawRandom(generator, max), 0);
        EXPECT_EQ(generator(), untouched());
    }
}

} // namespace
