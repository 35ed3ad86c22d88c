#include "content/DifficultyCaption.h"

#include <string>

#include "engine/scene.h"
#include "game/profile/PlayerData.h"

namespace content {

const char* DifficultyName(int difficultyId) {
    switch (difficultyId) {
        case 1:
            return "Easy";
        case 3:
            return "Hard";
        default:
            return "Medium";
    }
}

void DifficultyCaption::OnStart() {
    if (!playerData) playerData = scene().FindFirst<PlayerData>(true);
}

void DifficultyCaption::OnFrame() {
    engine::Text* t = text.get();
    PlayerData* store = playerData.get();
    if (!t || !store) return;
    std::string caption = std::string("Difficulty: ") + DifficultyName(store->playerStats.DifficultyID);
    if (t->text != caption) t->text = caption;
}

}  // namespace content
