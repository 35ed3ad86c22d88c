/*
 * Prepares what a run needs before its first frame. DataDirFor chooses between a scratch folder
 * and the lasting one, SetUpGame builds the game over that folder with the seed, and
 * LoadFirstScene and MakeBot then work on the engine so prepared. Failures come back as an empty
 * string or false, not as exceptions.
 */
#include "app/GameSetup.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <system_error>

#include "content/Autoplayer.h"
#include "content/HeadlessRunner.h"

namespace app {

std::string ResolveDataDir(const LaunchOptions& options, std::string* error) {
    std::string dir = options.dataDir;
    if (dir.empty()) {
        if (char* pref = SDL_GetPrefPath("wavetap", "wavetap")) {
            dir = pref;
            SDL_free(pref);
        } else {
            if (error) *error = std::string("no per-user data folder: ") + SDL_GetError();
            return {};
        }
    }
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    // A folder that already exists is no error. The system's message is added only when there is
    // one.
    if (ec || !std::filesystem::is_directory(dir, ec)) {
        if (error) *error = "cannot use data folder " + dir + (ec ? ": " + ec.message() : std::string());
        return {};
    }
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    // Trailing slashes are gone by now: "save//" becomes "save", while a lone "/" is kept.
    return dir;
}

std::string MakeScratchDataDir(std::string* error) {
    std::error_code ec;
    std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    if (ec) base = "/tmp";
    std::string pattern = (base / "wavetap-run-XXXXXX").string();
    // mkdtemp replaces the X's in place and creates the folder, so pattern is then the finished
    // path.
    if (!mkdtemp(pattern.data())) {
        if (error) *error = "cannot make a scratch data folder under " + base.string();
        return {};
    }
    return pattern;
}

ScratchFolder::~ScratchFolder() {
    if (path.empty()) return;
    // Taking the error code keeps remove_all from throwing out of a destructor; a folder that
    // cannot be removed is left behind.
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
}

std::string DataDirFor(const LaunchOptions& options, bool* scratch, std::string* error) {
    *scratch = options.dataDir.empty() && options.bot;
    return *scratch ? MakeScratchDataDir(error) : ResolveDataDir(options, error);
}

uint64_t SeedFor(const LaunchOptions& options) {
    if (options.seed) return *options.seed;
    return static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}

void SetUpGame(engine::Engine& engine, const std::string& dataDir, uint64_t seed) {
    content::SetUpGameEngine(engine, dataDir, seed);
}

bool LoadFirstScene(engine::Engine& engine) {
    const auto& scenes = engine.Scenes();
    if (scenes.empty()) return false;
    // The lowest build index wins, wherever it stands in the list.
    auto first = std::min_element(
        scenes.begin(), scenes.end(),
        [](const engine::SceneInfo& a, const engine::SceneInfo& b) { return a.buildIndex < b.buildIndex; });
    std::string name = first->name;
    return engine.LoadSceneNow(name) != nullptr;
}

Autoplayer MakeBot(engine::Engine& engine, bool continueGame) {
    content::AutoplayerOptions o;
    o.continueGame = continueGame;
    o.progress = [&engine](const std::string& line) {
        std::fprintf(stderr, "[bot %7.2fs] %s\n", engine.time().unscaledTime, line.c_str());
    };
    // std::function needs something it can copy, so the autoplayer is shared: every copy of the
    // answer continues the same one. It holds the engine by reference, and the engine must outlive
    // it.
    auto bot = std::make_shared<content::Autoplayer>(engine, o);
    return [bot](engine::Engine&) { return bot->NextInput(); };
}

}  // namespace app
