// wavetap in a phone's browser: the page's per-frame callback drives the shared GameSession. The
// save folder lives on IndexedDB and is read back before the game starts; hiding the page is the
// phone's going to the background (the game pauses and saves); the back gesture is the back key.
#include <SDL.h>
#include <emscripten.h>

#include <cstdio>
#include <memory>
#include <string>

#include "app/GameSession.h"
#include "app/GameSetup.h"
#include "app/LaunchOptions.h"
#include "app/PointerInput.h"
#include "app/SdlDevice.h"
#include "app/web/WebPage.h"
#include "engine/services.h"

namespace {

// An Android phone's browser is the Android platform: the game's short buzz goes through the
// browser's vibration there; elsewhere there is none, as on any platform but Android.
class WebDevice : public engine::Device {
  public:
    bool IsAndroid() const override { return app::web::IsAndroid(); }
    void Vibrate() override { app::web::Vibrate(static_cast<int>(app::SdlDevice::kVibrateMs)); }
};

// The save of a tab that another tab of the game holds (the page's lock between its tabs): the
// files are read as usual, and the game runs as a second game on a desktop's data folder does,
// saving nothing and saying so on its start screen.
class TabWithoutTheSave : public engine::FileStorage {
  public:
    using engine::FileStorage::FileStorage;
    engine::FolderClaim ClaimFolder(std::string* why) override {
        if (why) *why = "another tab of the game is using this save";
        return engine::FolderClaim::InUse;
    }
};

struct Page {
    app::LaunchOptions options;
    bool mouseArrivesAsTouch = true;
    std::unique_ptr<app::GameSession> game;
    double last = 0;
    bool away = false;
};
Page* g_page = nullptr;

void Close() {
    Page& p = *g_page;
    emscripten_cancel_main_loop();
    p.game->Quit();  // every quit hook runs: the profile saves
    p.game.reset();
    app::web::ShowClosed();
}

void Frame() {
    Page& p = *g_page;
    if (!p.game) return;
    SDL_Event e;
    while (SDL_PollEvent(&e))
        if (e.type != SDL_QUIT) p.game->Handle(e);  // a page is closed by the browser, not by SDL
    const double now = emscripten_get_now();
    const float dt = static_cast<float>((now - p.last) / 1000.0);
    p.last = now;
    p.game->Step(dt);
    if (p.game->QuitRequested()) {
        Close();
        return;
    }
    p.game->Present();
}

}  // namespace

app::GameSession* app::web::RunningGame() {
    return g_page ? g_page->game.get() : nullptr;
}

extern "C" {

// The saves are read back from IndexedDB: the game can start. `bot`: the autoplayer plays (the
// page's ?bot), keeping its save in a scratch folder. `holdsSave`: this tab holds the save (no
// other tab of the game does).
EMSCRIPTEN_KEEPALIVE void wavetap_start(int bot, int holdsSave) {
    Page& p = *g_page;
    p.options.bot = bot != 0;
    std::string error;
    bool scratch = false;
    const std::string dataDir = app::DataDirFor(p.options, &scratch, &error);
    if (dataDir.empty()) {
        std::fprintf(stderr, "wavetap: %s\n", error.c_str());
        app::web::ShowFailure(error);
        return;
    }
    p.game =
        app::GameSession::Open(p.options, dataDir, p.mouseArrivesAsTouch, &error, [&](engine::Engine& e) {
            e.SetDevice(std::make_unique<WebDevice>());
            // Before any scene reads the save. (What this tab writes stays in its own copy of
            // the folder: the page keeps none of it in IndexedDB.)
            if (!holdsSave) e.SetStorage(std::make_unique<TabWithoutTheSave>(dataDir));
        });
    if (!p.game) {
        std::fprintf(stderr, "wavetap: %s\n", error.c_str());
        app::web::ShowFailure(error);
        return;
    }
    p.last = emscripten_get_now();
    emscripten_set_main_loop(Frame, 0, 0);
    app::web::ShowStarted();
}

// The page is hidden (another app, the home screen, the screen off) or about to be unloaded.
EMSCRIPTEN_KEEPALIVE void wavetap_hidden() {
    Page& p = *g_page;
    if (!p.game || p.away) return;
    p.away = true;
    p.game->OnEnterBackground();
}

EMSCRIPTEN_KEEPALIVE void wavetap_shown() {
    Page& p = *g_page;
    p.away = false;
    p.last = emscripten_get_now();  // the time away is not a frame
}

// The phone's back gesture: the back key, as Escape on the desktop.
EMSCRIPTEN_KEEPALIVE void wavetap_back() {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = SDLK_AC_BACK;
    e.key.keysym.scancode = SDL_SCANCODE_AC_BACK;
    SDL_PushEvent(&e);
    e.type = SDL_KEYUP;
    e.key.state = SDL_RELEASED;
    SDL_PushEvent(&e);
}

}  // extern "C"

int main() {
    g_page = new Page();
    g_page->mouseArrivesAsTouch = app::PointerInput::InstallHints();
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
        std::fprintf(stderr, "wavetap: no video: %s\n", SDL_GetError());
        app::web::ShowFailure(std::string("no video: ") + SDL_GetError());
        return 1;
    }
    // The frames begin once the saves are read (wavetap_start); main returns and the page lives on.
    app::web::MountSavesThenStart();
    return 0;
}
