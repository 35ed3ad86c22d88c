// The settings' comfort and access choices: kept in the preferences and not in the save, a softer
// and slower hit flash that stays off the HUD, and bars that read without telling green from red.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "content/ComfortLook.h"
#include "content/GameSceneFixture.h"
#include "engine/engine.h"
#include "engine/ui.h"
#include "game/effects/DamageFlash.h"
#include "game/effects/GlitchEffect.h"
#include "game/frontend/ComfortSettings.h"
#include "game/profile/PlayerData.h"
#include "game/profile/PlayerSaveFile.h"
#include "game/runscreen/UIManager.h"

namespace {

// Relative luminance and the contrast ratio between two colours, as accessibility guides
// measure them.
float Luminance(engine::Color c) {
    auto lin = [](float v) { return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f); };
    return 0.2126f * lin(c.r) + 0.7152f * lin(c.g) + 0.0722f * lin(c.b);
}
float Contrast(engine::Color a, engine::Color b) {
    float la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

class Comfort : public GameSceneFixture {
  protected:
    Comfort() : GameSceneFixture("comfort") {}
    engine::GameObject* Named(const char* name) { return eng_.activeScene()->FindByName(name, true); }
    engine::Toggle* ToggleNamed(const char* name) {
        engine::GameObject* o = Named(name);
        return o ? o->GetComponent<engine::Toggle>() : nullptr;
    }
    nlohmann::json Preferences() {
        std::ifstream in(dir_ / "preferences.json");
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str().empty() ? nlohmann::json::object() : nlohmann::json::parse(ss.str());
    }
};

// Each toggle starts off, stores its choice in preferences.json as 1 or 0 without touching the
// save, and shows it at the next start of the game, on the start screen's panel as on the run's.
TEST_F(Comfort, EachChoiceIsKeptInThePreferencesNotTheSave) {
    struct Case {
        const char* toggle;
        std::string_view key;
        bool (*read)(engine::Engine&);
    };
    for (const Case& c : {Case{"ReduceFlashing", comfort::kReduceFlashingKey, &comfort::ReduceFlashing},
                          Case{"ColourBlindBars", comfort::kColourBlindBarsKey, &comfort::ColourBlindBars}}) {
        SCOPED_TRACE(c.toggle);
        Load("InfiniteScene");
        PlayerData::Instance()->SaveToJson();
        const auto saved = eng_.storage().ReadAll(PlayerSaveFile::Path(eng_.storage()));
        Named("SettingsButton")->GetComponent<engine::Button>()->Click();
        Frames(20);
        engine::Toggle* t = ToggleNamed(c.toggle);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->isOn(), c.read(eng_)) << "shows what is stored";
        const bool before = t->isOn();
        t->Click();
        EXPECT_EQ(c.read(eng_), !before);
        EXPECT_EQ(Preferences()[std::string(c.key)], before ? 0 : 1);
        EXPECT_EQ(eng_.storage().ReadAll(PlayerSaveFile::Path(eng_.storage())), saved)
            << "the save is untouched";

        engine::Engine again;
        content::SetUpGameEngine(again, dir_.string(), 3);
        ASSERT_NE(again.LoadSceneNow("StartScreen"), nullptr);
        again.Tick(1.0f / 60.0f);
        engine::GameObject* o = again.activeScene()->FindByName(c.toggle, true);
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(o->GetComponent<engine::Toggle>()->isOn(), !before) << "kept for the next start";
    }
}

