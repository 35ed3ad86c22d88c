#include "app/LaunchOptions.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

#include "content/HeadlessRunner.h"

namespace app {
namespace {

// A plain decimal number no larger than `most`, judged before it is rounded to a float.
bool ParseFloat(const std::string& s, float& out, double most) {
    // Plain decimal only: no leading blanks, sign or hex; from_chars reads none of those.
    if (s.empty() || s[0] == '+' || s[0] == '-') return false;
    double v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v) || v > most) return false;
    out = static_cast<float>(v);
    return std::isfinite(out);
}

bool ParseU64(const std::string& s, uint64_t& out) {
    if (s.empty() || s[0] == '-' || s[0] == '+') return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    errno = 0;
    char* end = nullptr;
    unsigned long long v = std::strtoull(s.c_str(), &end, 10);
    if (errno == ERANGE || end != s.c_str() + s.size()) return false;
    out = v;
    return true;
}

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

}  // namespace

LaunchParse ParseLaunchOptions(const std::vector<std::string>& args) {
    LaunchParse r;
    LaunchOptions& o = r.options;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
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
        } else if (a == "--window-size") {
            if (!value(v)) return r;
            if (!ParseSize(v, o.windowWidth, o.windowHeight)) {
                r.error = "--window-size wants WIDTHxHEIGHT between 64 and 8192, not \"" + v + "\"";
                return r;
            }
        } else {
            r.error = "unknown option \"" + a + "\"";
            return r;
        }
    }
    return r;
}

std::string UsageText() {
    return "usage: wavetap [--bot] [--continue] [--seconds S] [--seed N] [--data-dir DIR]\n"
           "               [--screenshot FILE.png] [--window-size WxH] [--headless]\n"
           "  --bot          the autoplayer plays (in a scratch data folder unless --data-dir is given)\n"
           "  --continue     the autoplayer continues the saved game instead of starting a new one\n"
           "  --seconds S    end after S seconds\n"
           "  --seed N       seed the game's random numbers\n"
           "  --data-dir DIR keep the save file in DIR instead of the per-user folder\n"
           "  --screenshot F write the last frame to F (PNG) when the run ends\n"
           "  --window-size  window size in pixels (default 540x960)\n"
           "  --headless     run without a window as fast as the machine allows (default 60 s of game\n"
           "                 time, seed 1), printing one JSON line of results\n";
}

}  // namespace app
