// The game's engine set up as the game sets itself up, over a save folder of the test's own that
// goes when the test ends.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "content/HeadlessRunner.h"
#include "engine/engine.h"

class GameSceneFixture : public ::testing::Test {
  protected:
    // `folder` names the test's save folder, so that suites running side by side keep apart.
    explicit GameSceneFixture(const char* folder) : folder_(folder) {}

    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("wavetap-" + std::string(folder_) + "-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        content::SetUpGameEngine(eng_, dir_.string(), 3);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    // Loads a scene and plays the frames it takes to read the save file.
    void Load(const char* scene) {
        ASSERT_NE(eng_.LoadSceneNow(scene), nullptr);
        Frames(3);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) eng_.Tick(1.0f / 60.0f);
    }

    engine::Engine eng_;
    std::filesystem::path dir_;

  private:
    const char* folder_;
};
