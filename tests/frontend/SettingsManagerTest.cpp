// The settings panel: mute follows the loaded record, the toggle writes the record, the slider
// sets the volume of every sound source.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <vector>

#include "CaseNames.h"
#include "engine/audio.h"
#include "engine/engine.h"
#include "engine/headless.h"
#include "engine/ui.h"
#include "game/frontend/SettingsManager.h"
#include "game/profile/PlayerData.h"

namespace {

// Each test builds an engine with one scene, acts through the toggle, the slider, the store or the
// settings component, then checks the audio sources, the in-memory record and the storage write
// count. A saved record goes into storage before the scene is built, and frames are then run so
// that the store can load it and the settings can react. The toggle means mute, so after a load
// its state is the inverse of isSoundOn. Volume and panel tests pass no record, since neither
// behaviour waits for a load.
constexpr float kAuthoredVolume = 0.8f;

struct SettingsScene {
    engine::Engine eng;
    engine::MemoryStorage* storage = nullptr;
    PlayerData* store = nullptr;
    SettingsManager* settings = nullptr;
    engine::GameObject* panel = nullptr;
    engine::Slider* slider = nullptr;
    engine::Toggle* toggle = nullptr;
    std::vector<engine::AudioSource*> sources;
    engine::AudioSource* otherSource = nullptr;  // not one of the settings' sources

    // An empty saved leaves the storage without a record, which is different from saving a default
    // one: no load event follows.
    explicit SettingsScene(std::optional<PlayerStats> saved, bool toggleAuthoredOn = false) {
        auto mem = std::make_unique<engine::MemoryStorage>();
        // The engine takes ownership on the next line, so the raw pointer has to be taken before
        // the move.
        storage = mem.get();
        eng.SetStorage(std::move(mem));
        if (saved) PlayerData::WriteRecord(*storage, *saved);
        eng.LoadSceneNow("InfiniteScene", 1, [&](engine::Scene& s) {
            store = &s.CreateObject("PlayerData").AddComponent<PlayerData>();
            engine::GameObject& canvas = s.CreateObject("Canvas");
            canvas.AddComponent<engine::Canvas>();
            canvas.AddComponent<engine::RectTransform>();
            panel = &s.CreateObject("SettingsPanel", &canvas);
            slider = &s.CreateObject("SfxSlider", panel).AddComponent<engine::Slider>();
            // Sets the authored state without raising a change event, so building the scene cannot
            // look like a player's action.
            slider->SetValueWithoutNotify(kAuthoredVolume);
            toggle = &s.CreateObject("MuteToggle", panel).AddComponent<engine::Toggle>();
            toggle->SetIsOnWithoutNotify(toggleAuthoredOn);
            // Lives on its own object, not under the panel, so hiding the panel does not
            // deactivate the component that has to show it again.
            settings = &s.CreateObject("Settings").AddComponent<SettingsManager>();
            settings->settingsPanel = panel;
            settings->sfxSlider = slider;
            settings->muteToggle = toggle;
            for (int i = 0; i < 3; ++i) {
                auto& src = s.CreateObject("Sfx" + std::to_string(i)).AddComponent<engine::AudioSource>();
                src.volume = kAuthoredVolume;
                sources.push_back(&src);
                settings->sfxSources.push_back(&src);
            }
            otherSource = &s.CreateObject("Music").AddComponent<engine::AudioSource>();
        });
    }

