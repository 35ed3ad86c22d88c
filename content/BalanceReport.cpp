/*
 * Plays a sweep of headless autoplayer games, one for each seed and difficulty of its shard, and
 * turns them into CSV tables, a JSON manifest and an HTML page with plots. Worker threads take
 * games from a shared counter and gather the finished ones under a mutex; after the join they are
 * sorted, written as tables, and only then reduced to quartiles and drawn by an external plotter.
 * The merge goes the other way: it reads shard folders back into games, checks them against their
 * manifests and hands them to the same writing step. The output folder stays open and locked for
 * the whole run.
 */
#include "content/BalanceReport.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <string_view>
#include <thread>
#include <utility>

#include "content/Autoplayer.h"
#include "content/HeadlessRunner.h"
#include "content/HtmlText.h"
#include "engine/engine.h"
#include "engine/floattext.h"
#include "engine/log.h"
#include "game/profile/PlayerData.h"

// POSIX leaves the declaration of this variable to the program; Draw passes it on so that the
// plotter runs with this process's environment.
extern char** environ;

namespace content {

namespace {

// The index is the rarity's number in the report: firstGate, gamesWithGate and firstGateMinutes
// use it, and the counter array in PlayOne and the four gate columns in RunsCsvHeader stand in
// this same order. Reordering one means reordering them together.
constexpr const char* kRarities[4] = {"Common", "Rare", "Legendary", "Mythic"};
// Indexed through Color by a difficulty's position in the report, so a difficulty has the same
// colour in every plot.
constexpr const char* kColors[] = {"#2e8b57", "#d4a017", "#c0392b", "#5b6ee1", "#8e44ad", "#7f8c8d"};

// Gives "0" when the number does not fit the buffer. The text matters beyond looks: a merge parses
// it and prints it again, and the row is accepted only if the two texts are equal.
std::string Number(double v) {
    char buf[64];
    auto [end, ec] = engine::ToChars(buf, buf + sizeof buf, v);
    return ec == std::errc() ? std::string(buf, end) : std::string("0");
}

// Leaves plain text as it is and quotes it only when a comma, quote or line break would confuse a
// reader, doubling the quotes inside: a"b,c becomes "a""b,c". SplitCsvRow undoes this.
std::string CsvField(const std::string& s) {
    if (s.find_first_of(",\"\n\r") == std::string::npos) return s;
    std::string out = "\"";
    for (char c : s) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

// The summary's fields as table columns: the column's name and where it stands in the line.
struct Column {
    // The heading in runs.csv; it is part of the header line that a merge compares exactly.
    const char* name;
    // A JSON pointer into the game's summary, so nested values such as "/slots/0" can be reached
    // too.
    const char* pointer;
};
// The order here is the column order of runs.csv. The header, the rows and the column count
// expected by a merge are all taken from this array, so adding an entry changes them together;
// tables written with another set of columns are then refused by their header.
constexpr Column kSummaryColumns[] = {
    {"gameSeconds", "/gameSeconds"},
    {"frames", "/frames"},
    {"scene", "/scene"},
    {"wave", "/wave"},
    {"highscore", "/highscore"},
    {"xp", "/xp"},
    {"damage", "/damage"},
    {"maxHealth", "/maxHealth"},
    {"health", "/health"},
    {"rangeCount", "/rangeCount"},
    {"kills", "/kills"},
    {"gateKills", "/gateKills"},
    {"gatesRolled", "/gatesRolled"},
    {"gatesEntered", "/gatesEntered"},
    {"gatesCompleted", "/gatesCompleted"},
    {"deaths", "/deaths"},
    {"slot1", "/slots/0"},
    {"slot2", "/slots/1"},
    {"slot3", "/slots/2"},
    {"summonZombie", "/summons/zombie"},
    {"summonTank", "/summons/tank"},
    {"summonGoblin", "/summons/goblin"},
    {"summonWolf", "/summons/wolf"},
    {"summonSnake", "/summons/snake"},
    {"summonDKnight", "/summons/dKnight"},
    {"summonDemon", "/summons/demon"},
    {"summonStatue", "/summons/statue"},
    {"objectivesClaimed", "/objectivesClaimed"},
};

// A value that is not in the summary becomes an empty cell. Strings are taken without their JSON
// quotes, and anything else is written as JSON would write it.
std::string FieldText(const nlohmann::json& j, const char* pointer) {
    const nlohmann::json::json_pointer p(pointer);
    if (!j.contains(p)) return {};
    const nlohmann::json& v = j.at(p);
    return v.is_string() ? v.get<std::string>() : v.dump();
}

// NaN stands for "missing or not a number"; MedianTable drops such values instead of counting them
// as zero.
double FieldNumber(const nlohmann::json& j, const char* pointer) {
    const nlohmann::json::json_pointer p(pointer);
    if (!j.contains(p) || !j.at(p).is_number()) return std::nan("");
    return j.at(p).get<double>();
}

// ---------------------------------------------------------------- one game

struct Job {
    uint64_t seed;
    int difficulty;
};

// The timeline has one kill figure for all kinds, so a new kind of enemy must be added to this sum
// to show up there.
int KillsOf(const PlayerStats& s) {
    return s.zombieKills + s.tankKills + s.goblinKills + s.wolfKills + s.dKnightKills + s.snakeKills +
           s.demonKills + s.statueKills;
}

// Plays one game and fills `game` as it goes: the callback records gate times and timeline rows,
// and the summary is moved in at the end. The result is true only if the game both started and ran
// to its end; after a false result the caller throws the partly filled game away.
bool PlayOne(const Job& job, const BalanceOptions& o, const std::string& dataDir, BalanceGame& game) {
    game.seed = job.seed;
    game.difficulty = job.difficulty;
    game.tapInterval = o.tapInterval;
    HeadlessOptions h;
    h.bot = true;
    h.seconds = o.seconds;
    h.seed = job.seed;
    h.dataDir = dataDir;
    h.difficulty = job.difficulty;
    h.tapInterval = o.tapInterval;
    h.progress = [](const std::string&) {};
    // The same flag the worker loop checks, passed on so that it can reach a game already under
    // way.
    h.stop = o.stop;
    // Captures `game` by reference, which holds because PlayHeadlessGame is called and returns
    // within this function.
    h.everySecond = [&game](engine::Engine& e, const Autoplayer& bot, int64_t frame) {
        engine::Scene* scene = e.activeScene();
        // Passing true lets the search find the record on an inactive object as well. There may be
        // no scene or no record at the moment, so `store` can be null below.
        const PlayerData* store = scene ? scene->FindFirst<PlayerData>(true) : nullptr;
        // Game time follows from the frame number at 60 frames a second, so frame 5400 is 90.0
        // seconds, however fast the machine plays.
        const double t = static_cast<double>(frame) / 60.0;
        if (store) {
            const PlayerStats& s = store->playerStats;
            // Running totals in the order of kRarities; the loop below depends on the match.
            const int rolled[4] = {s.commonGatesRolled, s.rareGatesRolled, s.legendaryGatesRolled,
                                   s.mythicGatesRolled};
            // A negative time means no gate of this rarity has been seen yet. It is set at the
            // first look that finds the total above zero and then left alone, so it is exact only
            // to the interval between two calls.
            for (int r = 0; r < 4; ++r)
                if (game.firstGate[static_cast<size_t>(r)] < 0 && rolled[r] > 0)
                    game.firstGate[static_cast<size_t>(r)] = t;
        }
        // 3600 frames are one game minute. The gate check above runs at every call, but a timeline
        // row is added only on a full minute: frame 7200 gives the row of minute 2.
        if (frame % 3600 != 0) return;
        TimelineRow row;
        row.minute = static_cast<int>(frame / 3600);
        row.deaths = bot.deaths();
        row.scene = scene ? scene->name() : std::string();
        // Without a record the row is still added, with its remaining values as TimelineRow starts
        // them, so the minute counts as reached by this game.
        if (store) {
            const PlayerStats& s = store->playerStats;
            row.wave = engine::RoundHalfEven(s.InfiniteWaveCount);
            row.health = s.PlayerHealth;
            row.maxHealth = s.PlayerMaxHealth;
            row.xp = s.PlayerXP;
            row.damage = s.PAtkDam;
            row.kills = KillsOf(s);
        }
        game.timeline.push_back(std::move(row));
    };
    HeadlessResult r = PlayHeadlessGame(h);
    // Taken over whether or not the game finished; the return value alone says if the game may go
    // into the report.
    game.summary = std::move(r.summary);
    return r.ran && r.finished;
}

// ---------------------------------------------------------------- numbers for the page

std::string Cell(double v) {
    // The plotter reads NaN as an undefined point and leaves it out, which keeps the columns of a
    // row in place.
    if (std::isnan(v)) return "NaN";
    // Rounds to two decimals by scaling: 12.3456 becomes 1234.56, then 1235, then 12.35. Only the
    // page uses this; the tables keep the full value through Number.
    return Number(std::round(v * 100.0) / 100.0);
}

// Groups come out in ascending order of difficulty, as the map sorts its keys, and a group exists
// only if some game is in it, so none is empty. They hold pointers into `games`, which must not be
// sorted or resized while the groups are in use.
std::vector<std::vector<const BalanceGame*>> ByDifficulty(const std::vector<BalanceGame>& games) {
    std::map<int, std::vector<const BalanceGame*>> m;
    for (const BalanceGame& g : games) m[g.difficulty].push_back(&g);
    std::vector<std::vector<const BalanceGame*>> out;
    out.reserve(m.size());
    for (auto& [k, v] : m) out.push_back(std::move(v));
    return out;
}

// Gives 0 when no game has a timeline row, so the plot ranges need their own lower limit.
int MaxMinute(const std::vector<BalanceGame>& games) {
    int m = 0;
    for (const BalanceGame& g : games)
        for (const TimelineRow& r : g.timeline) m = std::max(m, r.minute);
    return m;
}

// Null when the game has no row for that minute, for instance because it ended before. Callers
// must check, since games of one group may differ in length.
const TimelineRow* RowAt(const BalanceGame& g, int minute) {
    for (const TimelineRow& r : g.timeline)
        if (r.minute == minute) return &r;
    return nullptr;
}

// Per minute some game reached: the spread of a timeline value over the games that reached it.
std::vector<MinuteSpread> SpreadByMinute(const std::vector<const BalanceGame*>& games, int maxMinute,
                                         int TimelineRow::*field) {
    // A minute for which no game has a row is left out of the result, not entered as zero, so the
    // points may have gaps and must be read with their own minute number.
    std::vector<MinuteSpread> out;
    for (int minute = 0; minute <= maxMinute; ++minute) {
        std::vector<double> v;
        // Only games with a row for this minute take part, so the later minutes may rest on fewer
        // games than the early ones.
        for (const BalanceGame* g : games)
            if (const TimelineRow* r = RowAt(*g, minute)) v.push_back(r->*field);
        if (!v.empty()) out.push_back({minute, SpreadOf(std::move(v))});
    }
    return out;
}

// Per minute: deaths in that minute, on average over the games that have both of its ends.
std::vector<std::pair<int, double>> DeathsByMinute(const std::vector<const BalanceGame*>& games,
                                                   int maxMinute) {
    std::vector<std::pair<int, double>> out;
    // Starts at 1 because each value is a difference from the minute before.
    for (int minute = 1; minute <= maxMinute; ++minute) {
        double sum = 0;
        int n = 0;
        for (const BalanceGame* g : games) {
            const TimelineRow* before = RowAt(*g, minute - 1);
            const TimelineRow* now = RowAt(*g, minute);
            // A game lacking either end would distort the mean, so it counts neither in the sum
            // nor in n.
            if (!before || !now) continue;
            // The rows hold running totals. With totals 2, 2 and 5 at minutes 0, 1 and 2, this
            // game adds 0 deaths to minute 1 and 3 to minute 2.
            sum += now->deaths - before->deaths;
            ++n;
        }
        if (n > 0) out.emplace_back(minute, sum / n);
    }
    return out;
}

// An inline data block in gnuplot's syntax, which spares a data file. `rows` must end with a
// newline, or the closing EOD would not stand on a line of its own and the block would not end.
std::string DataBlock(const std::string& name, const std::string& rows) {
    return "$" + name + " << EOD\n" + rows + "EOD\n";
}

// Wraps round when there are more difficulties than colours: with six colours, index 6 gets the
// first one again.
const char* Color(size_t i) {
    return kColors[i % (sizeof kColors / sizeof kColors[0])];
}

// No output file is set, so the picture goes to standard output, where Draw collects it. The
// labels are put between single quotes without escaping and therefore must not contain one.
std::string ScriptHead(const std::string& xLabel, const std::string& yLabel) {
    return "set terminal svg size 960,440 dynamic enhanced font 'DejaVu Sans,12' background rgb 'white'\n"
           "set key outside right top box opaque\n"
           "set grid lc rgb '#dddddd'\n"
           "set border lc rgb '#555555'\n"
           "set xlabel '" +
           xLabel + "'\nset ylabel '" + yLabel + "'\n";
}

// One script for both quartile plots: `series` chooses which member of DifficultyNumbers is drawn,
// the wave or the XP. An empty string means there is nothing to draw, and Figure then writes a
// note instead of starting the plotter.
std::string BandScript(const std::vector<DifficultyNumbers>& diffs, int maxMinute,
                       std::vector<MinuteSpread> DifficultyNumbers::*series, const std::string& yLabel) {
    std::string s = ScriptHead("game minute", yLabel);
    // The range is at least one minute wide, because the plotter refuses an axis whose two ends
    // are equal, as they would be when only minute 0 was reached.
    s += "set xrange [0:" + std::to_string(std::max(1, maxMinute)) + "]\nset yrange [0:*]\n";
    std::string plots;
    for (size_t i = 0; i < diffs.size(); ++i) {
        const std::vector<MinuteSpread>& points = diffs[i].*series;
        // A difficulty without points gets neither a data block nor a plot entry. The block name
        // comes from its index, so the names of the others stay the same and distinct.
        if (points.empty()) continue;
        const std::string name = "d" + std::to_string(i);
        std::ostringstream rows;
        for (const MinuteSpread& p : points)
            rows << p.minute << ' ' << Cell(p.value.q1) << ' ' << Cell(p.value.median) << ' '
                 << Cell(p.value.q3) << '\n';
        s += DataBlock(name, rows.str());
        const std::string label = DifficultyLabel(diffs[i].difficulty);
        if (!plots.empty()) plots += ", ";
        // The quartile band, then the median line over it.
        plots += "$" + name;
        // Columns are minute, first quartile, median, third quartile. The band fills between
        // columns 2 and 4, and the line further down takes column 3.
        plots += " using 1:2:4 with filledcurves lc rgb '";
        plots += Color(i);
        plots += "' fs transparent solid 0.2 noborder title '";
        plots += label;
        plots += " quartiles', $" + name;
        plots += " using 1:3 with lines lw 2.5 lc rgb '";
        plots += Color(i);
        plots += "' title '";
        plots += label;
        plots += " median'";
    }
    // A bare "plot" with no entries would be a script error, so the whole script is dropped.
    if (plots.empty()) return {};
    return s + "plot " + plots + "\n";
}

std::string DeathsScript(const std::vector<DifficultyNumbers>& diffs, int maxMinute) {
    std::string s = ScriptHead("game minute", "deaths in the minute, per game");
    // Half a minute of room at both ends puts the points inside the frame: minutes 1 to 10 get the
    // range 0.5 to 10.5. The left end fits DeathsByMinute, whose first minute is 1.
    s += "set xrange [0.5:" + std::to_string(std::max(1, maxMinute)) + ".5]\nset yrange [0:*]\n";
    std::string plots;
    for (size_t i = 0; i < diffs.size(); ++i) {
        if (diffs[i].deathsPerMinute.empty()) continue;
        const std::string name = "d" + std::to_string(i);
        std::ostringstream rows;
        for (const auto& [minute, deaths] : diffs[i].deathsPerMinute)
            rows << minute << ' ' << Cell(deaths) << '\n';
        s += DataBlock(name, rows.str());
        if (!plots.empty()) plots += ", ";
        plots += "$" + name + " using 1:2 with linespoints lw 2 pt 7 ps 0.6 lc rgb '" + Color(i) +
                 "' title '" + DifficultyLabel(diffs[i].difficulty) + "'";
    }
    if (plots.empty()) return {};
    return s + "plot " + plots + "\n";
}

bool AnyGate(const DifficultyNumbers& d) {
    for (size_t n : d.gamesWithGate)
        if (n > 0) return true;
    return false;
}

// A bar per rarity and difficulty whose games rolled a gate at all: a difficulty without a single
// point would leave the plotter nothing to draw for its bars.
std::string GateScript(const std::vector<DifficultyNumbers>& diffs) {
    // Holds indexes into `diffs` and not copies, so colours and labels are still looked up by the
    // original position after some difficulties have been left out.
    std::vector<size_t> shown;
    for (size_t i = 0; i < diffs.size(); ++i)
        if (AnyGate(diffs[i])) shown.push_back(i);
    if (shown.empty()) return {};
    std::string s = ScriptHead("gate rarity", "game minutes until the first gate");
    // The error-bar histogram takes three columns per bar: the height, then the lower and the
    // upper end of the error line.
    s += "set style data histograms\nset style histogram errorbars gap 2 lw 1\n"
         "set style fill solid 0.75 border -1\nset yrange [0:*]\nset bars front\n";
    std::ostringstream rows;
    for (size_t r = 0; r < 4; ++r) {
        // The rarity's name is column 1 of its row and becomes the label under its group of bars.
        rows << kRarities[r];
        for (size_t i : shown) {
            const Spread& g = diffs[i].firstGateMinutes[r];
            // Median, first quartile, third quartile, in the order the error bars want. A rarity
            // this difficulty never rolled gives three NaN, so its bar is missing while the
            // columns after it stay aligned.
            rows << ' ' << Cell(g.median) << ' ' << Cell(g.q1) << ' ' << Cell(g.q3);
        }
        rows << '\n';
    }
    s += DataBlock("g", rows.str());
    std::string plots;
    for (size_t k = 0; k < shown.size(); ++k) {
        // Column 1 is the label and each shown difficulty takes three columns: the first uses 2, 3
        // and 4, the second 5, 6 and 7.
        const size_t c = 2 + 3 * k;
        if (!plots.empty()) plots += ", ";
        // The axis labels are taken with the first difficulty only, as the rows are the same for
        // all of them.
        plots += "$g using " + std::to_string(c) + ":" + std::to_string(c + 1) + ":" + std::to_string(c + 2) +
                 (k == 0 ? ":xtic(1)" : "") + " lc rgb '" + Color(shown[k]) + "' title '" +
                 DifficultyLabel(diffs[shown[k]].difficulty) + " (median, quartiles)'";
    }
    return s + "plot " + plots + "\n";
}

// A plotter that quits before it has read its whole script must not take the report down with
// it: while the script is fed, SIGPIPE is held back from this thread, and one raised by a write to
// the closed pipe is taken away before the thread's signals are as they were (the write itself
// fails with EPIPE, which the feeding loop handles).
class SigpipeHeld {
  public:
    // Blocks the signal for the calling thread alone, so the object must be created and destroyed
    // on the thread that writes.
    SigpipeHeld() {
        sigemptyset(&pipeOnly_);
        sigaddset(&pipeOnly_, SIGPIPE);
        sigset_t pending;
        sigemptyset(&pending);
        // One already waiting before the feed is not ours to take.
        pendingBefore_ = sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1;
        // The old mask is kept because SIGPIPE may already have been blocked by the caller; the
        // destructor must bring back that state and not simply unblock.
        pthread_sigmask(SIG_BLOCK, &pipeOnly_, &previous_);
    }
    ~SigpipeHeld() {
        // Pending signals of one kind are not counted, so when one was waiting beforehand it
        // cannot be told apart from one raised here, and it is left for its owner.
        if (!pendingBefore_) {
            const timespec now{0, 0};
            // A zero timeout makes this a poll: it takes a waiting SIGPIPE and fails at once when
            // there is none. It has to come before the mask is restored, since a signal still
            // pending would then be delivered and by default end the process.
            while (sigtimedwait(&pipeOnly_, nullptr, &now) == SIGPIPE) {
            }
        }
        pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
    }
    // A copy would restore the mask a second time, possibly while the other object still relies on
    // the block.
    SigpipeHeld(const SigpipeHeld&) = delete;
    SigpipeHeld& operator=(const SigpipeHeld&) = delete;

  private:
    sigset_t pipeOnly_{};
    sigset_t previous_{};
    bool pendingBefore_ = false;
};

// Runs the plotter with the script on its input and returns the picture it writes, or "" with the
// reason. No shell is involved: the script reaches it through a pipe.
std::string Draw(const std::string& plotter, const std::string& script, std::string* why) {
    // One pipe each for the script, the picture and the error text; index 0 is the reading end and
    // index 1 the writing end. `why` is written without a check, so it must not be null.
    int in[2], out[2], err[2];
    if (pipe(in) != 0) return *why = "no pipe", std::string();
    // Each failure from here on has to close the pipes opened before it.
    if (pipe(out) != 0) {
        close(in[0]);
        close(in[1]);
        return *why = "no pipe", std::string();
    }
    if (pipe(err) != 0) {
        close(in[0]);
        close(in[1]);
        close(out[0]);
        close(out[1]);
        return *why = "no pipe", std::string();
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The actions run in the child in the order they are added, so the pipe ends are put on
    // descriptors 0, 1 and 2 before the originals are closed.
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    // The child must not keep its own copy of in[1]: while any writing end of that pipe is open,
    // it would never see the end of its script.
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]})
        posix_spawn_file_actions_addclose(&actions, fd);
    // argv needs writable characters, which the const parameter cannot give, hence the copy.
    std::string program = plotter;
    char* argv[] = {program.data(), nullptr};
    pid_t pid = 0;
    // Searches PATH when the name has no slash. The error comes back as the return value and not
    // in errno, which is why `spawned` goes to strerror below.
    const int spawned = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent lets go of the ends the child uses. If it kept out[1] or err[1], the reads below
    // would never reach end of file, and if it kept in[0], writing to a plotter that has quit
    // would not fail.
    close(in[0]);
    close(out[1]);
    close(err[1]);
    if (spawned != 0) {
        close(in[1]);
        close(out[0]);
        close(err[0]);
        *why = "\"" + plotter + "\" could not be started (" + std::strerror(spawned) + ")";
        return {};
    }
    // Feed the script and gather both outputs together, so neither side waits on a full pipe.
    fcntl(in[1], F_SETFL, fcntl(in[1], F_GETFL) | O_NONBLOCK);
    // Lives until the function returns, so it covers every write to the pipe.
    const SigpipeHeld sigpipeHeld;
    std::string svg, errors;
    size_t written = 0;
    int writeFd = in[1];
    bool outOpen = true, errOpen = true;
    // Ends when both outputs have reached end of file, whether or not the script was taken in
    // full: a plotter that has closed both has nothing more to tell.
    while (outOpen || errOpen) {
        pollfd fds[3];
        nfds_t n = 0;
        // The list is built anew each round with only the descriptors still open, so poll does not
        // keep waking for one that is finished.
        if (writeFd >= 0) fds[n++] = {writeFd, POLLOUT, 0};
        if (outOpen) fds[n++] = {out[0], POLLIN, 0};
        if (errOpen) fds[n++] = {err[0], POLLIN, 0};
        if (poll(fds, n, -1) < 0) {
            // A signal interrupted the wait; nothing was lost, so the round starts again.
            if (errno == EINTR) continue;
            break;
        }
        for (nfds_t k = 0; k < n; ++k) {
            // Any event counts, since poll also reports a hang-up or an error that was not asked
            // for. The read or write that follows then finds out which it is.
            if (!fds[k].revents) continue;
            if (fds[k].fd == writeFd) {
                // The descriptor is non-blocking, so this takes only as much as the pipe has room
                // for, and `written` marks where the next round goes on.
                const ssize_t w = write(writeFd, script.data() + written, script.size() - written);
                if (w > 0) written += static_cast<size_t>(w);
                // On a lasting error such as EPIPE the rest of the script is given up by counting
                // it as written, which makes the next lines close the pipe. The outputs are still
                // read, as they may hold the reason.
                if (w < 0 && errno != EAGAIN && errno != EINTR) written = script.size();
                if (written >= script.size()) {
                    // Closing is what tells the plotter that its script is complete; -1 takes the
                    // descriptor out of the next rounds.
                    close(writeFd);
                    writeFd = -1;
                }
                continue;
            }
            char buf[65536];
            const ssize_t r = read(fds[k].fd, buf, sizeof buf);
            if (r > 0) {
                (fds[k].fd == out[0] ? svg : errors).append(buf, static_cast<size_t>(r));
            } else if (r == 0 || (errno != EAGAIN && errno != EINTR)) {
                // A read of zero bytes is the end of this output, and a lasting error is treated
                // the same way. The other output goes on being read.
                if (fds[k].fd == out[0])
                    outOpen = false;
                else
                    errOpen = false;
            }
        }
    }
    // Still open here only if the loop ended before the whole script was delivered.
    if (writeFd >= 0) close(writeFd);
    close(out[0]);
    close(err[0]);
    int status = 0;
    // Collects the child's exit status, which also keeps it from staying behind as a zombie; a
    // signal during the wait means waiting again.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // Where the spawn cannot report a failed exec back (an emulated processor, some C libraries),
    // the child ends with the shell's "command not found" status instead.
    if (WIFEXITED(status) && WEXITSTATUS(status) == 127 && svg.empty()) {
        *why = "\"" + plotter + "\" could not be started (exit status 127: not found)";
        return {};
    }
    // The SVG terminal writes an XML declaration and document type first. They have no place in
    // the middle of an HTML page, so the text is cut to begin at the svg element.
    const size_t start = svg.find("<svg");
    // Output alone is not enough: a plotter that ended with an error status may have written half
    // a picture, so that is refused too. Its error text, if there is any, becomes part of the
    // reason.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || start == std::string::npos) {
        *why = "\"" + plotter + "\" drew nothing" + (errors.empty() ? std::string() : ": " + errors);
        return {};
    }
    return svg.substr(start);
}

