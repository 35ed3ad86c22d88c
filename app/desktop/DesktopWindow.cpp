/*
 * Opens SDL's video on a display and runs two blocking loops over it, one for live play and one
 * for a recorded game. StartVideo has to succeed first, since both loops create their windows on
 * the driver it brought up, and it also stores the mouse-as-touch answer that RunWindow hands to
 * the session. Each loop drains SDL's events, measures the real time since its last pass, lets a
 * clock turn that into due game frames, and then either presents or sleeps. Messages go to stderr,
 * so stdout holds nothing but the results line printed at the end.
 */
#include "app/desktop/DesktopWindow.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>
#include <optional>

#include "app/FrameRate.h"
#include "app/GameSession.h"
#include "app/GameSetup.h"
#include "app/PointerInput.h"
#include "app/SceneRenderer.h"
#include "app/Screenshot.h"
#include "app/SdlAudio.h"
#include "content/ReplayPlayback.h"
#include "engine/frameclock.h"

namespace app {

namespace {
// Whether SDL turns the desktop mouse into touch events (the hint may be overridden from outside).
bool g_mouseArrivesAsTouch = true;
}  // namespace

bool StartVideo(std::string* why) {
    // Done before SDL_Init so the hints are in place when SDL starts. The answer is kept for
    // RunWindow, which passes it to the session.
    g_mouseArrivesAsTouch = PointerInput::InstallHints();
    // Video is left out here, so that below each driver can be tried, and can fail, on its own
    // without taking events and timers down.
    if (SDL_Init(SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
        if (why) *why = SDL_GetError();
        return false;
    }
    // A driver named from outside gets one attempt and no fallback, which is how a test can still
    // ask for offscreen or dummy.
    const char* forced = SDL_getenv("SDL_VIDEODRIVER");
    if (forced && *forced) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
        if (why) *why = SDL_GetError();
        return false;
    }
    // Collects one entry per driver skipped or failed, such as "x11: DISPLAY not set; wayland:
    // WAYLAND_DISPLAY not set", so the caller can say why there is no display.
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
        // The hint narrows the next SDL_InitSubSystem to this one driver. Without it SDL would
        // choose for itself and could settle on one of those skipped above.
        SDL_SetHint(SDL_HINT_VIDEODRIVER, name);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
        if (!reasons.empty()) reasons += "; ";
        reasons += std::string(name) + ": " + SDL_GetError();
    }
    if (why) *why = reasons.empty() ? "no video driver" : reasons;
    return false;
}

