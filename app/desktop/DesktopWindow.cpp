#include "app/desktop/DesktopWindow.h"

#include <SDL.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include "app/FrameRate.h"
#include "app/GameSession.h"
#include "app/GameSetup.h"
#include "app/PointerInput.h"
#include "app/Screenshot.h"

namespace app {

namespace {
// Whether SDL turns the desktop mouse into touch events (the hint may be overridden from outside).
bool g_mouseArrivesAsTouch = true;
}  // namespace

bool StartVideo(std::string* why) {
    g_mouseArrivesAsTouch = PointerInput::InstallHints();
    if (SDL_Init(SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
        if (why) *why = SDL_GetError();
        return false;
    }
    const char* forced = SDL_getenv("SDL_VIDEODRIVER");
    if (forced && *forced) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
        if (why) *why = SDL_GetError();
        return false;
    }
    std::string reasons;
    for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
        const char* name = SDL_GetVideoDriver(i);
        // These draw nowhere a player could see; they are only for tests that ask for them.
        if (!std::strcmp(name, "offscreen") || !std::strcmp(name, "dummy") || !std::strcmp(name, "evdev"))
            continue;
        // A desktop session names its display; probing one that is not there only adds noise.
        if (!std::strcmp(name, "x11") && !SDL_getenv("DISPLAY")) {
            reasons += std::string(reasons.empty() ? "" : "; ") + "x11: DISPLAY not set";
            continue;
        }
        if (!std::strcmp(name, "wayland") && !SDL_getenv("WAYLAND_DISPLAY")) {
            reasons += std::string(reasons.empty() ? "" : "; ") + "wayland: WAYLAND_DISPLAY not set";
            continue;
        }
        SDL_SetHint(SDL_HINT_VIDEODRIVER, name);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
        if (!reasons.empty()) reasons += "; ";
        reasons += std::string(name) + ": " + SDL_GetError();
    }
    if (why) *why = reasons.empty() ? "no video driver" : reasons;
    return false;
}

int RunWindow(const LaunchOptions& options) {
    std::string error;
    bool scratch = false;
    std::string dataDir = DataDirFor(options, &scratch, &error);
    if (dataDir.empty()) {
        std::fprintf(stderr, "wavetap: %s\n", error.c_str());
        return 1;
    }
    ScratchFolder scratchFolder(scratch ? dataDir : std::string());
    if (scratch)
        std::printf("wavetap: the autoplayer keeps its save in the scratch folder %s\n", dataDir.c_str());

    std::unique_ptr<GameSession> game = GameSession::Open(options, dataDir, g_mouseArrivesAsTouch, &error);
    if (!game) {
        std::fprintf(stderr, "wavetap: %s\n", error.c_str());
        return 1;
    }

    FrameRateMeter meter;
    const Uint64 freq = SDL_GetPerformanceFrequency();
    const Uint64 start = SDL_GetPerformanceCounter();
    Uint64 last = start;
    bool running = true;
    bool shotWritten = false;
    while (running) {
        Uint64 frameStart = SDL_GetPerformanceCounter();
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            if (e.type == SDL_QUIT)
                running = false;
            else if (e.type == SDL_APP_DIDENTERFOREGROUND)
                last = SDL_GetPerformanceCounter();  // the time away is not a frame
            else
                game->Handle(e);
        }
        Uint64 now = SDL_GetPerformanceCounter();
        float dt = static_cast<float>(static_cast<double>(now - last) / static_cast<double>(freq));
        last = now;
        game->Step(dt);
        if (game->QuitRequested()) running = false;
        double elapsed = static_cast<double>(SDL_GetPerformanceCounter() - start) / static_cast<double>(freq);
        if (options.seconds && elapsed >= *options.seconds) running = false;
        if (!running && !options.screenshot.empty()) {
            std::string why;
            if (SaveScreenshot(game->renderer(), options.screenshot, &why))
                shotWritten = true;
            else
                std::fprintf(stderr, "wavetap: screenshot not written: %s\n", why.c_str());
        }
        game->Present();
        meter.Frame(static_cast<double>(SDL_GetPerformanceCounter() - start) / static_cast<double>(freq));
        if (!game->vsync()) {
            // Without vertical sync, a frame every sixtieth of a second is plenty.
            double took =
                static_cast<double>(SDL_GetPerformanceCounter() - frameStart) / static_cast<double>(freq);
            if (took < 1.0 / 60) SDL_Delay(static_cast<Uint32>((1.0 / 60 - took) * 1000));
        }
    }
    if (options.frameRate)
        std::fprintf(stderr, "wavetap: %s, drawn by the %s renderer at %dx%d\n", meter.Summary().c_str(),
                     game->rendererDescription().c_str(), options.windowWidth, options.windowHeight);
    game->Quit();
    game.reset();
    if (!options.screenshot.empty() && !shotWritten) return 1;
    return 0;
}

}  // namespace app
