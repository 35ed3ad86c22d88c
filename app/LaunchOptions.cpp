/*
 * Turns the command line into LaunchOptions, or into an error text for the caller to show.
 * ParseLaunchOptions walks the arguments once: it matches each option by name, fetches values
 * through one shared lambda and has numbers and lists checked by the small parsers above it. The
 * first bad option ends the parse at once. After the loop come the rules about which options go
 * together; there a broken rule overwrites the message of an earlier one, so the last is reported.
 * UsageText holds the help text.
 */
#include "app/LaunchOptions.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

#include "content/HeadlessRunner.h"
#include "engine/floattext.h"

namespace app {
namespace {

// A plain decimal number no larger than `most`, judged before it is rounded to a float.
bool ParseFloat(const std::string& s, float& out, double most) {
    // Plain decimal only: no leading blanks, sign or hex; from_chars reads none of those.
    if (s.empty() || s[0] == '+' || s[0] == '-') return false;
    // Read as a double so the limit is exact: a value a hair above `most` could round to `most`
    // itself as a float and slip through.
    double v = 0;
    auto [end, ec] = engine::FromChars(s.data(), s.data() + s.size(), v);
    // The end check refuses trailing text such as "5s". isfinite refuses "inf" and "nan", which
    // from_chars can read as numbers; a nan would pass `v > most`, since comparing it is false.
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v) || v > most) return false;
    out = static_cast<float>(v);
    return std::isfinite(out);
}

// Takes digits only and fails on an empty text, so callers can hand in the pieces of a split
// unchecked: the empty half of "/4" is refused here.
bool ParseU64(const std::string& s, uint64_t& out) {
    if (s.empty() || s[0] == '-' || s[0] == '+') return false;
    // strtoull alone would skip leading blanks and accept a sign, so every character is checked
    // first.
    for (char c : s)
        if (c < '0' || c > '9') return false;
    // strtoull tells overflow apart only through errno, which it does not clear itself.
    // 18446744073709551616, one above the largest 64-bit value, gives ERANGE and is refused.
    errno = 0;
    char* end = nullptr;
    unsigned long long v = std::strtoull(s.c_str(), &end, 10);
    if (errno == ERANGE || end != s.c_str() + s.size()) return false;
    out = v;
    return true;
}

// Splits at the first x: "540x960" gives 540 and 960, while "540x960x2" fails because its second
// part, "960x2", is not all digits. The limits are tested in 64 bits, before the casts, so a huge
// number cannot wrap into range. On failure w and h keep their old values.
bool ParseSize(const std::string& s, int& w, int& h) {
    size_t x = s.find_first_of("xX");
    if (x == std::string::npos) return false;
    uint64_t a = 0, b = 0;
    if (!ParseU64(s.substr(0, x), a) || !ParseU64(s.substr(x + 1), b)) return false;
    // Below 64 pixels nothing is readable; above 8192 no display or texture limit holds.
    if (a < 64 || b < 64 || a > 8192 || b > 8192) return false;
    w = static_cast<int>(a);
    h = static_cast<int>(b);
    return true;
}

// "T,B": two whole numbers of pixels, up to 4096 each.
bool ParseInsets(const std::string& s, int& top, int& bottom) {
    // "48,24" gives top 48 and bottom 24. Both halves must be there: "48," leaves an empty one,
    // which ParseU64 refuses, so a single inset is written "48,0".
    size_t comma = s.find(',');
    if (comma == std::string::npos) return false;
    uint64_t a = 0, b = 0;
    if (!ParseU64(s.substr(0, comma), a) || !ParseU64(s.substr(comma + 1), b)) return false;
    if (a > 4096 || b > 4096) return false;
    top = static_cast<int>(a);
    bottom = static_cast<int>(b);
    return true;
}

// "all", or difficulties by id or name separated by commas ("1,3", "easy,hard"), each once.
bool ParseDifficulties(const std::string& s, std::vector<int>& out) {
    // The position in this list plus one is the id, so "hard" and "3" both mean 3.
    static constexpr const char* kNames[] = {"easy", "medium", "hard"};
    if (s == "all") {
        out = {1, 2, 3};
        return true;
    }
    std::vector<int> ids;
    size_t from = 0;
    // Cuts one word per round. "1,3" yields "1" up to the comma at index 1, then "3" from index 2
    // to the end, where the lack of another comma stops the loop. A trailing comma leaves an empty
    // last word, which matches nothing and fails the whole list.
    for (;;) {
        const size_t comma = s.find(',', from);
        const std::string word =
            s.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
        int id = 0;
        for (int k = 1; k <= 3; ++k)
            if (word == kNames[k - 1] || word == std::to_string(k)) id = k;
        // Duplicates are judged by id, so "1,easy" is refused. The order is kept: "hard,easy"
        // gives 3, then 1.
        if (id == 0 || std::find(ids.begin(), ids.end(), id) != ids.end()) return false;
        ids.push_back(id);
        if (comma == std::string::npos) break;
        from = comma + 1;
    }
    out = std::move(ids);
    return true;
}

