#include "content/PanelRules.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/engine.h"
#include "game/profile/PlayerData.h"

namespace content {

namespace {

// The created panels of every scene on this thread (the balance report plays games side by side,
// each on a thread of its own). Panels that go after the list (a scene outliving the thread's
// own data) have nothing to leave.
struct Panels {
    std::vector<const PlayerPanel*> list;
    ~Panels();
};
thread_local Panels tPanels;
thread_local bool tPanelsGone = false;
Panels::~Panels() {
    tPanelsGone = true;
}

}  // namespace

void PlayerPanel::OnCreate() {
    if (!tPanelsGone) tPanels.list.push_back(this);
}

PlayerPanel::~PlayerPanel() {
    if (!tPanelsGone) std::erase(tPanels.list, this);
}

bool AnyPlayerPanelOpen(const engine::Scene& scene) {
    for (const PlayerPanel* p : tPanels.list)
        if (&p->scene() == &scene && p->gameObject().activeInHierarchy()) return true;
    return false;
}

// ---------------------------------------------------------------- input guard

void InputGuard::OnCreate() {
    group_ = GetComponent<engine::FadeGroup>();
    if (!group_) group_ = &gameObject().AddComponent<engine::FadeGroup>();
}

void InputGuard::OnActivated() {
    shownFor_ = 0;
    Apply();
}

void InputGuard::OnFrame() {
    if (!Ready()) shownFor_ += engine().time().unscaledDeltaTime;
    Apply();
}

void InputGuard::Apply() {
    engine::FadeGroup* g = group_.get();
    if (!g) return;
    const float t = seconds > 0 ? engine::Clamp01(shownFor_ / seconds) : 1.0f;
    g->interactable = Ready();
    g->alpha = Ready() ? 1.0f : 0.3f + 0.4f * t;
}

bool GuardReady(const engine::GameObject* o) {
    const InputGuard* guard = o ? o->GetComponent<InputGuard>() : nullptr;
    return !guard || guard->Ready();
}

// ---------------------------------------------------------------- gate offer

void OfferBesidePanels::OnStart() {
    if (auto* rt = GetComponent<engine::RectTransform>()) {
        home_ = rt->anchoredPosition();
        homeKnown_ = true;
    }
}

void OfferBesidePanels::Place() {
    auto* rt = GetComponent<engine::RectTransform>();
    engine::Canvas* canvas = rt ? rt->canvas() : nullptr;
    if (!rt || !canvas || !homeKnown_) return;
    rt->SetAnchoredPosition(home_);
    const auto own = rt->RectInCanvas();
    const float half = (own.max.y - own.min.y) * 0.5f;
    const float homeY = (own.min.y + own.max.y) * 0.5f;
    // From the top of its layer, which stops short of a phone's top band.
    float top = canvas->size().y * 0.5f;
    if (engine::GameObject* layer = transform().parent())
        if (auto* lrt = layer->GetComponent<engine::RectTransform>()) top = lrt->RectInCanvas().max.y;
    const float ceiling = top - topMargin - half;

    struct Span {
        float lo, hi;
    };
    std::vector<Span> taken;
    scene().ForEach<PlayerPanel>([&](PlayerPanel* p) {
        const engine::GameObject& o = p->gameObject();
        auto* prt = o.GetComponent<engine::RectTransform>();
        if (!prt || !o.activeInHierarchy()) return;
        const auto r = prt->RectInCanvas();
        if (r.max.x <= own.min.x || r.min.x >= own.max.x) return;
        taken.push_back({r.min.y, r.max.y});
    });
    auto free = [&](float y) {
        for (const Span& s : taken)
            if (y + half > s.lo && y - half < s.hi) return false;
        return true;
    };
    if (free(homeY)) return;
    // Never lower than its place (that is the bottom bar), never into the HUD.
    float best = NAN;
    for (const Span& s : taken)
        for (float y : {s.hi + gap + half, s.lo - gap - half})
            if (y >= homeY && y <= ceiling && free(y) && (std::isnan(best) || y < best)) best = y;
    if (!std::isnan(best)) rt->SetAnchoredPosition({home_.x, home_.y + (best - homeY)});
}

// ---------------------------------------------------------------- low health

void LowHealthWarning::OnStart() {
    if (engine::Text* t = text.get()) {
        baseSize_ = t->fontSize;
        baseColor_ = t->color;
    }
}

void LowHealthWarning::OnFrame() {
    engine::Text* t = text.get();
    PlayerData* store = PlayerData::Instance();
    if (!t || !store) return;
    const PlayerStats& st = store->playerStats;
    const bool low = st.PlayerHealth > 0 && static_cast<float>(st.PlayerHealth) <=
                                                static_cast<float>(st.PlayerMaxHealth) * kLowFraction;
    const bool warn = low && AnyPlayerPanelOpen(scene());
    if (warn && !warning_)
        if (engine::AudioSource* s = cue.get()) s->Play();
    warning_ = warn;
    if (!warn) {
        t->fontSize = baseSize_;
        t->color = baseColor_;
        return;
    }
    // Twice a second, in real time: the pulse goes on while a panel is up.
    const float wave =
        0.5f + 0.5f * std::sin(static_cast<float>(engine().time().unscaledTime) * 4.0f * 3.14159265f);
    const engine::Color red{1.0f, 0.25f, 0.2f, 1};
    t->color = {baseColor_.r + (red.r - baseColor_.r) * wave, baseColor_.g + (red.g - baseColor_.g) * wave,
                baseColor_.b + (red.b - baseColor_.b) * wave, 1};
    t->fontSize = baseSize_ * (1.0f + 0.15f * wave);
}

}  // namespace content