// A plot in its section; where the games give it nothing to draw, the section says so instead.
std::string Figure(const std::string& title, const std::string& note, const std::string& plotter,
                   const std::string& script, std::vector<std::string>* problems,
                   const std::string& nothing = "nothing in these games") {
    // Title and note are escaped as text, while the plotter's SVG is put in as markup further
    // down.
    std::string html = "<section>\n<h2>" + HtmlEscape(title) + "</h2>\n<p>" + HtmlEscape(note) + "</p>\n";
    // An empty script is no problem to report: nothing is added to `problems`, so such a plot does
    // not change the exit status.
    if (script.empty())
        return html + "<p class=\"note\">Nothing to plot: " + HtmlEscape(nothing) + ".</p>\n</section>\n";
    std::string why;
    std::string svg = Draw(plotter, script, &why);
    if (svg.empty()) {
        // An entry here makes WriteReport clear its plotsDrawn flag, and so the run ends with a
        // failure status although the page itself is written.
        if (problems) problems->push_back(title + ": " + why);
        return html + "<p class=\"missing\">Not drawn: " + HtmlEscape(why) + "</p>\n</section>\n";
    }
    return html + "<figure>\n" + svg + "\n</figure>\n</section>\n";
}

// The column heads come from `diffs` and the cells from `groups`, matched by position alone. Both
// must stem from the same games through ByDifficulty, which gives them the same order.
std::string MedianTable(const std::vector<std::vector<const BalanceGame*>>& groups,
                        const std::vector<DifficultyNumbers>& diffs) {
    struct Row {
        const char* label;
        const char* pointer;
    };
    // These are read from the summary of each finished game, not from the timeline, so they also
    // cover the time after the last full minute.
    constexpr Row rows[] = {{"Wave at the end", "/wave"},
                            {"Highest wave", "/highscore"},
                            {"Kills", "/kills"},
                            {"Deaths", "/deaths"},
                            {"XP at the end", "/xp"},
                            {"Attack damage", "/damage"},
                            {"Maximum health", "/maxHealth"},
                            {"Gates rolled", "/gatesRolled"},
                            {"Gates entered", "/gatesEntered"},
                            {"Gates completed", "/gatesCompleted"},
                            {"Goals claimed", "/objectivesClaimed"}};
    std::string html = "<table>\n<thead><tr><th></th>";
    for (const DifficultyNumbers& d : diffs)
        html += "<th>" + HtmlEscape(DifficultyLabel(d.difficulty)) + "</th>";
    html += "</tr></thead>\n<tbody>\n<tr><td>Games</td>";
    for (const DifficultyNumbers& d : diffs) html += "<td>" + std::to_string(d.games) + "</td>";
    html += "</tr>\n";
    // Each summary is parsed once and then used for every row of the table.
    std::vector<std::vector<nlohmann::json>> parsed;
    for (const auto& games : groups) {
        std::vector<nlohmann::json> v;
        v.reserve(games.size());
        // With exceptions turned off, a summary that cannot be parsed becomes a discarded value,
        // in which FieldNumber finds nothing; the game then adds nothing to these medians.
        for (const BalanceGame* g : games) v.push_back(nlohmann::json::parse(g->summary, nullptr, false));
        parsed.push_back(std::move(v));
    }
    for (const Row& r : rows) {
        html += "<tr><td>" + std::string(r.label) + "</td>";
        for (const auto& games : parsed) {
            std::vector<double> v;
            for (const nlohmann::json& j : games)
                if (double x = FieldNumber(j, r.pointer); !std::isnan(x)) v.push_back(x);
            // With no usable value in the group the median is NaN, shown as a dash.
            const double m = SpreadOf(std::move(v)).median;
            html += "<td>" + (std::isnan(m) ? std::string("–") : Cell(m)) + "</td>";
        }
        html += "</tr>\n";
    }
    for (size_t rarity = 0; rarity < 4; ++rarity) {
        html +=
            "<tr><td>First " + std::string(kRarities[rarity]) + " gate (game minute; games with one)</td>";
        // The median covers only the games that rolled such a gate, so the count stands beside it:
        // 4.5 (3 of 10) means that seven games never rolled one.
        for (const DifficultyNumbers& d : diffs) {
            const size_t n = d.gamesWithGate[rarity];
            html += "<td>" + (n == 0 ? std::string("–") : Cell(d.firstGateMinutes[rarity].median)) + " (" +
                    std::to_string(n) + " of " + std::to_string(d.games) + ")</td>";
        }
        html += "</tr>\n";
    }
    return html + "</tbody>\n</table>\n";
}

