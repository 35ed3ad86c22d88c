// How the run screen's panels stand towards each other as a player opens them with a finger: the
// one opened last is on top and takes the back key first, the gate offer never covers an open
// panel, a question that must be answered holds the player, and a screen that comes up under a
// tapping finger takes no tap until it has been seen.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "content/GameSceneFixture.h"
#include "content/PanelRules.h"
#include "engine/engine.h"
#include "engine/headless.h"
#include "engine/render.h"
#include "engine/ui.h"
#include "game/profile/PlayerData.h"
#include "game/runscreen/UIManager.h"

namespace {

using engine::GameObject;

// The panels a player opens in a run, and the button that opens each.
struct Opener {
    const char* button;
    const char* panel;
};
const Opener kOpeners[] = {
    {"Shop", "UpgradesMenu"},
    {"Summons", "SummonMenu"},
    {"Bestiary", "Bestiary"},
    {"Goals", "ObjectivePanel"},
    {"Style", "CosmeticMenu"},
    {"SettingsButton", "SettingsPanel"},
    {"DifficultyButton", "DifficultyMenu"},
    {"PauseButton", "PauseMenu"},
};

class PanelOrder : public GameSceneFixture {
  protected:
    PanelOrder() : GameSceneFixture("panel-order") {}
    // A panel stands on a layer of the canvas; a button of the bar may share its name.
    GameObject* Named(const std::string& name) {
        for (const char* layer : {"LayerMenus", "LayerScreens", "LayerGateOffer"})
            if (GameObject* l = eng_.activeScene()->FindByName(layer, true))
                if (GameObject* panel = l->transform.Find(name)) return panel;
        return eng_.activeScene()->FindByName(name, true);
    }
    // The first shown object of that name: the bar's buttons come before the panels they open.
    GameObject* ButtonNamed(const std::string& name) { return eng_.activeScene()->FindByName(name); }
    bool Shown(const std::string& name) {
        GameObject* o = Named(name);
        return o && o->activeInHierarchy();
    }
    engine::Vec2 MiddleOf(GameObject& o) {
        auto* rt = o.GetComponent<engine::RectTransform>();
        auto r = rt->RectInCanvas();
        return rt->canvas()->CanvasToScreen((r.min + r.max) * 0.5f, eng_.screenSize);
    }
    static bool Within(const GameObject* o, const GameObject* ancestor) {
        for (; o; o = o->transform.parent())
            if (o == ancestor) return true;
        return false;
    }
    // A finger can press it: shown, usable, and on top where it is drawn.
    bool Reachable(const std::string& name) {
        GameObject* o = ButtonNamed(name);
        if (!o || !o->activeInHierarchy()) return false;
        auto* b = o->GetComponent<engine::Button>();
        if (!b || !b->IsInteractable()) return false;
        return Within(engine::ui::HitTest(*eng_.activeScene(), MiddleOf(*o), eng_.screenSize), o);
    }
    // A tap on the middle of the named object, as a finger gives it.
    void Tap(const std::string& name, int settleFrames = 20) {
        engine::FrameInput in;
        if (GameObject* o = ButtonNamed(name)) {
            in.pointerDown = in.pointerUp = true;
            in.pointerPosition = MiddleOf(*o);
        }
        eng_.Tick(1.0f / 60.0f, in);
        Frames(settleFrames);  // menus fade for a quarter of a second
    }
    void Back() {
        engine::FrameInput in;
        in.backPressed = true;
        eng_.Tick(1.0f / 60.0f, in);
        Frames(20);
    }
    // Where the named panel is drawn among its layer's panels.
    int DrawnAt(const std::string& name) {
        GameObject* o = Named(name);
        const auto& siblings = o->transform.parent()->transform.children();
        return static_cast<int>(std::find(siblings.begin(), siblings.end(), o) - siblings.begin());
    }
    void Fresh() {
        Load("InfiniteScene");
        Frames(30);
    }
};

// Every pair of panels that can be open together, opened one after the other by finger: the second
// is drawn over the first and the back key closes it first, then the first.
TEST_F(PanelOrder, ThePanelOpenedLastIsOnTopAndTakesTheBackKeyFirst) {
    int pairs = 0;
    for (const Opener& first : kOpeners) {
        for (const Opener& second : kOpeners) {
            if (&first == &second) continue;
            Fresh();
            Tap(first.button);
            ASSERT_TRUE(Shown(first.panel)) << first.panel;
            if (!Reachable(second.button)) continue;  // cannot be open together
            ++pairs;
            SCOPED_TRACE(std::string(first.panel) + " then " + second.panel);
            Tap(second.button);
            ASSERT_TRUE(Shown(second.panel));
            ASSERT_TRUE(Shown(first.panel));
            GameObject* a = Named(first.panel);
            GameObject* b = Named(second.panel);
            if (a->transform.parent() == b->transform.parent()) {
                EXPECT_GT(DrawnAt(second.panel), DrawnAt(first.panel));
            }
            // Where the two overlap, the finger lands on the second.
            GameObject* hit = engine::ui::HitTest(*eng_.activeScene(), MiddleOf(*b), eng_.screenSize);
            EXPECT_FALSE(Within(hit, a)) << "the first panel takes a tap meant for the second";

            Back();
            EXPECT_FALSE(Shown(second.panel)) << "the back key closes the second first";
            // Resuming from the pause menu puts the difficulty choice away with it.
            const bool closedTogether =
                std::string(second.panel) == "PauseMenu" && std::string(first.panel) == "DifficultyMenu";
            EXPECT_EQ(Shown(first.panel), !closedTogether);
            if (!closedTogether) Back();
            EXPECT_FALSE(Shown(first.panel)) << "then the first";
            EXPECT_EQ(eng_.time().timeScale, 1.0f) << "and play goes on";
        }
    }
    EXPECT_GT(pairs, 0);
}

// The gate offer opens beside whatever panel is open, never over it, and stays in reach.
TEST_F(PanelOrder, TheGateOfferWaitsBesideAnOpenPanel) {
    for (engine::Vec2 screen : {engine::Vec2{1080, 1920}, engine::Vec2{1080, 2340}}) {
        eng_.screenSize = screen;
        for (const Opener& open : kOpeners) {
            if (std::string(open.panel) == "PauseMenu") continue;  // the offer waits out a pause
            Fresh();
            SCOPED_TRACE(std::string(open.panel) + " at " + std::to_string(static_cast<int>(screen.y)));
            Tap(open.button);
            eng_.activeScene()->FindFirst<UIManager>()->GateMenuOn();
            Frames(2);
            auto panel = Named(open.panel)->GetComponent<engine::RectTransform>()->RectInCanvas();
            auto offer = Named("GateMenu")->GetComponent<engine::RectTransform>()->RectInCanvas();
            const bool overlap = offer.min.y < panel.max.y && offer.max.y > panel.min.y &&
                                 offer.min.x < panel.max.x && offer.max.x > panel.min.x;
            if (!overlap) {
                EXPECT_TRUE(Reachable("Enter")) << "one tap enters";
            } else {
                // A panel as tall as the field leaves it no room: then it waits under the panel.
                GameObject* hit =
                    engine::ui::HitTest(*eng_.activeScene(), MiddleOf(*Named("GateMenu")), eng_.screenSize);
                EXPECT_TRUE(Within(hit, Named(open.panel))) << "the offer covers the panel";
                EXPECT_GT(panel.max.y - panel.min.y, 0.5f * screen.y) << "a compact panel leaves it room";
            }
            EXPECT_TRUE(Shown(open.panel));
        }
    }
}

// Where a point of the field shows on the screen, in pixels from the bottom left.
engine::Vec2 OnScreen(engine::Scene& scene, engine::Vec3 world, engine::Vec2 screen) {
    GameObject* cam = scene.FindByName("Main Camera");
    const engine::Vec3 c = cam->transform.rotation().Inverse().Rotate(world - cam->transform.position());
    const float halfFov = cam->GetComponent<engine::Camera>()->fieldOfView * 0.5f * 3.14159265f / 180.0f;
    const float tanHalf = std::tan(halfFov), aspect = screen.x / screen.y;
    return {(1 + c.x / (c.z * tanHalf * aspect)) * 0.5f * screen.x,
            (1 + c.y / (c.z * tanHalf)) * 0.5f * screen.y};
}

// A panel the player opens over a live wave leaves the hero's head and the ground a foe strikes it
// from in view, on a short phone and a tall one.
TEST_F(PanelOrder, APanelOverTheWaveLeavesTheHeroInView) {
    struct Case {
        const char* button;
        const char* panel;
    };
    const Case cases[] = {
        {"Shop", "UpgradesMenu"},    {"Summons", "SummonMenu"}, {"Bestiary", "Bestiary"},
        {"Goals", "ObjectivePanel"}, {"Style", "CosmeticMenu"}, {"SettingsButton", "SettingsPanel"},
    };
    for (engine::Vec2 screen : {engine::Vec2{1080, 1920}, engine::Vec2{1080, 2340}}) {
        eng_.screenSize = screen;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.panel) + " at " + std::to_string(static_cast<int>(screen.y)));
            Fresh();
            Tap(c.button);
            ASSERT_TRUE(Shown(c.panel));
            engine::Scene& scene = *eng_.activeScene();
            const engine::Vec3 hero = scene.FindByName("Player")->transform.position();
            // The foes walk up the lane the camera looks down, and strike from a step ahead.
            engine::Vec3 lane = scene.FindByName("Main Camera")->transform.forward();
            lane.y = 0;
            const engine::Vec3 ahead = hero + lane * (1.0f / std::sqrt(lane.x * lane.x + lane.z * lane.z));
            for (engine::Vec3 point : {hero + engine::Vec3{0, 1.8f, 0}, ahead}) {
                const engine::Vec2 at = OnScreen(scene, point, screen);
                ASSERT_GT(at.y, 0.0f);
                ASSERT_LT(at.y, screen.y);
                GameObject* hit = engine::ui::HitTest(scene, at, screen);
                EXPECT_FALSE(Within(hit, Named(c.panel))) << "covers the field at y " << at.y;
            }
        }
    }
}