namespace {

// With no frame due (a display faster than 60 Hz, or no vertical sync), the loop sleeps until one is.
void WaitFor(double seconds) {
    // The cast drops the fraction, so 0.0167 s sleeps 16 ms and the loop polls through the
    // remainder instead of asking to sleep past the frame. Half a millisecond or less is not slept
    // at all.
    if (seconds > 0.0005) SDL_Delay(static_cast<Uint32>(seconds * 1000));
}

double SecondsBetween(Uint64 from, Uint64 to) {
    // Counter ticks have no fixed unit, hence the division by the frequency: 500,000 ticks at
    // 10,000,000 a second are 0.05 s. The subtraction is unsigned, so `from` must be the earlier
    // reading.
    return static_cast<double>(to - from) / static_cast<double>(SDL_GetPerformanceFrequency());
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
    // Declared before the session, so it is destroyed after it, on the early return below too. It
    // gets the path only when DataDirFor marked the folder as scratch; a player's own data folder
    // is never handed to it.
    ScratchFolder scratchFolder(scratch ? dataDir : std::string());
    // stdout carries only the results line.
    if (scratch)
        std::fprintf(stderr, "wavetap: the autoplayer keeps its save in the scratch folder %s\n",
                     dataDir.c_str());

    std::unique_ptr<GameSession> game = GameSession::Open(options, dataDir, g_mouseArrivesAsTouch, &error);
    if (!game) {
        std::fprintf(stderr, "wavetap: %s\n", error.c_str());
        return 1;
    }

    FrameRateMeter meter;
    const Uint64 start = SDL_GetPerformanceCounter();
    Uint64 last = start;
    bool running = true;
    bool shotWritten = false;
    while (running) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            if (e.type == SDL_QUIT) {
                running = false;
            } else if (e.type == SDL_APP_DIDENTERFOREGROUND) {
                game->Resume();  // the time away is not a frame
                last = SDL_GetPerformanceCounter();
            } else {
                game->Handle(e);
            }
        }
        const Uint64 now = SDL_GetPerformanceCounter();
        // Once a quit event has arrived no further game time is played, so `played` is 0 and
        // nothing more is presented.
        const int played = running ? game->Step(SecondsBetween(last, now)) : 0;
        last = now;
        if (game->QuitRequested()) running = false;
        // This limit counts real time since the loop began, not frames played. Without `--seconds`
        // the loop runs until the window or the game asks to quit.
        if (options.seconds && SecondsBetween(start, SDL_GetPerformanceCounter()) >= *options.seconds)
            running = false;
        // Taken on the last pass and before Present, because SDL does not keep the back buffer's
        // contents once it has been presented.
        if (!running && !options.screenshot.empty()) {
            std::string why;
            if (SaveScreenshot(game->renderer(), options.screenshot, &why))
                shotWritten = true;
            else
                std::fprintf(stderr, "wavetap: screenshot not written: %s\n", why.c_str());
        }
        if (played > 0) {
            game->Present();
            // Only passes that presented something count, so the idle passes of a fast display do
            // not inflate the rate.
            meter.Frame(SecondsBetween(start, SDL_GetPerformanceCounter()));
        } else if (running) {
            WaitFor(game->UntilNextFrame());
        }
    }
    if (options.frameRate)
        std::fprintf(stderr, "wavetap: %s, drawn by the %s renderer at %dx%d\n", meter.Summary().c_str(),
                     game->rendererDescription().c_str(), options.windowWidth, options.windowHeight);
    const std::string results = game->Quit();
    if (!game->replayPath().empty())
        std::fprintf(stderr, "wavetap: this game's replay is %s\n", game->replayPath().c_str());
    // The session is gone before the results line appears, so whoever waits for that line finds it
    // already closed. The replay path had to be read before this.
    game.reset();
    std::cout << results << std::endl;
    // A screenshot that was asked for but not written fails the run, even though the game itself
    // played through.
    if (!options.screenshot.empty() && !shotWritten) return 1;
    return 0;
}

