// Storage, preferences and the animation state machine.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <optional>
#include <set>
#include <string>

#include "engine/animation.h"
#include "engine/engine.h"
#include "engine/headless.h"
#include "engine/log.h"
#include "engine/services.h"

using namespace engine;

namespace {
std::string MakeTempDir() {
    std::string t = (std::filesystem::temp_directory_path() / "wavetap-storage-XXXXXX").string();
    std::vector<char> buf(t.begin(), t.end());
    buf.push_back('\0');
    return std::string(mkdtemp(buf.data()));
}
}  // namespace

TEST(FileStorage, WritesWholeFilesAndReadsThemBack) {
    std::string dir = MakeTempDir();
    FileStorage fs(dir + "/nested/data");
    std::string path = fs.PersistentDataPath() + "/PlayerStatsData.json";
    EXPECT_FALSE(fs.Exists(path));
    std::string err;
    ASSERT_TRUE(fs.WriteAllAtomic(path, "{\"a\":1}", &err)) << err;
    EXPECT_TRUE(fs.Exists(path));
    EXPECT_EQ(fs.ReadAll(path).value(), "{\"a\":1}");
    ASSERT_TRUE(fs.WriteAllAtomic(path, "{}", &err));
    EXPECT_EQ(fs.ReadAll(path).value(), "{}");
    // No temporary files are left behind.
    int files = 0;
    for (auto& e : std::filesystem::directory_iterator(fs.PersistentDataPath())) files += e.is_regular_file();
    EXPECT_EQ(files, 1);
    std::filesystem::remove_all(dir);
}

TEST(FileStorage, AFailedWriteLeavesTheOldFileAndSaysWhy) {
    std::string dir = MakeTempDir();
    FileStorage fs(dir);
    std::string path = dir + "/PlayerStatsData.json";
    ASSERT_TRUE(fs.WriteAllAtomic(path, "old content"));
    // A file size limit makes the write itself fail part way, as a full disk would.
    struct rlimit old {};
    getrlimit(RLIMIT_FSIZE, &old);
    struct sigaction ignore {
    }, previous{};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &previous);
    struct rlimit small = old;
    small.rlim_cur = 4;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string err;
    bool ok = fs.WriteAllAtomic(path, std::string(1000, 'x'), &err);
    setrlimit(RLIMIT_FSIZE, &old);
    sigaction(SIGXFSZ, &previous, nullptr);
    EXPECT_FALSE(ok);
    EXPECT_FALSE(err.empty());
    EXPECT_EQ(fs.ReadAll(path).value(), "old content");
    int files = 0;
    for (auto& e : std::filesystem::directory_iterator(dir)) files += e.is_regular_file();
    EXPECT_EQ(files, 1) << "the temporary file is cleaned up";
    // Nothing of the failed write is taken for written: the same bytes are written in full.
    ASSERT_TRUE(fs.WriteAllAtomic(path, std::string(1000, 'x'), &err)) << err;
    EXPECT_EQ(FileStorage(dir).ReadAll(path).value(), std::string(1000, 'x'));
    std::filesystem::remove_all(dir);
}

TEST(MemoryStorage, InjectedFailuresKeepTheOldContent) {
    MemoryStorage ms;
    ASSERT_TRUE(ms.WriteAllAtomic("/memory/f", "old"));
    ms.failWrites = "No space left on device";
    std::string err;
    EXPECT_FALSE(ms.WriteAllAtomic("/memory/f", "new", &err));
    EXPECT_EQ(err, "No space left on device");
    EXPECT_EQ(ms.ReadAll("/memory/f").value(), "old");
}

TEST(Preferences, ReadIntegersWithDefaultsAndSurviveADamagedFile) {
    std::string dir = MakeTempDir();
    { std::ofstream(dir + "/prefs.json") << R"({"Highscore": 12, "Name": "x", "Huge": 30000000000})"; }
    FilePreferences p(dir + "/prefs.json");
    EXPECT_EQ(p.GetInt("Highscore", 0), 12);
    EXPECT_EQ(p.GetInt("Name", 3), 3);
    EXPECT_EQ(p.GetInt("Huge", 4), 4) << "out of range is not wrapped";
    EXPECT_EQ(p.GetInt("Missing", 5), 5);
    { std::ofstream(dir + "/bad.json") << "{\"Highscore\": 1"; }
    FilePreferences bad(dir + "/bad.json");
    EXPECT_EQ(bad.GetInt("Highscore", 0), 0);
    FilePreferences none(dir + "/none.json");
    EXPECT_EQ(none.GetInt("Highscore", 7), 7);
    std::filesystem::remove_all(dir);
}

