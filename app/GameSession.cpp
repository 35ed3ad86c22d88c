/*
 * Builds the windowed game in order of need: window, renderer, sound, engine, input, play session,
 * lifecycle, recorder, and only then the first scene. After that SDL's events go to the pointer or
 * the lifecycle, and Step turns elapsed time into whole frames, each given its merged input under
 * the engine lock. Quit closes the recording with the results, and the destructor takes the parts
 * down so that nothing outlives what it points to.
 */
#include "app/GameSession.h"

#include <SDL_image.h>

#include <filesystem>
#include <mutex>
#include <system_error>

#include "app/RendererChoice.h"
#include "app/SdlDevice.h"
#include "engine/log.h"

namespace app {

namespace {

// The autoplayer's pointer is taken whole or not at all, so one frame never mixes two hands. While
// the player touches, the autoplayer's back press is dropped as well; otherwise a back press from
// either counts.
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

// Where the window's game is recorded: --record's file, else the newest place of the data folder's
// ring of last games (none for the autoplayer's scratch folder, which goes with the run).
std::string RecordPath(const LaunchOptions& options, engine::Storage& storage) {
    if (!options.record.empty()) {
        std::error_code ec;
        std::filesystem::path p = std::filesystem::absolute(options.record, ec);
        // If the path cannot be made absolute, the option is used as it was typed.
        return ec ? options.record : p.string();
    }
    if (options.dataDir.empty() && options.bot) return {};
    std::string why;
    std::string path = content::StartLastGameRing(storage, &why);
    if (path.empty()) engine::Log::Warning("This game is not recorded: " + why);
    return path;
}

}  // namespace

std::unique_ptr<GameSession> GameSession::Open(const LaunchOptions& options, const std::string& dataDir,
                                               bool mouseArrivesAsTouch, std::string* error,
                                               const SetUpHook& setUp) {
    // On failure the half-built session is destroyed as Open returns, so the destructor has to
    // cope with members that are still null.
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return std::unique_ptr<GameSession>();
    };
    IMG_Init(IMG_INIT_PNG);
    std::unique_ptr<GameSession> s(new GameSession());
    s->window_ =
        SDL_CreateWindow("wavetap", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.windowWidth,
                         options.windowHeight, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!s->window_) return fail(std::string("cannot open a window: ") + SDL_GetError());
    ChosenRenderer chosen = ChooseRenderer(s->window_, options.renderer);
    s->renderer_ = chosen.renderer;
    s->rendererDescription_ = chosen.description;
    if (!s->renderer_) return fail(std::string("cannot draw in the window: ") + SDL_GetError());
    SDL_RendererInfo info{};
    // If this query fails, info stays zeroed and vsync_ comes out false.
    SDL_GetRendererInfo(s->renderer_, &info);
    // The software renderer does not wait for the display, whatever it reports.
    s->vsync_ = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0 && (info.flags & SDL_RENDERER_SOFTWARE) == 0;

    // Sound is optional: either failure only logs a warning and leaves audio_ null, and the game
    // goes on without it.
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
        std::string why;
        s->audio_ = SdlAudio::Open(&why);
        if (!s->audio_) engine::Log::Warning("No sound: " + why);
    } else {
        engine::Log::Warning(std::string("No sound: ") + SDL_GetError());
    }

    s->engine_ = std::make_unique<engine::Engine>();
    engine::Engine& engine = *s->engine_;
    // The same seed goes to the game set-up, the play session and the recorder. Calling SeedFor
    // again could give another value, as it may read the clock.
    const uint64_t seed = SeedFor(options);
    SetUpGame(engine, dataDir, seed);
    engine.SetDevice(std::make_unique<SdlDevice>());
    // The engine gets a bare pointer here and for the scene renderer below; the session stays the
    // owner and takes both back in its destructor.
    if (s->audio_) engine.SetAudio(s->audio_.get());
    engine.safeArea = {static_cast<float>(options.safeTop), static_cast<float>(options.safeBottom)};
    // Runs before engine.storage() is used for the recording, so a storage wrapped by the hook is
    // the one the recording path is drawn from.
    if (setUp) setUp(engine);
    s->sceneRenderer_ = std::make_unique<SceneRenderer>(s->renderer_);
    engine.SetRenderer(s->sceneRenderer_.get());

    s->input_ = std::make_unique<PointerInput>(mouseArrivesAsTouch);
    s->play_ = std::make_unique<content::PlaySession>(engine, seed);
    s->life_ = std::make_unique<AppLifecycle>(*s->play_);
    // Uses the play session, the lifecycle's lock and the input, so all three must exist by now.
    // It also gives the game its size before the first scene loads.
    s->UpdateScreen();
    // The game is recorded from its first frame, with the save file as it is before any scene reads it.
    const std::string recordPath = RecordPath(options, engine.storage());
    if (!recordPath.empty()) {
        s->recorder_ = std::make_unique<content::ReplayRecorder>(engine, recordPath, seed);
        s->play_->SetRecorder(s->recorder_.get());
    }
    s->life_->InstallEventWatch();

    if (!LoadFirstScene(engine)) return fail("no scene to start");
    if (options.bot) s->bot_ = MakeBot(engine, options.continueGame);
    return s;
}

