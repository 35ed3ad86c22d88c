/*
 * Raises HighestWaveReached to LastCompletedWave once a frame; a smaller LastCompletedWave leaves
 * it as it was.
 */
#include "game/profile/GameManager.h"

#include "engine/scene.h"
#include "game/waves/InfiniteSpawner.h"

void GameManager::OnStart() {
    infiniteSpawner = scene().FindFirst<InfiniteSpawner>();
}

void GameManager::OnFrame() {
    if (LastCompletedWave > HighestWaveReached) HighestWaveReached = LastCompletedWave;
}
