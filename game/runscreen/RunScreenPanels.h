// Small helpers the run screen's files share: showing and hiding panels and the objects of
// widgets, and writing labels, each skipping a reference the scene left unset.
#pragma once

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "engine/handle.h"
#include "engine/math.h"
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

// Writes "<prefix><a>" or, with a second number, "<prefix><a><between><b>" (the HUD's counters,
// every step): formed in place, and the label is only touched when it reads otherwise.
inline void SetCounterText(const engine::Ref<engine::Text>& label, std::string_view prefix, long long a,
                           std::string_view between = {}, std::optional<long long> b = std::nullopt) {
    engine::Text* t = label.get();
    if (!t) return;
    char buffer[96];
    char* const end = buffer + sizeof buffer;
    char* p = buffer;
    auto put = [&](std::string_view part) {
        const size_t n = std::min(part.size(), static_cast<size_t>(end - p));
        std::memcpy(p, part.data(), n);
        p += n;
    };
    put(prefix);
    p = std::to_chars(p, end, a).ptr;
    if (b) {
        put(between);
        p = std::to_chars(p, end, *b).ptr;
    }
    const std::string_view text(buffer, static_cast<size_t>(p - buffer));
    if (t->text != text) t->text.assign(text);
}

// One of the HUD's counters, written every step: it keeps the label and the numbers it last wrote
// there, and while both stay (and the label still holds a text of the length written) the label
// already reads them, so nothing is formed or compared. A label that died, another label, a
// number that moved: written afresh through SetCounterText on that step.
class Counter {
  public:
    void Show(const engine::Ref<engine::Text>& label, std::string_view prefix, long long a,
              std::string_view between = {}, std::optional<long long> b = std::nullopt) {
        // A dead label is skipped either way; a live one at the address written to is that label.
        if (a == a_ && b == b_ && label.Address() == written_.Address())
            if (const engine::Text* t = written_.get(); t && t->text.size() == size_) return;
        Write(label, prefix, a, between, b);
    }
    // The same for a count the record keeps as a float, shown rounded half to even: a float equal
    // to the last one given rounds as that one did, so it is rounded again only when it moved.
    void ShowRounded(const engine::Ref<engine::Text>& label, std::string_view prefix, float v) {
        if (!(v == roundedFrom_)) {
            roundedFrom_ = v;
            rounded_ = engine::RoundHalfEven(v);
        }
        Show(label, prefix, rounded_);
    }

  private:
    // Out of line: the check above, made for every counter every step, stays small enough to be
    // made in place.
    [[gnu::noinline]] void Write(const engine::Ref<engine::Text>& label, std::string_view prefix, long long a,
                                 std::string_view between, std::optional<long long> b) {
        engine::Text* t = label.get();
        if (!t) return;
        if (a == a_ && b == b_ && written_.get() == t && t->text.size() == size_) return;
        SetCounterText(label, prefix, a, between, b);
        if (written_.get() != t) written_ = engine::Ref<engine::Text>(t);
        a_ = a;
        b_ = b;
        size_ = t->text.size();
    }

    engine::Ref<engine::Text> written_;
    long long a_ = 0;
    std::optional<long long> b_;
    size_t size_ = 0;
    float roundedFrom_ = NAN;  // NaN until a float is shown, and never equal to one given
    int rounded_ = 0;
};

}  // namespace runscreen