// ---------------------------------------------------------------- files

constexpr const char* kReportFiles[] = {"runs.csv", "timeline.csv", "sweep.json", "report.html"};
// The mark and the suffix length are shared by CreatePart, which makes the names, and
// IsPartFileOf, which recognises them for the clean-up.
constexpr const char kPartMark[] = ".part-";
constexpr size_t kPartSuffix = 6;

std::string ErrnoText(int e) {
    return std::strerror(e);
}

// The part file of `name` while it is written: ".runs.csv.part-" and six letters or digits.
bool IsPartFileOf(const std::string& entry, const std::string& name) {
    // For runs.csv the head is 15 characters long, so only names of exactly 21 characters can
    // match.
    const std::string head = "." + name + kPartMark;
    // The length is checked first, so the comparison and the walk over the suffix stay inside the
    // name.
    if (entry.size() != head.size() + kPartSuffix || entry.compare(0, head.size(), head) != 0) return false;
    return std::all_of(entry.begin() + static_cast<std::ptrdiff_t>(head.size()), entry.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

// The report's folder, opened once and locked for the run, so that two runs never write into one
// folder and every file is made inside the folder that was checked, never through a link.
class OutFolder {
  public:
    OutFolder() = default;
    // A second object with the same descriptor would close it twice and end the lock while the
    // first still counts on it.
    OutFolder(const OutFolder&) = delete;
    OutFolder& operator=(const OutFolder&) = delete;
    ~OutFolder() {
        // Closing the descriptor also releases the lock, so the object must live until the last
        // file is written.
        if (fd_ >= 0) close(fd_);
    }

    // Call it once per object and before any write, since the other methods work through fd_. On
    // false, `why` holds the reason.
    bool Open(const std::string& path, std::string* why) {
        path_ = path;
        std::error_code ec;
        // A folder that is already there is not an error; missing parent folders are made as well.
        std::filesystem::create_directories(path, ec);
        if (ec) return *why = "cannot make the folder " + path + ": " + ec.message(), false;
        // O_CLOEXEC keeps the descriptor, and with it the lock, from passing into the plotter
        // started later.
        fd_ = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd_ < 0) return *why = "cannot open the folder " + path + ": " + ErrnoText(errno), false;
        // Does not wait for the lock. The clean-up runs only when it was obtained, because
        // otherwise a part file might belong to a run still writing it.
        if (flock(fd_, LOCK_EX | LOCK_NB) == 0) {
            RemoveStaleParts();
        } else if (errno == EWOULDBLOCK) {
            return *why = "another balance report is writing into " + path, false;
        }
        // A file system without locks (some network ones) gets no lock and no clean-up.
        return true;
    }

    const std::string& path() const { return path_; }
    // Used for messages only; the files themselves are reached by name relative to fd_.
    std::string PathOf(const std::string& name) const {
        return (std::filesystem::path(path_) / name).string();
    }

    // Writes the files all whole or leaves every one as it was: each goes to a new part file
    // beside it, every write checked and synced, and only when all are on disk are they renamed
    // into place. A link standing at a file's name is replaced, never followed.
    bool WriteTogether(const std::vector<std::pair<std::string, const std::string*>>& files,
                       std::string* why) {
        // Holds the part names in the order of `files`, which the renaming loop relies on when it
        // pairs them by index.
        std::vector<std::string> parts;
        auto dropParts = [&] {
            for (const std::string& p : parts) unlinkat(fd_, p.c_str(), 0);
        };
        for (const auto& [name, text] : files) {
            std::string part;
            const int fd = CreatePart(name, &part);
            if (fd < 0) {
                *why = "cannot write " + PathOf(name) + ": " + ErrnoText(errno);
                dropParts();
                return false;
            }
            // Noted before anything is written, so that a write that fails halfway has its part
            // file removed too.
            parts.push_back(part);
            const int e = WriteAllAndClose(fd, *text);
            if (e != 0) {
                *why = "cannot write " + PathOf(name) + ": " + ErrnoText(e);
                dropParts();
                return false;
            }
        }
        // Reached only when every part is complete and on disk. A rename within one folder
        // replaces the old file in a single step, so a reader sees either the old text or the new
        // one, never a half-written file.
        for (size_t i = 0; i < files.size(); ++i)
            if (renameat(fd_, parts[i].c_str(), fd_, files[i].first.c_str()) != 0) {
                *why = "cannot put " + PathOf(files[i].first) + " in place: " + ErrnoText(errno);
                for (size_t k = i; k < parts.size(); ++k) unlinkat(fd_, parts[k].c_str(), 0);
                return false;
            }
        // The renames are changes to the folder, so the folder is synced to make them last. EINVAL
        // is let through because some file systems cannot sync a directory.
        if (fsync(fd_) != 0 && errno != EINVAL) {
            *why = "cannot sync the folder " + path_ + ": " + ErrnoText(errno);
            return false;
        }
        return true;
    }

  private:
    // Part files a run killed while writing left behind; ours alone, as the folder is locked.
    void RemoveStaleParts() {
        // closedir closes the descriptor it was given, so the listing gets a duplicate. Both share
        // one open folder, and the lock stays as long as fd_ is open.
        const int dup = fcntl(fd_, F_DUPFD_CLOEXEC, 0);
        // A clean-up that cannot be done is skipped quietly, as leftover parts do not stand in the
        // way of new ones.
        if (dup < 0) return;
        DIR* d = fdopendir(dup);
        if (!d) {
            close(dup);
            return;
        }
        // Names are gathered first and removed after the listing is closed, so the folder does not
        // change while it is being read.
        std::vector<std::string> stale;
        while (dirent* e = readdir(d))
            for (const char* name : kReportFiles)
                if (IsPartFileOf(e->d_name, name)) stale.emplace_back(e->d_name);
        closedir(d);
        for (const std::string& n : stale) unlinkat(fd_, n.c_str(), 0);
    }

    // Returns the open descriptor and the chosen name, or -1 with errno set for the caller's
    // message.
    int CreatePart(const std::string& name, std::string* part) {
        static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
        std::random_device random;
        for (int attempt = 0; attempt < 100; ++attempt) {
            std::string n = "." + name + kPartMark;
            // One is taken off the size so that the string's closing zero character is not among
            // the choices.
            for (size_t i = 0; i < kPartSuffix; ++i) n += kLetters[random() % (sizeof kLetters - 1)];
            // O_EXCL makes the call fail if anything has this name already, a link included, so
            // the descriptor always belongs to a new file.
            const int fd = openat(fd_, n.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
            if (fd >= 0) {
                *part = n;
                return fd;
            }
            // Only a name already taken is worth another try; an error such as a full disk would
            // come back each time.
            if (errno != EEXIST) return -1;
        }
        // Set by hand because the random and string calls since the last attempt may have changed
        // errno.
        errno = EEXIST;
        return -1;
    }

    // 0, or the error of the first write, sync or close that failed.
    static int WriteAllAndClose(int fd, const std::string& text) {
        size_t done = 0;
        int e = 0;
        // A write may take less than it was offered, so the loop goes on from `done` until all the
        // text is handed over.
        while (done < text.size()) {
            const ssize_t w = write(fd, text.data() + done, text.size() - done);
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) {
                // A write of zero bytes reports no error of its own; counting it as an I/O error
                // keeps the loop from running for ever.
                e = w < 0 ? errno : EIO;
                break;
            }
            done += static_cast<size_t>(w);
        }
        // Synced before the rename, so that an error in storing the data shows up while the old
        // file is still in place.
        if (e == 0 && fsync(fd) != 0) e = errno;
        // The file is closed in any case, but an earlier error is kept as the more telling one. An
        // interrupted close is not counted.
        if (close(fd) != 0 && e == 0 && errno != EINTR) e = errno;
        return e;
    }

    int fd_ = -1;
    std::string path_;
};

std::string Clock(double seconds) {
    // Written as a negated comparison so that NaN is caught along with negative values; the
    // progress line passes -1 when it has no rate yet.
    if (!(seconds >= 0) || !std::isfinite(seconds)) return "?";
    const long s = std::lround(seconds);
    char buf[32];
    // 3725 seconds become 1:02:05, and 75 seconds become 1:15.
    if (s >= 3600)
        std::snprintf(buf, sizeof buf, "%ld:%02ld:%02ld", s / 3600, s / 60 % 60, s % 60);
    else
        std::snprintf(buf, sizeof buf, "%ld:%02ld", s / 60, s % 60);
    return buf;
}

}  // namespace