// A value set is read back at once and by the next start; what else the file holds stays as it
// was, and neither a damaged file nor a folder at the path is written over.
TEST(Preferences, ASetValueIsKeptForTheNextStartBesideWhatTheFileHeld) {
    std::string dir = MakeTempDir();
    { std::ofstream(dir + "/prefs.json") << R"({"Highscore": 12, "Name": "x"})"; }
    {
        FilePreferences p(dir + "/prefs.json");
        EXPECT_TRUE(p.SetInt("Vibration", 0));
        EXPECT_EQ(p.GetInt("Vibration", 1), 0);
        EXPECT_TRUE(p.SetInt("Vibration", 1));
    }
    FilePreferences again(dir + "/prefs.json");
    EXPECT_EQ(again.GetInt("Vibration", 5), 1);
    EXPECT_EQ(again.GetInt("Highscore", 0), 12);
    std::ifstream in(dir + "/prefs.json");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find(R"("Name":"x")"), std::string::npos) << text;

    FilePreferences fresh(dir + "/sub/new.json");
    EXPECT_TRUE(fresh.SetInt("Vibration", 0)) << "a missing file and folder are made";
    EXPECT_EQ(FilePreferences(dir + "/sub/new.json").GetInt("Vibration", 1), 0);

    { std::ofstream(dir + "/bad.json") << "{\"Highscore\": 1"; }
    std::filesystem::create_directories(dir + "/folder.json");
    for (const char* odd : {"/bad.json", "/folder.json"}) {
        FilePreferences p(dir + odd);
        std::string why;
        EXPECT_FALSE(p.SetInt("Vibration", 0, &why)) << odd;
        EXPECT_FALSE(why.empty()) << odd;
        EXPECT_EQ(p.GetInt("Vibration", 1), 0) << odd << ": the value holds for this run";
    }
    std::ifstream bad(dir + "/bad.json");
    std::string badText((std::istreambuf_iterator<char>(bad)), std::istreambuf_iterator<char>());
    EXPECT_EQ(badText, "{\"Highscore\": 1");
    EXPECT_TRUE(std::filesystem::is_directory(dir + "/folder.json"));

    MemoryPreferences m;
    EXPECT_TRUE(m.SetInt("Vibration", 0));
    EXPECT_EQ(m.GetInt("Vibration", 1), 0);
    std::filesystem::remove_all(dir);
}

// A reader that keeps what it worked out from the preferences watches the revision: it moves at
// every SetInt, kept or refused, even to the value already held, and no two stores share one.
TEST(Preferences, RevisionMovesAtEverySetAndIsNeverShared) {
    std::string dir = MakeTempDir();
    MemoryPreferences memory;
    FilePreferences file(dir + "/prefs.json");
    std::filesystem::create_directory(dir + "/folder.json");
    FilePreferences refused(dir + "/folder.json");
    EXPECT_NE(memory.revision(), file.revision());
    EXPECT_NE(file.revision(), refused.revision());
    for (Preferences* p : std::initializer_list<Preferences*>{&memory, &file, &refused}) {
        for (int value : {1, 1, 0}) {
            const std::uint64_t before = p->revision();
            p->SetInt("ReduceFlashing", value);
            EXPECT_NE(p->revision(), before) << value;
            EXPECT_EQ(p->GetInt("ReduceFlashing", 7), value);
        }
    }
    MemoryPreferences copy = memory;
    EXPECT_NE(copy.revision(), memory.revision()) << "a copy is a store of its own";
    std::filesystem::remove_all(dir);
}

// What can stand where a file is expected: each is told apart, and none is read, waited on or
// followed into a hang.
struct OddEntryCase {
    const char* label;
    std::function<void(const std::string&)> make;
    EntryKind kind;
    const char* readError;  // what a read says
};

class FileStorageOddEntry : public ::testing::TestWithParam<OddEntryCase> {};

