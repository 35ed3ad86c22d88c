// What the game asks of the page around it (app/web/wavetap_page.js holds the other half).
#pragma once

#include <string>

namespace app {
class GameSession;
}

namespace app::web {

// Mounts the save folder on IndexedDB, reads it back, watches it (each save's rename starts one
// whole-folder write to IndexedDB, one at a time), hooks the page's hidden, back and first-touch
// events, asks the browser to keep the storage, then calls wavetap_start.
void MountSavesThenStart();

// The game of the page, once started (nullptr before and after).
app::GameSession* RunningGame();

// Whether the page runs in an Android phone's browser that can vibrate.
bool IsAndroid();
void Vibrate(int ms);
void ShowStarted();
void ShowClosed();
void ShowFailure(const std::string& why);

}  // namespace app::web
