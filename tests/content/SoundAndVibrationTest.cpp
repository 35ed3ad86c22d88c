// The start screen's speaker and the settings' vibration toggle on the game's own scenes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "content/HeadlessRunner.h"
#include "content/SoundButton.h"
#include "engine/audio.h"
#include "engine/engine.h"
#include "engine/ui.h"
#include "game/enemies/BaseEnemy.h"
#include "game/profile/PlayerData.h"
#include "game/profile/PlayerSaveFile.h"
#include "game/waves/InfiniteSpawner.h"

namespace {

class Buzzer : public engine::Device {
  public:
    explicit Buzzer(int* buzzes) : buzzes_(buzzes) {}
    bool IsAndroid() const override { return true; }
    void Vibrate() override { ++*buzzes_; }

  private:
    int* buzzes_;
};

class SoundAndVibration : public ::testing::Test {
  public:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() / ("wavetap-sound-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        Restart();
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    // A new start of the game on the same data folder.
    void Restart() {
        eng_ = std::make_unique<engine::Engine>();
        content::SetUpGameEngine(*eng_, dir_.string(), 3);
        eng_->SetDevice(std::make_unique<Buzzer>(&buzzes_));
    }
    void Load(const char* scene) {
        ASSERT_NE(eng_->LoadSceneNow(scene), nullptr);
        Frames(3);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) eng_->Tick(1.0f / 60.0f);
    }
    void Press(const char* name) {
        engine::GameObject* o = eng_->activeScene()->FindByName(name);
        ASSERT_NE(o, nullptr) << name;
        if (auto* b = o->GetComponent<engine::Button>())
            b->Click();
        else
            o->GetComponent<engine::Toggle>()->Click();
        Frames(20);
    }
    std::string Speaker() {
        engine::GameObject* o = eng_->activeScene()->FindByName("SoundButton");
        return o->transform.Find("Caption")->GetComponent<engine::Text>()->text;
    }
    // Waits for wave 1's first enemy and deals it `damage`.
    void StrikeFirstEnemy(int damage) {
        BaseEnemy* enemy = nullptr;
        for (int i = 0; i < 60 * 30 && !(enemy = eng_->activeScene()->FindFirst<BaseEnemy>()); ++i) Frames(1);
        ASSERT_NE(enemy, nullptr);
        enemy->TakeDamage(damage);
        Frames(2);
    }
    float SpeakerScale() { return eng_->activeScene()->FindByName("SoundButton")->transform.localScale.x; }
    bool AllMuted() {
        for (auto* a : eng_->activeScene()->FindAll<engine::AudioSource>(true))
            if (!a->mute) return false;
        return true;
    }
    bool NoneMuted() {
        for (auto* a : eng_->activeScene()->FindAll<engine::AudioSource>(true))
            if (a->mute) return false;
        return true;
    }
    nlohmann::json Saved() {
        auto text = eng_->storage().ReadAll(PlayerSaveFile::Path(eng_->storage()));
        return text ? nlohmann::json::parse(*text) : nlohmann::json();
    }