    void Frames(int n) { engine::HeadlessDriver(eng).RunFrames(n); }
    // True only when every listed source agrees, so AllMuted(false) is not the negation of
    // AllMuted(true): with one of three muted, both return false.
    bool AllMuted(bool muted) const {
        for (auto* s : sources)
            if (s->mute != muted) return false;
        return true;
    }
};

PlayerStats WithSound(bool on) {
    PlayerStats s;
    s.isSoundOn = on;
    return s;
}

struct LoadCase {
    bool isSoundOn;
    bool toggleAuthoredOn;
};

// GoogleTest finds this overload by argument-dependent lookup and uses it when it prints the
// parameter.
void PrintTo(const LoadCase& c, std::ostream* os) {
    *os << "isSoundOn " << c.isSoundOn << ", toggle authored " << c.toggleAuthoredOn;
}

class SettingsAfterLoad : public ::testing::TestWithParam<LoadCase> {};

TEST_P(SettingsAfterLoad, ToggleAndSourcesFollowTheRecord) {
    const LoadCase c = GetParam();
    SettingsScene scene(WithSound(c.isSoundOn), c.toggleAuthoredOn);
    scene.Frames(2);
    EXPECT_EQ(scene.toggle->isOn(), !c.isSoundOn);
    EXPECT_TRUE(scene.AllMuted(!c.isSoundOn));
    // In the cases with sound off, this shows that muting is done per listed source and not for
    // the whole scene.
    EXPECT_FALSE(scene.otherSource->mute);
    EXPECT_EQ(scene.store->playerStats.isSoundOn, c.isSoundOn);
}

// The first two cases start with the toggle contradicting the record, the last two with it already
// agreeing. For {false, false} the toggle has to move from off to on; for {false, true} it stays
// on and the sources must still be muted.
INSTANTIATE_TEST_SUITE_P(Cases, SettingsAfterLoad,
                         ::testing::Values(LoadCase{false, false}, LoadCase{true, true},
                                           LoadCase{true, false}, LoadCase{false, true}),
                         case_names::Printed());

TEST(SettingsMute, TogglingAfterTheLoadMutesAndWritesTheRecordWithoutSaving) {
    SettingsScene scene(WithSound(true));
    scene.Frames(2);
    // Taken after setup and load, so that only a write caused by the toggle could change the
    // count.
    const int writes = scene.storage->writeCount;
    scene.toggle->SetIsOn(true);
    EXPECT_TRUE(scene.AllMuted(true));
    EXPECT_FALSE(scene.store->playerStats.isSoundOn);
    scene.toggle->SetIsOn(false);
    EXPECT_TRUE(scene.AllMuted(false));
    EXPECT_TRUE(scene.store->playerStats.isSoundOn);
    EXPECT_EQ(scene.storage->writeCount, writes);
}

TEST(SettingsMute, NoHandlerBeforeAnyLoad) {
    SettingsScene scene(std::nullopt);
    scene.Frames(3);  // no save file: the settings-loaded event never comes
    EXPECT_EQ(scene.toggle->onValueChanged.RuntimeCount(), 0u);
    scene.toggle->SetIsOn(true);
    EXPECT_TRUE(scene.AllMuted(false)) << "the sources stay as authored";
    EXPECT_FALSE(scene.store->playerStats.isSoundOn) << "the record keeps its value";
}

TEST(SettingsMute, TwoLoadsLeaveOneHandler) {
    SettingsScene scene(WithSound(true));
    scene.Frames(2);
    // These come on top of the load made during the frames, so a handler added on each load
    // without removing the last would give a count of three.
    scene.store->LoadFromJson();
    scene.store->LoadFromJson();
    EXPECT_EQ(scene.toggle->onValueChanged.RuntimeCount(), 1u);
    scene.toggle->SetIsOn(true);
    EXPECT_TRUE(scene.AllMuted(true));
    EXPECT_FALSE(scene.store->playerStats.isSoundOn);
}

TEST(SettingsMute, EachLoadAppliesTheRecordAgain) {
    SettingsScene scene(WithSound(true));
    scene.Frames(2);
    scene.toggle->SetIsOn(true);  // muted, in memory only
    ASSERT_TRUE(scene.AllMuted(true));
    scene.store->LoadFromJson();  // the file still says sound on
    EXPECT_FALSE(scene.toggle->isOn());
    EXPECT_TRUE(scene.AllMuted(false));
}

TEST(SettingsVolume, SliderSetsEverySourceAndNothingElse) {
    SettingsScene scene(std::nullopt);
    scene.Frames(1);
    scene.slider->SetValue(0.3f);
    for (auto* s : scene.sources) EXPECT_FLOAT_EQ(s->volume, 0.3f);
    // This source never had its volume set, so it still has the component's default of 1.
    EXPECT_FLOAT_EQ(scene.otherSource->volume, 1.0f);
    EXPECT_EQ(scene.storage->writeCount, 0);
}

TEST(SettingsVolume, ANewSceneStartsFromTheAuthoredVolumes) {
    {
        // The inner block destroys the first engine before the second is built, so only state
        // outside the engine could carry 0.3 over.
        SettingsScene first(std::nullopt);
        first.slider->SetValue(0.3f);
    }
    SettingsScene second(std::nullopt);
    second.Frames(2);
    for (auto* s : second.sources) EXPECT_FLOAT_EQ(s->volume, kAuthoredVolume);
}

TEST(SettingsPanel, OpenTogglesCloseCloses) {
    SettingsScene scene(std::nullopt);
    EXPECT_FALSE(scene.panel->activeSelf()) << "hidden when the settings start";
    scene.settings->OpenSettings();
    EXPECT_TRUE(scene.panel->activeSelf());
    scene.settings->OpenSettings();
    EXPECT_FALSE(scene.panel->activeSelf());
    scene.settings->OpenSettings();
    scene.settings->CloseSettings();
    EXPECT_FALSE(scene.panel->activeSelf());
    // Opening after an explicit close must show the panel. A private open flag that CloseSettings
    // left set would make this call hide it instead.
    scene.settings->OpenSettings();
    EXPECT_TRUE(scene.panel->activeSelf());
}

}  // namespace