// Two hits 0.3 s apart: as authored, two bright flashes; with less flashing asked for, one faint
// one. Turned on in the middle of a run, it applies at once, and the death screen's title stops
// shaking.
TEST_F(Comfort, ReduceFlashingMakesTheHitFlashFaintAndSlow) {
    for (bool reduce : {false, true}) {
        SCOPED_TRACE(reduce ? "reduced" : "as authored");
        Load("InfiniteScene");
        comfort::SetReduceFlashing(eng_, reduce);
        Frames(1);
        auto* flash = eng_.activeScene()->FindFirst<DamageFlash>();
        ASSERT_NE(flash, nullptr);
        engine::Image* image = flash->damageImage.get();
        int flashes = 0;
        float brightest = 0;
        bool wasOn = false;
        for (int i = 0; i < 60; ++i) {
            if (i == 0 || i == 18) flash->Flash();
            Frames(1);
            const bool on = image->color.a > 0.01f;
            if (on && !wasOn) ++flashes;
            wasOn = on;
            brightest = std::max(brightest, image->color.a);
        }
        EXPECT_EQ(flashes, reduce ? 1 : 2);
        if (reduce)
            EXPECT_LE(brightest, content::FlashComfort::kReducedAlpha + 1e-6f);
        else
            EXPECT_FLOAT_EQ(brightest, 0.5f);
        eng_.activeScene()->FindFirst<UIManager>()->InfiniteDeathUI->SetActive(true);
        Frames(1);
        auto* glitch = eng_.activeScene()->FindFirst<GlitchEffect>(true);
        ASSERT_NE(glitch, nullptr);
        EXPECT_EQ(glitch->glitchSpeed == 0, reduce);
    }
}

// An enemy's health bar and a goal's progress bar: green on red as authored; with the setting a
// bright fill over a dark track, far apart in lightness, with an outline; and back again.
TEST_F(Comfort, ColourBlindBarsReadByLightnessAndOutline) {
    Load("InfiniteScene");
    Frames(60 * 3);  // the first wave walks in, each enemy with its bar
    engine::Slider* health = nullptr;
    for (auto* s : eng_.activeScene()->FindAll<engine::Slider>())
        if (s->transform().parent() && s->transform().parent()->name == "HealthBar") health = s;
    Named("ObjectivePanel")->SetActive(true);
    Frames(2);
    engine::GameObject* progressObject = Named("Progress");
    ASSERT_NE(health, nullptr);
    ASSERT_NE(progressObject, nullptr);
    engine::Slider* progress = progressObject->GetComponent<engine::Slider>();
    for (engine::Slider* bar : {health, progress}) {
        SCOPED_TRACE(bar->gameObject().name);
        engine::Image* track = bar->GetComponent<engine::Image>();
        const engine::Color authored = track->color;
        EXPECT_FALSE(bar->fillColor.has_value());
        EXPECT_EQ(bar->outlineColor.a, 0);

        comfort::SetColourBlindBars(eng_, true);
        Frames(1);
        ASSERT_TRUE(bar->fillColor.has_value());
        EXPECT_GE(Contrast(*bar->fillColor, track->color), 7.0f) << "fill and track differ in lightness";
        EXPECT_GE(Contrast(bar->outlineColor, track->color), 7.0f) << "the outline stands off the track";
        EXPECT_EQ(bar->outlineColor.a, 1);

        comfort::SetColourBlindBars(eng_, false);
        Frames(1);
        EXPECT_FALSE(bar->fillColor.has_value());
        EXPECT_EQ(track->color, authored);
    }
}

// The bars look at the preferences again only when they changed: a store put in place of the
// engine's, holding the other choice, shows on the next frame, and so does the way back.
TEST_F(Comfort, BarsFollowAPreferencesStorePutInPlace) {
    Load("InfiniteScene");
    Named("ObjectivePanel")->SetActive(true);
    Frames(2);
    engine::GameObject* progressObject = Named("Progress");
    ASSERT_NE(progressObject, nullptr);
    engine::Slider* bar = progressObject->GetComponent<engine::Slider>();
    Frames(5);  // settled: nothing changed since the bar last looked
    ASSERT_FALSE(bar->fillColor.has_value());
    for (const bool on : {true, false}) {
        SCOPED_TRACE(on);
        auto store = std::make_unique<engine::MemoryPreferences>();
        store->values[std::string(comfort::kColourBlindBarsKey)] = on ? 1 : 0;
        eng_.SetPreferences(std::move(store));
        Frames(1);
        EXPECT_EQ(bar->fillColor.has_value(), on);
        EXPECT_EQ(bar->outlineColor.a, on ? 1 : 0);
    }
}

}  // namespace
