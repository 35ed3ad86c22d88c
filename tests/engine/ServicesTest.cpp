// Storage, preferences and the animation state machine.
#include "engine/services.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/animation.h"
#include "engine/engine.h"
#include "engine/headless.h"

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
