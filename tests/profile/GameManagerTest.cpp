// GameManager keeps the scripted spawner's wave number; its old best-wave bookkeeping only ever
// rises. Singleton adds nothing to the component it is a base of.
#include <gtest/gtest.h>

#include <type_traits>

#include "engine/engine.h"
#include "engine/scene.h"
#include "game/profile/DataRetriever.h"
#include "game/profile/GameManager.h"
#include "game/profile/Singleton.h"

namespace {

static_assert(std::is_base_of_v<Singleton<GameManager>, GameManager>);
static_assert(std::is_base_of_v<engine::Component, Singleton<GameManager>>);
static_assert(sizeof(Singleton<GameManager>) == sizeof(engine::Component), "Singleton carries no state");
static_assert(std::is_base_of_v<engine::Component, DataRetriever>);

TEST(GameManager, StartsAtWaveZeroAndTheBestWaveOnlyRises) {
    engine::Engine engine;
    GameManager* manager = nullptr;
    engine.LoadSceneNow("InfiniteScene", 1, [&](engine::Scene& scene) {
        manager = &scene.CreateObject("GameManager").AddComponent<GameManager>();
    });
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->CurrentWave, 0);

    manager->LastCompletedWave = 5;
    engine.Tick(1.0f / 60.0f);
    EXPECT_EQ(manager->HighestWaveReached, 5);

    manager->LastCompletedWave = 2;
    engine.Tick(1.0f / 60.0f);
    EXPECT_EQ(manager->HighestWaveReached, 5);

    // Its save and load touch neither the save file nor the wave number.
    auto& storage = static_cast<engine::MemoryStorage&>(engine.storage());
    manager->CurrentWave = 3;
    manager->WriteData();
    manager->LoadData();
    EXPECT_EQ(manager->CurrentWave, 3);
    EXPECT_EQ(storage.writeCount, 0);
    EXPECT_TRUE(storage.files.empty());
}

}  // namespace