// The labels also go unescaped between single quotes in the plot scripts, so they must stay free
// of that character.
std::string DifficultyLabel(int difficulty) {
    switch (difficulty) {
        case 1:
            return "Easy";
        case 2:
            return "Medium";
        case 3:
            return "Hard";
        default:
            return "Difficulty " + std::to_string(difficulty);
    }
}

// A merge compares this line exactly with the first line of a shard's file, so any change here
// makes it refuse tables written before.
std::string RunsCsvHeader() {
    std::string h = "seed,difficulty,tapInterval";
    for (const Column& c : kSummaryColumns) h += std::string(",") + c.name;
    h += ",firstCommonGate,firstRareGate,firstLegendaryGate,firstMythicGate,summary\n";
    return h;
}

// The last cell holds the complete summary and the middle columns are derived from it, so a merge
// can rebuild the same row from the summary, the first three cells and the gate times.
std::string RunsCsvRow(const BalanceGame& g) {
    const nlohmann::json j = nlohmann::json::parse(g.summary, nullptr, false);
    std::string row =
        std::to_string(g.seed) + "," + std::to_string(g.difficulty) + "," + Number(g.tapInterval);
    for (const Column& c : kSummaryColumns)
        row += "," + CsvField(j.is_discarded() ? std::string() : FieldText(j, c.pointer));
    // A gate that was never rolled leaves its cell empty, as a negative time would look like a
    // measurement.
    for (double t : g.firstGate) row += "," + (t >= 0 ? Number(t) : std::string());
    return row + "," + CsvField(g.summary) + "\n";
}

