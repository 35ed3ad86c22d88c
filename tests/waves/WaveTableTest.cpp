// The weighted pick every spawner draws with, and how a wave table answers for a wave.
#include <gtest/gtest.h>

#include <array>
#include <numeric>
#include <vector>

#include "game/waves/WaveTable.h"

namespace {

struct PickCase {
    const char* name;
    std::vector<int> weights;
};

class PickWeightedRow : public ::testing::TestWithParam<PickCase> {};

// Every r of [0, total) once: each position must come up exactly as often as its weight says, so a
// weight of 0 never comes up and the boundaries sit where the running sums put them.
TEST_P(PickWeightedRow, EveryDrawOfTheRangeLandsInProportionToTheWeights) {
    const std::vector<int>& weights = GetParam().weights;
    const int total = std::accumulate(weights.begin(), weights.end(), 0);
    ASSERT_GT(total, 0);
    std::vector<int> hits(weights.size(), 0);
    for (int r = 0; r < total; ++r) {
        const int picked = PickWeighted(weights, r);
        ASSERT_GE(picked, 1) << "r " << r;
        ASSERT_LE(picked, static_cast<int>(weights.size())) << "r " << r;
        ++hits[static_cast<std::size_t>(picked - 1)];
    }
    EXPECT_EQ(hits, weights);
}

INSTANTIATE_TEST_SUITE_P(Rows, PickWeightedRow,
                         ::testing::Values(PickCase{"InfiniteDefault", {5, 3, 2, 1, 1, 0, 0, 0}},
                                           PickCase{"OnlyTheLastKind", {0, 0, 0, 0, 0, 0, 0, 1}},
                                           PickCase{"OnlyTheFirstKind", {1, 0, 0, 0, 0, 0, 0, 0}},
                                           PickCase{"GapsBetween", {0, 6, 0, 1, 8, 0, 0, 0}},
                                           PickCase{"FirstAndLast", {2, 0, 0, 0, 0, 0, 0, 3}},
                                           PickCase{"GateDefaults", {10, 5, 2, 1}},
                                           PickCase{"OnlyMythic", {0, 0, 0, 1}},
                                           PickCase{"OnlyRare", {0, 1, 0, 0}}),
                         [](const ::testing::TestParamInfo<PickCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(PickWeighted, NothingToDrawFromFallsToTheLastPosition) {
    // All weights 0: the draw is r = 0 and no running sum is above it.
    EXPECT_EQ(PickWeighted(std::array<int, 8>{}, 0), 8);
    EXPECT_EQ(PickWeighted(std::array<int, 4>{}, 0), 4);
}

constexpr WaveWeightRow kRows[] = {
    {1, 3, {1, 0, 0, 0, 0, 0, 0, 0}},
    {4, 4, {0, 1, 0, 0, 0, 0, 0, 0}},
    {10, 12, {0, 0, 1, 0, 0, 0, 0, 0}},
};
constexpr WaveCountRow kCounts[] = {{1, 3, 7}, {4, 4, 9}, {10, 12, 2}};
constexpr WaveTable kTable{{5, 3, 2, 1, 1, 0, 0, 0}, kRows, kCounts};

TEST(WaveTable, AWaveTakesTheRowCoveringItAndNoneOutsideTheRows) {
    struct Case {
        int wave;
        const KindWeights* row;
        int count;
    };
    const Case cases[] = {
        {0, nullptr, 0},  {1, &kRows[0].weights, 7}, {3, &kRows[0].weights, 7},  {4, &kRows[1].weights, 9},
        {5, nullptr, 0},  {9, nullptr, 0},           {10, &kRows[2].weights, 2}, {12, &kRows[2].weights, 2},
        {13, nullptr, 0}, {-1, nullptr, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(kTable.WeightsFor(c.wave), c.row) << "wave " << c.wave;
        EXPECT_EQ(kTable.CountFor(c.wave), c.count) << "wave " << c.wave;
    }
}

}  // namespace