TEST_P(FileStorageOddEntry, IsToldApartAndNeverRead) {
    std::string dir = MakeTempDir();
    const std::string path = dir + "/entry";
    GetParam().make(path);
    FileStorage fs(dir);
    EXPECT_EQ(fs.Kind(path), GetParam().kind);
    EXPECT_FALSE(fs.Exists(path));
    std::string err;
    EXPECT_FALSE(fs.ReadAll(path, &err).has_value());
    EXPECT_EQ(err, GetParam().readError);
    std::filesystem::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(
    Entries, FileStorageOddEntry,
    ::testing::Values(
        OddEntryCase{"Fifo", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0644), 0); },
                     EntryKind::Other, "not a regular file"},
        OddEntryCase{"Folder", [](const std::string& p) { std::filesystem::create_directory(p); },
                     EntryKind::Directory, "a folder, not a file"},
        OddEntryCase{"DanglingLink",
                     [](const std::string& p) { std::filesystem::create_symlink(p + ".gone", p); },
                     EntryKind::DanglingLink, "No such file or directory"},
        OddEntryCase{"Device", [](const std::string& p) { std::filesystem::create_symlink("/dev/zero", p); },
                     EntryKind::Other, "not a regular file"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(FileStorage, ReadsStopAtTheirCap) {
    std::string dir = MakeTempDir();
    FileStorage fs(dir);
    ASSERT_TRUE(fs.WriteAllAtomic(dir + "/f", std::string(100, 'x')));
    EXPECT_EQ(fs.ReadAll(dir + "/f", nullptr, 100).value(), std::string(100, 'x'));
    std::string err;
    EXPECT_FALSE(fs.ReadAll(dir + "/f", &err, 99).has_value());
    EXPECT_EQ(err, "larger than 99 bytes");
    std::filesystem::remove_all(dir);
}

TEST(FileStorage, RenameNeverReplacesWhatStandsAtTheTarget) {
    std::string dir = MakeTempDir();
    FileStorage fs(dir);
    ASSERT_TRUE(fs.WriteAllAtomic(dir + "/a", "a"));
    ASSERT_TRUE(fs.WriteAllAtomic(dir + "/b", "b"));
    std::filesystem::create_directory(dir + "/folder");
    std::string err;
    EXPECT_FALSE(fs.Rename(dir + "/a", dir + "/b", &err));
    EXPECT_FALSE(err.empty());
    EXPECT_FALSE(fs.Rename(dir + "/a", dir + "/folder", &err));
    EXPECT_EQ(fs.ReadAll(dir + "/a").value(), "a");
    EXPECT_EQ(fs.ReadAll(dir + "/b").value(), "b");
    // A folder moves like a file.
    ASSERT_TRUE(fs.Rename(dir + "/folder", dir + "/moved", &err)) << err;
    EXPECT_EQ(fs.Kind(dir + "/moved"), EntryKind::Directory);
    std::filesystem::remove_all(dir);
}

TEST(FileStorage, StaleTemporariesOfTheFileGoAndNothingElse) {
    std::string dir = MakeTempDir();
    FileStorage fs(dir);
    const std::string save = dir + "/PlayerStatsData.json";
    ASSERT_TRUE(fs.WriteAllAtomic(save, "{}"));
    auto touch = [](const std::string& p) { std::ofstream(p) << "x"; };
    const std::string tmp = save + FileStorage::kTemporaryInfix;
    const std::vector<std::string> stale = {tmp + "a1B2c3", tmp + "ZZZZZZ"};
    const std::vector<std::string> kept = {
        tmp + "abc",           // not the writer's six letters
        tmp + "abcdefg",       // nor seven
        tmp + "ab-def",        // nor other characters
        save + ".tmp.backup",  // the player's own copy, whatever it looks like
        save + ".tmp.a1B2c3",  // not our pattern
        save + ".bad",         // a damaged save kept aside
        dir + "/other.json" + FileStorage::kTemporaryInfix + "a1B2c3",  // another file's
    };
    for (auto& p : stale) touch(p);
    for (auto& p : kept) touch(p);
    std::filesystem::create_directory(tmp + "QQQQQQ");  // not a file: left alone
    EXPECT_EQ(fs.RemoveStaleTemporaries(save), 2);
    for (auto& p : stale) EXPECT_FALSE(std::filesystem::exists(p)) << p;
    for (auto& p : kept) EXPECT_TRUE(std::filesystem::exists(p)) << p;
    EXPECT_TRUE(std::filesystem::is_directory(tmp + "QQQQQQ"));
    EXPECT_EQ(fs.ReadAll(save).value(), "{}");
    std::filesystem::remove_all(dir);
}

// One holder of a data folder at a time, for as long as its storage lives; a folder that cannot
// be claimed says why.
TEST(FileStorage, OneStorageAtATimeHoldsTheFolder) {
    std::string dir = MakeTempDir();
    std::string why;
    {
        FileStorage first(dir + "/data");
        EXPECT_EQ(first.ClaimFolder(), FolderClaim::Held);
        FileStorage second(dir + "/data/");
        EXPECT_EQ(second.ClaimFolder(&why), FolderClaim::InUse);
        EXPECT_EQ(why, "another game is using the data folder " + dir + "/data");
        EXPECT_EQ(first.ClaimFolder(), FolderClaim::Held) << "asked again, the first answer";
    }
    EXPECT_EQ(FileStorage(dir + "/data").ClaimFolder(), FolderClaim::Held) << "let go with its storage";
    std::ofstream(dir + "/file") << "not a folder";
    EXPECT_EQ(FileStorage(dir + "/file").ClaimFolder(&why), FolderClaim::Failed);
    EXPECT_EQ(why, dir + "/file is not a folder");
    std::filesystem::remove_all(dir);
}

// The reason given is the one of the step that failed, not an errno left by an earlier call.
TEST(FileStorage, AFolderThatIsAFileIsNamedAsTheCause) {
    std::string dir = MakeTempDir();
    std::ofstream(dir + "/data") << "not a folder";
    FileStorage fs(dir + "/data");
    std::string err;
    EXPECT_FALSE(fs.WriteAllAtomic(dir + "/data/PlayerStatsData.json", "{}", &err));
    EXPECT_EQ(err, dir + "/data is not a folder");
    std::filesystem::remove_all(dir);
}

TEST(Preferences, StartingRemovesTheTemporariesOfCutShortWrites) {
    std::string dir = MakeTempDir();
    const std::string path = dir + "/preferences.json";
    { std::ofstream(path) << R"({"Highscore": 12})"; }
    const std::string cut = path + FileStorage::kTemporaryInfix + "Ab12Cd";
    { std::ofstream(cut) << R"({"Highscore": 1)"; }
    // A game that does not hold the folder leaves it: it may be the holder's write in progress.
    FilePreferences(path, /*removeStaleTemporaries=*/false);
    EXPECT_TRUE(std::filesystem::exists(cut));
    FilePreferences p(path);
    EXPECT_FALSE(std::filesystem::exists(cut));
    EXPECT_EQ(p.GetInt("Highscore", 0), 12);
    std::filesystem::remove_all(dir);
}

// A save that did not reach the disk is no success. A folder the writer may write in but not open
// (mode 0333) takes the new file, but cannot be flushed, so the rename may not survive a power cut:
// the write says so. Root opens any folder, so the check drops to an unprivileged user in a child.
TEST(FileStorage, AFolderThatCannotBeFlushedFailsTheWrite) {
    std::string dir = MakeTempDir();
    const std::string data = dir + "/data";
    std::filesystem::create_directory(data);
    ASSERT_EQ(chmod(dir.c_str(), 0711), 0);  // the unprivileged writer may pass through
    ASSERT_EQ(chmod(data.c_str(), 0333), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(3);
        FileStorage fs(data);
        std::string err;
        const bool ok = fs.WriteAllAtomic(data + "/PlayerStatsData.json", "{}", &err);
        _exit(!ok && err == "cannot open folder " + data + " to flush the save: Permission denied" ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    chmod(data.c_str(), 0755);
    std::filesystem::remove_all(dir);
    ASSERT_TRUE(WIFEXITED(status));
    // A superuser that cannot become an ordinary user (an unmapped user in a container) cannot
    // meet the failure at all.
    if (WEXITSTATUS(status) == 3) GTEST_SKIP() << "cannot drop privileges here";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the write reported success, or another cause";
}

// Which file stands at the path: a save that writes renames a new file in, one that does not
// leaves the same file with its times.
struct FileSeen {
    ino_t inode = 0;
    timespec modified{};
};
FileSeen SeenAt(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return {st.st_ino, st.st_mtim};
}
bool SameFile(const FileSeen& a, const FileSeen& b) {
    return a.inode == b.inode && a.modified.tv_sec == b.modified.tv_sec &&
           a.modified.tv_nsec == b.modified.tv_nsec;
}

// A save of exactly the bytes the last save left on the disk writes nothing; any other bytes are
// written, also the older ones again.
TEST(FileStorage, ASaveOfTheBytesOnTheDiskWritesNothing) {
    const std::string dir = MakeTempDir();
    FileStorage fs(dir);
    const std::string path = dir + "/PlayerStatsData.json";
    ASSERT_TRUE(fs.WriteAllAtomic(path, "{\"a\":1}"));
    const FileSeen first = SeenAt(path);
    std::string err;
    ASSERT_TRUE(fs.WriteAllAtomic(path, "{\"a\":1}", &err)) << err;
#ifdef __EMSCRIPTEN__
    // In the browser every save renames: that starts the page's copy of the folder to IndexedDB.
    EXPECT_FALSE(SameFile(SeenAt(path), first));
#else
    EXPECT_TRUE(SameFile(SeenAt(path), first)) << "the same bytes were written again";
#endif
    ASSERT_TRUE(fs.WriteAllAtomic(path, "{\"a\":2}", &err)) << err;
    EXPECT_EQ(FileStorage(dir).ReadAll(path).value(), "{\"a\":2}");
    ASSERT_TRUE(fs.WriteAllAtomic(path, "{\"a\":1}", &err)) << err;
    EXPECT_EQ(FileStorage(dir).ReadAll(path).value(), "{\"a\":1}");
    std::filesystem::remove_all(dir);
}

// What another program may do to a file the storage wrote, or to its folder, between two saves.
struct BehindItsBackCase {
    const char* label;
    std::function<void(const std::string& dir, const std::string& path)> change;
    std::optional<std::string> reads;  // what the file holds afterwards (nullopt: nothing there)
};

void PrintTo(const BehindItsBackCase& c, std::ostream* os) {
    *os << c.label;
}

class FileStorageBehindItsBack : public ::testing::TestWithParam<BehindItsBackCase> {};

// The folders this process has open, by the names the system gives them now.
std::vector<std::string> OpenFolders() {
    std::vector<std::string> out;
    for (auto& e : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code ec;
        auto target = std::filesystem::read_symlink(e.path(), ec);
        if (!ec) out.push_back(target.string());
    }
    return out;
}

// The storage reads what is there now, not what it wrote, and a save of its old bytes puts them
// back on the disk.
TEST_P(FileStorageBehindItsBack, IsNeverTakenForWhatTheStorageWrote) {
    const std::string dir = MakeTempDir() + "/data";
    FileStorage fs(dir);
    const std::string path = dir + "/PlayerStatsData.json";
    const std::string ours = "{\"PlayerXP\":1234}";
    ASSERT_TRUE(fs.WriteAllAtomic(path, ours));
    ASSERT_EQ(fs.ReadAll(path).value(), ours);
    GetParam().change(dir, path);
    std::string err;
    EXPECT_EQ(fs.ReadAll(path, &err), GetParam().reads) << err;
    ASSERT_TRUE(fs.WriteAllAtomic(path, ours, &err)) << err;
    EXPECT_EQ(FileStorage(dir).ReadAll(path).value(), ours) << "the save was skipped";
    EXPECT_EQ(fs.ReadAll(path).value(), ours);
    // The folder the save flushed is the one at the path, not one it kept open from before.
    for (const std::string& open : OpenFolders()) {
        EXPECT_NE(open, dir + ".old");
        EXPECT_NE(open, dir + " (deleted)");
    }
    std::filesystem::remove_all(std::filesystem::path(dir).parent_path());
}

void WriteInPlace(const std::string& path, const std::string& bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ::close(fd);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, FileStorageBehindItsBack,
    ::testing::Values(
        BehindItsBackCase{"Removed", [](const std::string&, const std::string& p) { ::unlink(p.c_str()); },
                          std::nullopt},
        BehindItsBackCase{"ReplacedByAnotherFile",
                          [](const std::string&, const std::string& p) {
                              { std::ofstream(p + ".new") << "{\"PlayerXP\":1}"; }
                              ASSERT_EQ(::rename((p + ".new").c_str(), p.c_str()), 0);
                          },
                          "{\"PlayerXP\":1}"},
        BehindItsBackCase{
            "RewrittenInPlace",
            [](const std::string&, const std::string& p) { WriteInPlace(p, "{\"PlayerXP\":99999}"); },
            "{\"PlayerXP\":99999}"},
        // The same length, and dated back as a restored backup copy would be.
        BehindItsBackCase{"RewrittenInPlaceToTheSameLengthAndDatedBack",
                          [](const std::string&, const std::string& p) {
                              WriteInPlace(p, "{\"PlayerXP\":4321}");
                              const timespec times[2] = {{1700000000, 0}, {1700000000, 0}};
                              ASSERT_EQ(::utimensat(AT_FDCWD, p.c_str(), times, 0), 0);
                          },
                          "{\"PlayerXP\":4321}"},
        BehindItsBackCase{"FolderRemoved",
                          [](const std::string& d, const std::string&) { std::filesystem::remove_all(d); },
                          std::nullopt},
        // The rename and the flush go to the folder that is at the path now.
        BehindItsBackCase{"FolderMovedAwayAndMadeAgain",
                          [](const std::string& d, const std::string&) {
                              ASSERT_EQ(::rename(d.c_str(), (d + ".old").c_str()), 0);
                              std::filesystem::create_directory(d);
                          },
                          std::nullopt}),
    [](const auto& info) { return std::string(info.param.label); });

// The temporary files of `path` in its folder.
std::vector<std::string> TemporariesOf(const std::string& path) {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(path).parent_path()))
        if (FileStorage::IsTemporaryOf(path, e.path().string())) out.push_back(e.path().string());
    return out;
}

std::string FileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The holder of a folder saves by swapping the file with a spare beside it, which keeps the file's
// previous bytes and takes the next save in place: after the first save no file is made or freed,
// every save reads back whole (longer or shorter than the last), the save keeps its 0644 and the
// spare goes when the storage ends. A storage that does not hold the folder leaves nothing beside,
// and neither does the browser's, whose file system cannot swap two names.
TEST(FileStorage, TheHolderOfTheFolderSavesThroughOneSpareItRemovesAtTheEnd) {
#ifdef __EMSCRIPTEN__
    constexpr bool kSwaps = false;
#else
    constexpr bool kSwaps = true;
#endif
    const std::string dir = MakeTempDir();
    const std::string path = dir + "/PlayerStatsData.json";
    { std::ofstream(path) << "{\"the player's own\":0}"; }
    ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
    {
        FileStorage fs(dir);
        ASSERT_EQ(fs.ClaimFolder(), FolderClaim::Held);
        std::set<ino_t> inodes;
        const std::vector<std::string> saves = {
            "{\"a\":1}", "{\"a\":22222222}", "{\"a\":3}", "{}", std::string(70000, ' ') + "{}", "{\"a\":6}"};
        for (size_t i = 0; i < saves.size(); ++i) {
            std::string err;
            ASSERT_TRUE(fs.WriteAllAtomic(path, saves[i], &err)) << i << ": " << err;
            EXPECT_EQ(FileText(path), saves[i]) << i;
            EXPECT_EQ(FileStorage(dir).ReadAll(path).value(), saves[i]) << i;
            EXPECT_EQ(fs.ReadAll(path).value(), saves[i]) << i;
            struct stat st {};
            ASSERT_EQ(::stat(path.c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 07777, 0644u) << i;
            const auto spare = TemporariesOf(path);
            if (!kSwaps) {
                EXPECT_EQ(spare, std::vector<std::string>{}) << i;
                continue;
            }
            ASSERT_EQ(spare.size(), 1u) << i;
            EXPECT_EQ(FileText(spare[0]), i == 0 ? "{\"the player's own\":0}" : saves[i - 1]) << i;
            inodes.insert(st.st_ino);
            ASSERT_EQ(::stat(spare[0].c_str(), &st), 0);
            inodes.insert(st.st_ino);
        }
        if (kSwaps) {
            EXPECT_EQ(inodes.size(), 2u) << "a save made a new file";
        }
    }
    EXPECT_EQ(TemporariesOf(path), std::vector<std::string>{});
    EXPECT_EQ(FileText(path), "{\"a\":6}");

    FileStorage unheld(dir);
    ASSERT_TRUE(unheld.WriteAllAtomic(path, "{\"b\":1}"));
    ASSERT_TRUE(unheld.WriteAllAtomic(path, "{\"b\":2}"));
    EXPECT_EQ(TemporariesOf(path), std::vector<std::string>{});
    EXPECT_EQ(FileText(path), "{\"b\":2}");
    std::filesystem::remove_all(dir);
}

// What another program may leave at the spare's name, or at the save's, between two saves: the
// save still goes through, and no other file is ever written through them.
struct SpareChangeCase {
    const char* label;
    std::function<void(const std::string& spare, const std::string& path, const std::string& outside)> change;
    const char* outsideHolds = "the player's other file";  // after the saves
};

void PrintTo(const SpareChangeCase& c, std::ostream* os) {
    *os << c.label;
}

class FileStorageSpareBehindItsBack : public ::testing::TestWithParam<SpareChangeCase> {};

TEST_P(FileStorageSpareBehindItsBack, NeverWritesThroughItAndTheSaveGoesOn) {
    const std::string dir = MakeTempDir();
    const std::string path = dir + "/PlayerStatsData.json";
    const std::string outside = dir + "/outside.json";
    { std::ofstream(outside) << "the player's other file"; }
    FileStorage fs(dir);
    ASSERT_EQ(fs.ClaimFolder(), FolderClaim::Held);
    ASSERT_TRUE(fs.WriteAllAtomic(path, "{\"a\":1}"));
    ASSERT_TRUE(fs.WriteAllAtomic(path, "{\"a\":2}"));
    const auto spares = TemporariesOf(path);
    ASSERT_EQ(spares.size(), 1u);
    GetParam().change(spares[0], path, outside);
    for (const char* save : {"{\"a\":3}", "{\"a\":4}"}) {
        std::string err;
        ASSERT_TRUE(fs.WriteAllAtomic(path, save, &err)) << err;
        EXPECT_EQ(FileText(path), save);
        EXPECT_EQ(FileStorage(dir).ReadAll(path).value(), save);
        EXPECT_EQ(FileText(outside), GetParam().outsideHolds);
    }
    std::filesystem::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, FileStorageSpareBehindItsBack,
    ::testing::Values(
        SpareChangeCase{"SpareRemoved", [](const std::string& spare, const std::string&,
                                           const std::string&) { ASSERT_EQ(::unlink(spare.c_str()), 0); }},
        SpareChangeCase{"SpareALinkToAnotherFile",
                        [](const std::string& spare, const std::string&, const std::string& outside) {
                            ASSERT_EQ(::unlink(spare.c_str()), 0);
                            ASSERT_EQ(::symlink(outside.c_str(), spare.c_str()), 0);
                        }},
        SpareChangeCase{"SpareASecondNameOfAnotherFile",
                        [](const std::string& spare, const std::string&, const std::string& outside) {
                            ASSERT_EQ(::unlink(spare.c_str()), 0);
                            ASSERT_EQ(::link(outside.c_str(), spare.c_str()), 0);
                        }},
        SpareChangeCase{"SpareAFolder",
                        [](const std::string& spare, const std::string&, const std::string&) {
                            ASSERT_EQ(::unlink(spare.c_str()), 0);
                            ASSERT_EQ(::mkdir(spare.c_str(), 0755), 0);
                        }},
        SpareChangeCase{"SpareAFifo",
                        [](const std::string& spare, const std::string&, const std::string&) {
                            ASSERT_EQ(::unlink(spare.c_str()), 0);
                            ASSERT_EQ(::mkfifo(spare.c_str(), 0644), 0);
                        }},
        // A backup kept as a second name of the save keeps its bytes: the save is renamed over,
        // never swapped into the spare and written again.
        SpareChangeCase{"TheSaveGivenASecondName",
                        [](const std::string&, const std::string& path, const std::string& outside) {
                            ASSERT_EQ(::unlink(outside.c_str()), 0);
                            ASSERT_EQ(::link(path.c_str(), outside.c_str()), 0);
                        },
                        "{\"a\":2}"},
        SpareChangeCase{"TheSaveALinkToAnotherFile",
                        [](const std::string&, const std::string& path, const std::string& outside) {
                            ASSERT_EQ(::unlink(path.c_str()), 0);
                            ASSERT_EQ(::symlink(outside.c_str(), path.c_str()), 0);
                        }}),
    [](const auto& info) { return std::string(info.param.label); });

// Preferences that are no readable file of a sane size: one warning, every key at its default,
// and start-up does not wait (a FIFO would block a plain open for ever).
struct OddPreferencesCase {
    const char* label;
    std::function<void(const std::string&)> make;
    const char* because;
};

class PreferencesOddFile : public ::testing::TestWithParam<OddPreferencesCase> {};

TEST_P(PreferencesOddFile, ReadAsEmptyWithOneWarning) {
    std::string dir = MakeTempDir();
    const std::string path = dir + "/preferences.json";
    GetParam().make(path);
    CapturingLog log;
    FilePreferences p(path);
    EXPECT_EQ(p.GetInt("Highscore", 7), 7);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].level, LogLevel::Warning);
    EXPECT_NE(log.Lines()[0].text.find(GetParam().because), std::string::npos) << log.Lines()[0].text;
    std::filesystem::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(
    Files, PreferencesOddFile,
    ::testing::Values(
        OddPreferencesCase{"Fifo", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0644), 0); },
                           "not a regular file"},
        OddPreferencesCase{"Folder", [](const std::string& p) { std::filesystem::create_directory(p); },
                           "a folder"},
        OddPreferencesCase{"DanglingLink",
                           [](const std::string& p) { std::filesystem::create_symlink(p + ".gone", p); },
                           "No such file"},
        OddPreferencesCase{"Huge",
                           [](const std::string& p) {
                               std::ofstream out(p);
                               out << "{\"Highscore\": 3" << std::string(FilePreferences::kMaxBytes, ' ')
                                   << "}";
                           },
                           "larger than"},
        OddPreferencesCase{"Damaged", [](const std::string& p) { std::ofstream(p) << "{\"Highscore\": 1"; },
                           "damaged"}),
    [](const auto& info) { return std::string(info.param.label); });

