// The run screen's and the start screen's panels in their layers: what is drawn over what, and
// what a tap can reach while a panel holds the player.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "content/GameSceneFixture.h"
#include "content/HeadlessRunner.h"
#include "engine/engine.h"
#include "engine/ui.h"
#include "game/profile/PlayerData.h"
#include "game/runscreen/UIManager.h"

namespace {

// The layer each panel belongs in, from the bottom up.
const std::map<std::string, int> kLayerOf{
    {"HUD", 0},
    {"DefaultMenu", 0},
    {"MenuUI", 0},
    {"StartUI", 0},
    {"DamageFlash", -1},
    {"WaveBanner", 2},
    {"GateMenu", 3},
    {"UpgradesMenu", 4},
    {"SummonMenu", 4},
    {"Bestiary", 4},
    {"CosmeticMenu", 4},
    {"ObjectivePanel", 4},
    {"SettingsPanel", 4},
    {"PauseMenu", 4},
    {"DifficultyMenu", 4},
    {"EndOfWaveMenu", 4},
    {"WaveEndMenu", 4},
    {"TutorialPanel", 4},
    {"CreditsPanel", 4},
    {"InfiniteDeath", 5},
    {"ResurrectMenu", 5},
    {"ResurrectChoiceMenu", 5},
    {"EndGateMenu", 5},
    {"HowToPlayPanel", 5},
    {"ConfirmDialog", 6},
};

// Every object of the scene's screen canvases, shown or not, in the order they are drawn.
void PaintWalk(const engine::GameObject& o, std::vector<const engine::GameObject*>& out) {
    out.push_back(&o);
    for (const engine::GameObject* child : o.transform.children())
        if (!child->GetComponent<engine::Canvas>()) PaintWalk(*child, out);
}
std::vector<const engine::GameObject*> PaintOrder(const engine::Scene& s) {
    std::vector<engine::Canvas*> canvases;
    for (auto* c : s.FindAll<engine::Canvas>(true))
        if (!c->worldSpace) canvases.push_back(c);
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](auto* a, auto* b) { return a->sortingOrder < b->sortingOrder; });
    std::vector<const engine::GameObject*> out;
    for (auto* c : canvases) PaintWalk(c->gameObject(), out);
    return out;
}

class CanvasLayers : public GameSceneFixture {
  protected:
    CanvasLayers() : GameSceneFixture("layers") {}
    engine::GameObject* Named(const char* name) { return eng_.activeScene()->FindByName(name, true); }
    // What a finger lands on at the middle of the named object.
    engine::GameObject* HitAtMiddleOf(const char* name) {
        engine::GameObject* o = Named(name);
        if (!o) return nullptr;
        auto r = o->GetComponent<engine::RectTransform>()->RectInCanvas();
        auto* canvas = o->GetComponent<engine::RectTransform>()->canvas();
        engine::Vec2 screen = canvas->CanvasToScreen((r.min + r.max) * 0.5f, eng_.screenSize);
        return engine::ui::HitTest(*eng_.activeScene(), screen, eng_.screenSize);
    }
    static bool Within(const engine::GameObject* o, const engine::GameObject* ancestor) {
        for (; o; o = o->transform.parent())
            if (o == ancestor) return true;
        return false;
    }
};

TEST_F(CanvasLayers, EveryScenesPanelsAreDrawnInTheirLayersOrder) {
    const std::map<std::string, std::vector<std::string>> mustHave{
        {"StartScreen", {"MenuUI", "TutorialPanel", "SettingsPanel", "ConfirmDialog"}},
        {"InfiniteScene",
         {"HUD", "DamageFlash", "WaveBanner", "PauseMenu", "Bestiary", "GateMenu", "InfiniteDeath",
          "ConfirmDialog"}},
        {"CommonGate", {"HUD", "DamageFlash", "PauseMenu", "EndGateMenu", "ResurrectChoiceMenu"}},
        {"MythicGate", {"HUD", "ObjectivePanel", "EndGateMenu", "ResurrectMenu"}},
        {"PracticeScene", {"HUD", "EndOfWaveMenu", "InfiniteDeath"}},
    };
    for (const engine::SceneInfo& info : eng_.Scenes()) {
        engine::Scene* s = eng_.LoadSceneNow(info.name);
        ASSERT_NE(s, nullptr) << info.name;
        std::vector<std::string> seen;
        int highest = -1;
        std::string highestName;
        for (const engine::GameObject* o : PaintOrder(*s)) {
            // Panels stand on the canvas or on one of its layers; their buttons may share names.
            const engine::GameObject* parent = o->transform.parent();
            if (!parent || !(parent->GetComponent<engine::Canvas>() || parent->name.rfind("Layer", 0) == 0))
                continue;
            auto layer = kLayerOf.find(o->name);
            if (layer == kLayerOf.end()) continue;
            seen.push_back(o->name);
            EXPECT_GE(layer->second, highest)
                << info.name << ": " << o->name << " is drawn after " << highestName << " of a higher layer";
            if (layer->second > highest) {
                highest = layer->second;
                highestName = o->name;
            }
        }
        auto want = mustHave.find(info.name);
        if (want == mustHave.end()) continue;
        for (const std::string& name : want->second)
            EXPECT_NE(std::find(seen.begin(), seen.end(), name), seen.end())
                << info.name << " lacks " << name;
    }
}

// The faults a player met: the wave banner over the pause menu's Resume button, the death screen
// under the goals, the gate offer reachable over the death screen and from the pause menu.
TEST_F(CanvasLayers, WhatAFingerReachesWithPanelsOpen) {
    ASSERT_NE(eng_.LoadSceneNow("InfiniteScene"), nullptr);
    Frames(3);
    UIManager* ui = eng_.activeScene()->FindFirst<UIManager>();
    PlayerStats& st = PlayerData::Instance()->playerStats;
    auto banner = [&] { Named("WaveBanner")->GetComponent<engine::FadeGroup>()->alpha = 1; };

    banner();
    ui->PauseGame();
    Frames(1);
    EXPECT_TRUE(Within(HitAtMiddleOf("Resume"), Named("PauseMenu"))) << "Resume over the banner";
    ui->GateMenuOn();
    Frames(1);
    engine::Button* enter = Named("Enter")->GetComponent<engine::Button>();
    EXPECT_FALSE(enter->IsInteractable()) << "no gate while paused";
    ui->ResumeGame();
    Frames(1);
    EXPECT_TRUE(enter->IsInteractable()) << "the offer comes back when play goes on";

    Named("ObjectivePanel")->SetActive(true);
    st.PlayerHealth = -11;
    Frames(2);
    ASSERT_TRUE(ui->InfiniteDeathUI->activeSelf());
    // The blow that felled the player is shown as 0 health, not below.
    EXPECT_EQ(ui->playerHealthDisplay->text, "Health: 0/" + std::to_string(st.PlayerMaxHealth));
    EXPECT_TRUE(Within(HitAtMiddleOf("Rise"), Named("InfiniteDeath"))) << "the death screen over the goals";
    EXPECT_FALSE(Within(HitAtMiddleOf("Enter"), Named("GateMenu"))) << "the gate offer is out of reach";
    EXPECT_FALSE(enter->IsInteractable());
    EXPECT_FALSE(Within(HitAtMiddleOf("Shop"), Named("DefaultMenu"))) << "so is the bottom bar";
}

}  // namespace