// Twelve columns, in the order TimelineCsvRows writes them and ReadShardTables reads them by
// index; the three must change together.
std::string TimelineCsvHeader() {
    return "seed,difficulty,tapInterval,minute,wave,health,maxHealth,xp,damage,kills,deaths,scene\n";
}

std::string TimelineCsvRows(const BalanceGame& g) {
    std::string out;
    for (const TimelineRow& r : g.timeline)
        out += std::to_string(g.seed) + "," + std::to_string(g.difficulty) + "," + Number(g.tapInterval) +
               "," + std::to_string(r.minute) + "," + std::to_string(r.wave) + "," +
               std::to_string(r.health) + "," + std::to_string(r.maxHealth) + "," + std::to_string(r.xp) +
               "," + std::to_string(r.damage) + "," + std::to_string(r.kills) + "," +
               std::to_string(r.deaths) + "," + CsvField(r.scene) + "\n";
    return out;
}

// Takes its own copy because it has to sort. The order is first quartile, median, third quartile.
Spread SpreadOf(std::vector<double> v) {
    // NaN for no values, so that callers can tell "no games" from a true zero.
    if (v.empty()) return {std::nan(""), std::nan(""), std::nan("")};
    std::sort(v.begin(), v.end());
    auto at = [&v](double q) {
        // Places the quantile between two sorted values and interpolates. For 1, 2, 4, 10 the
        // first quartile lies at 0.75, giving 1.75; the median at 1.5, giving 3; the third
        // quartile at 2.25, giving 5.5.
        const double pos = q * static_cast<double>(v.size() - 1);
        const size_t lo = static_cast<size_t>(std::floor(pos));
        // The upper neighbour is held to the last element, which matters when there is only one
        // value.
        const size_t hi = std::min(lo + 1, v.size() - 1);
        return v[lo] + (v[hi] - v[lo]) * (pos - static_cast<double>(lo));
    };
    return {at(0.25), at(0.5), at(0.75)};
}

std::vector<DifficultyNumbers> ReportNumbers(const std::vector<BalanceGame>& games) {
    const int maxMinute = MaxMinute(games);
    std::vector<DifficultyNumbers> out;
    for (const auto& group : ByDifficulty(games)) {
        DifficultyNumbers d;
        // There is always a first game, since ByDifficulty makes no empty group.
        d.difficulty = group.front()->difficulty;
        d.games = group.size();
        d.wave = SpreadByMinute(group, maxMinute, &TimelineRow::wave);
        d.xp = SpreadByMinute(group, maxMinute, &TimelineRow::xp);
        d.deathsPerMinute = DeathsByMinute(group, maxMinute);
        for (size_t r = 0; r < 4; ++r) {
            std::vector<double> minutes;
            for (const BalanceGame* g : group)
                if (g->firstGate[r] >= 0) minutes.push_back(g->firstGate[r] / 60.0);
            // The count must be read before the next line moves the vector away.
            d.gamesWithGate[r] = minutes.size();
            d.firstGateMinutes[r] = SpreadOf(std::move(minutes));
        }
        out.push_back(std::move(d));
    }
    return out;
}

