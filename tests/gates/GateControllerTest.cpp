// The gate controller: rarity colours, the spin, the gate statistics in their two numberings, and
// the moves into a gate scene and back to the infinite scene with their saves and messages.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/headless.h"
#include "engine/log.h"
#include "engine/render.h"
#include "engine/services.h"
#include "game/gates/GateController.h"
#include "game/gates/GateIds.h"
#include "game/profile/PlayerData.h"
#include "game/profile/PlayerStatsJson.h"
#include "profile/ProfileTestSupport.h"

namespace {

// Keeps every save file written, in order.
class RecordingStorage : public engine::MemoryStorage {
  public:
    // Raw JSON text, oldest first. Writes to other paths go through to the storage but are not
    // listed, so the size counts only saves of the player record.
    std::vector<std::string> saves;
    // Matches the end of the path, so the directory does not matter. The text is recorded before
    // the base class writes it, whatever that write returns.
    bool WriteAllAtomic(const std::string& path, std::string_view content, std::string* error) override {
        if (path.ends_with("PlayerStatsData.json")) saves.emplace_back(content);
        return MemoryStorage::WriteAllAtomic(path, content, error);
    }
    // Parses save i with the game's own reader. An index past the end throws from at(), so tests
    // assert the number of saves first.
    PlayerStats Saved(std::size_t i) const { return PlayerStatsJson::Read(saves.at(i)).stats; }
};

// Describes the scene to build; the defaults give an infinite scene with one controller of id 0,
// no placed gate, and all five scenes loadable.
struct GateOptions {
    std::string sceneName = "InfiniteScene";
    int buildIndex = 1;
    int gateId = 0;
    // A gate placed by the roll: none, one without a controller, or one with this gate id.
    enum class Placed { None, WithoutController, WithController } placed = Placed::None;
    // Read only when placed is WithController.
    int placedGateId = 4;
    // Scenes the engine can load; the gate scenes are left out to make them unloadable.
    std::vector<std::string> loadable{"InfiniteScene", "CommonGate", "RareGate", "LegendaryGate",
                                      "MythicGate"};
};

// Owns the engine and points into the first scene it loads. Once a switch has completed, gate,
// store, effect and placed belong to the scene that was left, so later checks go through eng.
struct GateScene {
    engine::Engine eng;
    // Declared after eng because it is initialised from it; members are constructed in declaration
    // order.
    engine::HeadlessDriver drv{eng};
    RecordingStorage* storage = nullptr;
    PlayerData* store = nullptr;
    GateController* gate = nullptr;
    engine::VisualEffect* effect = nullptr;
    GateController* placed = nullptr;

