// The difficulty menu's title names the difficulty the record holds, and a ring stands behind the
// choice in force, so a player sees which of the three it is.
#pragma once

#include "engine/handle.h"
#include "engine/object.h"
#include "engine/ui.h"

class PlayerData;

namespace content {

class DifficultyCaption : public engine::Component {
  public:
    engine::Ref<engine::Text> text;
    engine::Ref<PlayerData> playerData;  // found when started if not set
    // Moved behind the button of the difficulty in force: "Easy", "Medium" or "Hard", its siblings.
    engine::Ref<engine::GameObject> ring;

    void OnStart() override;
    void OnFrame() override;
};

// "Easy", "Medium" or "Hard" for a difficulty id; any other id plays as medium.
const char* DifficultyName(int difficultyId);

}  // namespace content