// Deals the games out in turn. With difficulties 1 and 2, three seeds and two shards, shard 1 gets
// numbers 0, 2 and 4: seeds 1 and 3 at the first difficulty and seed 2 at the second.
// RunBalanceReport plays by this list and the merge checks against it, so changing the rule makes
// existing shards unmergeable.
std::vector<SweepGame> ShardGames(const BalanceOptions& o) {
    std::vector<SweepGame> out;
    // Numbers every game of the sweep, including those of other shards; that is what makes the
    // shards fit together without gaps or overlap.
    size_t i = 0;
    for (int d : o.difficulties)
        for (int s = 1; s <= o.seeds; ++s, ++i)
            if (o.shards <= 1 || i % static_cast<size_t>(o.shards) == static_cast<size_t>(o.shard - 1))
                out.push_back({static_cast<uint64_t>(s), d});
    return out;
}

// Builds the page as one text with its style and pictures inside, so it needs no other file. A
// plot that fails leaves a message in its section and an entry in `problems`; the rest of the page
// is still made.
std::string ReportHtml(const std::vector<BalanceGame>& games, const BalanceOptions& o, bool complete,
                       std::vector<std::string>* problems) {
    const std::vector<DifficultyNumbers> diffs = ReportNumbers(games);
    const int maxMinute = MaxMinute(games);
    std::string html =
        "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
        "<title>wavetap balance report</title>\n<style>\n"
        "body{font-family:'DejaVu Sans',sans-serif;margin:24px auto;max-width:1000px;color:#222}\n"
        "h1{font-size:24px}h2{font-size:19px;margin-top:28px}p{margin:6px 0}\n"
        "figure{margin:8px 0}svg{max-width:100%;height:auto}\n"
        "table{border-collapse:collapse;margin-top:8px}td,th{border:1px solid #ccc;padding:4px 10px;"
        "text-align:right}td:first-child{text-align:left}.missing{color:#a00}.note{color:#555}\n"
        "</style>\n</head>\n<body>\n<h1>wavetap balance report</h1>\n";
    std::string diffNames;
    for (const DifficultyNumbers& d : diffs)
        diffNames += (diffNames.empty() ? "" : ", ") + DifficultyLabel(d.difficulty);
    html += "<p>" + std::to_string(games.size()) + " games by the autoplayer: seeds 1 to " +
            std::to_string(o.seeds) + " at " +
            HtmlEscape(diffNames.empty() ? std::string("no difficulty") : diffNames) + ", " +
            Number(o.seconds) + " s each, a strike every " + Number(o.tapInterval) +
            " s while enemies are in reach.";
    if (o.shards > 1)
        html += " Shard " + std::to_string(o.shard) + " of " + std::to_string(o.shards) + ": every " +
                std::to_string(o.shards) + "th game of the sweep.";
    if (!complete) html += " <strong>The run was stopped: only the games that finished are shown.</strong>";
    html += "</p>\n";
    html += Figure("Wave reached over game time",
                   "The record's wave at each game minute: median line, first to third quartile band.",
                   o.plotter, BandScript(diffs, maxMinute, &DifficultyNumbers::wave, "wave"), problems);
    html += Figure("Deaths per game minute", "Deaths in each game minute, averaged over the games.",
                   o.plotter, DeathsScript(diffs, maxMinute), problems);
    std::string gateNote =
        "Game minutes until the first gate of the rarity was rolled, over the games that rolled one "
        "(the table below says how many did).";
    std::string noGate;
    for (const DifficultyNumbers& d : diffs)
        if (!AnyGate(d)) noGate += (noGate.empty() ? "" : ", ") + DifficultyLabel(d.difficulty);
    // When no difficulty rolled a gate, the two lists are equal and the sentence is left out, as
    // the section itself then says there is no gate.
    if (!noGate.empty() && noGate != diffNames) gateNote += " No gate in the games at " + noGate + ".";
    html += Figure("Time to the first gate of each rarity", gateNote, o.plotter, GateScript(diffs), problems,
                   "no gate in these games");
    html +=
        Figure("XP over time", "The XP held at each game minute: median line, first to third quartile band.",
               o.plotter, BandScript(diffs, maxMinute, &DifficultyNumbers::xp, "XP held"), problems);
    html += "<section>\n<h2>Medians per difficulty</h2>\n<p>At the end of the games.</p>\n" +
            MedianTable(ByDifficulty(games), diffs) + "</section>\n";
    return html + "</body>\n</html>\n";
}

namespace {

// Describes only what decides the games, leaving out the shard, folders and thread count. The JSON
// library sorts object keys, so equal settings give equal text and the merge can compare shards as
// strings.
std::string SweepText(const BalanceOptions& o) {
    nlohmann::json sweep = {{"seeds", o.seeds},
                            {"seconds", static_cast<double>(o.seconds)},
                            {"difficulties", o.difficulties},
                            {"tapInterval", o.tapInterval}};
    return sweep.dump();
}

// What the folder holds: the sweep, which shard of it, and whether every game of the shard is in.
std::string ManifestText(const BalanceOptions& o, size_t games, bool complete) {
    // The sweep text is parsed again so that it becomes an object inside the manifest and not a
    // quoted string.
    nlohmann::json m = {{"sweep", nlohmann::json::parse(SweepText(o))},
                        {"shard", o.shard},
                        {"shards", o.shards},
                        {"games", games},
                        {"complete", complete}};
    return m.dump(2) + "\n";
}

// Difficulty first, then seed. A seed occurs once per difficulty in a checked merge, so the order
// does not depend on which thread finished first.
bool TableOrder(const BalanceGame& a, const BalanceGame& b) {
    return a.difficulty != b.difficulty ? a.difficulty < b.difficulty : a.seed < b.seed;
}

// Writes the tables together (or none), then the page. Returns 0, or 1 with the reason logged.
int WriteReport(OutFolder& folder, std::vector<BalanceGame>& games, const BalanceOptions& o, bool complete,
                size_t expected, bool* plotsDrawn) {
    // The same tables whatever order the games finished in, or on how many machines.
    std::sort(games.begin(), games.end(), TableOrder);
    std::string runs = RunsCsvHeader(), timeline = TimelineCsvHeader();
    for (const BalanceGame& g : games) {
        runs += RunsCsvRow(g);
        timeline += TimelineCsvRows(g);
    }
    const std::string manifest = ManifestText(o, games.size(), complete);
    std::string why;
    // The manifest goes in the same call as the two tables because it describes them: the game
    // count and the complete mark must belong to these very rows.
    if (!folder.WriteTogether({{"runs.csv", &runs}, {"timeline.csv", &timeline}, {"sweep.json", &manifest}},
                              &why)) {
        engine::Log::Error("Balance report: " + why + "; no table was written, so the rows of the " +
                           std::to_string(games.size()) + " games played (of " + std::to_string(expected) +
                           ") are lost, and " + folder.path() + " keeps what it held before");
        return 1;
    }
    // The page is made only after the tables are in place, so trouble with the plotter cannot cost
    // the results of the games.
    std::vector<std::string> problems;
    const std::string page = ReportHtml(games, o, complete, &problems);
    if (!folder.WriteTogether({{"report.html", &page}}, &why)) {
        engine::Log::Error("Balance report: " + why + "; the tables are whole, the page is not written");
        return 1;
    }
    // A missing plot is logged but is no write error; the caller learns of it through plotsDrawn
    // and decides on the exit status.
    for (const std::string& p : problems) engine::Log::Error("Balance report: a plot was not drawn: " + p);
    *plotsDrawn = problems.empty();
    return 0;
}

}  // namespace

