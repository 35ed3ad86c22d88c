/*
 * Runs the game either in a window or without a display. StartVideo starts SDL and picks a video
 * driver, and it sets the mouse flag that RunWindow passes to PointerInput, so it belongs before
 * RunWindow. RunWindow builds window, audio, engine and renderer in that order, then loops over
 * events, input, one engine tick and presenting. RunHeadlessGame instead fills in options for
 * content::RunHeadless and can draw one final picture in memory. Both return 0 for success and
 * nonzero for failure.
 */
#include "app/WindowApp.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include "app/AppLifecycle.h"
#include "app/GameSetup.h"
#include "app/PointerInput.h"
#include "app/SceneRenderer.h"
#include "app/Screenshot.h"
#include "app/SdlAudio.h"
#include "app/SdlDevice.h"
#include "content/HeadlessRunner.h"
#include "engine/headless.h"
#include "engine/log.h"
#include "engine/ui.h"

namespace app {

namespace {
// Whether SDL turns the desktop mouse into touch events (the hint may be overridden from outside).
bool g_mouseArrivesAsTouch = true;
}  // namespace

// Returns true at the first driver that starts. On failure `why`, which may be null, gets the
// reasons of all drivers tried, joined by semicolons, so a user sees why each was turned down. The
// input hints are installed before SDL_Init so that they are in force when events begin.
bool StartVideo(std::string* why) {
    g_mouseArrivesAsTouch = PointerInput::InstallHints();
    if (SDL_Init(SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
        if (why) *why = SDL_GetError();
        return false;
    }
    // A driver named in the environment is the only one tried, and this is also how the drivers
    // skipped below can be chosen. An empty value counts as not set.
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
        // The error text is copied at once, because the next driver's attempt may overwrite it.
        reasons += std::string(name) + ": " + SDL_GetError();
    }
    if (why) *why = reasons.empty() ? "no video driver" : reasons;
    return false;
}

namespace {

struct SdlWindow {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    // The renderer goes before the window it draws to. Null checks let this clean up after a start
    // that failed halfway.
    ~SdlWindow() {
        if (renderer) SDL_DestroyRenderer(renderer);
        if (window) SDL_DestroyWindow(window);
    }
};

// pointerUp counts as touching, so the bot cannot start a press in the very frame the player lets
// go. While the player touches, the bot's back press is dropped as well; otherwise either of them
// can press back.
engine::FrameInput Merge(engine::FrameInput player, const engine::FrameInput& bot) {
    // The player's own hand wins while it touches the screen.
    if (player.pointerDown || player.pointerHeld || player.pointerUp) return player;
    player.pointerDown = bot.pointerDown;
    player.pointerUp = bot.pointerUp;
    player.pointerHeld = bot.pointerHeld;
    player.pointerPosition = bot.pointerPosition;
    player.backPressed = player.backPressed || bot.backPressed;
    return player;
}

}  // namespace

int RunWindow(const LaunchOptions& options) {
    std::string error;
    bool scratch = false;
    std::string dataDir = DataDirFor(options, &scratch, &error);
    if (dataDir.empty()) {
        std::fprintf(stderr, "wavetap: %s\n", error.c_str());
        return 1;
    }
    // Receives a path only when the folder is a scratch one; the player's own data folder is not
    // handed to it.
    ScratchFolder scratchFolder(scratch ? dataDir : std::string());
    if (scratch)
        std::printf("wavetap: the autoplayer keeps its save in the scratch folder %s\n", dataDir.c_str());
    IMG_Init(IMG_INIT_PNG);

    SdlWindow w;
    w.window =
        SDL_CreateWindow("wavetap", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.windowWidth,
                         options.windowHeight, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!w.window) {
        std::fprintf(stderr, "wavetap: cannot open a window: %s\n", SDL_GetError());
        return 1;
    }
    w.renderer = SDL_CreateRenderer(w.window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!w.renderer) w.renderer = SDL_CreateRenderer(w.window, -1, SDL_RENDERER_SOFTWARE);
    if (!w.renderer) {
        std::fprintf(stderr, "wavetap: cannot draw in the window: %s\n", SDL_GetError());
        return 1;
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(w.renderer, &info);
    // Read from the renderer that was actually made, since the software fallback does not ask for
    // vertical sync. If the query fails, the zeroed info leaves this false and the loop paces
    // itself.
    const bool vsync = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;

    // Declared before the engine, so it is destroyed after it: the engine holds only a raw
    // pointer. Without sound the game still runs.
    std::unique_ptr<SdlAudio> audio;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
        std::string why;
        audio = SdlAudio::Open(&why);
        if (!audio) engine::Log::Warning("No sound: " + why);
    } else {
        engine::Log::Warning(std::string("No sound: ") + SDL_GetError());
    }

    engine::Engine engine;
    SetUpGame(engine, dataDir, SeedFor(options));
    engine.SetDevice(std::make_unique<SdlDevice>());
    if (audio) engine.SetAudio(audio.get());
    SceneRenderer renderer(w.renderer);
    engine.SetRenderer(&renderer);

    PointerInput input(g_mouseArrivesAsTouch);
    AppLifecycle life(engine);
    life.InstallEventWatch();

    auto updateScreen = [&] {
        int pw = 0, ph = 0, ww = 0, wh = 0;
        // Output size is in pixels, window size in window units. On a display scaled by two, a 400
        // x 800 window has an 800 x 1600 output, and the input code is given both.
        SDL_GetRendererOutputSize(w.renderer, &pw, &ph);
        SDL_GetWindowSize(w.window, &ww, &wh);
        engine.screenSize = {static_cast<float>(pw), static_cast<float>(ph)};
        input.SetScreen(engine.screenSize, {static_cast<float>(ww), static_cast<float>(wh)});
    };
    updateScreen();

    if (!LoadFirstScene(engine)) {
        std::fprintf(stderr, "wavetap: no scene to start\n");
        return 1;
    }
    Autoplayer bot;
    if (options.bot) bot = MakeBot(engine, options.continueGame);

    const Uint64 freq = SDL_GetPerformanceFrequency();
    const Uint64 start = SDL_GetPerformanceCounter();
    Uint64 last = start;
    bool running = true;
    bool shotWritten = false;
    while (running) {
        Uint64 frameStart = SDL_GetPerformanceCounter();
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            if (e.type == SDL_QUIT) {
                running = false;
            } else if (e.type == SDL_WINDOWEVENT) {
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                    // The release of a held pointer may never arrive once the focus is gone, so it
                    // is let go here.
                    input.Release();
                    life.OnFocusLost();
                } else if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                    updateScreen();
                }
            } else if (e.type == SDL_APP_WILLENTERBACKGROUND) {
                input.Release();  // saved and paused already, in the event watch
            } else if (e.type == SDL_APP_DIDENTERFOREGROUND) {
                last = SDL_GetPerformanceCounter();  // the time away is not a frame
            } else {
                input.Handle(e);
            }
        }
        updateScreen();

        Uint64 now = SDL_GetPerformanceCounter();
        float dt = static_cast<float>(static_cast<double>(now - last) / static_cast<double>(freq));
        last = now;
        engine::FrameInput in = input.TakeFrame();
        {
            // SDL may call an event watch from another thread, so the bot, the tick and FrameDone
            // run under one lock. The block ends before presenting, so the lock is not held while
            // waiting for vertical sync.
            std::lock_guard<std::recursive_mutex> guard(life.engineLock());
            if (bot) in = Merge(in, bot(engine));
            // Read before Tick, so FrameDone learns whether a switch was waiting when the frame
            // began, not what Tick left behind.
            bool switching = engine.SceneSwitchPending();
            engine.Tick(dt, in);
            life.FrameDone(switching);
        }
        if (engine.QuitRequested()) running = false;
        double elapsed = static_cast<double>(SDL_GetPerformanceCounter() - start) / static_cast<double>(freq);
        if (options.seconds && elapsed >= *options.seconds) running = false;
        // True just in the last frame, whatever ended the loop. The picture is taken before
        // SDL_RenderPresent because the back buffer's contents are undefined afterwards.
        if (!running && !options.screenshot.empty()) {
            std::string why;
            if (SaveScreenshot(w.renderer, options.screenshot, &why))
                shotWritten = true;
            else
                std::fprintf(stderr, "wavetap: screenshot not written: %s\n", why.c_str());
        }
        SDL_RenderPresent(w.renderer);
        if (!vsync) {
            // Without vertical sync, a frame every sixtieth of a second is plenty.
            double took =
                static_cast<double>(SDL_GetPerformanceCounter() - frameStart) / static_cast<double>(freq);
            // A frame that took 6 ms leaves 10.67 ms, cut to a delay of 10.
            if (took < 1.0 / 60) SDL_Delay(static_cast<Uint32>((1.0 / 60 - took) * 1000));
        }
    }
    life.Quit();
    // The scene renderer was declared after the engine and is destroyed before it, so the engine
    // must let go of it first. life.Quit() above still runs with renderer and audio attached.
    engine.SetRenderer(nullptr);
    engine.SetAudio(nullptr);
    if (!options.screenshot.empty() && !shotWritten) return 1;
    return 0;
}

// Defaults to 60 seconds and seed 1, so runs without a given seed share the same one. Of several
// difficulties, the first is used.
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
        // Captures `code` and `options` by reference, which holds because RunHeadless is called
        // below while both are still in scope.
        h.afterLastFrame = [&](engine::Engine& engine) {
            if (!engine.activeScene()) return;
            // No display, but SDL can still draw into memory with its software renderer.
            IMG_Init(IMG_INIT_PNG);
            const int w = options.windowWidth, ht = options.windowHeight;
            SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, w, ht, 32, SDL_PIXELFORMAT_ARGB8888);
            SDL_Renderer* soft = target ? SDL_CreateSoftwareRenderer(target) : nullptr;
            // Keeps the reason for a failed surface or renderer; SaveScreenshot replaces it if the
            // failure comes later.
            std::string why = SDL_GetError();
            if (soft) {
                engine.screenSize = {static_cast<float>(w), static_cast<float>(ht)};
                {
                    // The inner block ends the scene renderer before the SDL renderer it draws
                    // with is destroyed. The surface is freed last, as the software renderer draws
                    // into it.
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
    // A failure of the run itself takes precedence over a missing screenshot.
    return run ? run : code;
}

}  // namespace app
