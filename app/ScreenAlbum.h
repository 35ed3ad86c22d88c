// `--screens DIR`: one picture of every screen a player can reach, drawn by SDL's software
// renderer at the window size, named by screen, with an index page.
#pragma once

#include <string>
#include <vector>

#include "app/LaunchOptions.h"

namespace app {

// Writes DIR/NN-name.png for every stop of the screen tour, DIR/index.html listing them with
// their titles and DIR/index.png with all of them small, side by side.
// Returns the exit code: 0 when every screen was reached and written.
int RunScreenAlbum(const LaunchOptions& options);

// The index page: one heading and picture per screen, in the tour's order.
struct AlbumEntry {
    std::string file;
    std::string title;
    std::string problem;  // empty when the screen was reached and drawn
};
std::string AlbumIndexHtml(const std::vector<AlbumEntry>& entries, int width, int height);

}  // namespace app
