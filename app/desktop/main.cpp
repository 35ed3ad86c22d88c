// wavetap on the desktop: the game in a window, or without one, and the command-line tools.
#include <SDL.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/HeadlessGame.h"
#include "app/LaunchOptions.h"
#include "app/ScreenAlbum.h"
#include "app/desktop/BalanceCommand.h"
#include "app/desktop/DesktopWindow.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    app::LaunchParse parsed = app::ParseLaunchOptions(args);
    if (!parsed.ok()) {
        std::fprintf(stderr, "wavetap: %s\n%s", parsed.error.c_str(), app::UsageText().c_str());
        return 2;
    }
    if (parsed.help) {
        std::fputs(app::UsageText().c_str(), stdout);
        return 0;
    }
    if (!parsed.options.screensDir.empty()) return app::RunScreenAlbum(parsed.options);
    if (parsed.options.balance || !parsed.options.merge.empty()) return app::RunBalance(parsed.options);
    if (parsed.options.headless) return app::RunHeadlessGame(parsed.options);
    if (!parsed.options.replay.empty() && !parsed.options.window) {
        int code = app::RunReplayHeadless(parsed.options);
        SDL_Quit();
        return code;
    }

    std::string why;
    if (!parsed.options.replay.empty()) {
        if (!app::StartVideo(&why)) {
            std::fprintf(
                stderr,
                "wavetap: no display (%s) to show the replay in; without --window it plays headless\n",
                why.c_str());
            return 1;
        }
        int code = app::RunReplayWindow(parsed.options);
        SDL_Quit();
        return code;
    }
    if (!app::StartVideo(&why)) {
        // Nothing to show it on: the autoplayer plays the headless demo instead. The note goes to
        // stderr with the demo's progress lines; stdout carries only its results line.
        std::fprintf(stderr, "wavetap: no display (%s); running the headless demo instead\n", why.c_str());
        app::LaunchOptions demo = parsed.options;
        demo.bot = true;
        int code = app::RunHeadlessGame(demo);
        SDL_Quit();
        return code;
    }
    int code = app::RunWindow(parsed.options);
    SDL_Quit();
    return code;
}