// limit must itself fit an int, because the cast relies on it. Zero is refused, so an accepted
// count is at least 1.
bool ParseCount(const std::string& s, uint64_t limit, int& out) {
    uint64_t v = 0;
    if (!ParseU64(s, v) || v < 1 || v > limit) return false;
    out = static_cast<int>(v);
    return true;
}

}  // namespace

// On an error the options read before it stay in the result, so a caller must look at error before
// using them. A repeated option takes the later value, except --merge, which adds its folders to
// the list.
LaunchParse ParseLaunchOptions(const std::vector<std::string>& args) {
    LaunchParse r;
    LaunchOptions& o = r.options;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next argument and moves i onto it, so the loop does not read the value as an
        // option. On failure the error is already set and the branch only has to return.
        auto value = [&](std::string& out) {
            // An option is never the value of the one before it: "--data-dir --bot" lacks the folder.
            if (i + 1 >= args.size() || args[i + 1].rfind("--", 0) == 0) {
                r.error = a + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--bot") {
            o.bot = true;
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--continue") {
            o.continueGame = true;
        } else if (a == "--help" || a == "-h") {
            r.help = true;
        } else if (a == "--seconds") {
            if (!value(v)) return r;
            float s = 0;
            // !(s > 0) refuses zero, and also a tiny decimal that became zero when it was rounded
            // to a float.
            if (!ParseFloat(v, s, content::kMostHeadlessSeconds) || !(s > 0)) {
                r.error = "--seconds wants a positive number of seconds up to " +
                          std::to_string(static_cast<long>(content::kMostHeadlessSeconds)) + ", not \"" + v +
                          "\"";
                return r;
            }
            o.seconds = s;
        } else if (a == "--seed") {
            if (!value(v)) return r;
            uint64_t s = 0;
            if (!ParseU64(v, s)) {
                r.error = "--seed wants a whole number from 0 up, not \"" + v + "\"";
                return r;
            }
            o.seed = s;
        } else if (a == "--data-dir") {
            if (!value(v)) return r;
            // An empty name is refused because an empty dataDir means the option was not given,
            // both in the checks after the loop and in RunHeadlessGame.
            if (v.empty()) {
                r.error = "--data-dir wants a folder";
                return r;
            }
            o.dataDir = v;
        } else if (a == "--screenshot") {
            if (!value(v)) return r;
            if (v.empty()) {
                r.error = "--screenshot wants a file name";
                return r;
            }
            o.screenshot = v;
        } else if (a == "--screens") {
            if (!value(v)) return r;
            if (v.empty()) {
                r.error = "--screens wants a folder";
                return r;
            }
            o.screensDir = v;
        } else if (a == "--window-size") {
            if (!value(v)) return r;
            if (!ParseSize(v, o.windowWidth, o.windowHeight)) {
                r.error = "--window-size wants WIDTHxHEIGHT between 64 and 8192, not \"" + v + "\"";
                return r;
            }
        } else if (a == "--safe-area") {
            if (!value(v)) return r;
            if (!ParseInsets(v, o.safeTop, o.safeBottom)) {
                r.error = "--safe-area wants TOP,BOTTOM in pixels (0 to 4096 each), not \"" + v + "\"";
                return r;
            }
        } else if (a == "--renderer") {
            if (!value(v)) return r;
            if (v != "auto" && v != "accelerated" && v != "software") {
                r.error = "--renderer wants auto, accelerated or software, not \"" + v + "\"";
                return r;
            }
            o.renderer = v;
        } else if (a == "--frame-rate") {
            o.frameRate = true;
        } else if (a == "--balance") {
            o.balance = true;
        } else if (a == "--difficulty") {
            if (!value(v)) return r;
            if (!ParseDifficulties(v, o.difficulties)) {
                r.error =
                    "--difficulty wants all, or 1 (easy), 2 (medium), 3 (hard) alone or in a list like 1,3, "
                    "not \"" +
                    v + "\"";
                return r;
            }
        } else if (a == "--tap-interval") {
            if (!value(v)) return r;
            float t = 0;
            if (!ParseFloat(v, t, 60) || !(t > 0)) {
                r.error = "--tap-interval wants seconds above 0 and up to 60, not \"" + v + "\"";
                return r;
            }
            // The decimal as written (0.33, not the float nearest it), as the autoplayer counts in doubles.
            double exact = 0;
            // The text has already passed ParseFloat, so the result of this second reading is not
            // checked again.
            engine::FromChars(v.data(), v.data() + v.size(), exact);
            o.tapInterval = exact;
        } else if (a == "--seeds") {
            if (!value(v)) return r;
            if (!ParseCount(v, 1000000, o.seeds)) {
                r.error = "--seeds wants a whole number from 1 to 1000000, not \"" + v + "\"";
                return r;
            }
        } else if (a == "--jobs") {
            if (!value(v)) return r;
            if (!ParseCount(v, 1024, o.jobs)) {
                r.error = "--jobs wants a whole number from 1 to 1024, not \"" + v + "\"";
                return r;
            }
        } else if (a == "--shard") {
            if (!value(v)) return r;
            const size_t slash = v.find('/');
            uint64_t k = 0, n = 0;
            // "2/4" gives k = 2 and n = 4. As n is at least 1, `shards > 0` can later show that
            // the option was given, and the upper bound keeps both casts to int in range.
            if (slash == std::string::npos || !ParseU64(v.substr(0, slash), k) ||
                !ParseU64(v.substr(slash + 1), n) || n < 1 || n > 1000000 || k < 1 || k > n) {
                r.error = "--shard wants K/N, shard K of N with 1 <= K <= N (like 2/4), not \"" + v + "\"";
                return r;
            }
            o.shard = static_cast<int>(k);
            o.shards = static_cast<int>(n);
        } else if (a == "--merge") {
            // Every folder up to the next option.
            while (i + 1 < args.size() && args[i + 1].rfind("--", 0) != 0) {
                if (args[i + 1].empty()) {
                    r.error = "--merge wants shard folders, not an empty name";
                    return r;
                }
                // Takes folders until the next option or the end: from "--merge a b --out d" it
                // collects a and b, and the outer loop goes on at --out.
                o.merge.push_back(args[++i]);
            }
            if (o.merge.empty()) {
                r.error = "--merge needs the shard folders";
                return r;
            }
        } else if (a == "--out") {
            if (!value(v)) return r;
            if (v.empty()) {
                r.error = "--out wants a folder";
                return r;
            }
            o.out = v;
        } else if (a == "--record") {
            if (!value(v)) return r;
            if (v.empty()) {
                r.error = "--record wants a file name";
                return r;
            }
            o.record = v;
        } else if (a == "--replay") {
            if (!value(v)) return r;
            if (v.empty()) {
                r.error = "--replay wants a replay file";
                return r;
            }
            o.replay = v;
        } else if (a == "--window") {
            o.window = true;
        } else if (a == "--screenshot-at") {
            if (!value(v)) return r;
            float s = 0;
            if (!ParseFloat(v, s, content::kMostHeadlessSeconds) || s < 0) {
                r.error = "--screenshot-at wants the seconds of play and a PNG file, not \"" + v + "\"";
                return r;
            }
            std::string file;
            // The second value comes through the same lambda, so this option moves i by two in
            // all. Whether the file is absent or empty, this fuller message replaces the lambda's
            // own.
            if (!value(file) || file.empty()) {
                r.error = "--screenshot-at wants the seconds of play and a PNG file";
                return r;
            }
            double exact = 0;
            engine::FromChars(v.data(), v.data() + v.size(), exact);
            o.screenshotAt = exact;
            o.screenshotAtFile = file;
        } else {
            r.error = "unknown option \"" + a + "\"";
            return r;
        }
    }
    // Searches the raw arguments, so it tells whether an option was typed even where its field
    // holds a default. A match is an option and not some other option's value, because value and
    // the --merge loop both stop at anything starting with two dashes.
    auto given = [&args](const char* option) {
        return std::find(args.begin(), args.end(), option) != args.end();
    };
    if (o.balance && o.out.empty()) r.error = "--balance needs --out DIR for the report";
    // A merge is let through here: --out belongs to it too, and its own check below has a more
    // fitting message for the other two.
    if (!o.balance && o.merge.empty() && (!o.out.empty() || given("--seeds") || given("--jobs")))
        r.error = "--seeds, --jobs and --out belong to --balance";
    if (!o.balance && o.shards > 0) r.error = "--shard belongs to --balance";
    if (!o.merge.empty()) {
        if (o.out.empty()) r.error = "--merge needs --out DIR for the merged report";
        if (o.balance || given("--seeds") || given("--jobs") || given("--seconds") || given("--difficulty") ||
            given("--tap-interval") || o.headless || o.bot || o.continueGame || !o.dataDir.empty() ||
            !o.screenshot.empty() || o.seed || !o.screensDir.empty())
            r.error = "--merge takes only the shard folders and --out: the sweep is the shards' own";
    }
    // Only the sweep can use several difficulties; RunHeadlessGame takes the first of the list and
    // would ignore the rest.
    if (!o.balance && o.difficulties.size() > 1) r.error = "more than one --difficulty belongs to --balance";
    // seed is an optional tested for being set, not for its value, so --seed 0 counts as given
    // too.
    if (o.balance && (o.headless || o.continueGame || !o.dataDir.empty() || !o.screenshot.empty() || o.seed))
        r.error =
            "--balance plays its own seeds in scratch folders: --headless, --continue, --seed, "
            "--data-dir and --screenshot do not go with it";
    if (!o.replay.empty() &&
        (o.bot || o.headless || o.continueGame || o.balance || o.seed || o.seconds || !o.dataDir.empty() ||
         !o.screenshot.empty() || !o.screensDir.empty() || !o.record.empty() || !o.difficulties.empty() ||
         o.tapInterval || std::find(args.begin(), args.end(), "--window-size") != args.end()))
        r.error = "--replay plays the recorded game as it was: only --window or --screenshot-at go with it";
    // screenshotAt is likewise tested for being set: a shot at second 0 is a valid request and
    // falls under the same rule.
    if (o.replay.empty() && (o.window || o.screenshotAt))
        r.error = "--window and --screenshot-at belong to --replay";
    if (o.window && o.screenshotAt)
        r.error = "--screenshot-at draws the headless replay's frame, without --window";
    if (!o.record.empty() && (o.headless || o.balance || !o.screensDir.empty()))
        r.error = "--record records the game in the window";
    return r;
}

