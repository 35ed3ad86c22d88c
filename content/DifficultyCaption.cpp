/*
 * Keeps the difficulty menu's title and ring in step with the stored difficulty id, read anew each
 * frame. DifficultyName gives both the word in the title and the object name looked up beside the
 * ring.
 */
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
    const char* name = DifficultyName(store->playerStats.DifficultyID);
    std::string caption = std::string("Difficulty: ") + name;
    if (t->text != caption) t->text = caption;
    engine::GameObject* r = ring.get();
    engine::GameObject* parent = r ? r->transform.parent() : nullptr;
    if (engine::GameObject* chosen = parent ? parent->transform.Find(name) : nullptr) {
        // Only x and y are copied, so the ring keeps its own z; with no sibling of that name it
        // stays put.
        r->transform.localPosition.x = chosen->transform.localPosition.x;
        r->transform.localPosition.y = chosen->transform.localPosition.y;
    }
}

}  // namespace content
