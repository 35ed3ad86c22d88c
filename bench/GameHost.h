// A game engine with the game's scenes registered, as the game sets them up, its save in a scratch
// folder that goes with it and its log kept quiet: what the scene benchmarks build and end.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "content/HeadlessRunner.h"
#include "engine/engine.h"
#include "engine/log.h"

namespace bench {

class GameHost {
  public:
    // folderPrefix names the scratch folder in the temporary directory, so a stray one says who left it.
    explicit GameHost(const char* folderPrefix) {
        std::string dir =
            (std::filesystem::temp_directory_path() / (std::string(folderPrefix) + "-XXXXXX")).string();
        if (!mkdtemp(dir.data())) return;
        dir_ = dir;
        previousSink_ = engine::Log::SetSink({});
        engine_ = std::make_unique<engine::Engine>();
        engine_->screenSize = {1080, 1920};
        content::SetUpGameEngine(*engine_, dir_, 1);
    }
    ~GameHost() {
        engine_.reset();
        engine::Log::SetSink(std::move(previousSink_));
        std::error_code ec;
        if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
    }
    GameHost(const GameHost&) = delete;
    GameHost& operator=(const GameHost&) = delete;

    // Null when the scratch folder could not be made.
    engine::Engine* engine() const { return engine_.get(); }

  private:
    std::string dir_;
    engine::Log::Sink previousSink_;
    std::unique_ptr<engine::Engine> engine_;
};

}  // namespace bench
