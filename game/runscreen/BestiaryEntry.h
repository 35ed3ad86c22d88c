// One row of the bestiary panel: the row's object, its text and the fade group that dims the row
// while its kind is still unknown. Authored with the scene.
#pragma once

#include "engine/handle.h"
#include "engine/object.h"
#include "engine/ui.h"

class BestiaryEntry {
  public:
    engine::Ref<engine::GameObject> rootObject;
    engine::Ref<engine::Text> enemyText;
    engine::Ref<engine::FadeGroup> canvasGroup;
};