// The order matters throughout, and the null tests serve sessions whose Open stopped early. Each
// user goes before the thing it uses.
GameSession::~GameSession() {
    // The autoplayer and the lifecycle hold the engine; the engine holds the renderer and sound.
    bot_ = nullptr;
    life_.reset();
    // The play session lets go of the recorder before the recorder is freed, so it never holds a
    // dead pointer.
    if (play_) play_->SetRecorder(nullptr);
    recorder_.reset();
    play_.reset();
    input_.reset();
    if (engine_) {
        // The engine must forget the renderer and the sound first, because it is destroyed between
        // the two and owns neither.
        engine_->SetRenderer(nullptr);
        engine_->SetAudio(nullptr);
    }
    sceneRenderer_.reset();
    engine_.reset();
    audio_.reset();
    // SDL's renderer goes after the scene renderer that draws with it, and before the window it
    // belongs to.
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
}

// Reads two sizes that differ on high-density displays: a 400 by 800 window may have a drawable of
// 800 by 1600 pixels. The game is laid out in pixels, while the input gets both sizes. The
// engine's screen size is read after Resize, so the order of the two calls matters.
void GameSession::UpdateScreen() {
    int pw = 0, ph = 0, ww = 0, wh = 0;
    SDL_GetRendererOutputSize(renderer_, &pw, &ph);
    SDL_GetWindowSize(window_, &ww, &wh);
    {
        std::lock_guard<std::recursive_mutex> guard(life_->engineLock());
        play_->Resize({static_cast<float>(pw), static_cast<float>(ph)});
    }
    input_->SetScreen(engine_->screenSize, {static_cast<float>(ww), static_cast<float>(wh)});
}

// Of the window events only lost focus and a changed size are acted on, the rest end here.
// Whatever is neither a window nor an application event handled above goes to the pointer input.
void GameSession::Handle(const SDL_Event& e) {
    if (e.type == SDL_QUIT || e.type == SDL_APP_DIDENTERFOREGROUND) return;
    if (e.type == SDL_WINDOWEVENT) {
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
            OnFocusLost();
        } else if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
            UpdateScreen();
        }
    } else if (e.type == SDL_APP_WILLENTERBACKGROUND) {
        input_->Release();  // saved and paused already, in the event watch
    } else {
        input_->Handle(e);
    }
}

void GameSession::OnFocusLost() {
    input_->Release();
    life_->OnFocusLost();
}

void GameSession::OnEnterBackground() {
    input_->Release();
    life_->OnEnterBackground();
}

int GameSession::Step(double dt) {
    UpdateScreen();
    // With no frame due the input is not taken, so what has been collected waits for the next
    // frame instead of being lost.
    const int due = clock_.Advance(dt);
    for (int i = 0; i < due && !QuitRequested(); ++i) {
        // Events reach the first frame due; the ones after it see the pointer as it stays.
        engine::FrameInput in = input_->TakeFrame();
        // The lock is taken anew for each frame and released between them, so another thread
        // waiting for it can get in. The autoplayer reads the engine, so it is asked under the
        // lock too.
        std::lock_guard<std::recursive_mutex> guard(life_->engineLock());
        if (bot_) in = Merge(in, bot_(*engine_));
        life_->Frame(in);
    }
    return due;
}

bool GameSession::QuitRequested() const {
    return engine_->QuitRequested();
}

// May be called again: once the play session has quit, the stored line is returned and the
// recording is not ended twice. The quit hooks run before the results are taken, and the recording
// closes last, with that same line.
std::string GameSession::Quit() {
    if (play_->quit()) return results_;
    life_->Quit();
    results_ = play_->Results();
    if (recorder_) recorder_->End(play_->frame(), results_);
    return results_;
}

}  // namespace app