namespace {
std::shared_ptr<AnimatorController> SwingController() {
    auto c = std::make_shared<AnimatorController>();
    c->states = {{"Idle", 1.0f, true, ""}, {"Slash", 0.3f, false, "EndSwing"}};
    c->transitions = {{"Idle", "Slash", {{"Slash", AnimCondition::Kind::Trigger}}, false},
                      {"Slash", "Idle", {}, true}};
    c->bools = {"IsAttacking"};
    c->triggers = {"Slash"};
    return c;
}
struct Swinger : Component {
    int ends = 0;
    Swinger() {
        Expose("EndSwing", [this] { ++ends; });
    }
};
}  // namespace

TEST(Animator, TriggerEntersTheStateWhoseEndCallsTheExposedOperation) {
    Engine eng;
    Animator* anim = nullptr;
    Swinger* sw = nullptr;
    eng.LoadSceneNow("Test", 0, [&](Scene& s) {
        auto& p = s.CreateObject("Player");
        anim = &p.AddComponent<Animator>();
        anim->controller = SwingController();
        sw = &p.AddComponent<Swinger>();
    });
    HeadlessDriver drv(eng);
    drv.Frame();
    EXPECT_EQ(anim->CurrentStateName(), "Idle");
    anim->SetTrigger("Slash");
    drv.Frame();
    EXPECT_EQ(anim->CurrentStateName(), "Slash");
    EXPECT_FALSE(anim->IsTriggerSet("Slash")) << "the transition consumes the trigger";
    drv.RunSeconds(0.2f);
    EXPECT_EQ(sw->ends, 0);
    EXPECT_LT(anim->NormalizedTime(), 1.0f);
    drv.RunSeconds(0.15f);
    EXPECT_EQ(sw->ends, 1);
    EXPECT_EQ(anim->CurrentStateName(), "Idle");
    anim->SetBool("IsAttacking", true);
    EXPECT_TRUE(anim->GetBool("IsAttacking"));
    EXPECT_FALSE(anim->GetBool("Unknown"));
}

