// The crowded lane the renderer is measured and compared on: the infinite scene with a crowd of
// enemies of all eight kinds walking in (box models posed by their walk state, each with its
// health bar), the backdrop, the player and the run screen's HUD, drawn at a phone's 1080 x 1920
// by SDL's software renderer into memory.
#pragma once

#include <SDL.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "content/HeadlessRunner.h"
#include "content/Templates.h"
#include "engine/engine.h"

namespace crowd {

struct SoftwareTarget {
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    SoftwareTarget(int w, int h) {
        surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
        if (surface) renderer = SDL_CreateSoftwareRenderer(surface);
    }
    ~SoftwareTarget() {
        if (renderer) SDL_DestroyRenderer(renderer);
        if (surface) SDL_FreeSurface(surface);
    }
    SoftwareTarget(const SoftwareTarget&) = delete;
    SoftwareTarget& operator=(const SoftwareTarget&) = delete;
};

// The game's engine on the infinite scene with `enemies` spread over the lane in front of the
// player, a few frames under way; its save lives in a scratch folder removed with it.
class CrowdScene {
  public:
    explicit CrowdScene(int enemies) {
        std::string dir = (std::filesystem::temp_directory_path() / "wavetap-crowd-XXXXXX").string();
        if (!mkdtemp(dir.data())) return;
        dir_ = dir;
        engine_ = std::make_unique<engine::Engine>();
        engine_->screenSize = {1080, 1920};
        content::SetUpGameEngine(*engine_, dir_, 7);
        scene_ = engine_->LoadSceneNow("InfiniteScene");
        if (!scene_) return;
        for (int i = 0; i < 10; ++i) engine_->Tick(1.0f / 60.0f);
        for (int i = 0; i < enemies; ++i) {
            float x = -2.4f + 4.8f * static_cast<float>(i % 10) / 9.0f;
            float z = -9.0f + 1.2f * static_cast<float>(i / 10);
            scene_->Instantiate(content::EnemyTemplate(1 + i % 8), {x, 0, z}, engine::Quat::Identity());
        }
        // A few frames so the walkers are under way.
        for (int i = 0; i < 5; ++i) engine_->Tick(1.0f / 60.0f);
    }
    ~CrowdScene() {
        engine_.reset();
        std::error_code ec;
        if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
    }
    CrowdScene(const CrowdScene&) = delete;
    CrowdScene& operator=(const CrowdScene&) = delete;

    engine::Scene* scene() const { return scene_; }

  private:
    std::string dir_;
    std::unique_ptr<engine::Engine> engine_;
    engine::Scene* scene_ = nullptr;
};

}  // namespace crowd
