/*
 * Runs the game or a recorded replay with no window and can save a frame as a PNG. Each entry
 * point turns LaunchOptions into the content runner's own options, gives it a data folder, hangs a
 * screenshot callback on it if one is asked for, and makes an exit code of the result. Both
 * callbacks go through DrawToPng, which paints the active scene into a memory surface. They
 * capture locals by reference, so they are good only while the run call is on the stack.
 */
#include "app/HeadlessGame.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <string>

#include "app/GameSetup.h"
#include "app/SceneRenderer.h"
#include "app/Screenshot.h"
#include "content/HeadlessRunner.h"
#include "content/ReplayPlayback.h"
#include "engine/engine.h"

namespace app {

bool DrawToPng(engine::Engine& engine, const std::string& file, std::string* why) {
    if (!engine.activeScene()) {
        if (why) *why = "no scene to draw";
        return false;
    }
    // No display, but SDL can still draw into memory with its software renderer.
    IMG_Init(IMG_INIT_PNG);
    const int w = static_cast<int>(engine.screenSize.x), ht = static_cast<int>(engine.screenSize.y);
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, w, ht, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* soft = target ? SDL_CreateSoftwareRenderer(target) : nullptr;
    bool ok = false;
    // Filled in before the outcome is known: if either creation failed, this is the reason the
    // caller gets, since SaveScreenshot is then not reached.
    if (why) *why = SDL_GetError();
    if (soft) {
        {
            // The inner block ends the SceneRenderer before its SDL renderer is destroyed, and the
            // surface that renderer draws on goes last.
            SceneRenderer renderer(soft);
            renderer.Render(*engine.activeScene());
            ok = SaveScreenshot(soft, file, why);
        }
        SDL_DestroyRenderer(soft);
    }
    if (target) SDL_FreeSurface(target);
    return ok;
}

int RunReplayHeadless(const LaunchOptions& options) {
    std::string error;
    const std::string dataDir = MakeScratchDataDir(&error);
    if (dataDir.empty()) {
        std::fprintf(stderr, "wavetap: %s\n", error.c_str());
        return 1;
    }
    ScratchFolder scratchFolder(dataDir);
    content::ReplayRunOptions r;
    r.dataDir = dataDir;
    if (options.screenshotAt) {
        r.shotSeconds = *options.screenshotAt;
        r.atShot = [&](engine::Engine& engine) {
            std::string why;
            if (DrawToPng(engine, options.screenshotAtFile, &why)) return true;
            std::fprintf(stderr, "wavetap: screenshot not written: %s\n", why.c_str());
            return false;
        };
    }
    return content::RunReplay(options.replay, r);
}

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
    // The guard gets the folder only when it was made here; a folder named by --data-dir is never
    // handed to it.
    ScratchFolder scratchFolder(options.dataDir.empty() ? h.dataDir : std::string());
    if (options.dataDir.empty())
        std::fprintf(stderr, "wavetap: the headless run keeps its save in the scratch folder %s\n",
                     h.dataDir.c_str());

    int code = 0;
    if (!options.screenshot.empty()) {
        h.afterLastFrame = [&](engine::Engine& engine) {
            if (!engine.activeScene()) return;
            // DrawToPng sizes its surface from screenSize, so this decides the picture's
            // dimensions: options of 540 by 960 give a PNG of 540 by 960.
            engine.screenSize = {static_cast<float>(options.windowWidth),
                                 static_cast<float>(options.windowHeight)};
            std::string why;
            if (!DrawToPng(engine, options.screenshot, &why)) {
                code = 1;
                std::fprintf(stderr, "wavetap: screenshot not written: %s\n", why.c_str());
            }
        };
    }
    int run = content::RunHeadless(h);
    // A failed run keeps its own code; a good run still returns 1 if the screenshot could not be
    // written.
    return run ? run : code;
}

}  // namespace app
