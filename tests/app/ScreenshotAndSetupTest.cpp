// The screenshot writer on SDL's software renderer, and where a run keeps its save.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include "AppTestSupport.h"
#include "app/GameSetup.h"
#include "app/Screenshot.h"

namespace {

struct Rgba {
    Uint8 r, g, b, a;
    bool operator==(const Rgba&) const = default;
};

Rgba PixelAt(SDL_Surface* s, int x, int y) {
    Uint32 v = 0;
    std::memcpy(&v, static_cast<Uint8*>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel,
                s->format->BytesPerPixel);
    Rgba c{};
    SDL_GetRGBA(v, s->format, &c.r, &c.g, &c.b, &c.a);
    return c;
}

}  // namespace

// The PNG holds what the renderer drew, right way up and in the right channels, and opaque even
// where the renderer left no alpha.
TEST(AppScreenshot, PngHoldsTheFrameOpaque) {
    apptest::ScratchDir dir("png");
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 64, 48, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(target, nullptr) << SDL_GetError();
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(target);
    ASSERT_NE(r, nullptr) << SDL_GetError();
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(r, 10, 20, 30, 0);
    SDL_RenderClear(r);
    SDL_SetRenderDrawColor(r, 200, 100, 50, 255);
    SDL_Rect corner{0, 0, 8, 4};
    SDL_RenderFillRect(r, &corner);

    const std::string path = dir / "frame.png";
    std::string why;
    ASSERT_TRUE(app::SaveScreenshot(r, path, &why)) << why;
    SDL_Surface* png = IMG_Load(path.c_str());
    ASSERT_NE(png, nullptr) << IMG_GetError();
    EXPECT_EQ(png->w, 64);
    EXPECT_EQ(png->h, 48);
    EXPECT_EQ(PixelAt(png, 0, 0), (Rgba{200, 100, 50, 255}));
    EXPECT_EQ(PixelAt(png, 7, 3), (Rgba{200, 100, 50, 255}));
    EXPECT_EQ(PixelAt(png, 8, 3), (Rgba{10, 20, 30, 255}));
    EXPECT_EQ(PixelAt(png, 0, 4), (Rgba{10, 20, 30, 255}));
    EXPECT_EQ(PixelAt(png, 63, 47), (Rgba{10, 20, 30, 255}));
    SDL_FreeSurface(png);

    // A file that cannot be written is reported, not silently skipped.
    why.clear();
    EXPECT_FALSE(app::SaveScreenshot(r, dir / "no-such-folder/frame.png", &why));
    EXPECT_FALSE(why.empty());
    SDL_DestroyRenderer(r);
    SDL_FreeSurface(target);
}

// --data-dir wins; the autoplayer without one plays in a fresh scratch folder each run; a player
// without one gets SDL's per-user folder. Folders are made as needed.
TEST(AppGameSetup, WhereARunKeepsItsSave) {
    apptest::ScratchDir dir("setup");
    apptest::ScopedEnv tmp("TMPDIR", dir / "tmp");
    apptest::ScopedEnv xdg("XDG_DATA_HOME", dir / "share");
    apptest::fs::create_directories(dir / "tmp");

    app::LaunchOptions given;
    given.bot = true;
    given.dataDir = dir / "given/deeper/";
    bool scratch = true;
    std::string error;
    std::string d = app::DataDirFor(given, &scratch, &error);
    EXPECT_FALSE(scratch);
    EXPECT_EQ(d, dir / "given/deeper") << error;
    EXPECT_TRUE(apptest::fs::is_directory(d));

    app::LaunchOptions bot;
    bot.bot = true;
    std::set<std::string> scratchDirs;
    for (int i = 0; i < 2; ++i) {
        std::string s = app::DataDirFor(bot, &scratch, &error);
        EXPECT_TRUE(scratch);
        EXPECT_EQ(s.rfind(dir / "tmp/", 0), 0u) << s;
        EXPECT_TRUE(apptest::fs::is_directory(s)) << s;
        scratchDirs.insert(s);
    }
    EXPECT_EQ(scratchDirs.size(), 2u) << "two autoplayer runs shared a scratch folder";

    app::LaunchOptions player;
    std::string own = app::DataDirFor(player, &scratch, &error);
    EXPECT_FALSE(scratch);
    EXPECT_EQ(own.rfind(dir / "share/", 0), 0u) << own << " " << error;
    EXPECT_TRUE(apptest::fs::is_directory(own));

    // A file where the folder should be.
    { std::ofstream(dir / "occupied") << "x"; }
    app::LaunchOptions blocked;
    blocked.dataDir = dir / "occupied";
    error.clear();
    EXPECT_EQ(app::DataDirFor(blocked, &scratch, &error), "");
    EXPECT_NE(error.find(dir / "occupied"), std::string::npos) << error;
}
