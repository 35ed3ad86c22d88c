// A spawner's waves as data: the enemy weights it writes before each wave and the enemy count it
// asks for. Every spawner keeps one of these, and the same code reads them all.
#pragma once

#include <array>
#include <span>

#include "game/enemies/EnemyKinds.h"

// One weight per enemy kind, in kind id order (kind id 1 first).
using KindWeights = std::array<int, EnemyKinds::kCount>;

// A weight a spawner leaves as it is (a kind that never walks through its waves).
inline constexpr int kWeightKept = -1;

struct WaveWeightRow {
    int firstWave;
    int lastWave;
    KindWeights weights;
};

struct WaveCountRow {
    int firstWave;
    int lastWave;
    int count;
};

struct WaveTable {
    // Written first for every wave; then the row of the wave, if there is one, on top.
    KindWeights defaultWeights;
    std::span<const WaveWeightRow> weightRows;
    // The custom enemy count of a wave; 0 where no row covers it.
    std::span<const WaveCountRow> countRows;

    constexpr const KindWeights* WeightsFor(int wave) const {
        for (const WaveWeightRow& row : weightRows)
            if (wave >= row.firstWave && wave <= row.lastWave) return &row.weights;
        return nullptr;
    }
    constexpr int CountFor(int wave) const {
        for (const WaveCountRow& row : countRows)
            if (wave >= row.firstWave && wave <= row.lastWave) return row.count;
        return 0;
    }
};

// The weighted draw of every spawner: walk the weights in order, adding each to a running sum, and
// answer the 1-based position of the first whose sum is above r. When none is (r at or past the
// total, as with all weights 0), the last position. r is drawn in [0, total).
constexpr int PickWeighted(std::span<const int> weights, int r) {
    int sum = 0;
    for (std::size_t i = 0; i + 1 < weights.size(); ++i) {
        sum += weights[i];
        if (sum > r) return static_cast<int>(i) + 1;
    }
    return static_cast<int>(weights.size());
}