    explicit GateScene(const GateOptions& o = {}) {
        auto owned = std::make_unique<RecordingStorage>();
        storage = owned.get();
        eng.SetStorage(std::move(owned));
        // Every name in loadable needs an entry here, because at() throws for an unknown one.
        const std::map<std::string, int> indices{{"InfiniteScene", 1},
                                                 {"CommonGate", 2},
                                                 {"RareGate", 3},
                                                 {"LegendaryGate", 4},
                                                 {"MythicGate", 5}};
        // The registered builders create nothing, so a scene reached by a switch is empty. Only
        // the scene loaded directly below has a store and a gate.
        for (const std::string& name : o.loadable)
            eng.RegisterScene(name, indices.at(name), [](engine::Scene&) {});
        eng.LoadSceneNow(o.sceneName, o.buildIndex, [&](engine::Scene& s) {
            store = &s.CreateObject("PlayerData").AddComponent<PlayerData>();
            engine::GameObject& g = s.CreateObject("GateController");
            effect = &g.AddComponent<engine::VisualEffect>();
            // Created before the placed gate, and on an untagged object. A scene with this
            // controller alone therefore counts as having no gate to enter.
            gate = &g.AddComponent<GateController>();
            gate->vfx = effect;
            gate->GateID = o.gateId;
            if (o.placed != GateOptions::Placed::None) {
                engine::GameObject& p = s.CreateObject("PlacedGate");
                // The tag is what GateEnter looks for; having a controller is checked separately,
                // which is why WithoutController is a case of its own.
                p.tag = "Gate";
                if (o.placed == GateOptions::Placed::WithController) {
                    placed = &p.AddComponent<GateController>();
                    placed->GateID = o.placedGateId;
                }
            }
        });
    }
    // Returns the live record by reference. A test that needs a before picture has to copy it into
    // a PlayerStats value.
    PlayerStats& stats() const { return store->playerStats; }
};

// These are compared with exact equality, so each component has to be the same float the
// controller holds, not just a close one.
constexpr engine::Color kBlue{111.8885f, 275.1957f, 608.2144f, 1};
constexpr engine::Color kRed{536.2359f, 58.17655f, 109.9904f, 1};
constexpr engine::Color kYellow{105.1132f, 108.063f, 7.645966f, 1};
constexpr engine::Color kWhite{144.2726f, 144.2726f, 144.2726f, 1};

// ---------------------------------------------------------------- colour and spin

TEST(GateColour, EachGateSceneIdHasItsColourAndEveryOtherIsBlue) {
    // Ids 1 to 4 cover the scene numbering. 0, 5 and -1 lie on both sides of it and must fall back
    // to blue, the same colour as id 1.
    const std::map<int, engine::Color> expected{{1, kBlue}, {2, kRed},  {3, kYellow}, {4, kWhite},
                                                {0, kBlue}, {5, kBlue}, {-1, kBlue}};
    // A new scene for each id, because the first two checks are about the colour applied at start.
    for (auto [id, colour] : expected) {
        GateOptions o;
        o.gateId = id;
        GateScene g(o);
        // Coloured when it starts, inner and outer alike.
        EXPECT_EQ(g.effect->GetVector4("InnerGateColor"), colour) << "id " << id;
        EXPECT_EQ(g.effect->GetVector4("OuterGateColor"), colour) << "id " << id;
        EXPECT_EQ(g.gate->GetGateByID(id), colour) << "id " << id;
    }
}

TEST(GateColour, TheScenesOwnColoursAreUsed) {
    GateScene g;
    // Changed after start, so the lookup for id 3 must read the controller's field at the time of
    // the call and not a fixed table.
    g.gate->Yellow = {1, 2, 3, 1};
    g.gate->SwitchColor(g.gate->GetGateByID(3));
    EXPECT_EQ(g.effect->GetVector4("InnerGateColor"), (engine::Color{1, 2, 3, 1}));
    g.gate->vfx = {};
    g.gate->SwitchColor(kRed);  // no effect to colour: nothing happens
    EXPECT_EQ(g.effect->GetVector4("OuterGateColor"), (engine::Color{1, 2, 3, 1}));
}

TEST(GateColour, APickInTheInfiniteModeRecoloursEveryFixedStep) {
    GateOptions o;
    o.gateId = 4;
    GateScene g(o);
    // A fixed step need not fall in every single frame, so several are run before looking.
    g.drv.RunFrames(3);
    EXPECT_EQ(g.effect->GetVector4("InnerGateColor"), kWhite);
    // Only the id is written and SwitchColor is not called, so the yellow ring can come only from
    // the fixed step.
    g.gate->GateID = 3;  // the gate slider
    g.drv.RunFrames(2);
    EXPECT_EQ(g.effect->GetVector4("InnerGateColor"), kYellow);
    EXPECT_EQ(g.effect->GetVector4("OuterGateColor"), kYellow);
    // Held: anything else painting the ring is overwritten at the next step.
    g.effect->SetVector4("InnerGateColor", kRed);
    g.drv.RunFrames(2);
    EXPECT_EQ(g.effect->GetVector4("InnerGateColor"), kYellow);
    // A colour taken away comes back, and one equal only as numbers (-0 for 0) is set to the bit.
    g.gate->Yellow = {0, 1, 2, 1};
    // Removes the property altogether, so a step that only compares with the last colour it
    // applied would miss that it has gone.
    g.effect->vectors.erase("OuterGateColor");
    // As numbers -0 and 0 are equal, so a check with == would see nothing to repaint. The
    // replacement is noticed only if the bits are compared or the colour is set unconditionally.
    g.effect->SetVector4("InnerGateColor", {-0.0f, 1, 2, 1});
    g.drv.RunFrames(2);
    EXPECT_EQ(g.effect->GetVector4("OuterGateColor"), g.gate->Yellow);
    // EXPECT_EQ would accept -0 here, so the sign bit is read directly.
    EXPECT_FALSE(std::signbit(g.effect->GetVector4("InnerGateColor").r));
}

TEST(GateColour, InAGateRunTheFixedStepNeverRecolours) {
    GateOptions o;
    o.gateId = 4;
    GateScene g(o);
    g.drv.RunFrames(3);  // past the load
    // Set only after the load has run, since a load could replace the record and with it this
    // flag.
    g.stats().IsInfinite = false;
    // Id 2 maps to red, so a single recolouring in the ten frames would be visible against the
    // white applied at start.
    g.gate->GateID = 2;
    g.drv.RunFrames(10);
    EXPECT_EQ(g.effect->GetVector4("InnerGateColor"), kWhite);
}

// Counts the fixed steps the gate has turned through.
class FixedStepCounter : public engine::Component {
  public:
    int steps = 0;
    void OnFixedStep() override { ++steps; }
};

TEST(GateSpin, TurnsAboutItsOwnForwardAxisByRotationSpeed) {
    // A positive, a negative and a zero speed show that the sign sets the direction and that zero
    // stands still.
    for (float speed : {80.0f, -40.0f, 0.0f}) {
        GateScene g;
        // Counting the steps that really ran keeps the expected angle exact even if the half
        // second does not hold a round number of them.
        auto& counter = g.eng.activeScene()->CreateObject("Steps").AddComponent<FixedStepCounter>();
        g.gate->rotationSpeed = speed;
        engine::Transform& t = g.gate->transform();
        // The tilt makes the gate's forward axis differ from the world axis. A turn about the
        // world axis would swing forward away and fail the dot product check.
        t.localRotation = engine::Quat::Euler(30, 45, 0);
        const engine::Vec3 forward = t.forward();
        const engine::Vec3 up = t.up();
        g.drv.RunSeconds(0.5f);
        // Guards against a pass with hardly any steps; half a second at 0.02 s per step is about
        // 25.
        ASSERT_GT(counter.steps, 20);
        const engine::Vec3 f2 = t.forward();
        const engine::Vec3 u2 = t.up();
        EXPECT_NEAR(engine::Dot(forward, f2), 1, 1e-4f) << speed;
        // The signed turn of the up axis about forward.
        const float cosine = engine::Dot(up, u2);
        // The cross product of the old and new up vectors lies along forward, and its sign gives
        // the direction, which the cosine alone cannot.
        const float sine = engine::Dot(engine::Cross(up, u2), forward);
        const float degrees = std::atan2(sine, cosine) * 180.0f / 3.14159265f;
        // At speed 80 a step turns 80 * 0.02 = 1.6 degrees, so 25 steps give 40; at -40 they give
        // -20. The total must stay within 180 degrees either way, because atan2 cannot tell a
        // larger turn from a smaller one.
        EXPECT_NEAR(degrees, speed * 0.02f * static_cast<float>(counter.steps), 0.05f) << speed;
    }
}

TEST(GateSpin, StandsStillWhileTimeIsFrozen) {
    GateScene g;
    g.eng.time().timeScale = 0;
    const engine::Quat before = g.gate->transform().localRotation;
    g.drv.RunSeconds(2);
    EXPECT_EQ(g.gate->transform().localRotation, before);
    g.eng.time().timeScale = 1;
    // The control half: with time running again the same gate does turn, so the still result above
    // came from the frozen time scale.
    g.drv.RunSeconds(0.5f);
    EXPECT_FALSE(g.gate->transform().localRotation == before);
}

// ---------------------------------------------------------------- statistics

struct TrackCase {
    // The same number is passed to all three Track calls, and the strings name the record field
    // each one should raise.
    int id;
    const char* rolled;
    const char* entered;
    const char* completed;
};

// Roll ids and gate scene ids number the rarities differently.
constexpr TrackCase kTrackCases[] = {
    {1, "commonGatesRolled", "rareGatesEntered", "rareGatesCompleted"},
    {2, "rareGatesRolled", "mythicGatesEntered", "mythicGatesCompleted"},
    {3, "legendaryGatesRolled", "legendaryGatesEntered", "legendaryGatesCompleted"},
    {4, "mythicGatesRolled", "commonGatesEntered", "commonGatesCompleted"},
};

TEST(GateStatistics, EachIdCountsInItsOwnNumbering) {
    for (const TrackCase& c : kTrackCases) {
        GateScene g;
        PlayerStats before = g.stats();
        g.gate->TrackGateRoll(c.id);
        // Comparing the whole list of changed fields with a single name proves both that the right
        // counter moved and that no other did.
        EXPECT_EQ(profile_test::Differences(before, g.stats()), std::vector<std::string>{c.rolled}) << c.id;
        // Taken again before the next call; otherwise the roll counter would show up as a second
        // difference.
        before = g.stats();
        g.gate->TrackGateEnter(c.id);
        EXPECT_EQ(profile_test::Differences(before, g.stats()), std::vector<std::string>{c.entered}) << c.id;
        before = g.stats();
        g.gate->TrackGateComplete(c.id);
        EXPECT_EQ(profile_test::Differences(before, g.stats()), std::vector<std::string>{c.completed})
            << c.id;
        EXPECT_TRUE(g.storage->saves.empty());  // counting is not saving
    }
}

TEST(GateStatistics, TheNamedIdsCountTheRarityTheyName) {
    GateScene g;
    // Common is counted here by two different numbers, 1 as a roll and 4 as a scene id, and both
    // must end up in the common counters. Passing one kind of id to the other kind of method would
    // raise another rarity.
    g.gate->TrackGateRoll(GateRollId::Common);
    g.gate->TrackGateEnter(GateSceneId::Common);
    g.gate->TrackGateComplete(GateSceneId::Common);
    g.gate->TrackGateRoll(GateRollId::Mythic);
    g.gate->TrackGateEnter(GateSceneId::Mythic);
    EXPECT_EQ(g.stats().commonGatesRolled, 1);
    EXPECT_EQ(g.stats().commonGatesEntered, 1);
    EXPECT_EQ(g.stats().commonGatesCompleted, 1);
    EXPECT_EQ(g.stats().mythicGatesRolled, 1);
    EXPECT_EQ(g.stats().mythicGatesEntered, 1);
    // Every roll's template carries the scene id of the same rarity.
    EXPECT_EQ(SceneIdOfRoll(GateRollId::Common), GateSceneId::Common);
    EXPECT_EQ(SceneIdOfRoll(GateRollId::Rare), GateSceneId::Rare);
    EXPECT_EQ(SceneIdOfRoll(GateRollId::Legendary), GateSceneId::Legendary);
    EXPECT_EQ(SceneIdOfRoll(GateRollId::Mythic), GateSceneId::Mythic);
}

TEST(GateStatistics, UnknownIdsWarnAndCountNothing) {
    GateScene g;
    const PlayerStats before = g.stats();
    for (int id : {0, 5, -1}) {
        // Created inside the loop, so that each id is checked against its own three lines.
        engine::CapturingLog log;
        g.gate->TrackGateRoll(id);
        g.gate->TrackGateEnter(id);
        g.gate->TrackGateComplete(id);
        const std::string n = std::to_string(id);
        EXPECT_TRUE(log.Contains(engine::LogLevel::Warning,
                                 "Unknown GateID " + n + " \u2014 No gate tracked for roll."));
        EXPECT_TRUE(log.Contains(engine::LogLevel::Warning,
                                 "Unknown GateID " + n + " \u2014 No gate tracked for enter."));
        EXPECT_TRUE(log.Contains(engine::LogLevel::Warning,
                                 "Unknown GateID " + n + " \u2014 No gate tracked for complete."));
        // One warning for each call and nothing else logged.
        EXPECT_EQ(log.Lines().size(), 3u);
    }
    EXPECT_TRUE(profile_test::Differences(before, g.stats()).empty());
}

TEST(GateScenes, BuildIndexAndNameByGateSceneId) {
    struct Case {
        int id;
        int buildIndex;
        const char* name;
    };
    // The gate scene id is not the build index: id 4 is CommonGate at index 2, while id 2 is
    // MythicGate at index 5. Both lookups are static, so no scene is needed.
    for (Case c : {Case{1, 3, "RareGate"}, Case{2, 5, "MythicGate"}, Case{3, 4, "LegendaryGate"},
                   Case{4, 2, "CommonGate"}, Case{5, 0, "InfiniteScene"}, Case{0, 0, "InfiniteScene"},
                   Case{-7, 0, "InfiniteScene"}}) {
        EXPECT_EQ(GateController::GetSceneByID(c.id), c.buildIndex) << c.id;
        EXPECT_EQ(GateController::GetSceneNameByID(c.id), c.name) << c.id;
    }
}

// ---------------------------------------------------------------- entering and returning

TEST(GateEnter, WithoutAPlacedGateWarnsAndSavesNothing) {
    GateScene g;
    // Lets the store finish its load attempt first, so that it cannot be mistaken for an effect of
    // GateEnter.
    g.drv.RunFrames(2);
    const PlayerStats before = g.stats();
    engine::CapturingLog log;
    g.gate->GateEnter();
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "No Gate found in the scene!"));
    EXPECT_EQ(log.Lines().size(), 1u);
    EXPECT_TRUE(g.storage->saves.empty());
    EXPECT_FALSE(g.eng.SceneSwitchPending());
    EXPECT_TRUE(profile_test::Differences(before, g.stats()).empty());
}