// The defaults here are plain text, kept in step by hand: the 60 seconds and seed 1 of --headless,
// for instance, are the value_or fallbacks in RunHeadlessGame. Whoever changes a default there
// must change it here as well.
std::string UsageText() {
    return "usage: wavetap [--bot] [--continue] [--seconds S] [--seed N] [--data-dir DIR]\n"
           "               [--screenshot FILE.png] [--window-size WxH] [--headless]\n"
           "               [--difficulty D] [--tap-interval T] [--safe-area T,B] [--record F]\n"
           "               [--renderer auto|accelerated|software] [--frame-rate]\n"
           "       wavetap --screens DIR [--window-size WxH]\n"
           "  --bot          the autoplayer plays (in a scratch data folder unless --data-dir is given)\n"
           "  --continue     the autoplayer continues the saved game instead of starting a new one\n"
           "  --seconds S    end after S seconds\n"
           "  --seed N       seed the game's random numbers\n"
           "  --data-dir DIR keep the save file in DIR instead of the per-user folder\n"
           "  --screenshot F write the last frame to F (PNG) when the run ends\n"
           "  --screens DIR  draw every screen a player can reach into DIR, one PNG each named by\n"
           "                 screen, with DIR/index.html; no window needed\n"
           "  --window-size  window size in pixels (default 540x960)\n"
           "  --safe-area T,B  keep the HUD and buttons T pixels clear of the top edge (a status bar,\n"
           "                 a camera cut-out) and B of the bottom (a gesture bar); also for --screens\n"
           "  --renderer R   auto (default: a graphics card, unless its driver draws in software),\n"
           "                 accelerated or software\n"
           "  --frame-rate   print the frames a second (median and slowest second) when the window\n"
           "                 closes\n"
           "  --headless     run without a window as fast as the machine allows (default 60 s of game\n"
           "                 time, seed 1), printing one JSON line of results\n"
           "  --difficulty D the saved difficulty before the game: 1 easy, 2 medium, 3 hard\n"
           "                 (with --balance a list like 1,3 or all, the default)\n"
           "  --tap-interval T  the autoplayer's seconds between strikes (default 0.12)\n"
           "  --record F     record the window's game into F (the last three games are kept anyway,\n"
           "                 in the data folder's replays/)\n"
           "\n"
           "       wavetap --replay F [--window [--window-size WxH]] [--screenshot-at SECONDS F.png]\n"
           "  plays the recorded game F again, headless as fast as the machine allows (or --window: at\n"
           "  its own speed; Space pauses, 4 plays four times as fast), prints its results line and\n"
           "  names the first second that plays differently from the recording (exit code 1); a damaged\n"
           "  file or one from another build is exit code 2. --screenshot-at draws the frame at SECONDS\n"
           "  of play into F.png\n"
           "\n"
           "       wavetap --balance --out DIR [--seeds N] [--seconds S] [--difficulty all|1,2,3]\n"
           "               [--tap-interval T] [--jobs J] [--shard K/N]\n"
           "  the balance report: the autoplayer plays seeds 1..N (default 64) for S seconds (default\n"
           "  1800) at each difficulty, J games at a time (default one per core), and writes\n"
           "  DIR/runs.csv, DIR/timeline.csv, DIR/sweep.json and DIR/report.html\n"
           "  --shard K/N    play only shard K of N of the sweep's games (every Nth game)\n"
           "\n"
           "       wavetap --merge DIR... --out DIR\n"
           "  one report from the folders of all shards of one sweep, with the same tables as the\n"
           "  sweep played in one run\n";
}

}  // namespace app