// The state a transition enters is stepped by its own length and end event from its first frame,
// with nothing asking after it in between (the step keeps what it knows of the state it left).
TEST(Animator, AStateEnteredAtAnEndIsSteppedByItsOwnLengthAndEvent) {
    auto c = std::make_shared<AnimatorController>();
    c->states = {{"Long", 1.0f, false, ""}, {"Short", 0.2f, true, "EndSwing"}};
    c->transitions = {{"Long", "Short", {}, true}};
    Engine eng;
    Animator* anim = nullptr;
    Swinger* sw = nullptr;
    eng.LoadSceneNow("Test", 0, [&](Scene& s) {
        auto& p = s.CreateObject("Model");
        anim = &p.AddComponent<Animator>();
        anim->controller = c;
        sw = &p.AddComponent<Swinger>();
    });
    HeadlessDriver drv(eng);
    drv.RunSeconds(1.05f);
    ASSERT_EQ(anim->CurrentStateName(), "Short");
    EXPECT_EQ(sw->ends, 0);
    drv.RunSeconds(0.3f);
    EXPECT_EQ(sw->ends, 1) << "Short's end, a fifth of a second in";
    drv.RunSeconds(0.2f);
    EXPECT_EQ(sw->ends, 2);
}

// Flags whose names differ in a single character, at any place and for any length, are two flags.
TEST(Animator, FlagsWhoseNamesDifferInOneCharacterStayApart) {
    Engine eng;
    Animator* anim = nullptr;
    eng.LoadSceneNow("Test", 0, [&](Scene& s) { anim = &s.CreateObject("Model").AddComponent<Animator>(); });
    for (size_t length = 1; length <= 20; ++length)
        for (size_t at = 0; at < length; ++at) {
            std::string name(length, 'a');
            for (size_t i = 0; i < length; ++i) name[i] = static_cast<char>('a' + (i * 7 + length) % 26);
            std::string other = name;
            other[at] = '_';
            SCOPED_TRACE(name + " / " + other);
            anim->SetBool(name, true);
            EXPECT_TRUE(anim->GetBool(name));
            EXPECT_FALSE(anim->GetBool(other));
            anim->SetBool(other, true);
            anim->SetBool(name, false);
            EXPECT_TRUE(anim->GetBool(other));
            EXPECT_FALSE(anim->GetBool(name));
            EXPECT_FALSE(anim->GetBool(name.substr(0, length - 1))) << "a name's beginning is another name";
            anim->SetBool(other, false);
        }
}

