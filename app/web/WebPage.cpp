/*
 * Thin wrappers that hand the game's requests to the page's C functions; the page learns of a
 * start, close or failure as a state word with a detail text.
 */
#include "app/web/WebPage.h"

// The functions are in wavetap_page.js, linked as a JavaScript library.
extern "C" {
void wavetap_page_mount_saves_then_start();
int wavetap_page_is_android();
void wavetap_page_vibrate(int ms);
void wavetap_page_state(const char* state, const char* detail);
}

namespace app::web {

void MountSavesThenStart() {
    wavetap_page_mount_saves_then_start();
}

bool IsAndroid() {
    // Asks the page on the first call only; later calls reuse that answer.
    static const bool android = wavetap_page_is_android() != 0;
    return android;
}

void Vibrate(int ms) {
    wavetap_page_vibrate(ms);
}

void ShowStarted() {
    wavetap_page_state("started", "");
}

void ShowClosed() {
    wavetap_page_state("closed", "");
}

void ShowFailure(const std::string& why) {
    wavetap_page_state("failed", why.c_str());
}

}  // namespace app::web
