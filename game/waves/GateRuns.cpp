// The four gate runs: what each gate claims to be, the backgrounds it shows and its ten waves.
// Weight columns are the kinds by id: Zombie, TankSoldier, Goblin, Werewolf, DarkKnight, Snake,
// Demon, Statue.
#include "game/waves/GateSpawner.h"

namespace {

// The common gate's run: ten waves of zombies and goblins, with dark knights joining the last.
// Demons and statues never walk through a common gate: their weights are not touched.
constexpr KindWeights kDefaultWeightsCommon{5, 3, 2, 1, 1, 0, kWeightKept, kWeightKept};
constexpr WaveWeightRow kWeightsCommon[] = {
    {1, 9, {5, 0, 5, 0, 0, 0, kWeightKept, kWeightKept}},
    {10, 10, {2, 0, 2, 0, 4, 0, kWeightKept, kWeightKept}},
};
constexpr WaveCountRow kCountsCommon[] = {
    {1, 3, 3},
    {4, 6, 5},
    {7, 9, 7},
    {10, 10, 9},
};
constexpr WaveTable kWavesCommon{kDefaultWeightsCommon, kWeightsCommon, kCountsCommon};

constexpr GateRun kCommonRun{
    .gateIdWhenStarted = std::nullopt,
    .backgroundWhenStarted = 2,
    .gateId = GateSceneId::Common,
    .backgroundChange = std::nullopt,
    .waves = &kWavesCommon,
};

// The rare gate's run: ten waves led by dark knights, with tank soldiers from the seventh on.
// Demons and statues never walk through a rare gate: their weights are not touched.
constexpr KindWeights kDefaultWeightsRare{5, 3, 2, 1, 1, 0, kWeightKept, kWeightKept};
constexpr WaveWeightRow kWeightsRare[] = {
    {1, 3, {2, 0, 2, 0, 3, 0, kWeightKept, kWeightKept}},
    {4, 6, {1, 0, 1, 0, 5, 0, kWeightKept, kWeightKept}},
    {7, 9, {1, 3, 1, 0, 5, 0, kWeightKept, kWeightKept}},
    {10, 10, {0, 6, 0, 1, 8, 0, kWeightKept, kWeightKept}},
};
constexpr WaveCountRow kCountsRare[] = {
    {1, 3, 7},
    {4, 6, 9},
    {7, 9, 11},
    {10, 10, 13},
};
constexpr WaveTable kWavesRare{kDefaultWeightsRare, kWeightsRare, kCountsRare};

constexpr GateRun kRareRun{
    .gateIdWhenStarted = GateSceneId::Rare,
    .backgroundWhenStarted = 1,
    .gateId = GateSceneId::Rare,
    .backgroundChange = std::nullopt,
    .waves = &kWavesRare,
};

// The legendary gate's run: tank soldiers, werewolves and snakes, and a lone demon as its tenth wave.
// Statues never walk through a legendary gate: their weight is not touched.
constexpr KindWeights kDefaultWeightsLegendary{5, 3, 2, 1, 1, 0, 0, kWeightKept};
constexpr WaveWeightRow kWeightsLegendary[] = {
    {1, 3, {0, 3, 0, 1, 3, 0, 0, kWeightKept}}, {4, 6, {0, 3, 0, 3, 1, 0, 0, kWeightKept}},
    {7, 7, {0, 3, 0, 5, 0, 1, 0, kWeightKept}}, {8, 8, {0, 3, 0, 5, 0, 2, 0, kWeightKept}},
    {9, 9, {0, 1, 0, 4, 0, 2, 0, kWeightKept}}, {10, 10, {0, 0, 0, 0, 0, 0, 1, kWeightKept}},
};
constexpr WaveCountRow kCountsLegendary[] = {
    {1, 3, 9},
    {4, 7, 11},
    {8, 9, 13},
    {10, 10, 1},
};
constexpr WaveTable kWavesLegendary{kDefaultWeightsLegendary, kWeightsLegendary, kCountsLegendary};

constexpr GateRun kLegendaryRun{
    .gateIdWhenStarted = GateSceneId::Legendary,
    .backgroundWhenStarted = 3,
    .gateId = GateSceneId::Legendary,
    .backgroundChange = std::nullopt,
    .waves = &kWavesLegendary,
};

// The mythic gate's run: werewolves, snakes and demons, the scenery turning at the ninth wave, and a
// lone statue as its tenth.
constexpr KindWeights kDefaultWeightsMythic{5, 3, 2, 1, 1, 0, 0, 0};
constexpr WaveWeightRow kWeightsMythic[] = {
    {1, 2, {0, 3, 0, 5, 0, 0, 0, 0}},   {3, 3, {0, 3, 0, 5, 0, 1, 0, 0}}, {4, 6, {0, 1, 0, 5, 0, 1, 0, 0}},
    {7, 7, {0, 0, 0, 4, 0, 2, 1, 0}},   {8, 8, {0, 0, 0, 3, 0, 2, 2, 0}}, {9, 9, {0, 0, 0, 2, 0, 2, 2, 0}},
    {10, 10, {0, 0, 0, 0, 0, 0, 0, 1}},
};
constexpr WaveCountRow kCountsMythic[] = {
    {1, 3, 11},
    {4, 6, 13},
    {7, 9, 15},
    {10, 10, 1},
};
constexpr WaveTable kWavesMythic{kDefaultWeightsMythic, kWeightsMythic, kCountsMythic};

constexpr GateRun kMythicRun{
    .gateIdWhenStarted = GateSceneId::Mythic,
    .backgroundWhenStarted = 4,
    .gateId = GateSceneId::Mythic,
    .backgroundChange = GateRun::BackgroundChange{9, 5},
    .waves = &kWavesMythic,
};

}  // namespace

commonGateSpawner::commonGateSpawner() : GateSpawner(kCommonRun) {}
rareGateSpawner::rareGateSpawner() : GateSpawner(kRareRun) {}
legendaryGateSpawner::legendaryGateSpawner() : GateSpawner(kLegendaryRun) {}
mythicGateSpawner::mythicGateSpawner() : GateSpawner(kMythicRun) {}
