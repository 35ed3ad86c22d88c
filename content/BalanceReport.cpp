#include "content/BalanceReport.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "content/Autoplayer.h"
#include "content/HeadlessRunner.h"
#include "content/HtmlText.h"
#include "engine/engine.h"
#include "engine/floattext.h"
#include "engine/log.h"
#include "game/profile/PlayerData.h"

extern char** environ;

namespace content {

namespace {

constexpr const char* kRarities[4] = {"Common", "Rare", "Legendary", "Mythic"};
constexpr const char* kColors[] = {"#2e8b57", "#d4a017", "#c0392b", "#5b6ee1", "#8e44ad", "#7f8c8d"};

std::string Number(double v) {
    char buf[64];
    auto [end, ec] = engine::ToChars(buf, buf + sizeof buf, v);
    return ec == std::errc() ? std::string(buf, end) : std::string("0");
}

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
    const char* name;
    const char* pointer;
};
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

std::string FieldText(const nlohmann::json& j, const char* pointer) {
    const nlohmann::json::json_pointer p(pointer);
    if (!j.contains(p)) return {};
    const nlohmann::json& v = j.at(p);
    return v.is_string() ? v.get<std::string>() : v.dump();
}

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

int KillsOf(const PlayerStats& s) {
    return s.zombieKills + s.tankKills + s.goblinKills + s.wolfKills + s.dKnightKills + s.snakeKills +
           s.demonKills + s.statueKills;
}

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
    h.stop = o.stop;
    h.everySecond = [&game](engine::Engine& e, const Autoplayer& bot, int64_t frame) {
        engine::Scene* scene = e.activeScene();
        const PlayerData* store = scene ? scene->FindFirst<PlayerData>(true) : nullptr;
        const double t = static_cast<double>(frame) / 60.0;
        if (store) {
            const PlayerStats& s = store->playerStats;
            const int rolled[4] = {s.commonGatesRolled, s.rareGatesRolled, s.legendaryGatesRolled,
                                   s.mythicGatesRolled};
            for (int r = 0; r < 4; ++r)
                if (game.firstGate[static_cast<size_t>(r)] < 0 && rolled[r] > 0)
                    game.firstGate[static_cast<size_t>(r)] = t;
        }
        if (frame % 3600 != 0) return;
        TimelineRow row;
        row.minute = static_cast<int>(frame / 3600);
        row.deaths = bot.deaths();
        row.scene = scene ? scene->name() : std::string();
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
    game.summary = std::move(r.summary);
    return r.ran && r.finished;
}

// ---------------------------------------------------------------- numbers for the page

// Quartiles by linear interpolation between order statistics.
double Quantile(std::vector<double> v, double q) {
    if (v.empty()) return std::nan("");
    std::sort(v.begin(), v.end());
    const double pos = q * static_cast<double>(v.size() - 1);
    const size_t lo = static_cast<size_t>(std::floor(pos));
    const size_t hi = std::min(lo + 1, v.size() - 1);
    return v[lo] + (v[hi] - v[lo]) * (pos - static_cast<double>(lo));
}

std::string Cell(double v) {
    if (std::isnan(v)) return "NaN";
    return Number(std::round(v * 100.0) / 100.0);
}

struct DifficultyData {
    int difficulty = 0;
    std::vector<const BalanceGame*> games;
};

std::vector<DifficultyData> ByDifficulty(const std::vector<BalanceGame>& games) {
    std::map<int, DifficultyData> m;
    for (const BalanceGame& g : games) {
        DifficultyData& d = m[g.difficulty];
        d.difficulty = g.difficulty;
        d.games.push_back(&g);
    }
    std::vector<DifficultyData> out;
    out.reserve(m.size());
    for (auto& [k, v] : m) out.push_back(std::move(v));
    return out;
}

int MaxMinute(const std::vector<BalanceGame>& games) {
    int m = 0;
    for (const BalanceGame& g : games)
        for (const TimelineRow& r : g.timeline) m = std::max(m, r.minute);
    return m;
}

// Per minute: first quartile, median and third quartile of a timeline value over the games.
std::string QuartileBlock(const DifficultyData& d, int maxMinute, int TimelineRow::*field) {
    std::ostringstream out;
    for (int minute = 0; minute <= maxMinute; ++minute) {
        std::vector<double> v;
        for (const BalanceGame* g : d.games)
            for (const TimelineRow& r : g->timeline)
                if (r.minute == minute) v.push_back(r.*field);
        if (v.empty()) continue;
        out << minute << ' ' << Cell(Quantile(v, 0.25)) << ' ' << Cell(Quantile(v, 0.5)) << ' '
            << Cell(Quantile(v, 0.75)) << '\n';
    }
    return out.str();
}

// Per minute: deaths in that minute, on average over the games.
std::string DeathsBlock(const DifficultyData& d, int maxMinute) {
    std::ostringstream out;
    for (int minute = 1; minute <= maxMinute; ++minute) {
        double sum = 0;
        int n = 0;
        for (const BalanceGame* g : d.games) {
            const TimelineRow* before = nullptr;
            const TimelineRow* now = nullptr;
            for (const TimelineRow& r : g->timeline) {
                if (r.minute == minute - 1) before = &r;
                if (r.minute == minute) now = &r;
            }
            if (!before || !now) continue;
            sum += now->deaths - before->deaths;
            ++n;
        }
        if (n > 0) out << minute << ' ' << Cell(sum / n) << '\n';
    }
    return out.str();
}

std::vector<double> FirstGateTimes(const DifficultyData& d, int rarity) {
    std::vector<double> v;
    for (const BalanceGame* g : d.games)
        if (g->firstGate[static_cast<size_t>(rarity)] >= 0)
            v.push_back(g->firstGate[static_cast<size_t>(rarity)] / 60.0);
    return v;
}

std::string DataBlock(const std::string& name, const std::string& rows) {
    return "$" + name + " << EOD\n" + rows + "EOD\n";
}

const char* Color(size_t i) {
    return kColors[i % (sizeof kColors / sizeof kColors[0])];
}

std::string ScriptHead(const std::string& xLabel, const std::string& yLabel) {
    return "set terminal svg size 960,440 dynamic enhanced font 'DejaVu Sans,12' background rgb 'white'\n"
           "set key outside right top box opaque\n"
           "set grid lc rgb '#dddddd'\n"
           "set border lc rgb '#555555'\n"
           "set xlabel '" +
           xLabel + "'\nset ylabel '" + yLabel + "'\n";
}

std::string BandScript(const std::vector<DifficultyData>& diffs, int maxMinute, int TimelineRow::*field,
                       const std::string& yLabel) {
    std::string s = ScriptHead("game minute", yLabel);
    s += "set xrange [0:" + std::to_string(std::max(1, maxMinute)) + "]\nset yrange [0:*]\n";
    std::string plots;
    for (size_t i = 0; i < diffs.size(); ++i) {
        const std::string name = "d" + std::to_string(i);
        const std::string rows = QuartileBlock(diffs[i], maxMinute, field);
        if (rows.empty()) continue;
        s += DataBlock(name, rows);
        const std::string label = DifficultyLabel(diffs[i].difficulty);
        if (!plots.empty()) plots += ", ";
        // The quartile band, then the median line over it.
        plots += "$" + name;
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
    if (plots.empty()) return {};
    return s + "plot " + plots + "\n";
}

std::string DeathsScript(const std::vector<DifficultyData>& diffs, int maxMinute) {
    std::string s = ScriptHead("game minute", "deaths in the minute, per game");
    s += "set xrange [0.5:" + std::to_string(std::max(1, maxMinute)) + ".5]\nset yrange [0:*]\n";
    std::string plots;
    for (size_t i = 0; i < diffs.size(); ++i) {
        const std::string name = "d" + std::to_string(i);
        const std::string rows = DeathsBlock(diffs[i], maxMinute);
        if (rows.empty()) continue;
        s += DataBlock(name, rows);
        if (!plots.empty()) plots += ", ";
        plots += "$" + name + " using 1:2 with linespoints lw 2 pt 7 ps 0.6 lc rgb '" + Color(i) +
                 "' title '" + DifficultyLabel(diffs[i].difficulty) + "'";
    }
    if (plots.empty()) return {};
    return s + "plot " + plots + "\n";
}

std::string GateScript(const std::vector<DifficultyData>& diffs) {
    std::string s = ScriptHead("gate rarity", "game minutes until the first gate");
    s += "set style data histograms\nset style histogram errorbars gap 2 lw 1\n"
         "set style fill solid 0.75 border -1\nset yrange [0:*]\nset bars front\n";
    bool any = false;
    for (const DifficultyData& d : diffs)
        for (int r = 0; r < 4; ++r) any = any || !FirstGateTimes(d, r).empty();
    if (!any) return {};  // no gate in any game: nothing to draw
    std::ostringstream rows;
    for (int r = 0; r < 4; ++r) {
        rows << kRarities[r];
        for (const DifficultyData& d : diffs) {
            const std::vector<double> v = FirstGateTimes(d, r);
            rows << ' ' << Cell(Quantile(v, 0.5)) << ' ' << Cell(Quantile(v, 0.25)) << ' '
                 << Cell(Quantile(v, 0.75));
        }
        rows << '\n';
    }
    s += DataBlock("g", rows.str());
    std::string plots;
    for (size_t i = 0; i < diffs.size(); ++i) {
        const size_t c = 2 + 3 * i;
        if (!plots.empty()) plots += ", ";
        plots += "$g using " + std::to_string(c) + ":" + std::to_string(c + 1) + ":" + std::to_string(c + 2) +
                 (i == 0 ? ":xtic(1)" : "") + " lc rgb '" + Color(i) + "' title '" +
                 DifficultyLabel(diffs[i].difficulty) + " (median, quartiles)'";
    }
    if (plots.empty()) return {};
    return s + "plot " + plots + "\n";
}

// Runs the plotter with the script on its input and returns the picture it writes, or "" with the
// reason. No shell is involved: the script reaches it through a pipe.
std::string Draw(const std::string& plotter, const std::string& script, std::string* why) {
    int in[2], out[2], err[2];
    if (pipe(in) != 0) return *why = "no pipe", std::string();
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
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]})
        posix_spawn_file_actions_addclose(&actions, fd);
    std::string program = plotter;
    char* argv[] = {program.data(), nullptr};
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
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
    std::string svg, errors;
    size_t written = 0;
    int writeFd = in[1];
    bool outOpen = true, errOpen = true;
    while (outOpen || errOpen) {
        pollfd fds[3];
        nfds_t n = 0;
        if (writeFd >= 0) fds[n++] = {writeFd, POLLOUT, 0};
        if (outOpen) fds[n++] = {out[0], POLLIN, 0};
        if (errOpen) fds[n++] = {err[0], POLLIN, 0};
        if (poll(fds, n, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (nfds_t k = 0; k < n; ++k) {
            if (!fds[k].revents) continue;
            if (fds[k].fd == writeFd) {
                const ssize_t w = write(writeFd, script.data() + written, script.size() - written);
                if (w > 0) written += static_cast<size_t>(w);
                if (w < 0 && errno != EAGAIN && errno != EINTR) written = script.size();
                if (written >= script.size()) {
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
                if (fds[k].fd == out[0])
                    outOpen = false;
                else
                    errOpen = false;
            }
        }
    }
    if (writeFd >= 0) close(writeFd);
    close(out[0]);
    close(err[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // Where the spawn cannot report a failed exec back (an emulated processor, some C libraries),
    // the child ends with the shell's "command not found" status instead.
    if (WIFEXITED(status) && WEXITSTATUS(status) == 127 && svg.empty()) {
        *why = "\"" + plotter + "\" could not be started (exit status 127: not found)";
        return {};
    }
    const size_t start = svg.find("<svg");
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || start == std::string::npos) {
        *why = "\"" + plotter + "\" drew nothing" + (errors.empty() ? std::string() : ": " + errors);
        return {};
    }
    return svg.substr(start);
}

std::string Figure(const std::string& title, const std::string& note, const std::string& plotter,
                   const std::string& script, std::vector<std::string>* problems) {
    std::string html = "<section>\n<h2>" + HtmlEscape(title) + "</h2>\n<p>" + HtmlEscape(note) + "</p>\n";
    if (script.empty())
        return html + "<p class=\"missing\">Nothing to plot in these games.</p>\n</section>\n";
    std::string why;
    std::string svg = Draw(plotter, script, &why);
    if (svg.empty()) {
        if (problems) problems->push_back(title + ": " + why);
        return html + "<p class=\"missing\">Not drawn: " + HtmlEscape(why) + "</p>\n</section>\n";
    }
    return html + "<figure>\n" + svg + "\n</figure>\n</section>\n";
}

std::string MedianTable(const std::vector<DifficultyData>& diffs) {
    struct Row {
        const char* label;
        const char* pointer;
    };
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
    for (const DifficultyData& d : diffs)
        html += "<th>" + HtmlEscape(DifficultyLabel(d.difficulty)) + "</th>";
    html += "</tr></thead>\n<tbody>\n<tr><td>Games</td>";
    for (const DifficultyData& d : diffs) html += "<td>" + std::to_string(d.games.size()) + "</td>";
    html += "</tr>\n";
    std::vector<std::vector<nlohmann::json>> parsed;
    for (const DifficultyData& d : diffs) {
        std::vector<nlohmann::json> v;
        for (const BalanceGame* g : d.games) v.push_back(nlohmann::json::parse(g->summary, nullptr, false));
        parsed.push_back(std::move(v));
    }
    for (const Row& r : rows) {
        html += "<tr><td>" + std::string(r.label) + "</td>";
        for (const auto& games : parsed) {
            std::vector<double> v;
            for (const nlohmann::json& j : games)
                if (double x = FieldNumber(j, r.pointer); !std::isnan(x)) v.push_back(x);
            const double m = Quantile(v, 0.5);
            html += "<td>" + (std::isnan(m) ? std::string("–") : Cell(m)) + "</td>";
        }
        html += "</tr>\n";
    }
    for (int rarity = 0; rarity < 4; ++rarity) {
        html +=
            "<tr><td>First " + std::string(kRarities[rarity]) + " gate (game minute; games with one)</td>";
        for (const DifficultyData& d : diffs) {
            const std::vector<double> v = FirstGateTimes(d, rarity);
            html += "<td>" + (v.empty() ? std::string("–") : Cell(Quantile(v, 0.5))) + " (" +
                    std::to_string(v.size()) + " of " + std::to_string(d.games.size()) + ")</td>";
        }
        html += "</tr>\n";
    }
    return html + "</tbody>\n</table>\n";
}

// ---------------------------------------------------------------- files

bool WriteWhole(const std::filesystem::path& path, const std::string& text, std::string* why) {
    const std::filesystem::path tmp = path.string() + ".part";
    {
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        f << text;
        if (!f.good()) {
            *why = "cannot write " + tmp.string();
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(tmp, path, ec);
    if (ec) *why = "cannot write " + path.string() + ": " + ec.message();
    return !ec;
}

std::string Clock(double seconds) {
    if (!(seconds >= 0) || !std::isfinite(seconds)) return "?";
    const long s = std::lround(seconds);
    char buf[32];
    if (s >= 3600)
        std::snprintf(buf, sizeof buf, "%ld:%02ld:%02ld", s / 3600, s / 60 % 60, s % 60);
    else
        std::snprintf(buf, sizeof buf, "%ld:%02ld", s / 60, s % 60);
    return buf;
}

}  // namespace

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

std::string RunsCsvHeader() {
    std::string h = "seed,difficulty,tapInterval";
    for (const Column& c : kSummaryColumns) h += std::string(",") + c.name;
    h += ",firstCommonGate,firstRareGate,firstLegendaryGate,firstMythicGate,summary\n";
    return h;
}

std::string RunsCsvRow(const BalanceGame& g) {
    const nlohmann::json j = nlohmann::json::parse(g.summary, nullptr, false);
    std::string row =
        std::to_string(g.seed) + "," + std::to_string(g.difficulty) + "," + Number(g.tapInterval);
    for (const Column& c : kSummaryColumns)
        row += "," + CsvField(j.is_discarded() ? std::string() : FieldText(j, c.pointer));
    for (double t : g.firstGate) row += "," + (t >= 0 ? Number(t) : std::string());
    return row + "," + CsvField(g.summary) + "\n";
}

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

std::string ReportHtml(const std::vector<BalanceGame>& games, const BalanceOptions& o, bool complete,
                       std::vector<std::string>* problems) {
    const std::vector<DifficultyData> diffs = ByDifficulty(games);
    const int maxMinute = MaxMinute(games);
    std::string html =
        "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
        "<title>wavetap balance report</title>\n<style>\n"
        "body{font-family:'DejaVu Sans',sans-serif;margin:24px auto;max-width:1000px;color:#222}\n"
        "h1{font-size:24px}h2{font-size:19px;margin-top:28px}p{margin:6px 0}\n"
        "figure{margin:8px 0}svg{max-width:100%;height:auto}\n"
        "table{border-collapse:collapse;margin-top:8px}td,th{border:1px solid #ccc;padding:4px 10px;"
        "text-align:right}td:first-child{text-align:left}.missing{color:#a00}\n"
        "</style>\n</head>\n<body>\n<h1>wavetap balance report</h1>\n";
    std::string diffNames;
    for (const DifficultyData& d : diffs)
        diffNames += (diffNames.empty() ? "" : ", ") + DifficultyLabel(d.difficulty);
    html += "<p>" + std::to_string(games.size()) + " games by the autoplayer: seeds 1 to " +
            std::to_string(o.seeds) + " at " +
            HtmlEscape(diffNames.empty() ? std::string("no difficulty") : diffNames) + ", " +
            Number(o.seconds) + " s each, a strike every " + Number(o.tapInterval) +
            " s while enemies are in reach.";
    if (!complete) html += " <strong>The run was stopped: only the games that finished are shown.</strong>";
    html += "</p>\n";
    html += Figure("Wave reached over game time",
                   "The record's wave at each game minute: median line, first to third quartile band.",
                   o.plotter, BandScript(diffs, maxMinute, &TimelineRow::wave, "wave"), problems);
    html += Figure("Deaths per game minute", "Deaths in each game minute, averaged over the games.",
                   o.plotter, DeathsScript(diffs, maxMinute), problems);
    html +=
        Figure("Time to the first gate of each rarity",
               "Game minutes until the first gate of the rarity was rolled, over the games that rolled one "
               "(the table below says how many did).",
               o.plotter, GateScript(diffs), problems);
    html +=
        Figure("XP over time", "The XP held at each game minute: median line, first to third quartile band.",
               o.plotter, BandScript(diffs, maxMinute, &TimelineRow::xp, "XP held"), problems);
    html += "<section>\n<h2>Medians per difficulty</h2>\n<p>At the end of the games.</p>\n" +
            MedianTable(diffs) + "</section>\n";
    return html + "</body>\n</html>\n";
}

int RunBalanceReport(const BalanceOptions& o) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path out(o.outDir);
    fs::create_directories(out, ec);
    if (ec || !fs::is_directory(out)) {
        engine::Log::Error("Balance report: cannot make the folder " + o.outDir);
        return 1;
    }
    std::vector<Job> jobs;
    for (int d : o.difficulties)
        for (int s = 1; s <= o.seeds; ++s) jobs.push_back({static_cast<uint64_t>(s), d});

    std::ofstream runs(out / "runs.csv", std::ios::binary | std::ios::trunc);
    std::ofstream timeline(out / "timeline.csv", std::ios::binary | std::ios::trunc);
    runs << RunsCsvHeader() << std::flush;
    timeline << TimelineCsvHeader() << std::flush;
    if (!runs.good() || !timeline.good()) {
        engine::Log::Error("Balance report: cannot write the tables in " + o.outDir);
        return 1;
    }

    std::mutex mutex;  // guards the tables, the finished games and the progress line
    std::vector<BalanceGame> finished;
    std::atomic<size_t> next{0};
    bool failed = false;
    const auto start = std::chrono::steady_clock::now();
    auto progress = [&] {
        if (!o.progress) return;
        const double elapsed =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const double rate = elapsed > 0 ? static_cast<double>(finished.size()) / elapsed : 0;
        const double left = rate > 0 ? static_cast<double>(jobs.size() - finished.size()) / rate : -1;
        std::fprintf(stderr, "\r[balance] %zu/%zu games, %.1f games/s, %s left   ", finished.size(),
                     jobs.size(), rate, Clock(left).c_str());
        std::fflush(stderr);
    };
    progress();
    auto worker = [&](int index) {
        engine::Log::SetSink({});  // the games' own log lines would drown the progress line
        while (!(o.stop && o.stop->load())) {
            const size_t i = next.fetch_add(1);
            if (i >= jobs.size()) break;
            const fs::path dir = fs::path(o.scratchDir) / ("game-" + std::to_string(i));
            std::error_code e;
            fs::remove_all(dir, e);
            fs::create_directories(dir, e);
            BalanceGame game;
            const bool ok = !e && PlayOne(jobs[i], o, dir.string(), game);
            fs::remove_all(dir, e);
            std::lock_guard<std::mutex> lock(mutex);
            if (!ok) {
                if (!(o.stop && o.stop->load())) failed = true;
                continue;
            }
            runs << RunsCsvRow(game) << std::flush;
            timeline << TimelineCsvRows(game) << std::flush;
            finished.push_back(std::move(game));
            progress();
        }
        (void)index;
    };
    const int threads =
        std::max(1, std::min<int>(o.jobs, static_cast<int>(std::max<size_t>(1, jobs.size()))));
    std::vector<std::thread> pool;
    pool.reserve(static_cast<size_t>(threads));
    for (int t = 0; t < threads; ++t) pool.emplace_back(worker, t);
    for (std::thread& t : pool) t.join();
    if (o.progress) std::fputc('\n', stderr);

    const bool complete = finished.size() == jobs.size();
    runs.close();
    timeline.close();
    std::string why;
    if (complete) {
        // The same report whatever order the games finished in.
        std::sort(finished.begin(), finished.end(), [](const BalanceGame& a, const BalanceGame& b) {
            return a.difficulty != b.difficulty ? a.difficulty < b.difficulty : a.seed < b.seed;
        });
        std::string runsText = RunsCsvHeader(), timelineText = TimelineCsvHeader();
        for (const BalanceGame& g : finished) {
            runsText += RunsCsvRow(g);
            timelineText += TimelineCsvRows(g);
        }
        if (!WriteWhole(out / "runs.csv", runsText, &why) ||
            !WriteWhole(out / "timeline.csv", timelineText, &why)) {
            engine::Log::Error("Balance report: " + why);
            return 1;
        }
    }
    std::vector<std::string> problems;
    const std::string html = ReportHtml(finished, o, complete, &problems);
    if (!WriteWhole(out / "report.html", html, &why)) {
        engine::Log::Error("Balance report: " + why);
        return 1;
    }
    for (const std::string& p : problems) engine::Log::Error("Balance report: a plot was not drawn: " + p);
    if (!complete && o.stop && o.stop->load()) return 130;
    if (failed || !complete) {
        engine::Log::Error("Balance report: a game could not be played");
        return 1;
    }
    return problems.empty() ? 0 : 1;
}

}  // namespace content
