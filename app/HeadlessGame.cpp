#include "app/HeadlessGame.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <string>

#include "app/GameSetup.h"
#include "app/SceneRenderer.h"
#include "app/Screenshot.h"
#include "content/HeadlessRunner.h"
#include "engine/engine.h"

namespace app {

int RunHeadlessGame(const LaunchOptions& options) {
    std::string error;
    content::HeadlessOptions h;
    h.bot = options.bot;
    h.continueGame = options.continueGame;
    h.seconds = options.seconds.value_or(60.0f);
    h.seed = options.seed.value_or(1);
    if (!options.difficulties.empty()) h.difficulty = options.difficulties.front();
    if (options.tapInterval) h.tapInterval = *options.tapInterval;
    // Without --data-dir the run keeps its save in a scratch folder: a new game here must not
    // overwrite the player's own progress.
    h.dataDir = options.dataDir.empty() ? MakeScratchDataDir(&error) : ResolveDataDir(options, &error);
    if (h.dataDir.empty()) {
        std::fprintf(stderr, "wavetap: %s\n", error.c_str());
        return 1;
    }
    ScratchFolder scratchFolder(options.dataDir.empty() ? h.dataDir : std::string());
    if (options.dataDir.empty())
        std::fprintf(stderr, "wavetap: the headless run keeps its save in the scratch folder %s\n",
                     h.dataDir.c_str());

    int code = 0;
    if (!options.screenshot.empty()) {
        h.afterLastFrame = [&](engine::Engine& engine) {
            if (!engine.activeScene()) return;
            // No display, but SDL can still draw into memory with its software renderer.
            IMG_Init(IMG_INIT_PNG);
            const int w = options.windowWidth, ht = options.windowHeight;
            SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, w, ht, 32, SDL_PIXELFORMAT_ARGB8888);
            SDL_Renderer* soft = target ? SDL_CreateSoftwareRenderer(target) : nullptr;
            std::string why = SDL_GetError();
            if (soft) {
                engine.screenSize = {static_cast<float>(w), static_cast<float>(ht)};
                {
                    SceneRenderer renderer(soft);
                    renderer.Render(*engine.activeScene());
                    if (!SaveScreenshot(soft, options.screenshot, &why)) code = 1;
                }
                SDL_DestroyRenderer(soft);
            } else {
                code = 1;
            }
            if (code) std::fprintf(stderr, "wavetap: screenshot not written: %s\n", why.c_str());
            if (target) SDL_FreeSurface(target);
        };
    }
    int run = content::RunHeadless(h);
    return run ? run : code;
}

}  // namespace app