TEST(GateEnter, AGateWithoutControllerIsAnErrorAndSavesNothing) {
    GateOptions o;
    o.placed = GateOptions::Placed::WithoutController;
    GateScene g(o);
    g.drv.RunFrames(2);
    const PlayerStats before = g.stats();
    engine::CapturingLog log;
    g.gate->GateEnter();
    EXPECT_TRUE(
        log.Contains(engine::LogLevel::Error, "Gate object found but missing GateController script!"));
    // Exactly one line, so the missing controller is reported on its own and not together with the
    // warning for a scene without a gate.
    EXPECT_EQ(log.Lines().size(), 1u);
    EXPECT_TRUE(g.storage->saves.empty());
    EXPECT_FALSE(g.eng.SceneSwitchPending());
    EXPECT_TRUE(profile_test::Differences(before, g.stats()).empty());
}

struct EnterCase {
    int placedGateId;
    const char* scene;
    const char* entered;
};

class GateEnterInto : public ::testing::TestWithParam<EnterCase> {};

// The controller under test starts with id 0, so the counter, the saves and the target scene must
// all follow the placed gate's id.
TEST_P(GateEnterInto, CountsTheEntrySavesTwiceAndLoadsTheGateScene) {
    const EnterCase& c = GetParam();
    GateOptions o;
    o.placed = GateOptions::Placed::WithController;
    o.placedGateId = c.placedGateId;
    GateScene g(o);
    g.drv.RunFrames(2);
    const PlayerStats before = g.stats();
    engine::CapturingLog log;
    g.gate->GateEnter();

    // GateEnter copies the placed gate's id into the controller it is called on, and the entry is
    // then counted under that id.
    EXPECT_EQ(g.gate->GateID, c.placedGateId);
    EXPECT_EQ(profile_test::Differences(before, g.stats()), std::vector<std::string>{c.entered});
    // First the run as it stood, then with the entry counted.
    ASSERT_EQ(g.storage->saves.size(), 2u);
    // The first save must equal the record before the call. A first save made after the counting
    // would already differ by one entry.
    EXPECT_TRUE(profile_test::Differences(before, g.storage->Saved(0)).empty());
    EXPECT_EQ(profile_test::Differences(before, g.storage->Saved(1)), std::vector<std::string>{c.entered});
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, std::string("Loading Scene: ") + c.scene));
    EXPECT_EQ(log.CountLevel(engine::LogLevel::Warning) + log.CountLevel(engine::LogLevel::Error), 0);

    // GateEnter only requests the switch and the next frame carries it out. That is why the old
    // scene's record could still be read above.
    g.drv.Frame();
    EXPECT_EQ(g.eng.ActiveSceneName(), c.scene);
}

