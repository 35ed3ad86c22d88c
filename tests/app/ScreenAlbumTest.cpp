// Tall phones: the world's frame and the camera's view take the screen's shape; and the album of
// every screen a player can reach, drawn by the binary into a folder with its index.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>

#include "AppTestSupport.h"
#include "app/CameraView.h"
#include "app/SceneRenderer.h"
#include "content/ScreenTour.h"
#include "engine/ui.h"

namespace {

constexpr float kPi = 3.14159265f;

float TanHalf(float fovDeg) {
    return std::tan(fovDeg * kPi / 360.0f);
}

}  // namespace

// A 16:9 camera keeps its side-to-side view on a taller screen and sees more above and below; on
// its own shape, a wider one or a broken viewport it keeps the field of view it was given.
TEST(AppTallScreens, TheCameraKeepsItsSideToSideView) {
    const engine::Vec2 portrait{1080, 1920};
    struct Case {
        const char* name;
        app::PixelRect viewport;
        float fov;
    };
    const float authoredWidth = TanHalf(62) * 1080 / 1920;  // tan of half the side-to-side view
    for (const Case& c : {Case{"16:9", {0, 0, 1080, 1920}, 62}, Case{"19.5:9", {0, 0, 1080, 2340}, 62},
                          Case{"20:9 fine", {0, 0, 1440, 3200}, 62}, Case{"21:9", {0, 0, 1080, 2520}, 62}}) {
        float fov = app::FittedFieldOfView(c.fov, c.viewport, portrait);
        EXPECT_NEAR(TanHalf(fov) * c.viewport.w / c.viewport.h, authoredWidth, 1e-4f) << c.name;
    }
    EXPECT_FLOAT_EQ(app::FittedFieldOfView(62, {0, 0, 1080, 1920}, portrait), 62) << "its own shape";
    EXPECT_GT(app::FittedFieldOfView(62, {0, 0, 1080, 2340}, portrait), 62) << "more above and below";
    EXPECT_FLOAT_EQ(app::FittedFieldOfView(62, {0, 0, 1920, 1080}, portrait), 62) << "a wider screen";
    EXPECT_FLOAT_EQ(app::FittedFieldOfView(62, {0, 0, 0, 0}, portrait), 62) << "no viewport";
    EXPECT_FLOAT_EQ(app::FittedFieldOfView(62, {0, 0, 1080, 2340}, {0, 0}), 62) << "no shape";
}

// The world fills a screen from 16:9 to 21:9 edge to edge; past 21:9, and on a wider screen, the
// canvas's shape is centred with bars.
TEST(AppTallScreens, TheWorldFillsTheScreenItsCanvasFills) {
    engine::Canvas canvas;
    struct Case {
        engine::Vec2 screen;
        app::PixelRect world;
    };
    for (const Case& c : {Case{{1080, 1920}, {0, 0, 1080, 1920}}, Case{{1080, 2340}, {0, 0, 1080, 2340}},
                          Case{{1440, 3200}, {0, 0, 1440, 3200}}, Case{{1080, 2700}, {0, 90, 1080, 2520}},
                          Case{{1920, 1080}, {960 - 303.75f, 0, 607.5f, 1080}}}) {
        app::PixelRect got = app::SceneRenderer::WorldViewport(c.screen, canvas.SizeFor(c.screen));
        std::string at = std::to_string(int(c.screen.x)) + "x" + std::to_string(int(c.screen.y));
        EXPECT_NEAR(got.x, c.world.x, 0.01f) << at;
        EXPECT_NEAR(got.y, c.world.y, 0.01f) << at;
        EXPECT_NEAR(got.w, c.world.w, 0.01f) << at;
        EXPECT_NEAR(got.h, c.world.h, 0.01f) << at;
    }
}

// `--screens DIR`: one PNG per screen of the tour at the window size, named by the screen, an
// index page naming each with its title and a contact sheet; the run screen on a 19.5:9 phone has
// no bars above or below.
TEST(AppScreenAlbum, EveryScreenIsDrawnNamedAndIndexed) {
    apptest::ScratchDir tmp("album");
    const std::string dir = tmp / "album";
    auto run = apptest::Run({WAVETAP_EXE, "--screens", dir, "--window-size", "216x468"}, {}, tmp.path(), 300);
    ASSERT_EQ(run.exitCode, 0) << run.Transcript();

    const std::string index = apptest::ReadFile(dir + "/index.html");
    int n = 0;
    for (const content::TourStop& stop : content::ScreenTour()) {
        char number[16];
        std::snprintf(number, sizeof number, "%02d", ++n);
        const std::string file = std::string(number) + "-" + stop.name + ".png";
        SDL_Surface* shot = IMG_Load((dir + "/" + file).c_str());
        ASSERT_NE(shot, nullptr) << file << ": " << IMG_GetError();
        EXPECT_EQ(shot->w, 216) << file;
        EXPECT_EQ(shot->h, 468) << file;
        if (stop.name == "run") {
            // The top row is the HUD over the sky and the bottom row the default menu, not bars.
            SDL_Surface* rgba = SDL_ConvertSurfaceFormat(shot, SDL_PIXELFORMAT_RGBA32, 0);
            ASSERT_NE(rgba, nullptr);
            auto brightness = [&](int y) {
                const Uint8* px = static_cast<const Uint8*>(rgba->pixels) + y * rgba->pitch + 108 * 4;
                return px[0] + px[1] + px[2];
            };
            EXPECT_GT(brightness(0), 150) << "top row";
            EXPECT_GT(brightness(467), 45) << "bottom row";
            SDL_FreeSurface(rgba);
        }
        SDL_FreeSurface(shot);
        EXPECT_TRUE(apptest::Contains(index, "src=\"" + file + "\"")) << file;
        EXPECT_TRUE(apptest::Contains(index, stop.title)) << stop.title;
        EXPECT_TRUE(apptest::Contains(run.out, file)) << run.Transcript();
    }
    SDL_Surface* sheet = IMG_Load((dir + "/index.png").c_str());
    ASSERT_NE(sheet, nullptr) << IMG_GetError();
    SDL_FreeSurface(sheet);

    // A folder that cannot be made is refused with a reason.
    apptest::ScratchDir blocked("album-blocked");
    { std::ofstream(blocked / "file") << "x"; }
    auto refused = apptest::Run({WAVETAP_EXE, "--screens", blocked / "file/sub"}, {}, tmp.path(), 60);
    EXPECT_EQ(refused.exitCode, 1) << refused.Transcript();
    EXPECT_TRUE(apptest::Contains(refused.err, "cannot use the folder")) << refused.Transcript();
}
