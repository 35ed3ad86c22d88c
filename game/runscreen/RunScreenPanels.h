// Small helpers the run screen's files share: showing and hiding panels and the objects of
// widgets, and writing labels, each skipping a reference the scene left unset.
#pragma once

#include <string>

#include "engine/handle.h"
#include "engine/object.h"
#include "engine/ui.h"

namespace runscreen {

inline void Show(const engine::Ref<engine::GameObject>& panel, bool shown) {
    if (engine::GameObject* object = panel.get()) object->SetActive(shown);
}

template <class Widget>
void ShowObjectOf(const engine::Ref<Widget>& widget, bool shown) {
    if (Widget* w = widget.get()) w->gameObject().SetActive(shown);
}

inline bool IsShown(const engine::Ref<engine::GameObject>& panel) {
    engine::GameObject* object = panel.get();
    return object && object->activeSelf();
}

inline void SetText(const engine::Ref<engine::Text>& label, std::string text) {
    if (engine::Text* t = label.get()) t->text = std::move(text);
}

}  // namespace runscreen