INSTANTIATE_TEST_SUITE_P(Rarities, GateEnterInto,
                         ::testing::Values(EnterCase{4, "CommonGate", "commonGatesEntered"},
                                           EnterCase{1, "RareGate", "rareGatesEntered"},
                                           EnterCase{3, "LegendaryGate", "legendaryGatesEntered"},
                                           EnterCase{2, "MythicGate", "mythicGatesEntered"}),
                         [](const ::testing::TestParamInfo<EnterCase>& info) {
                             // GoogleTest needs unique test names made of letters, digits and
                             // underscores, and the scene names meet that.
                             return std::string(info.param.scene);
                         });

TEST(GateEnter, AnUnknownGateIdSavesAndReloadsTheInfiniteScene) {
    GateOptions o;
    o.placed = GateOptions::Placed::WithController;
    // Zero is outside the scene ids, so the entry goes uncounted while the scene name lookup falls
    // back to InfiniteScene.
    o.placedGateId = 0;
    GateScene g(o);
    g.drv.RunFrames(2);
    const PlayerStats before = g.stats();
    engine::CapturingLog log;
    g.gate->GateEnter();
    EXPECT_TRUE(
        log.Contains(engine::LogLevel::Warning, "Unknown GateID 0 \u2014 No gate tracked for enter."));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "Loading Scene: InfiniteScene"));
    // Both saves are still made although the second has no new entry to hold.
    EXPECT_EQ(g.storage->saves.size(), 2u);
    EXPECT_TRUE(profile_test::Differences(before, g.stats()).empty());
    EXPECT_TRUE(g.eng.SceneSwitchPending());
    g.drv.Frame();
    EXPECT_EQ(g.eng.ActiveSceneName(), "InfiniteScene");
    EXPECT_NE(g.eng.activeScene()->FindFirst<GateController>(), g.gate);  // a fresh scene
}

