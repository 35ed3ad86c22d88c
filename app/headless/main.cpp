// wavetap_headless: the headless game without the window's libraries. It plays exactly what
// `wavetap --headless` plays and prints the same results line, on builds that have no SDL (the
// ARM64 cross build, whose game is checked under emulation).
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "app/LaunchOptions.h"
#include "content/HeadlessRunner.h"
#include "content/ReplayPlayback.h"

namespace {

// The parser is the one the window build uses and accepts more options than are listed here; main
// turns several of the others away.
const char* const kUsage =
    "usage: wavetap_headless [--bot] [--continue] [--seconds S] [--seed N] [--difficulty D]\n"
    "                        [--tap-interval T] --data-dir DIR\n"
    "       wavetap_headless --replay FILE\n"
    "Plays S seconds (60 unless given) of game time at 60 frames a second, seed 1 unless given,\n"
    "keeping the save in DIR; progress lines go to stderr, one JSON line of results to stdout.\n"
    "--replay plays a recorded game again and prints its results line: exit code 1 when it plays\n"
    "differently from the recording, 2 when the file is damaged or from another build.\n";

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    app::LaunchParse parsed = app::ParseLaunchOptions(args);
    // Each check runs only while there is no error yet, so the first problem found is the one
    // reported, together with the usage text and exit code 2.
    if (parsed.ok() && !parsed.options.screenshot.empty())
        parsed.error = "--screenshot needs the window build (wavetap)";
    if (parsed.ok() && (parsed.options.balance || !parsed.options.merge.empty()))
        parsed.error = "the balance report is wavetap's (wavetap --balance, wavetap --merge)";
    if (parsed.ok() &&
        (parsed.options.window || parsed.options.screenshotAt || !parsed.options.record.empty()))
        parsed.error = "--window, --screenshot-at and --record need the window build (wavetap)";
    // A replay needs no data folder from the caller because it gets a temporary one below.
    if (parsed.ok() && parsed.options.dataDir.empty() && parsed.options.replay.empty())
        parsed.error = "--data-dir DIR is required";
    if (!parsed.ok()) {
        std::fprintf(stderr, "wavetap_headless: %s\n%s", parsed.error.c_str(), kUsage);
        return 2;
    }
    if (parsed.help) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (!parsed.options.replay.empty()) {
        const char* tmp = std::getenv("TMPDIR");
        // mkdtemp replaces the six X's in place, so `dir` must be a writable string and holds the
        // real folder name afterwards. An empty TMPDIR counts as unset and gives /tmp.
        std::string dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/wavetap-replay-XXXXXX";
        if (!mkdtemp(dir.data())) {
            std::fprintf(stderr, "wavetap_headless: cannot make a scratch folder for the replay\n");
            return 1;
        }
        content::ReplayRunOptions r;
        r.dataDir = dir;
        // The code is kept until the folder has been removed, so the caller still learns how the
        // replay went.
        const int code = content::RunReplay(parsed.options.replay, r);
        std::error_code ec;
        // With `ec` passed in, a failed removal does not throw and leaves the replay's exit code
        // as it is.
        std::filesystem::remove_all(dir, ec);
        return code;
    }
    content::HeadlessOptions h;
    h.bot = parsed.options.bot;
    h.continueGame = parsed.options.continueGame;
    h.seconds = parsed.options.seconds.value_or(60.0f);
    // The fixed seed makes two runs without `--seed` start from the same one, which keeps their
    // results comparable.
    h.seed = parsed.options.seed.value_or(1);
    h.dataDir = parsed.options.dataDir;
    // One run plays one difficulty, so only the first of a list is used. With none given, the
    // runner's own default stays, as it does for the tap interval.
    if (!parsed.options.difficulties.empty()) h.difficulty = parsed.options.difficulties.front();
    if (parsed.options.tapInterval) h.tapInterval = *parsed.options.tapInterval;
    return content::RunHeadless(h);
}
