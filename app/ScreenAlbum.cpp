/*
 * Walks the stops of a screen tour, gives each one a new engine and scratch data folder, and
 * renders the scene it reaches into an off-screen surface saved as a PNG. A stop's failure travels
 * as text in its entry's problem field, where empty means success, so one failed stop doesn't end
 * the run. The finished entries then feed the HTML page and the contact sheet, which loads the
 * PNGs back from disk and so has to come last.
 */
#include "app/ScreenAlbum.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "app/GameSetup.h"
#include "app/SceneRenderer.h"
#include "app/Screenshot.h"
#include "content/HtmlText.h"
#include "content/ScreenTour.h"
#include "engine/engine.h"

namespace app {

namespace {

// Draws the engine's scene into a PNG with the software renderer. Empty on success.
std::string Draw(engine::Engine& engine, int w, int h, const std::string& path) {
    if (!engine.activeScene()) return "no scene to draw";
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!target) return SDL_GetError();
    std::string why;
    SDL_Renderer* soft = SDL_CreateSoftwareRenderer(target);
    if (!soft) {
        why = SDL_GetError();
    } else {
        {
            // The inner block destroys the SceneRenderer before the SDL renderer it draws with,
            // and the target surface outlives both.
            SceneRenderer renderer(soft);
            renderer.Render(*engine.activeScene());
            // An empty string means success to the caller, so a failed save without a reason still
            // gets one here.
            if (!SaveScreenshot(soft, path, &why) && why.empty()) why = "not written";
        }
        SDL_DestroyRenderer(soft);
    }
    SDL_FreeSurface(target);
    return why;
}

// All the pictures side by side, small, in the tour's order: one look shows them all.
bool WriteContactSheet(const std::filesystem::path& dir, const std::vector<AlbumEntry>& entries, int w,
                       int h) {
    const int columns = 8, thumbH = 480;
    // Thumbnails keep the shots' proportions: 1080 by 1920 gives 1080 * 480 / 1920 = 270 wide. The
    // outer max keeps a very narrow shot at least one pixel wide, the inner one avoids dividing by
    // zero.
    const int thumbW = std::max(1, w * thumbH / std::max(1, h)), gap = 8;
    const int count = static_cast<int>(entries.size());
    // Rounds up so a partly filled last row still counts: 9 entries give (9 + 7) / 8 = 2 rows. No
    // entries give 0, which counts as success without a file.
    const int rows = (count + columns - 1) / columns;
    if (rows == 0) return true;
    SDL_Surface* sheet = SDL_CreateRGBSurfaceWithFormat(
        0, columns * (thumbW + gap) + gap, rows * (thumbH + gap) + gap, 32, SDL_PIXELFORMAT_RGBA32);
    if (!sheet) return false;
    // The same dark grey as the page's #222 background; it shows in the gaps and in cells left
    // empty.
    SDL_FillRect(sheet, nullptr, SDL_MapRGBA(sheet->format, 34, 34, 34, 255));
    for (int i = 0; i < count; ++i) {
        // A skipped entry still uses up its index, so the later pictures keep their places in the
        // grid.
        if (!entries[static_cast<size_t>(i)].problem.empty()) continue;
        SDL_Surface* shot = IMG_Load((dir / entries[static_cast<size_t>(i)].file).string().c_str());
        if (!shot) continue;
        // With 270 wide thumbnails, entry 9 falls in column 1 of row 1, at x = 8 + 278 = 286 and y
        // = 8 + 488 = 496.
        SDL_Rect to{gap + (i % columns) * (thumbW + gap), gap + (i / columns) * (thumbH + gap), thumbW,
                    thumbH};
        SDL_BlitScaled(shot, nullptr, sheet, &to);
        SDL_FreeSurface(shot);
    }
    bool ok = IMG_SavePNG(sheet, (dir / "index.png").string().c_str()) == 0;
    SDL_FreeSurface(sheet);
    return ok;
}

}  // namespace