TEST(GateEnter, AnUnloadableSceneLogsItsErrorButKeepsTheEntry) {
    GateOptions o;
    o.placed = GateOptions::Placed::WithController;
    o.placedGateId = 4;
    // Leaves CommonGate unregistered, so id 4 still maps to a scene name but the engine cannot
    // load it.
    o.loadable = {"InfiniteScene"};
    GateScene g(o);
    g.drv.RunFrames(2);
    engine::CapturingLog log;
    g.gate->GateEnter();
    EXPECT_TRUE(
        log.Contains(engine::LogLevel::Error, "Scene CommonGate is not available in Build Settings."));
    EXPECT_FALSE(log.Contains(engine::LogLevel::Info, "Loading Scene: CommonGate"));
    // The entry is counted and saved whether or not the scene can be loaded, and a failed load
    // does not take it back.
    EXPECT_EQ(g.stats().commonGatesEntered, 1);
    ASSERT_EQ(g.storage->saves.size(), 2u);
    EXPECT_EQ(g.storage->Saved(1).commonGatesEntered, 1);
    EXPECT_FALSE(g.eng.SceneSwitchPending());
    // Extra frames would carry out a pending switch, so staying here confirms that none was
    // requested.
    g.drv.RunFrames(3);
    EXPECT_EQ(g.eng.ActiveSceneName(), "InfiniteScene");
    EXPECT_EQ(g.eng.activeScene()->FindFirst<GateController>(), g.gate);  // still the same scene
}