int RunReplayWindow(const LaunchOptions& options) {
    std::string error;
    std::optional<content::Replay> replay = content::LoadReplay(options.replay, &error);
    if (!replay) {
        std::fprintf(stderr, "wavetap: %s\n", error.c_str());
        return 2;
    }
    const std::string dataDir = MakeScratchDataDir(&error);
    if (dataDir.empty()) {
        std::fprintf(stderr, "wavetap: %s\n", error.c_str());
        return 1;
    }
    ScratchFolder scratchFolder(dataDir);
    IMG_Init(IMG_INIT_PNG);
    // Copied out now because the replay is moved into the playback below, while these two are
    // needed for the comparison after the last frame.
    const bool ended = replay->ended;
    const std::string recordedResults = replay->results;
    // The window is the recorded canvas, pixel for pixel, so the game lays itself out as it did.
    engine::Vec2 shown = replay->start.screen;
    SDL_Window* window = SDL_CreateWindow("wavetap replay", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          static_cast<int>(shown.x), static_cast<int>(shown.y), 0);
    if (!window) {
        std::fprintf(stderr, "wavetap: cannot open a window: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Renderer* sdl = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    // The fallback has no vertical sync, so there the pace comes from the frame clock and WaitFor
    // alone.
    if (!sdl) sdl = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!sdl) {
        std::fprintf(stderr, "wavetap: cannot draw in the window: %s\n", SDL_GetError());
        SDL_DestroyWindow(window);
        return 1;
    }
    std::unique_ptr<SdlAudio> audio;
    // Sound is optional: if the subsystem does not start, `audio` stays null and the replay runs
    // without it.
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) audio = SdlAudio::Open(&error);

    int code = 0;
    {
        // The playback and the scene renderer live in this inner block so that both are destroyed
        // before the audio, SDL renderer and window they use.
        content::ReplayPlayback play(std::move(*replay));
        if (!play.Start(dataDir, &error)) {
            std::fprintf(stderr, "wavetap: %s: %s\n", options.replay.c_str(), error.c_str());
            code = 1;
        } else {
            engine::Engine& engine = play.engine();
            if (audio) engine.SetAudio(audio.get());
            SceneRenderer renderer(sdl);
            engine.SetRenderer(&renderer);
            std::fprintf(stderr, "wavetap: replaying %s: Space pauses, 4 plays four times as fast\n",
                         options.replay.c_str());
            engine::FrameClock clock;
            bool paused = false, fast = false, running = true, told = false;
            auto apply = [&] {
                std::string title = "wavetap replay";
                if (paused) title += " (paused)";
                if (fast) title += " x4";
                SDL_SetWindowTitle(window, title.c_str());
                // Pause wins over fast, yet `fast` is remembered: pressing 4 while paused changes
                // the title at once and the speed when Space is pressed again.
                clock.SetSpeed(paused ? 0 : fast ? 4 : 1);
            };
            apply();
            Uint64 last = SDL_GetPerformanceCounter();
            while (running) {
                SDL_Event e;
                while (SDL_PollEvent(&e)) {
                    if (e.type == SDL_QUIT) {
                        running = false;
                    } else if (e.type == SDL_KEYDOWN && e.key.repeat == 0) {
                        if (e.key.keysym.sym == SDLK_SPACE) paused = !paused;
                        if (e.key.keysym.sym == SDLK_4 || e.key.keysym.sym == SDLK_KP_4) fast = !fast;
                        apply();
                    }
                }
                const Uint64 now = SDL_GetPerformanceCounter();
                const int due = clock.Advance(SecondsBetween(last, now));
                last = now;
                // At four times the speed several frames can be due in one pass; the loop stops at
                // the recording's end even if more are due.
                for (int i = 0; i < due && !play.Done(); ++i) play.Step();
                if (!play.drift().empty() && !told) {
                    std::fprintf(stderr, "wavetap: the replay drifts from the recording at %s\n",
                                 play.drift().c_str());
                    told = true;
                }
                // The recorded game may change its screen size on the way, and the window follows
                // to stay pixel for pixel.
                if (!(engine.screenSize == shown)) {
                    shown = engine.screenSize;
                    SDL_SetWindowSize(window, static_cast<int>(shown.x), static_cast<int>(shown.y));
                }
                if (play.Done()) running = false;
                if (due > 0)
                    SDL_RenderPresent(sdl);
                else if (running)
                    WaitFor(clock.UntilNext());
            }
            // Read before Finish, to tell a replay that reached its end from one whose window was
            // closed early.
            const bool whole = play.Done();
            // The scene renderer is declared after the playback and so destroyed before it; the
            // engine must drop its pointer first.
            engine.SetRenderer(nullptr);
            const std::string results = play.Finish();
            engine.SetAudio(nullptr);
            std::cout << results << std::endl;
            // Closed before its end, there is nothing to compare.
            if (whole && !play.drift().empty()) {
                // Drift was already reported in the loop, so only the exit code is set and the
                // results are not compared as well.
                code = 1;
            } else if (whole && ended && results != recordedResults) {
                // Results are compared only when the recording itself ran to its end; otherwise it
                // has no final line to match.
                std::fprintf(
                    stderr, "wavetap: the replay ends differently from the recording, which ended with\n%s\n",
                    recordedResults.c_str());
                code = 1;
            }
        }
    }
    audio.reset();
    SDL_DestroyRenderer(sdl);
    SDL_DestroyWindow(window);
    return code;
}

}  // namespace app
