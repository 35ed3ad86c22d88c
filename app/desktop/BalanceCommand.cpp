#include "app/desktop/BalanceCommand.h"

#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "content/BalanceReport.h"

namespace app {
namespace {

// Set by Ctrl-C, a hang-up or a polite kill: the games in play stop, the finished ones go into
// the tables.
std::atomic<bool> gStopRequested{false};
static_assert(std::atomic<bool>::is_always_lock_free);

extern "C" void OnStopSignal(int) {
    gStopRequested.store(true);
}

constexpr char kScratchPrefix[] = "wavetap-balance-";
constexpr size_t kScratchSuffix = 6;

bool IsScratchName(const std::string& name) {
    const size_t head = sizeof kScratchPrefix - 1;
    return name.size() == head + kScratchSuffix && name.compare(0, head, kScratchPrefix) == 0 &&
           std::all_of(name.begin() + head, name.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

// The games' data folders of one run, locked while the run holds them: a run ended by SIGKILL,
// or by a second Ctrl-C, leaves its folder unlocked for the next run to remove.
class BalanceScratch {
  public:
    BalanceScratch() = default;
    BalanceScratch(const BalanceScratch&) = delete;
    BalanceScratch& operator=(const BalanceScratch&) = delete;
    ~BalanceScratch() {
        if (!path_.empty()) {
            std::error_code ec;
            std::filesystem::remove_all(path_, ec);
        }
        if (fd_ >= 0) close(fd_);
    }

    // Made under a name no clean-up looks at, locked, and only then given its own name, so that
    // a run starting at the same moment never takes it for an abandoned one.
    bool Make(const std::filesystem::path& base, std::string* why) {
        std::string staging = (base / "wavetap-balance-new-XXXXXX").string();
        if (!mkdtemp(staging.data()))
            return *why = "cannot make a scratch folder under " + base.string() + ": " + std::strerror(errno),
                   false;
        fd_ = open(staging.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd_ < 0 || flock(fd_, LOCK_EX | LOCK_NB) != 0) {
            *why = "cannot lock the scratch folder " + staging + ": " + std::strerror(errno);
            rmdir(staging.c_str());
            return false;
        }
        const std::string final = (base / kScratchPrefix).string() + staging.substr(staging.size() - 6);
        if (renameat2(AT_FDCWD, staging.c_str(), AT_FDCWD, final.c_str(), RENAME_NOREPLACE) != 0) {
            *why = "cannot name the scratch folder " + final + ": " + std::strerror(errno);
            rmdir(staging.c_str());
            return false;
        }
        path_ = final;
        return true;
    }
    const std::string& path() const { return path_; }

  private:
    std::string path_;
    int fd_ = -1;
};

// Removes the scratch folders of balance runs that ended without removing their own: folders of
// our exact name, ours, and no longer locked by a live run.
void RemoveAbandonedScratch(const std::filesystem::path& base) {
    DIR* d = opendir(base.c_str());
    if (!d) return;
    std::vector<std::string> names;
    while (dirent* e = readdir(d))
        if (IsScratchName(e->d_name)) names.emplace_back(e->d_name);
    closedir(d);
    for (const std::string& name : names) {
        const std::filesystem::path p = base / name;
        struct stat st {};
        if (lstat(p.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid()) continue;
        const int fd = open(p.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) continue;
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
            std::error_code ec;
            std::filesystem::remove_all(p, ec);
            if (ec)
                std::fprintf(stderr, "wavetap: cannot remove the abandoned scratch folder %s: %s\n",
                             p.c_str(), ec.message().c_str());
        }
        close(fd);
    }
}

// One game at a time per processor this process may run on (its affinity, as a container or
// taskset gives it), not per processor of the machine.
int DefaultJobs() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

}  // namespace

int RunBalance(const LaunchOptions& options) {
    if (!options.merge.empty()) return content::MergeBalanceReports(options.merge, options.out);

    content::BalanceOptions b;
    b.seeds = options.seeds;
    b.seconds = options.seconds.value_or(1800.0f);
    if (!options.difficulties.empty()) b.difficulties = options.difficulties;
    if (options.tapInterval) b.tapInterval = *options.tapInterval;
    b.jobs = options.jobs > 0 ? options.jobs : DefaultJobs();
    if (options.shards > 0) {
        b.shard = options.shard;
        b.shards = options.shards;
    }
    b.outDir = options.out;

    std::error_code ec;
    std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    if (ec) base = "/tmp";
    RemoveAbandonedScratch(base);
    std::string error;
    BalanceScratch scratch;
    if (!scratch.Make(base, &error)) {
        std::fprintf(stderr, "wavetap: %s\n", error.c_str());
        return 1;
    }
    b.scratchDir = scratch.path();
    b.stop = &gStopRequested;

    struct sigaction stop {};
    stop.sa_handler = OnStopSignal;
    sigemptyset(&stop.sa_mask);
    stop.sa_flags = SA_RESETHAND;  // a second Ctrl-C ends the program at once
    struct sigaction oldInt {
    }, oldTerm{}, oldHup{}, oldXfsz{};
    sigaction(SIGINT, &stop, &oldInt);
    sigaction(SIGTERM, &stop, &oldTerm);
    sigaction(SIGHUP, &stop, &oldHup);
    // Past a file size limit a write fails and is reported like a full disk.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGXFSZ, &ignore, &oldXfsz);

    std::string share;
    if (b.shards > 1) share = ", shard " + std::to_string(b.shard) + "/" + std::to_string(b.shards);
    std::fprintf(stderr,
                 "wavetap: balance report of %d seeds x %zu difficulties x %g s%s, %d at a time, into %s\n",
                 b.seeds, b.difficulties.size(), static_cast<double>(b.seconds), share.c_str(), b.jobs,
                 b.outDir.c_str());
    const int code = content::RunBalanceReport(b);

    sigaction(SIGINT, &oldInt, nullptr);
    sigaction(SIGTERM, &oldTerm, nullptr);
    sigaction(SIGHUP, &oldHup, nullptr);
    sigaction(SIGXFSZ, &oldXfsz, nullptr);
    if (code == 130)
        std::fprintf(stderr, "wavetap: stopped; the tables in %s hold the games that finished\n",
                     b.outDir.c_str());
    return code;
}

}  // namespace app