TEST(GateEnter, AnyControllerOfTheSceneEntersTheTaggedGate) {
    GateOptions o;
    o.placed = GateOptions::Placed::WithController;
    o.placedGateId = 3;
    GateScene g(o);
    g.drv.RunFrames(2);
    // Called on the placed gate's controller instead of the scene's main one, which still has id
    // 0. The legendary count shows that the id comes from the tagged gate.
    g.placed->GateEnter();  // the placed gate's own button
    EXPECT_EQ(g.stats().legendaryGatesEntered, 1);
    g.drv.Frame();
    EXPECT_EQ(g.eng.ActiveSceneName(), "LegendaryGate");
}

TEST(GateReturn, CountsTheCompletionSavesAndLoadsTheInfiniteScene) {
    struct Case {
        int gateId;
        const char* scene;
        const char* completed;
    };
    // Each case starts inside its gate scene with the matching id, because the way back uses the
    // controller's own GateID and looks for no tagged gate.
    for (Case c : {Case{1, "RareGate", "rareGatesCompleted"}, Case{4, "CommonGate", "commonGatesCompleted"},
                   Case{3, "LegendaryGate", "legendaryGatesCompleted"},
                   Case{2, "MythicGate", "mythicGatesCompleted"}}) {
        GateOptions o;
        o.sceneName = c.scene;
        o.gateId = c.gateId;
        GateScene g(o);
        g.drv.RunFrames(2);
        const PlayerStats before = g.stats();
        engine::CapturingLog log;
        g.gate->ReturnToInfinite();
        EXPECT_TRUE(log.Contains(engine::LogLevel::Info,
                                 "Returning to Infinite. Current GateID: " + std::to_string(c.gateId)));
        EXPECT_EQ(profile_test::Differences(before, g.stats()), std::vector<std::string>{c.completed});
        // Going back saves once, where entering saves twice, and that one save already includes
        // the completion.
        ASSERT_EQ(g.storage->saves.size(), 1u);
        EXPECT_EQ(profile_test::Differences(before, g.storage->Saved(0)),
                  std::vector<std::string>{c.completed});
        g.drv.Frame();
        EXPECT_EQ(g.eng.ActiveSceneName(), "InfiniteScene");
    }
}

TEST(GateReturn, AnUnknownGateIdStillSavesAndGoesBack) {
    GateOptions o;
    o.sceneName = "CommonGate";
    // No gate has this id, so nothing can be counted, but the player must still get out of the
    // scene.
    o.gateId = 9;
    GateScene g(o);
    g.drv.RunFrames(2);
    engine::CapturingLog log;
    g.gate->ReturnToInfinite();
    EXPECT_TRUE(
        log.Contains(engine::LogLevel::Warning, "Unknown GateID 9 \u2014 No gate tracked for complete."));
    EXPECT_EQ(g.storage->saves.size(), 1u);
    g.drv.Frame();
    EXPECT_EQ(g.eng.ActiveSceneName(), "InfiniteScene");
}

}  // namespace