// A machine that has sat in one state for a while still moves on as soon as what its transitions
// read changes: a flag, the state's end passing, the machine itself.
TEST(Animator, AMachineAtRestMovesWhenAFlagTheStatesEndOrTheMachineChanges) {
    auto walking = std::make_shared<AnimatorController>();
    walking->states = {{"Idle", 0.5f, false, ""}, {"Rest", 1.0f, true, ""}, {"Walk", 1.0f, true, ""}};
    walking->bools = {"IsWalking"};
    walking->transitions = {{"", "Walk", {{"IsWalking", AnimCondition::Kind::IfTrue}}, false},
                            {"Idle", "Rest", {}, true}};
    auto running = std::make_shared<AnimatorController>();
    running->states = {{"Walk", 1.0f, true, ""}, {"Run", 1.0f, true, ""}};
    running->transitions = {{"Walk", "Run", {{"IsWalking", AnimCondition::Kind::IfTrue}}, false}};

    Engine eng;
    Animator* anim = nullptr;
    eng.LoadSceneNow("Test", 0, [&](Scene& s) {
        anim = &s.CreateObject("Model").AddComponent<Animator>();
        anim->controller = walking;
    });
    HeadlessDriver drv(eng);
    drv.RunSeconds(0.3f);
    EXPECT_EQ(anim->CurrentStateName(), "Idle");
    drv.RunSeconds(0.3f);
    EXPECT_EQ(anim->CurrentStateName(), "Rest") << "the end of Idle passed";
    drv.RunSeconds(1.5f);
    anim->SetBool("IsWalking", false);  // as it was: nothing to move on for
    drv.Frame();
    EXPECT_EQ(anim->CurrentStateName(), "Rest");
    anim->SetBool("IsWalking", true);
    drv.Frame();
    EXPECT_EQ(anim->CurrentStateName(), "Walk");
    drv.RunSeconds(0.5f);
    anim->controller = running;  // the same state and flags, another machine
    drv.Frame();
    EXPECT_EQ(anim->CurrentStateName(), "Run");
    anim->controller = nullptr;
    drv.Frame();
    anim->controller = walking;  // no state of that name: any-state transitions still hold
    drv.Frame();
    EXPECT_EQ(anim->CurrentStateName(), "Walk");
}

