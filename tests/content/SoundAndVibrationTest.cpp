// The start screen's speaker and the settings' vibration toggle on the game's own scenes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "content/HeadlessRunner.h"
#include "content/SoundButton.h"
#include "engine/audio.h"
#include "engine/engine.h"
#include "engine/ui.h"
#include "game/profile/PlayerData.h"
#include "game/profile/PlayerSaveFile.h"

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
  protected:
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
    EXPECT_EQ(Speaker(), "Sound off");
    EXPECT_TRUE(AllMuted());
    Press("SoundButton");
    EXPECT_EQ(Speaker(), "Sound on");
    EXPECT_TRUE(NoneMuted());
    EXPECT_FALSE(eng_->storage().Exists(PlayerSaveFile::Path(eng_->storage())))
        << "no save is made for it: Continue stays without a game";
    Press("Settings");
    EXPECT_FALSE(eng_->activeScene()->FindByName("Mute")->GetComponent<engine::Toggle>()->isOn());
    // The settings' toggle is the same setting, from either side.
    Press("Mute");
    EXPECT_EQ(Speaker(), "Sound off");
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
    EXPECT_EQ(Speaker(), "Sound off");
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

}  // namespace
