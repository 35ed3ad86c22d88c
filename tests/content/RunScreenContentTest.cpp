// The run screen as the infinite scene builds it, pressed through its own buttons.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "content/HeadlessRunner.h"
#include "engine/engine.h"
#include "engine/ui.h"
#include "game/profile/PlayerData.h"
#include "game/profile/PlayerStats.h"

namespace {

class RunScreenContent : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() / ("wavetap-runscreen-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        content::SetUpGameEngine(eng_, dir_.string(), 3);
        ASSERT_NE(eng_.LoadSceneNow("InfiniteScene"), nullptr);
        Frames(3);  // the save file is read a frame after the scene starts
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) eng_.Tick(1.0f / 60.0f);
    }
    void Press(const char* path) {
        engine::GameObject* o = eng_.activeScene()->FindByName(path);
        ASSERT_NE(o, nullptr) << path;
        auto* b = o->GetComponent<engine::Button>();
        ASSERT_NE(b, nullptr) << path;
        b->Click();
        Frames(1);
    }
    std::string DifficultyTitle() {
        engine::GameObject* menu = eng_.activeScene()->FindByName("DifficultyMenu", true);
        if (!menu) return "no menu";
        for (engine::GameObject* c : menu->transform.children())
            if (c->name == "Title") return c->GetComponent<engine::Text>()->text;
        return "no title";
    }

    engine::Engine eng_;
    std::filesystem::path dir_;
};

TEST_F(RunScreenContent, DifficultyMenuTitleNamesTheChoiceInForce) {
    Press("DifficultyButton");
    EXPECT_EQ(DifficultyTitle(), "Difficulty: Easy");  // a new record starts on id 1
    const std::pair<const char*, const char*> choices[] = {
        {"Hard", "Difficulty: Hard"}, {"Medium", "Difficulty: Medium"}, {"Easy", "Difficulty: Easy"}};
    for (const auto& [button, title] : choices) {
        Press(button);
        EXPECT_EQ(DifficultyTitle(), title) << button;
    }
    // An id no button sets plays as medium and is named so.
    PlayerData::Instance()->playerStats.DifficultyID = 7;
    Frames(1);
    EXPECT_EQ(DifficultyTitle(), "Difficulty: Medium");
}

// Each purchase's "Upgraded!" rises from its own button and covers no other button of the shop,
// from where it appears to where it fades.
TEST_F(RunScreenContent, ARisingTextStaysOverItsOwnButton) {
    const char* buttons[] = {"+AtkDam", "+AtkRange", "+MaxHealth", "Heal"};
    for (const char* bought : buttons) {
        PlayerStats& st = PlayerData::Instance()->playerStats;
        st.PlayerXP = 1000;
        st.PlayerHealth = 10;
        Press("Shop");
        Frames(20);
        Press(bought);
        engine::GameObject* text = nullptr;
        for (auto& o : eng_.activeScene()->objects())
            if (o->name == "BoostText" && !o->IsDestroyed()) text = o.get();
        ASSERT_NE(text, nullptr) << bought;
        for (int moment = 0; moment < 2; ++moment) {
            auto r = text->GetComponent<engine::RectTransform>()->RectInCanvas();
            // The rectangle the glyphs fill: the text's height and no wider than its caption.
            for (const char* other : buttons) {
                auto b = eng_.activeScene()
                             ->FindByName(other)
                             ->GetComponent<engine::RectTransform>()
                             ->RectInCanvas();
                const bool overlaps =
                    r.min.x < b.max.x && b.min.x < r.max.x && r.min.y < b.max.y && b.min.y < r.max.y;
                EXPECT_EQ(overlaps, std::string(other) == bought)
                    << "bought " << bought << ", text over " << other
                    << (moment ? " as it fades" : " at first");
            }
            Frames(50);
        }
        Press("Back");
        Frames(70);
    }
}

}  // namespace