// A looping state at rest: its time is the sum of the frames' steps to the bit whatever the
// speed, each pass of its end is reported once (also when the speed turns), and a transition
// waiting for the end and a flag takes the first frame after the flag is set.
TEST(Animator, ALoopAtRestKeepsItsTimeAndReportsEveryEnd) {
    auto c = std::make_shared<AnimatorController>();
    c->states = {{"Loop", 0.25f, true, "EndSwing"}, {"Other", 1.0f, true, ""}};
    c->bools = {"IsWalking"};
    c->transitions = {{"Loop", "Other", {{"IsWalking", AnimCondition::Kind::IfTrue}}, true}};
    Engine eng;
    Animator* anim = nullptr;
    Swinger* sw = nullptr;
    eng.LoadSceneNow("Test", 0, [&](Scene& s) {
        auto& p = s.CreateObject("Model");
        anim = &p.AddComponent<Animator>();
        anim->controller = c;
        sw = &p.AddComponent<Swinger>();
    });
    HeadlessDriver drv(eng);
    float expected = 0;
    int expectedEnds = 0;
    struct Stretch {
        float speed;
        int frames;
    };
    for (const Stretch& stretch : {Stretch{1, 50}, Stretch{3.5f, 40}, Stretch{0, 20}, Stretch{-1, 30},
                                   Stretch{0.25f, 90}, Stretch{1, 40}}) {
        anim->speed = stretch.speed;
        for (int i = 0; i < stretch.frames; ++i) {
            drv.Frame();
            expected += eng.time().deltaTime * anim->speed;
            expectedEnds = std::max(expectedEnds, static_cast<int>(std::floor(expected / 0.25f)));
            SCOPED_TRACE("speed " + std::to_string(stretch.speed) + ", frame " + std::to_string(i));
            ASSERT_EQ(anim->StateTime(), expected);
            ASSERT_EQ(sw->ends, expectedEnds);
            ASSERT_EQ(anim->CurrentStateName(), "Loop");
        }
    }
    anim->SetBool("IsWalking", true);
    drv.Frame();
    EXPECT_EQ(anim->CurrentStateName(), "Other");
}