// Returns 0 when every game was played and every plot with data was drawn, 130 when the run was
// stopped without other failures, and 1 for anything else.
int RunBalanceReport(const BalanceOptions& o) {
    namespace fs = std::filesystem;
    // Opened before the first game, so that a folder that is in use or cannot be made is found out
    // before any time is spent playing.
    OutFolder folder;
    std::string why;
    if (!folder.Open(o.outDir, &why)) {
        engine::Log::Error("Balance report: " + why);
        return 1;
    }
    const std::vector<SweepGame> jobs = ShardGames(o);

    std::mutex mutex;  // guards the finished games, the failures and the progress line
    std::vector<BalanceGame> finished;
    std::vector<std::string> failures;
    // The next game to hand out. Being atomic, it gives each index to one worker without taking
    // the mutex.
    std::atomic<size_t> next{0};
    const auto start = std::chrono::steady_clock::now();
    // Reads the list of finished games, so a worker must hold the mutex when it calls this; the
    // first call comes before any thread exists.
    auto progress = [&] {
        if (!o.progress) return;
        const double elapsed =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const double rate = elapsed > 0 ? static_cast<double>(finished.size()) / elapsed : 0;
        // With 20 of 100 games done in 10 seconds the rate is 2 games a second, and the 80 left
        // take 40 seconds, shown as 0:40.
        const double left = rate > 0 ? static_cast<double>(jobs.size() - finished.size()) / rate : -1;
        // The carriage return writes over the previous line, and the spaces at the end cover what
        // is left of a longer one.
        std::fprintf(stderr, "\r[balance] %zu/%zu games, %.1f games/s, %s left   ", finished.size(),
                     jobs.size(), rate, Clock(left).c_str());
        std::fflush(stderr);
    };
    progress();
    auto worker = [&] {
        // The games' own log lines would drown the progress line; the last error names a failure.
        std::string lastError;
        // The sink refers to a local variable of this worker, so it has to be taken off before the
        // worker returns.
        engine::Log::SetSink([&lastError](engine::LogLevel level, std::string_view text) {
            if (level == engine::LogLevel::Error) lastError = std::string(text);
        });
        // Once the flag is set no worker takes up another game.
        while (!(o.stop && o.stop->load())) {
            const size_t i = next.fetch_add(1);
            if (i >= jobs.size()) break;
            // Named by the game's index, so games running at the same time never share a data
            // folder.
            const fs::path dir = fs::path(o.scratchDir) / ("game-" + std::to_string(i));
            // Cleared for each game, or a failure could be blamed on an error the previous one
            // logged.
            lastError.clear();
            std::error_code e;
            // Removes what an earlier run may have left, so that the game starts from nothing.
            // Only the result of creating the folder counts, because that call sets `e` anew.
            fs::remove_all(dir, e);
            fs::create_directories(dir, e);
            BalanceGame game;
            const bool ok = !e && PlayOne({jobs[i].seed, jobs[i].difficulty}, o, dir.string(), game);
            // Put together before the clean-up below, which overwrites `e`.
            std::string reason = e ? "cannot make its data folder " + dir.string() + ": " + e.message()
                                   : (lastError.empty() ? std::string("it did not start") : lastError);
            fs::remove_all(dir, e);
            // Taken only after the game is over, so that the workers hold each other up just for
            // the bookkeeping.
            std::lock_guard<std::mutex> lock(mutex);
            if (!ok) {
                // A game cut short by the stop flag is not a failure; counting it as one would
                // turn the "stopped" exit status into an error.
                if (!(o.stop && o.stop->load()))
                    failures.push_back("seed " + std::to_string(jobs[i].seed) + " at " +
                                       DifficultyLabel(jobs[i].difficulty) +
                                       " could not be played: " + reason);
                continue;
            }
            finished.push_back(std::move(game));
            progress();
        }
        engine::Log::SetSink({});
    };
    // At least one thread, even for a job setting of 0 or an empty shard, and no more threads than
    // games: 8 jobs for 3 games start 3.
    const int threads =
        std::max(1, std::min<int>(o.jobs, static_cast<int>(std::max<size_t>(1, jobs.size()))));
    std::vector<std::thread> pool;
    pool.reserve(static_cast<size_t>(threads));
    for (int t = 0; t < threads; ++t) pool.emplace_back(worker);
    // After this the lists belong to this thread alone and are read without the mutex.
    for (std::thread& t : pool) t.join();
    if (o.progress) std::fputc('\n', stderr);

    // False after a stop as well as after a failure. The tables are still written with the games
    // there are, but the manifest carries the mark and a merge refuses the folder.
    const bool complete = finished.size() == jobs.size();
    for (const std::string& f : failures)
        engine::Log::Error("Balance report: " + f + "; its rows are missing from the tables");
    bool drawn = false;
    const size_t played = finished.size();
    if (WriteReport(folder, finished, o, complete, jobs.size(), &drawn) != 0) return 1;
    // Failures take precedence: a run that was stopped but also had a failed game ends with 1.
    if (!complete && failures.empty() && o.stop && o.stop->load()) {
        engine::Log::Info("Balance report: stopped; the tables hold the " + std::to_string(played) + " of " +
                          std::to_string(jobs.size()) + " games that finished");
        return 130;
    }
    if (!complete) return 1;
    return drawn ? 0 : 1;
}

// ---------------------------------------------------------------- merging shards

std::vector<std::string> SplitCsvRow(const std::string& line, bool* ok) {
    // Starts with one empty field, so a line with n separating commas always gives n + 1 fields,
    // the empty ones included.
    std::vector<std::string> out(1);
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
                out.back() += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                out.back() += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            out.emplace_back();
        } else {
            out.back() += c;
        }
    }
    *ok = !quoted;
    return out;
}

namespace {

// Accepts a number only if it fills the whole text: "12x", a leading space and an empty cell are
// refused.
template <typename T>
bool ParseNumber(const std::string& s, T& out) {
    if (s.empty()) return false;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size();
}

bool ReadWhole(const std::string& path, std::string* text, std::string* why) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return *why = "cannot read " + path + ": " + ErrnoText(errno), false;
    text->clear();
    char buf[65536];
    for (;;) {
        const ssize_t r = read(fd, buf, sizeof buf);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) {
            *why = "cannot read " + path + ": " + ErrnoText(errno);
            // Closed only after the message is built, as closing could replace the error number it
            // reports.
            close(fd);
            return false;
        }
        if (r == 0) break;
        text->append(buf, static_cast<size_t>(r));
    }
    close(fd);
    return true;
}

// Each line keeps its newline, since the rows are compared with freshly written ones that end in
// it. A last line cut short lacks it and therefore fails that comparison.
std::vector<std::string> TableLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t from = 0;
    while (from < text.size()) {
        const size_t nl = text.find('\n', from);
        if (nl == std::string::npos) {
            lines.push_back(text.substr(from));  // no newline at the end: a cut file
            break;
        }
        lines.push_back(text.substr(from, nl - from + 1));
        from = nl + 1;
    }
    return lines;
}

struct Shard {
    std::string dir;
    std::string sweep;  // the sweep's description, as its folder gives it
    // The shard's number counts from 1 up to `shards`.
    int shard = 0, shards = 0;
    std::vector<BalanceGame> games;
};