// A screen that comes up under a tapping finger takes no tap, and no back key, for a moment; then
// one tap answers it.
TEST_F(PanelOrder, AScreenUnderATappingFingerAnswersOnlyOnceSeen) {
    struct Case {
        const char* scene;
        const char* screen;
        const char* button;
        std::function<void(UIManager&)> raise;
        std::function<bool()> answered;
    };
    const std::vector<Case> cases{
        {"InfiniteScene", "InfiniteDeath", "Rise",
         [](UIManager&) { PlayerData::Instance()->playerStats.PlayerHealth = 0; },
         [this] { return !Shown("InfiniteDeath") && eng_.time().timeScale == 1.0f; }},
        {"CommonGate", "ResurrectMenu", "Skip",
         [](UIManager& ui) {
             ui.ResurrectMenuOn();
             ui.EndGateMenu->SetActive(true);
         },
         [this] { return !Shown("ResurrectMenu"); }},
        {"PracticeScene", "EndOfWaveMenu", "StartWave", [](UIManager& ui) { ui.EndOfWaveMenuOn(); },
         [this] { return !Shown("EndOfWaveMenu"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen);
        Load(c.scene);
        c.raise(*eng_.activeScene()->FindFirst<UIManager>());
        Frames(2);
        ASSERT_TRUE(Shown(c.screen));
        // The finger goes on tapping at three taps a second, right where the button is.
        for (int i = 0; i < 30; i += 10) {
            Tap(c.button, 9);
            EXPECT_FALSE(c.answered()) << "answered " << (i + 2) / 60.0f << " s after it came up";
        }
        if (std::string(c.screen) == "InfiniteDeath") {
            Back();
            EXPECT_FALSE(c.answered()) << "the back key waits too";
        }
        Frames(40);
        Tap(c.button);
        EXPECT_TRUE(c.answered()) << "once seen, one tap";
    }
}

// At the end of a gate run the way out waits until the question of the fallen foes is answered.
TEST_F(PanelOrder, TheGateRunsEndAsksAboutTheFallenBeforeTheWayOut) {
    Load("CommonGate");
    UIManager& ui = *eng_.activeScene()->FindFirst<UIManager>();
    ui.ResurrectMenuOn();
    ui.EndGateMenu->SetActive(true);
    Frames(60);
    EXPECT_FALSE(Reachable("Return")) << "Return is behind the question";
    Tap("Choose");
    ASSERT_TRUE(Shown("ResurrectChoiceMenu"));
    EXPECT_FALSE(Reachable("Return")) << "and behind the choice";
    Tap("Done");
    Frames(40);  // the question is back: it is seen again before it is answered
    Tap("Skip");
    EXPECT_TRUE(Reachable("Return")) << "answered, the way out is free";
}

// Whether a panel is open is answered from the panels made: a shown one of this scene counts; a
// hidden one, one under a hidden parent and one of another game do not; one made hidden counts
// once shown; one that went counts until the frame's end, as the scene still finds it till then.
TEST(PlayerPanels, OpenMeansAShownPanelOfThisScene) {
    engine::Engine game;
    engine::Engine other;
    GameObject* shown = nullptr;
    GameObject* hidden = nullptr;
    GameObject* holder = nullptr;
    game.LoadSceneNow("Panels", 0, [&](engine::Scene& s) {
        shown = &s.CreateObject("Shown");
        shown->AddComponent<content::PlayerPanel>();
        hidden = &s.CreateObject("Hidden");
        hidden->SetActive(false);
        hidden->AddComponent<content::PlayerPanel>();
        holder = &s.CreateObject("Holder");
        holder->SetActive(false);
        holder->AddChild("Inner").AddComponent<content::PlayerPanel>();
    });
    other.LoadSceneNow("Other", 0,
                       [](engine::Scene& s) { s.CreateObject("Open").AddComponent<content::PlayerPanel>(); });
    engine::Scene& scene = *game.activeScene();
    ASSERT_TRUE(content::AnyPlayerPanelOpen(*other.activeScene()));
    EXPECT_TRUE(content::AnyPlayerPanelOpen(scene));
    shown->SetActive(false);
    EXPECT_FALSE(content::AnyPlayerPanelOpen(scene)) << "hidden ones, and another game's open one";
    holder->SetActive(true);
    EXPECT_TRUE(content::AnyPlayerPanelOpen(scene)) << "the parent shown";
    holder->SetActive(false);
    hidden->SetActive(true);
    EXPECT_TRUE(content::AnyPlayerPanelOpen(scene)) << "made hidden, shown later";
    scene.Destroy(hidden);
    EXPECT_TRUE(content::AnyPlayerPanelOpen(scene)) << "going, but still there this frame";
    engine::HeadlessDriver(game).Frame();
    EXPECT_FALSE(content::AnyPlayerPanelOpen(scene)) << "gone";
}

}  // namespace