// The quick step's bounds: the least state time that reaches each end, for lengths whose products
// round either way, so the quick step and the full one agree on the frame an end passes.
TEST(Animator, TheLeastTimeReachingAnEndIsExactForEveryLength) {
    for (float length : {0.8f, 1.0f, 1.5f, 1.6f, 0.25f, 0.1f, 1.0f / 3.0f, 0.007f, 123.456f, 3e-39f}) {
        for (float normalized : {1.0f, 2.0f, 3.0f, 7.0f, 100.0f, 12345.0f}) {
            const float t = detail::LeastTimeReaching(normalized, length);
            SCOPED_TRACE("length " + std::to_string(length) + ", end " + std::to_string(normalized));
            EXPECT_GE(t / length, normalized);
            EXPECT_LT(std::nextafter(t, -std::numeric_limits<float>::infinity()) / length, normalized);
        }
    }
}

// An animator that goes leaves the pass at once: the others keep their steps, and one made in its
// place afterwards (the pool hands out the room it left) is stepped once a frame from its start.
TEST(Animator, OneThatGoesLeavesThePassAndOneMadeInItsRoomIsSteppedOnce) {
    auto c = std::make_shared<AnimatorController>();
    c->states = {{"Loop", 10.0f, true, ""}};
    Engine eng;
    Scene* scene = nullptr;
    Animator* going = nullptr;
    Animator* staying = nullptr;
    eng.LoadSceneNow("Test", 0, [&](Scene& s) {
        scene = &s;
        going = &s.CreateObject("Going").AddComponent<Animator>();
        going->controller = c;
        staying = &s.CreateObject("Staying").AddComponent<Animator>();
        staying->controller = c;
    });
    HeadlessDriver drv(eng);
    drv.RunFrames(3);
    scene->Destroy(&going->gameObject());
    drv.Frame();  // its last frame: it goes with the frame's end
    Animator* made = &scene->CreateObject("Made").AddComponent<Animator>();
    made->controller = c;
    const float stayingBefore = staying->StateTime();
    float madeTime = 0;
    float stayingTime = stayingBefore;
    for (int i = 0; i < 5; ++i) {
        drv.Frame();
        madeTime += eng.time().deltaTime;
        stayingTime += eng.time().deltaTime;
    }
    EXPECT_EQ(made->StateTime(), madeTime);
    EXPECT_EQ(staying->StateTime(), stayingTime);
}