// The shard's tables back into its games; every row must read back to the same text.
bool ReadShardTables(Shard& s, std::string* why) {
    const std::string runsPath = (std::filesystem::path(s.dir) / "runs.csv").string();
    const std::string timelinePath = (std::filesystem::path(s.dir) / "timeline.csv").string();
    std::string runs, timeline;
    if (!ReadWhole(runsPath, &runs, why) || !ReadWhole(timelinePath, &timeline, why)) return false;
    const std::vector<std::string> runLines = TableLines(runs), timeLines = TableLines(timeline);
    if (runLines.empty() || runLines[0] != RunsCsvHeader())
        return *why = runsPath + " does not begin with the runs table's header", false;
    if (timeLines.empty() || timeLines[0] != TimelineCsvHeader())
        return *why = timelinePath + " does not begin with the timeline table's header", false;
    for (size_t i = 1; i < runLines.size(); ++i) {
        // Counts lines from 1 with the header as the first, so the message agrees with a text
        // editor.
        const std::string where = runsPath + " line " + std::to_string(i + 1);
        bool ok = false;
        // Takes off the newline. On a line cut short this removes a real character, but such a
        // line cannot pass the comparison below.
        const std::vector<std::string> f = SplitCsvRow(runLines[i].substr(0, runLines[i].size() - 1), &ok);
        // Seed, difficulty and tap interval, then the summary columns, the four gate times and the
        // whole summary: 36 with the present 28 summary columns.
        const size_t columns = 3 + std::size(kSummaryColumns) + 4 + 1;
        BalanceGame g;
        if (!ok || f.size() != columns || !ParseNumber(f[0], g.seed) || !ParseNumber(f[1], g.difficulty) ||
            !ParseNumber(f[2], g.tapInterval))
            return *why = where + " is not a row of the runs table", false;
        for (size_t r = 0; r < 4; ++r) {
            // An empty cell leaves the time as BalanceGame starts it, meaning no gate was seen.
            const std::string& t = f[3 + std::size(kSummaryColumns) + r];
            if (!t.empty() && !ParseNumber(t, g.firstGate[r]))
                return *why = where + " has a first-gate time that is not a number", false;
        }
        g.summary = f.back();
        // Writing the row again from the few parsed values checks the remaining cells too: a
        // changed wave cell, for example, no longer agrees with the summary it is derived from.
        if (RunsCsvRow(g) != runLines[i])
            return *why = where + " is damaged (it does not read back the same)", false;
        s.games.push_back(std::move(g));
    }
    // Points into s.games, which must not grow or be sorted until the timeline rows have been
    // assigned.
    std::map<std::pair<int, uint64_t>, BalanceGame*> byGame;
    for (BalanceGame& g : s.games)
        if (!byGame.emplace(std::make_pair(g.difficulty, g.seed), &g).second)
            return *why = runsPath + " holds seed " + std::to_string(g.seed) + " at " +
                          DifficultyLabel(g.difficulty) + " twice",
                   false;
    for (size_t i = 1; i < timeLines.size(); ++i) {
        const std::string where = timelinePath + " line " + std::to_string(i + 1);
        bool ok = false;
        const std::vector<std::string> f = SplitCsvRow(timeLines[i].substr(0, timeLines[i].size() - 1), &ok);
        uint64_t seed = 0;
        int difficulty = 0;
        double tap = 0;
        TimelineRow r;
        if (!ok || f.size() != 12 || !ParseNumber(f[0], seed) || !ParseNumber(f[1], difficulty) ||
            !ParseNumber(f[2], tap) || !ParseNumber(f[3], r.minute) || !ParseNumber(f[4], r.wave) ||
            !ParseNumber(f[5], r.health) || !ParseNumber(f[6], r.maxHealth) || !ParseNumber(f[7], r.xp) ||
            !ParseNumber(f[8], r.damage) || !ParseNumber(f[9], r.kills) || !ParseNumber(f[10], r.deaths))
            return *why = where + " is not a row of the timeline table", false;
        r.scene = f[11];
        // Finds the game by difficulty and seed, so a timeline row does not depend on the order of
        // the runs table.
        auto it = byGame.find({difficulty, seed});
        if (it == byGame.end()) {
            *why = where;
            *why += " belongs to a game that is not in ";
            *why += runsPath;
            return false;
        }
        // A game of one row, made only to print this line again. Its tap interval comes from the
        // runs table, so a timeline row that disagrees with it is refused.
        BalanceGame one;
        one.seed = seed;
        one.difficulty = difficulty;
        one.tapInterval = it->second->tapInterval;
        one.timeline.push_back(r);
        if (TimelineCsvRows(one) != timeLines[i])
            return *why = where + " is damaged (it does not read back the same)", false;
        it->second->timeline.push_back(std::move(r));
    }
    return true;
}

}  // namespace

// Joins the folders of a complete set of shards into one report. It returns 2 when the input is
// refused, 1 when writing or drawing fails, and 0 otherwise. All manifests are checked before any
// table is read.
int MergeBalanceReports(const std::vector<std::string>& dirs, const std::string& outDir,
                        const std::string& plotter) {
    auto refuse = [](const std::string& why) {
        engine::Log::Error("Balance merge: " + why);
        return 2;
    };
    if (dirs.empty()) return refuse("no shard folder given");
    std::vector<Shard> shards;
    BalanceOptions o;
    for (const std::string& dir : dirs) {
        Shard s;
        s.dir = dir;
        std::string text, why;
        const std::string manifestPath = (std::filesystem::path(dir) / "sweep.json").string();
        if (!ReadWhole(manifestPath, &text, &why)) return refuse(why + " (is it a balance report's folder?)");
        // A text that is no JSON does not throw here; the first lookup in the block below does,
        // and is answered as damage.
        const nlohmann::json m = nlohmann::json::parse(text, nullptr, false);
        BalanceOptions mine;
        bool complete = false;
        try {
            const nlohmann::json& sw = m.at("sweep");
            mine.seeds = sw.at("seeds").get<int>();
            mine.seconds = sw.at("seconds").get<float>();
            mine.difficulties = sw.at("difficulties").get<std::vector<int>>();
            mine.tapInterval = sw.at("tapInterval").get<double>();
            s.shard = m.at("shard").get<int>();
            s.shards = m.at("shards").get<int>();
            complete = m.at("complete").get<bool>();
        } catch (const nlohmann::json::exception&) {
            return refuse(manifestPath + " is damaged");
        }
        const bool difficultiesKnown = std::all_of(mine.difficulties.begin(), mine.difficulties.end(),
                                                   [](int d) { return d >= 1 && d <= 3; });
        // The limits matter later on: `shard` is used as an index and `shards` as a size. The
        // comparisons with zero are negated so that NaN is refused as well.
        if (mine.seeds < 1 || mine.seeds > 1000000 || mine.difficulties.empty() || !difficultiesKnown ||
            !(mine.seconds > 0) || !(mine.tapInterval > 0) || s.shards < 1 || s.shards > 1000000 ||
            s.shard < 1 || s.shard > s.shards)
            return refuse(manifestPath + " is damaged");
        if (!complete)
            return refuse(dir + " holds shard " + std::to_string(s.shard) + "/" + std::to_string(s.shards) +
                          " stopped before all its games were played: play it again");
        // Made from the parsed values and not copied from the file, so spacing or key order in a
        // manifest makes no difference.
        s.sweep = SweepText(mine);
        // The first shard supplies the settings of the merged report; the others are held to the
        // same sweep below.
        if (shards.empty()) o = mine;
        shards.push_back(std::move(s));
    }
    // The merged report never goes over a shard's own tables.
    for (const Shard& s : shards) {
        std::error_code ec;
        // Compares the folders themselves and not their spelling, so a link or a relative path is
        // recognised. An output folder that does not exist yet gives an error and false, which
        // lets the merge go on.
        if (std::filesystem::equivalent(s.dir, outDir, ec))
            return refuse("--out " + outDir + " is the folder of a shard (" + s.dir +
                          "): merge into another");
    }
    const Shard& first = shards.front();
    o.outDir = outDir;
    o.plotter = plotter;
    o.shards = first.shards;
    // One longer than the number of shards, so that it can be indexed from 1; slot 0 stays unused.
    std::vector<const Shard*> byIndex(static_cast<size_t>(o.shards) + 1, nullptr);
    for (const Shard& s : shards) {
        if (s.sweep != first.sweep || s.shards != first.shards)
            return refuse(s.dir + " is a shard of another sweep than " + first.dir + " (" + s.sweep + " in " +
                          std::to_string(s.shards) + " shards, not " + first.sweep + " in " +
                          std::to_string(first.shards) + ")");
        if (const Shard* twice = byIndex[static_cast<size_t>(s.shard)])
            return refuse(twice->dir + " and " + s.dir + " are both shard " + std::to_string(s.shard) + "/" +
                          std::to_string(s.shards));
        byIndex[static_cast<size_t>(s.shard)] = &s;
    }
    // Together with the check for doubles above, this makes sure that every shard is there exactly
    // once.
    for (int k = 1; k <= o.shards; ++k)
        if (!byIndex[static_cast<size_t>(k)])
            return refuse("shard " + std::to_string(k) + "/" + std::to_string(o.shards) +
                          " is missing: give the folders of all " + std::to_string(o.shards) + " shards");

    std::vector<BalanceGame> games;
    for (Shard& s : shards) {
        std::string why;
        if (!ReadShardTables(s, &why)) return refuse(why);
        // The common settings with this shard's number, from which ShardGames tells which games
        // the folder should hold.
        BalanceOptions mine = o;
        mine.shard = s.shard;
        std::vector<SweepGame> expected = ShardGames(mine);
        std::sort(s.games.begin(), s.games.end(), TableOrder);
        // Catches what the row checks cannot: a table that ends early but at the end of a line has
        // only sound rows, yet too few games.
        bool same = expected.size() == s.games.size();
        for (size_t i = 0; same && i < expected.size(); ++i)
            same = expected[i].seed == s.games[i].seed && expected[i].difficulty == s.games[i].difficulty;
        if (!same)
            return refuse(s.dir + " does not hold the games of shard " + std::to_string(s.shard) + "/" +
                          std::to_string(s.shards) + " (" + std::to_string(s.games.size()) + " games, " +
                          std::to_string(expected.size()) + " expected)");
        for (BalanceGame& g : s.games) games.push_back(std::move(g));
    }
    // The result is the whole sweep, so the manifest says shard 1 of 1 and the page leaves out its
    // sentence about shards.
    o.shard = 1;
    o.shards = 1;
    OutFolder folder;
    std::string why;
    // Opened only now, so a merge refused for its input neither makes nor changes the output
    // folder.
    if (!folder.Open(outDir, &why)) {
        engine::Log::Error("Balance merge: " + why);
        return 1;
    }
    bool drawn = false;
    const size_t count = games.size();
    if (WriteReport(folder, games, o, true, count, &drawn) != 0) return 1;
    return drawn ? 0 : 1;
}

}  // namespace content