std::string AlbumIndexHtml(const std::vector<AlbumEntry>& entries, int width, int height) {
    std::string size = std::to_string(width) + " x " + std::to_string(height);
    std::string html = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>wavetap screens, " +
                       size +
                       "</title>\n<style>body{background:#222;color:#eee;font-family:sans-serif}"
                       "figure{display:inline-block;margin:12px;vertical-align:top}"
                       "img{height:640px;border:1px solid #555}</style></head><body>\n"
                       "<h1>wavetap screens, " +
                       size + "</h1>\n<p>All of them at a glance: <a href=\"index.png\">index.png</a></p>\n";
    for (const AlbumEntry& e : entries) {
        html += "<figure>";
        // A stop that failed gets no image, only its title with the reason, so the page still
        // accounts for it.
        if (e.problem.empty())
            html += "<img src=\"" + content::HtmlEscape(e.file) + "\" alt=\"" + content::HtmlEscape(e.title) +
                    "\">";
        html += "<figcaption>" + content::HtmlEscape(e.title);
        if (!e.problem.empty()) html += " (not drawn: " + content::HtmlEscape(e.problem) + ")";
        html += "</figcaption></figure>\n";
    }
    html += "</body></html>\n";
    return html;
}

int RunScreenAlbum(const LaunchOptions& options) {
    std::error_code ec;
    const std::filesystem::path dir = options.screensDir;
    std::filesystem::create_directories(dir, ec);
    if (ec || !std::filesystem::is_directory(dir, ec)) {
        std::fprintf(stderr, "wavetap: cannot use the folder %s for the screens\n", dir.string().c_str());
        return 1;
    }
    IMG_Init(IMG_INIT_PNG);
    const int w = options.windowWidth, h = options.windowHeight;
    std::vector<AlbumEntry> entries;
    int failures = 0;
    int n = 0;
    for (const content::TourStop& stop : content::ScreenTour()) {
        char number[16];
        // Two digits make the files sort by name in tour order up to 99. The number advances for
        // failed stops too, so a failure doesn't renumber the pictures after it.
        std::snprintf(number, sizeof number, "%02d", ++n);
        AlbumEntry entry{std::string(number) + "-" + stop.name + ".png", stop.title, {}};
        std::string scratchError;
        // Every screen starts from a game of its own, with a save of its own.
        std::string data = MakeScratchDataDir(&scratchError);
        if (data.empty()) {
            entry.problem = scratchError;
        } else {
            // Declared before the engine, so it is destroyed after it and outlives everything the
            // engine does with the data.
            ScratchFolder scratch(data);
            engine::Engine engine;
            // Without a seed option every stop starts from seed 1, not from a different one on
            // each run.
            SetUpGame(engine, data, options.seed.value_or(1));
            // The screen size and safe area are set before the stop is reached, so whatever runs
            // on the way there already sees the album's dimensions.
            engine.screenSize = {static_cast<float>(w), static_cast<float>(h)};
            engine.safeArea = {static_cast<float>(options.safeTop), static_cast<float>(options.safeBottom)};
            entry.problem = stop.reach(engine);
            if (entry.problem.empty()) entry.problem = Draw(engine, w, h, (dir / entry.file).string());
        }
        if (entry.problem.empty()) {
            std::printf("%s  %s\n", entry.file.c_str(), stop.title.c_str());
        } else {
            ++failures;
            std::fprintf(stderr, "wavetap: screen %s not drawn: %s\n", stop.name.c_str(),
                         entry.problem.c_str());
        }
        // The move empties the entry, so it comes after the reporting that reads its fields.
        entries.push_back(std::move(entry));
    }
    std::ofstream index(dir / "index.html");
    index << AlbumIndexHtml(entries, w, h);
    if (!index) {
        std::fprintf(stderr, "wavetap: cannot write %s\n", (dir / "index.html").string().c_str());
        return 1;
    }
    // A missing contact sheet is only reported; the exit code depends on the stops and the index
    // page.
    if (!WriteContactSheet(dir, entries, w, h))
        std::fprintf(stderr, "wavetap: the contact sheet index.png not written: %s\n", SDL_GetError());
    std::printf("index.html, index.png  %zu screens at %dx%d in %s\n", entries.size(), w, h,
                dir.string().c_str());
    return failures ? 1 : 0;
}

}  // namespace app