    std::unique_ptr<engine::Engine> eng_;
    std::filesystem::path dir_;
    int buzzes_ = 0;
};

// A fresh record has the sound off: the start screen says so, sounds so, and one press of the
// speaker turns it on for the new game too.
TEST_F(SoundAndVibration, TheSpeakerShowsAndSetsTheSoundANewGameStartsWith) {
    Load("StartScreen");
    EXPECT_EQ(Speaker(), "Tap for sound") << "a first launch invites the player to turn sound on";
    EXPECT_TRUE(AllMuted());
    Frames(40);
    EXPECT_GT(SpeakerScale(), 1.005f) << "and the speaker swells to be seen";
    Press("SoundButton");
    EXPECT_EQ(Speaker(), "Sound on");
    EXPECT_FLOAT_EQ(SpeakerScale(), 1.0f) << "at rest once the sound is on";
    EXPECT_TRUE(NoneMuted());
    EXPECT_FALSE(eng_->storage().Exists(PlayerSaveFile::Path(eng_->storage())))
        << "no save is made for it: Continue stays without a game";
    Press("Settings");
    EXPECT_FALSE(eng_->activeScene()->FindByName("Mute")->GetComponent<engine::Toggle>()->isOn());
    // The settings' toggle is the same setting, from either side.
    Press("Mute");
    EXPECT_EQ(Speaker(), "Tap for sound");
    EXPECT_TRUE(AllMuted());
    Press("Mute");
    Press("Play");
    Press("NewGame");
    ASSERT_EQ(eng_->ActiveSceneName(), "InfiniteScene");
    Frames(3);
    EXPECT_TRUE(PlayerData::Instance()->playerStats.isSoundOn);
    EXPECT_TRUE(NoneMuted()) << "the run sounds";
}

// With a saved game the speaker follows the save and the choice is saved for Continue.
TEST_F(SoundAndVibration, WithASavedGameTheSpeakersChoiceIsSaved) {
    PlayerStats stats;
    stats.isSoundOn = true;
    stats.PlayerXP = 40;
    ASSERT_TRUE(PlayerData::WriteRecord(eng_->storage(), stats).ok);
    Load("StartScreen");
    EXPECT_EQ(Speaker(), "Sound on");
    EXPECT_TRUE(NoneMuted());
    Press("SoundButton");
    EXPECT_EQ(Speaker(), "Sound off") << "a player's own choice is not questioned";
    Frames(40);
    EXPECT_FLOAT_EQ(SpeakerScale(), 1.0f);
    EXPECT_EQ(Saved()["isSoundOn"], false);
    EXPECT_EQ(Saved()["PlayerXP"], 40) << "nothing else of the save changes";
    Press("Play");
    Press("Continue");
    Frames(3);
    ASSERT_EQ(eng_->ActiveSceneName(), "InfiniteScene");
    EXPECT_TRUE(AllMuted());
}

// Vibration is on until turned off; off, a refused purchase no longer buzzes, and the choice is
// there at the next start of the game, without touching the save file.
TEST_F(SoundAndVibration, TheVibrationToggleIsKeptInThePreferences) {
    Load("InfiniteScene");
    auto vibration = [&] {
        return eng_->activeScene()->FindByName("Vibration", true)->GetComponent<engine::Toggle>();
    };
    EXPECT_TRUE(vibration()->isOn());
    PlayerData::Instance()->playerStats.PlayerXP = 0;
    Press("Shop");
    int before = buzzes_;  // the wave banner buzzes too, as each wave begins
    Press("+AtkDam");
    EXPECT_EQ(buzzes_, before + 1) << "refused: the phone buzzes";
    Press("Back");
    const auto saveBefore = eng_->storage().ReadAll(PlayerSaveFile::Path(eng_->storage()));
    Press("SettingsButton");
    Press("Vibration");
    EXPECT_FALSE(vibration()->isOn());
    Press("Close");
    Press("Shop");
    before = buzzes_;
    Press("+AtkDam");
    EXPECT_EQ(buzzes_, before) << "turned off: still";
    EXPECT_EQ(eng_->storage().ReadAll(PlayerSaveFile::Path(eng_->storage())), saveBefore);

    Restart();
    Load("StartScreen");
    EXPECT_FALSE(vibration()->isOn()) << "kept for the next start";
    EXPECT_TRUE(std::filesystem::exists(dir_ / "preferences.json"));
}

// Records the clips the game hands to the sound card.
class CueLog : public engine::AudioBackend {
  public:
    void Play(std::string_view clip, float) override { clips.emplace_back(clip); }
    int Count(std::string_view clip) const {
        return static_cast<int>(std::count(clips.begin(), clips.end(), clip));
    }
    std::vector<std::string> clips;
};

// Each of the run's moments sounds its own cue, with the sound on, and none with it off.
TEST_F(SoundAndVibration, EachMomentOfTheRunSoundsItsCue) {
    struct Moment {
        const char* cue;
        std::function<void(SoundAndVibration&)> act;
    };
    const Moment moments[] = {
        {"hurt",
         [](SoundAndVibration& t) {
             // Wave 1 walks up and strikes a hero who does not fight back.
             const int health = PlayerData::Instance()->playerStats.PlayerHealth;
             for (int i = 0; i < 60 * 30 && PlayerData::Instance()->playerStats.PlayerHealth == health; ++i)
                 t.Frames(1);
         }},
        {"deny",
         [](SoundAndVibration& t) {
             PlayerData::Instance()->playerStats.PlayerXP = 0;
             t.Press("Shop");
             t.Press("+AtkDam");
         }},
        {"heal",
         [](SoundAndVibration& t) {
             PlayerStats& st = PlayerData::Instance()->playerStats;
             st.PlayerXP = 100;
             st.PlayerHealth = st.PlayerMaxHealth / 2;
             t.Press("Shop");
             t.Press("Heal");
         }},
        {"gate",
         [](SoundAndVibration& t) {
             t.eng_->activeScene()->FindFirst<InfiniteSpawner>()->OpenGateEvent();
             t.Frames(2);
         }},
        {"summon",
         [](SoundAndVibration& t) {
             PlayerData::Instance()->playerStats.zombieSummon = 1;
             t.Press("Summons");
             t.Press("Slot1");
             t.Press("ZombieSummon1Button");
         }},
        // The effects' own sounds: a hit's spark, a kill's blood, a purchase's rising text.
        {"hit", [](SoundAndVibration& t) { t.StrikeFirstEnemy(1); }},
        {"death", [](SoundAndVibration& t) { t.StrikeFirstEnemy(1'000'000); }},
        {"buy",
         [](SoundAndVibration& t) {
             PlayerData::Instance()->playerStats.PlayerXP = 100;
             t.Press("Shop");
             t.Press("+AtkDam");
         }},
    };
    for (bool soundOn : {true, false}) {
        for (const Moment& m : moments) {
            SCOPED_TRACE(std::string(m.cue) + (soundOn ? " with sound" : " muted"));
            std::filesystem::remove_all(dir_);
            std::filesystem::create_directories(dir_);
            Restart();
            PlayerStats stats;
            stats.isSoundOn = soundOn;
            stats.isTutorialComplete = true;
            ASSERT_TRUE(PlayerData::WriteRecord(eng_->storage(), stats).ok);
            CueLog cues;
            eng_->SetAudio(&cues);
            Load("InfiniteScene");
            const int before = cues.Count(m.cue);
            m.act(*this);
            eng_->SetAudio(nullptr);
            EXPECT_EQ(cues.Count(m.cue) - before, soundOn ? 1 : 0);
        }
    }
}

}  // namespace
