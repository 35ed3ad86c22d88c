// Trigger volumes, bodies and contact reports: the behaviour the enemies, the attack box and the
// summon hit boxes rely on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/physics.h"
#include "physics_world.h"

namespace {

using namespace engine;

using Log = std::vector<std::string>;

// Writes every report its object receives as "start owner<-other" / "end owner<-other".
class ContactLog : public Component {
  public:
    explicit ContactLog(Log* log) : log_(log) {}
    void OnContactStart(Collider& other) override { Write("start", other); }
    void OnContactEnd(Collider& other) override { Write("end", other); }
    int starts = 0;
    int ends = 0;

  private:
    void Write(const char* what, Collider& other) {
        (std::string(what) == "start" ? starts : ends)++;
        log_->push_back(std::string(what) + " " + gameObject().name + "<-" + other.gameObject().name);
    }
    Log* log_;
};

constexpr float kStep = 0.02f;

class PhysicsScene : public ::testing::Test {
  protected:
    PhysicsScene() { engine.time().fixedDeltaTime = kStep; }

    // Builds the scene; `build` adds the objects.
    Scene& Load(const std::function<void(Scene&)>& build) {
        scene = &engine.LoadSceneNow("physics", 0, build);
        return *scene;
    }
    // One frame holding exactly one fixed step.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.Tick(kStep);
    }

    GameObject& Box(Scene& s, const std::string& name, Vec3 pos, Vec3 size = {1, 1, 1}, bool body = false,
                    Vec3 velocity = {}) {
        GameObject& o = s.CreateObject(name);
        o.transform.localPosition = pos;
        o.AddComponent<Collider>().size = size;
        if (body) o.AddComponent<Body>().velocity = velocity;
        o.AddComponent<ContactLog>(&log);
        return o;
    }

    Engine engine;
    Scene* scene = nullptr;
    Log log;
};

// ---------------------------------------------------------------------------------------------
// Starts and ends through the frame loop

TEST_F(PhysicsScene, WalkerThroughVolumeStartsOnceAndEndsOnce) {
    GameObject* walker = nullptr;
    GameObject* gate = nullptr;
    Load([&](Scene& s) {
        gate = &Box(s, "gate", {0, 0, 0});
        // 10 units/s, 0.2 per step: the faces meet after 2.1 units (step 11) and part after 4.1 (step 21).
        walker = &Box(s, "walker", {-3.1f, 0, 0}, {1, 1, 1}, true, {10, 0, 0});
    });
    Frames(10);
    EXPECT_TRUE(log.empty());
    EXPECT_NEAR(walker->transform.position().x, -1.1f, 1e-4f);
    Frames(1);
    EXPECT_EQ(log, (Log{"start gate<-walker", "start walker<-gate"}));
    EXPECT_TRUE(
        scene->physics().Touching(*gate->GetComponent<Collider>(), *walker->GetComponent<Collider>()));
    EXPECT_EQ(scene->physics().ContactCount(), 1u);
    log.clear();
    Frames(9);
    EXPECT_TRUE(log.empty()) << "staying inside reports nothing";
    Frames(1);
    EXPECT_EQ(log, (Log{"end gate<-walker", "end walker<-gate"}));
    EXPECT_EQ(scene->physics().ContactCount(), 0u);
    log.clear();
    Frames(20);
    EXPECT_TRUE(log.empty());
}

// A volume is carried by a body above it: put under one it makes contacts, taken out again it
// makes none, though no body came, went, started or stopped.
TEST_F(PhysicsScene, AVolumeMovedUnderABodyOrOutFromUnderItFollows) {
    GameObject* mover = nullptr;
    GameObject* box = nullptr;
    Load([&](Scene& s) {
        Box(s, "gate", {0, 0, 0});
        box = &Box(s, "box", {0, 0, 0});
        mover = &s.CreateObject("mover");
        mover->AddComponent<Body>();  // standing still
    });
    Frames(3);
    EXPECT_TRUE(log.empty()) << "two volumes without a body touch nothing";
    box->transform.SetParent(mover);
    Frames(1);
    EXPECT_EQ(log, (Log{"start gate<-box", "start box<-gate"}));
    log.clear();
    box->transform.SetParent(nullptr);
    Frames(1);
    EXPECT_EQ(log, (Log{"end gate<-box", "end box<-gate"}));
    log.clear();
    Frames(3);
    EXPECT_TRUE(log.empty());
}

// A volume's world box is kept from step to step while nothing it comes from changes. Whatever
// does change — the volume's own centre or size, the position, rotation or scale of its object or of
// a parent, its place in the hierarchy, a parent above the levels the pass remembers — the box is
// worked out again: a still probe a few units off starts touching it, and stops again once the
// change is undone.
struct KeptBoxParts {
    GameObject* top;  // top-level: top > holder > gate, the levels the pass remembers
    GameObject* holder;
    GameObject* gate;       // the volume
    GameObject* root;       // top-level, at the origin
    GameObject* elsewhere;  // top-level, where the probe stands
    Collider& volume() const { return *gate->GetComponent<Collider>(); }
};

struct BoxChange {
    const char* name;
    void (*change)(const KeptBoxParts&);
    void (*undo)(const KeptBoxParts&);
};

class KeptBox : public PhysicsScene, public ::testing::WithParamInterface<BoxChange> {};

TEST_P(KeptBox, IsWorkedOutAgainWhenWhatItComesFromChanges) {
    KeptBoxParts p{};
    Load([&](Scene& s) {
        p.top = &s.CreateObject("top");
        p.holder = &s.CreateObject("holder", p.top);
        p.gate = &s.CreateObject("gate", p.holder);
        p.gate->AddComponent<Collider>();
        p.gate->AddComponent<ContactLog>(&log);
        p.root = &s.CreateObject("root");
        p.elsewhere = &s.CreateObject("elsewhere");
        p.elsewhere->transform.localPosition = {3, 0, 0};
        Box(s, "probe", {3, 0, 0}, {1, 1, 1}, true);  // a body standing still
    });
    Frames(3);
    ASSERT_TRUE(log.empty()) << "the gate starts apart from the probe";
    const BoxChange& c = GetParam();
    c.change(p);
    Frames(1);
    EXPECT_EQ(log, (Log{"start gate<-probe", "start probe<-gate"}));
    log.clear();
    Frames(2);
    EXPECT_TRUE(log.empty()) << "nothing changed since";
    c.undo(p);
    Frames(1);
    EXPECT_EQ(log, (Log{"end gate<-probe", "end probe<-gate"}));
}

using P = const KeptBoxParts&;
INSTANTIATE_TEST_SUITE_P(
    Physics, KeptBox,
    ::testing::Values(
        BoxChange{"OwnPosition",
                  [](P p) {
                      p.gate->transform.localPosition = {3, 0, 0};
                  },
                  [](P p) { p.gate->transform.localPosition = {}; }},
        BoxChange{"ParentPosition",
                  [](P p) {
                      p.holder->transform.localPosition = {3, 0, 0};
                  },
                  [](P p) { p.holder->transform.localPosition = {}; }},
        BoxChange{"ParentRotation",
                  [](P p) {
                      p.gate->transform.localPosition = {0, 3, 0};  // up out of reach, then turned down to it
                      p.holder->transform.localRotation = Quat::Euler(0, 0, -90);
                  },
                  [](P p) { p.holder->transform.localRotation = Quat::Identity(); }},
        BoxChange{"GrandparentScale",
                  [](P p) {
                      p.top->transform.localScale = {6, 1, 1};
                  },
                  [](P p) {
                      p.top->transform.localScale = {1, 1, 1};
                  }},
        BoxChange{"VolumeCentre",
                  [](P p) {
                      p.volume().center = {3, 0, 0};
                  },
                  [](P p) { p.volume().center = {}; }},
        BoxChange{"VolumeSize",
                  [](P p) {
                      p.volume().size = {6, 1, 1};
                  },
                  [](P p) {
                      p.volume().size = {1, 1, 1};
                  }},
        BoxChange{"NewParent", [](P p) { p.gate->transform.SetParent(p.elsewhere, false); },
                  [](P p) { p.gate->transform.SetParent(p.holder, false); }},
        BoxChange{"ToTheTopLevel",
                  [](P p) {
                      p.gate->transform.SetParent(nullptr, false);
                      p.gate->transform.localPosition = {3, 0, 0};
                  },
                  [](P p) {
                      p.gate->transform.localPosition = {};
                      p.gate->transform.SetParent(p.holder, false);
                  }},
        BoxChange{"UnderAFourthLevel", [](P p) { p.top->transform.SetParent(p.elsewhere, false); },
                  [](P p) { p.top->transform.SetParent(nullptr, false); }},
        BoxChange{"FourthLevelMoves",
                  [](P p) {
                      p.top->transform.SetParent(p.root, false);
                      p.root->transform.localPosition = {3, 0, 0};
                  },
                  [](P p) { p.root->transform.localPosition = {}; }}),
    [](const auto& info) { return std::string(info.param.name); });

// A top-level volume without a body (a hit box) stands still, and its box is only compared with
// what it came from, step after step. Moved, grown or turned by game code, it is worked out again: a
// still probe a few units off starts touching it, and stops once the change is undone.
struct StillBoxChange {
    const char* name;
    void (*change)(GameObject& gate);
};

class KeptStillBox : public PhysicsScene, public ::testing::WithParamInterface<StillBoxChange> {};

TEST_P(KeptStillBox, IsWorkedOutAgainWhenMovedGrownOrTurned) {
    GameObject* gate = nullptr;
    Load([&](Scene& s) {
        gate = &Box(s, "gate", {0, 0, 0});
        Box(s, "probe", {3, 0, 0}, {1, 1, 1}, true);  // a body standing still
    });
    Frames(3);
    ASSERT_TRUE(log.empty()) << "the gate starts apart from the probe";
    GetParam().change(*gate);
    Frames(1);
    EXPECT_EQ(log, (Log{"start gate<-probe", "start probe<-gate"}));
    log.clear();
    Frames(2);
    EXPECT_TRUE(log.empty()) << "nothing changed since";
    gate->transform.localPosition = {};
    gate->transform.localRotation = Quat::Identity();
    gate->transform.localScale = {1, 1, 1};
    gate->GetComponent<Collider>()->center = {};
    gate->GetComponent<Collider>()->size = {1, 1, 1};
    Frames(1);
    EXPECT_EQ(log, (Log{"end gate<-probe", "end probe<-gate"}));
}

INSTANTIATE_TEST_SUITE_P(Physics, KeptStillBox,
                         ::testing::Values(StillBoxChange{"Position",
                                                          [](GameObject& g) {
                                                              g.transform.localPosition = {2, 0, 0};
                                                          }},
                                           StillBoxChange{"Scale",
                                                          [](GameObject& g) {
                                                              g.transform.localScale = {6, 1, 1};
                                                          }},
                                           StillBoxChange{"Turned",
                                                          [](GameObject& g) {
                                                              // A box held up out of reach, turned down onto
                                                              // the probe.
                                                              g.GetComponent<Collider>()->center = {0, 3, 0};
                                                              g.transform.localRotation =
                                                                  Quat::Euler(0, 0, -90);
                                                          }},
                                           StillBoxChange{"Centre",
                                                          [](GameObject& g) {
                                                              g.GetComponent<Collider>()->center = {3, 0, 0};
                                                          }},
                                           StillBoxChange{"Size",
                                                          [](GameObject& g) {
                                                              g.GetComponent<Collider>()->size = {6, 1, 1};
                                                          }}),
                         [](const auto& info) { return std::string(info.param.name); });

// A turned box is remembered, a plain one worked out each step: turned straight and back again, the
// box must not come back as it was remembered before.
TEST_F(PhysicsScene, ABoxTurnedStraightAndBackIsWorkedOutAgain) {
    GameObject* gate = nullptr;
    Load([&](Scene& s) {
        gate = &Box(s, "gate", {1.9f, 0, 0});
        Box(s, "probe", {3, 0, 0}, {1, 1, 1}, true);
    });
    const Quat turned = Quat::Euler(0, 0, 45);  // a corner reaches x = 2.61, past the probe's face at 2.5
    gate->transform.localRotation = turned;
    Frames(1);
    EXPECT_EQ(log, (Log{"start gate<-probe", "start probe<-gate"}));
    log.clear();
    gate->transform.localRotation = Quat::Identity();  // a face at 2.4: apart
    Frames(1);
    EXPECT_EQ(log, (Log{"end gate<-probe", "end probe<-gate"}));
    log.clear();
    gate->transform.localRotation = turned;
    Frames(1);
    EXPECT_EQ(log, (Log{"start gate<-probe", "start probe<-gate"}));
}

// A volume whose transform or size breaks (an infinite or NaN number) touches nothing while it is
// broken, though taken as it stands its box would reach across the whole scene; mended, it
// touches again.
struct BreakCase {
    const char* name;
    std::function<void(GameObject&)> breakIt;
};

class BrokenBox : public PhysicsScene, public ::testing::WithParamInterface<BreakCase> {};

TEST_P(BrokenBox, TouchesNothingUntilMended) {
    GameObject* walker = nullptr;
    Load([&](Scene& s) {
        Box(s, "gate", {3, 0, 0});
        walker = &Box(s, "walker", {0, 0, 0}, {1, 1, 1}, true, {0, 0, 0.01f});
    });
    Frames(2);
    EXPECT_TRUE(log.empty());
    GetParam().breakIt(*walker);
    Frames(3);
    EXPECT_TRUE(log.empty()) << "a broken box reaches nothing";
    walker->transform.localPosition = {2.5f, 0, 0};
    walker->transform.localScale = {1, 1, 1};
    walker->GetComponent<Collider>()->size = {1, 1, 1};
    Frames(1);
    EXPECT_EQ(log, (Log{"start gate<-walker", "start walker<-gate"}));
    log.clear();
    GetParam().breakIt(*walker);
    Frames(1);
    EXPECT_EQ(log, (Log{"end gate<-walker", "end walker<-gate"})) << "breaking ends the contact";
}

constexpr float kInf = std::numeric_limits<float>::infinity();

// A box too vast to grow a room around it (its far end near the largest float) still tells a box
// that follows it with its far end past every float.
TEST_F(PhysicsScene, ABoxBrokenAfterAVastOneTouchesNothing) {
    GameObject* walker = nullptr;
    Load([&](Scene& s) {
        Box(s, "gate", {3e38f, 5, 0});
        walker = &Box(s, "walker", {2e38f, 0, 0}, {2e38f, 1, 1}, true, {0, 0, 0.01f});
    });
    Frames(2);
    EXPECT_TRUE(log.empty());
    walker->transform.localPosition = {2.6e38f, 5, 0};  // from 1.6e38 to beyond the largest float
    Frames(2);
    EXPECT_TRUE(log.empty()) << "a broken box reaches nothing";
}

INSTANTIATE_TEST_SUITE_P(
    Physics, BrokenBox,
    ::testing::Values(
        BreakCase{"InfiniteSize", [](GameObject& o) { o.GetComponent<Collider>()->size.x = kInf; }},
        BreakCase{"InfiniteScale",
                  [](GameObject& o) {
                      o.transform.localScale = {kInf, 1, 1};
                  }},
        BreakCase{"InfinitePosition", [](GameObject& o) { o.transform.localPosition.y = -kInf; }},
        BreakCase{"NaNPosition", [](GameObject& o) { o.transform.localPosition.x = std::nanf(""); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsScene, FacesTouchingAreAContact) {
    Load([&](Scene& s) {
        Box(s, "gate", {0, 0, 0}, {2, 2, 2});
        Box(s, "flush", {1.5f, 0, 0}, {1, 1, 1}, true);    // its face lies on the gate's face
        Box(s, "apart", {-1.51f, 0, 0}, {1, 1, 1}, true);  // a hair away
    });
    Frames(1);
    EXPECT_EQ(log, (Log{"start gate<-flush", "start flush<-gate"}));
}

TEST_F(PhysicsScene, BodyMovesItsObjectAndChildrenEachFixedStep) {
    GameObject* root = nullptr;
    GameObject* child = nullptr;
    Load([&](Scene& s) {
        root = &s.CreateObject("enemy");
        root->transform.localPosition = {1, 2, 3};
        root->AddComponent<Body>().velocity = {0, 0, -5};
        child = &s.CreateObject("model", root);
        child->transform.localPosition = {0, 1, 0};
    });
    Frames(4);
    EXPECT_NEAR(root->transform.position().z, 3 - 5 * 4 * kStep, 1e-5f);
    EXPECT_NEAR(child->transform.position().y, 3, 1e-6f);
    EXPECT_NEAR(child->transform.position().z, 3 - 5 * 4 * kStep, 1e-5f);
}

// Which combinations of bodies make a contact between two overlapping volumes.
struct BodyCase {
    const char* name;
    bool bodyOnA, bodyOnB, bodyOnParentOfB;
    bool contact;
};

class BodyRequirement : public PhysicsScene, public ::testing::WithParamInterface<BodyCase> {};

TEST_P(BodyRequirement, ContactNeedsABodyOnAtLeastOneSide) {
    const BodyCase& c = GetParam();
    Load([&](Scene& s) {
        Box(s, "a", {0, 0, 0}, {1, 1, 1}, c.bodyOnA);
        GameObject& holder = s.CreateObject("holder");
        if (c.bodyOnParentOfB) holder.AddComponent<Body>();
        GameObject& b = s.CreateObject("b", &holder);
        b.transform.localPosition = {0.5f, 0, 0};
        b.AddComponent<Collider>();
        if (c.bodyOnB) b.AddComponent<Body>();
        b.AddComponent<ContactLog>(&log);
    });
    Frames(3);
    EXPECT_EQ(scene->physics().ContactCount(), c.contact ? 1u : 0u);
    EXPECT_EQ(log.size(), c.contact ? 2u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Physics, BodyRequirement,
                         ::testing::Values(BodyCase{"TwoStaticVolumes", false, false, false, false},
                                           BodyCase{"BodyOnFirst", true, false, false, true},
                                           BodyCase{"BodyOnSecond", false, true, false, true},
                                           BodyCase{"BodiesOnBoth", true, true, false, true},
                                           BodyCase{"BodyOnAncestor", false, false, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsScene, TwoVolumesOfOneObjectNeverTouchEachOther) {
    Load([&](Scene& s) {
        GameObject& o = Box(s, "double", {0, 0, 0}, {1, 1, 1}, true);
        o.AddComponent<Collider>().center = {0.3f, 0, 0};
    });
    Frames(3);
    EXPECT_EQ(scene->physics().ContactCount(), 0u);
    EXPECT_TRUE(log.empty());
}

TEST_F(PhysicsScene, BodyDisabledEndsItsContactsWithReports) {
    GameObject* walker = nullptr;
    Load([&](Scene& s) {
        Box(s, "gate", {0, 0, 0});
        walker = &Box(s, "walker", {0.5f, 0, 0}, {1, 1, 1}, true);
    });
    Frames(1);
    ASSERT_EQ(log.size(), 2u);
    log.clear();
    // Without a body the pair is two static volumes: the contact ends like any other.
    walker->GetComponent<Body>()->SetEnabled(false);
    Frames(1);
    EXPECT_EQ(log, (Log{"end gate<-walker", "end walker<-gate"}));
}

// While no body rides any volume nothing can touch, and the pass does not look at the boxes. A
// volume moved meanwhile, the gate or the rider-to-be, is seen where it stands once a body rides
// again, and a contact that ended when the last body stopped does not come back by itself.
struct PausedMove {
    const char* name;
    bool moveRider;  // else the gate moves
};

class NoRider : public PhysicsScene, public ::testing::WithParamInterface<PausedMove> {};

TEST_P(NoRider, VolumesMovedMeanwhileAreSeenWhenABodyRidesAgain) {
    GameObject* gate = nullptr;
    GameObject* probe = nullptr;
    Load([&](Scene& s) {
        gate = &Box(s, "gate", {0, 0, 0});
        probe = &Box(s, "probe", {3, 0, 0}, {1, 1, 1}, true);
    });
    Body& body = *probe->GetComponent<Body>();
    Frames(2);
    ASSERT_TRUE(log.empty());
    body.SetEnabled(false);
    Frames(2);
    (GetParam().moveRider ? probe : gate)->transform.localPosition =
        GetParam().moveRider ? Vec3{0, 0, 0} : Vec3{3, 0, 0};
    Frames(2);
    EXPECT_TRUE(log.empty()) << "no body rides: nothing touches";
    body.SetEnabled(true);
    Frames(1);
    EXPECT_EQ(log, (Log{"start gate<-probe", "start probe<-gate"}));
    log.clear();
    body.SetEnabled(false);
    Frames(1);
    EXPECT_EQ(log, (Log{"end gate<-probe", "end probe<-gate"}));
    log.clear();
    gate->transform.localPosition = {-3, 0, 0};
    Frames(2);
    body.SetEnabled(true);
    Frames(2);
    EXPECT_TRUE(log.empty()) << "moved apart while no body rode";
}

INSTANTIATE_TEST_SUITE_P(Physics, NoRider,
                         ::testing::Values(PausedMove{"TheGateMoved", false},
                                           PausedMove{"TheRiderMoved", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Deactivation, reactivation, destruction

enum class Switch { Object, Parent, ColliderComponent };

struct SwitchCase {
    const char* name;
    Switch how;
};

class Deactivation : public PhysicsScene, public ::testing::WithParamInterface<SwitchCase> {
  protected:
    void SetActive(bool on) {
        switch (GetParam().how) {
            case Switch::Object:
                walker->SetActive(on);
                break;
            case Switch::Parent:
                holder->SetActive(on);
                break;
            case Switch::ColliderComponent:
                walker->GetComponent<Collider>()->SetEnabled(on);
                break;
        }
    }
    void Build() {
        Load([&](Scene& s) {
            gate = &Box(s, "gate", {0, 0, 0});
            holder = &s.CreateObject("holder");
            walker = &s.CreateObject("walker", holder);
            walker->transform.localPosition = {0.5f, 0, 0};
            walker->AddComponent<Collider>();
            walker->AddComponent<Body>();
            walker->AddComponent<ContactLog>(&log);
        });
    }
    GameObject* gate = nullptr;
    GameObject* holder = nullptr;
    GameObject* walker = nullptr;
};

TEST_P(Deactivation, DropsContactsSilentlyAndReportsAfreshOnReactivation) {
    Build();
    Frames(1);
    ASSERT_EQ(log, (Log{"start gate<-walker", "start walker<-gate"}));
    log.clear();

    SetActive(false);
    EXPECT_EQ(scene->physics().ContactCount(), 0u) << "the contact goes at once";
    Frames(5);
    EXPECT_TRUE(log.empty()) << "no end report for a deactivated volume";

    SetActive(true);
    EXPECT_TRUE(log.empty()) << "fresh starts come with the next contact pass";
    Frames(1);
    EXPECT_EQ(log, (Log{"start gate<-walker", "start walker<-gate"}));
    log.clear();
    Frames(5);
    EXPECT_TRUE(log.empty());
}

TEST_P(Deactivation, ReactivatedAwayFromTheVolumeReportsNothing) {
    Build();
    Frames(1);
    log.clear();
    SetActive(false);
    walker->transform.SetPosition({5, 0, 0});
    SetActive(true);
    Frames(3);
    EXPECT_TRUE(log.empty());
}

INSTANTIATE_TEST_SUITE_P(Physics, Deactivation,
                         ::testing::Values(SwitchCase{"Object", Switch::Object},
                                           SwitchCase{"Parent", Switch::Parent},
                                           SwitchCase{"ColliderComponent", Switch::ColliderComponent}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsScene, DestroyedVolumeTakesPartUntilRemovedThenDropsContactsSilently) {
    GameObject* gate = nullptr;
    GameObject* walker = nullptr;
    Load([&](Scene& s) {
        gate = &Box(s, "gate", {0, 0, 0});
        walker = &Box(s, "walker", {-0.5f, 0, 0}, {1, 1, 1}, true, {10, 0, 0});
    });
    // Destruction waits for the end of the frame: the contact pass still sees the walker.
    scene->Destroy(walker);
    scene->physics().Step(kStep);
    EXPECT_EQ(log, (Log{"start gate<-walker", "start walker<-gate"}));
    log.clear();
    Frames(1);
    EXPECT_EQ(scene->FindByName("walker", true), nullptr);
    EXPECT_EQ(scene->physics().ContactCount(), 0u);
    Frames(3);
    EXPECT_TRUE(log.empty()) << "the gate hears no end for a destroyed walker";
    EXPECT_EQ(gate->GetComponent<ContactLog>()->ends, 0);
}

TEST_F(PhysicsScene, SlotOfARemovedVolumeIsReusedWithoutInheritingItsContacts) {
    GameObject* gate = nullptr;
    Load([&](Scene& s) {
        gate = &Box(s, "gate", {0, 0, 0});
        Box(s, "first", {0.5f, 0, 0}, {1, 1, 1}, true);
    });
    Frames(1);
    scene->Destroy(scene->FindByName("first"));
    Frames(1);
    log.clear();
    // The newcomer is far away: it must not be taken for the one that stood inside.
    GameObject& second = Box(*scene, "second", {50, 0, 0}, {1, 1, 1}, true);
    Frames(2);
    EXPECT_FALSE(
        scene->physics().Touching(*gate->GetComponent<Collider>(), *second.GetComponent<Collider>()));
    EXPECT_TRUE(log.empty());
    second.transform.SetPosition({0.5f, 0, 0});
    Frames(1);
    EXPECT_EQ(log, (Log{"start gate<-second", "start second<-gate"}));
}

// ---------------------------------------------------------------------------------------------
// Reports changing the scene while they are delivered

// On a start, deactivates the object named `target` (maybe its own).
class DeactivateOnStart : public Component {
  public:
    DeactivateOnStart(Scene* s, std::string target) : scene_(s), target_(std::move(target)) {}
    void OnContactStart(Collider&) override {
        if (GameObject* o = scene_->FindByName(target_)) o->SetActive(false);
    }

  private:
    Scene* scene_;
    std::string target_;
};

TEST_F(PhysicsScene, VolumeDeactivatedByAReportGetsNoFurtherReports) {
    Load([&](Scene& s) {
        GameObject& gate = Box(s, "gate", {0, 0, 0});
        gate.AddComponent<DeactivateOnStart>(&s, "second");
        Box(s, "first", {0.6f, 0, 0}, {1, 1, 1}, true);
        Box(s, "second", {-0.6f, 0, 0}, {1, 1, 1}, true);  // clear of "first"
    });
    Frames(1);
    // The gate's first report removes "second": the report about it never goes out.
    EXPECT_EQ(log, (Log{"start gate<-first", "start first<-gate"}));
    EXPECT_EQ(scene->physics().ContactCount(), 1u);
    log.clear();
    scene->FindByName("second", true)->SetActive(true);
    Frames(1);
    // The fresh start reaches the gate's log, then the gate's remover takes "second" away again
    // before its own side hears of it.
    EXPECT_EQ(log, (Log{"start gate<-second"}));
}

TEST_F(PhysicsScene, VolumeDeactivatingItselfStopsItsOwnRemainingReports) {
    Load([&](Scene& s) {
        GameObject& gate = s.CreateObject("gate");
        gate.AddComponent<Collider>();
        gate.AddComponent<DeactivateOnStart>(&s, "gate");
        gate.AddComponent<ContactLog>(&log);  // after the remover: never reached
        Box(s, "walker", {0.5f, 0, 0}, {1, 1, 1}, true);
    });
    Frames(1);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(scene->physics().ContactCount(), 0u);
}

// ---------------------------------------------------------------------------------------------
// Order

TEST_F(PhysicsScene, ReportsFollowRegistrationOrderAndStartsPrecedeEnds) {
    auto run = [&](Log& firstStep, Log& secondStep) {
        log.clear();
        Load([&](Scene& s) {
            Box(s, "gate", {0, 0, 0}, {10, 10, 10});
            // Walkers clear of each other at the gate's faces, 0.1 units a step.
            Box(s, "leaver", {5.35f, 0, 0}, {1, 1, 1}, true, {5, 0, 0});  // in, then out
            Box(s, "w1", {-5.55f, 3, 3}, {1, 1, 1}, true, {5, 0, 0});     // in at once
            Box(s, "w2", {3, -5.55f, -3}, {1, 1, 1}, true, {0, 5, 0});    // in at once
            Box(s, "w3", {-3, 0, 5.55f}, {1, 1, 1}, true, {0, 0, -5});    // in at once
            Box(s, "late", {3, 5.65f, 3}, {1, 1, 1}, true, {0, -5, 0});   // in at the second step
        });
        Frames(1);
        firstStep = log;
        log.clear();
        Frames(1);
        secondStep = log;
    };
    Log a1, a2, b1, b2;
    run(a1, a2);
    EXPECT_EQ(a1, (Log{"start gate<-leaver", "start leaver<-gate", "start gate<-w1", "start w1<-gate",
                       "start gate<-w2", "start w2<-gate", "start gate<-w3", "start w3<-gate"}));
    // The later pair starts first, though the ending pair sorts before it.
    EXPECT_EQ(a2, (Log{"start gate<-late", "start late<-gate", "end gate<-leaver", "end leaver<-gate"}));
    run(b1, b2);
    EXPECT_EQ(a1, b1);
    EXPECT_EQ(a2, b2);
}

// ---------------------------------------------------------------------------------------------
// Boxes: shape from the transform, separating axis test

Collider::WorldBox MakeBox(Vec3 c, Quat r, Vec3 half) {
    Collider::WorldBox b;
    b.center = c;
    b.axis[0] = r.Rotate({1, 0, 0});
    b.axis[1] = r.Rotate({0, 1, 0});
    b.axis[2] = r.Rotate({0, 0, 1});
    b.half = half;
    return b;
}

Vec3 AabbHalf(const Collider::WorldBox& b) {
    auto e = [&](float Vec3::*m) {
        return std::fabs(b.axis[0].*m) * b.half.x + std::fabs(b.axis[1].*m) * b.half.y +
               std::fabs(b.axis[2].*m) * b.half.z;
    };
    return {e(&Vec3::x), e(&Vec3::y), e(&Vec3::z)};
}

bool AabbsOverlap(const Collider::WorldBox& a, const Collider::WorldBox& b) {
    Vec3 ha = AabbHalf(a), hb = AabbHalf(b), d = b.center - a.center;
    return std::fabs(d.x) <= ha.x + hb.x && std::fabs(d.y) <= ha.y + hb.y && std::fabs(d.z) <= ha.z + hb.z;
}

struct OverlapCase {
    const char* name;
    Vec3 ca;
    Quat ra;
    Vec3 ha;
    Vec3 cb;
    Quat rb;
    Vec3 hb;
    bool overlap;
};

class BoxOverlap : public ::testing::TestWithParam<OverlapCase> {};

TEST_P(BoxOverlap, MatchesTheGeometry) {
    const OverlapCase& c = GetParam();
    auto a = MakeBox(c.ca, c.ra, c.ha), b = MakeBox(c.cb, c.rb, c.hb);
    EXPECT_EQ(PhysicsWorld::Overlap(a, b), c.overlap);
    EXPECT_EQ(PhysicsWorld::Overlap(b, a), c.overlap) << "the test is symmetric";
    // A box along the world axes may skip the dot products with its axes.
    if (c.ra == Quat::Identity()) {
        EXPECT_EQ(PhysicsWorld::OverlapOneAligned(a, b, true), c.overlap);
        EXPECT_EQ(PhysicsWorld::OverlapOneAligned(b, a, false), c.overlap);
    }
    if (c.rb == Quat::Identity()) {
        EXPECT_EQ(PhysicsWorld::OverlapOneAligned(a, b, false), c.overlap);
        EXPECT_EQ(PhysicsWorld::OverlapOneAligned(b, a, true), c.overlap);
    }
}

const Vec3 kHalf{0.5f, 0.5f, 0.5f};
const Quat kNone = Quat::Identity();

INSTANTIATE_TEST_SUITE_P(
    Physics, BoxOverlap,
    ::testing::Values(
        OverlapCase{"Identical", {0, 0, 0}, kNone, kHalf, {0, 0, 0}, kNone, kHalf, true},
        OverlapCase{"OneInsideTheOther",
                    {0, 0, 0},
                    kNone,
                    {3, 3, 3},
                    {1, 1, 1},
                    Quat::Euler(10, 20, 30),
                    {0.1f, 0.1f, 0.1f},
                    true},
        OverlapCase{"FacesTouching", {0, 0, 0}, kNone, kHalf, {1, 0, 0}, kNone, kHalf, true},
        OverlapCase{"FacesApart", {0, 0, 0}, kNone, kHalf, {1.001f, 0, 0}, kNone, kHalf, false},
        OverlapCase{"EdgesTouchingDiagonally", {0, 0, 0}, kNone, kHalf, {1, 1, 0}, kNone, kHalf, true},
        OverlapCase{"QuarterTurnIsStillAligned",
                    {0, 0, 0},
                    Quat::Euler(0, 90, 0),
                    {2, 0.5f, 0.5f},
                    {0, 0, 2.4f},
                    kNone,
                    kHalf,
                    true},
        OverlapCase{"QuarterTurnApart",
                    {0, 0, 0},
                    Quat::Euler(0, 90, 0),
                    {2, 0.5f, 0.5f},
                    {2.4f, 0, 0},
                    kNone,
                    kHalf,
                    false},
        // A diamond (45° about z) reaches √½ along x and y, but its slanted face keeps a box at
        // (1.1, 1.1) away although their bounding boxes overlap.
        OverlapCase{"DiamondCornerGap",
                    {0, 0, 0},
                    Quat::Euler(0, 0, 45),
                    kHalf,
                    {1.1f, 1.1f, 0},
                    kNone,
                    kHalf,
                    false},
        OverlapCase{
            "DiamondTipInside", {0, 0, 0}, Quat::Euler(0, 0, 45), kHalf, {1.15f, 0, 0}, kNone, kHalf, true},
        OverlapCase{"LongRotatedBarReaches",
                    {0, 0, 0},
                    Quat::Euler(0, 0, 45),
                    {3, 0.1f, 0.1f},
                    {2, 2, 0},
                    kNone,
                    kHalf,
                    true},
        OverlapCase{
            "ZeroThicknessPlaneInside", {0, 0, 0}, kNone, {1, 1, 0}, {0, 0, 0.4f}, kNone, kHalf, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Two ridges crossing at right angles (one box turned 45° about z, the other 45° about x, ridge
// pointing at ridge) are kept apart only by the cross product of their edges. Turning the whole
// pair makes the bounding boxes overlap, so only the edge axes can tell.
TEST(PhysicsBoxes, CrossedRidgesAreSeparatedOnlyByTheirEdgeAxis) {
    const Quat turn = Quat::Euler(30, 20, 10);
    const float ridge = std::sqrt(0.5f);  // half a unit cube's diagonal
    for (float gap : {0.05f, -0.05f}) {
        Vec3 offset{0, 2 * ridge + gap, 0};
        auto a = MakeBox({0, 0, 0}, turn * Quat::Euler(0, 0, 45), kHalf);
        auto b = MakeBox(turn.Rotate(offset), turn * Quat::Euler(45, 0, 0), kHalf);
        ASSERT_TRUE(AabbsOverlap(a, b));
        EXPECT_EQ(PhysicsWorld::Overlap(a, b), gap < 0) << "gap " << gap;
    }
}

// Taking an aligned box's axes as they stand gives the full test's answer, also where the answer
// turns on the last bit: boxes a hair apart or a hair into each other across each face, turned
// every way or a float's noise off a quarter turn (as the attack box under the hero is), and the
// aligned box's zeros written as -0.
TEST(PhysicsBoxes, AnAlignedBoxGivesTheFullTestsAnswer) {
    std::mt19937 rng(11);
    auto uni = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
    int overlaps = 0, apart = 0;
    for (int n = 0; n < 20000; ++n) {
        const Quat turn = n % 2 ? Quat::Euler(0, 90.0f * static_cast<float>(n % 4), 0)
                                : Quat::Euler(uni(0, 360), uni(0, 360), uni(0, 360));
        Collider::WorldBox a = MakeBox({uni(-5, 5), uni(-5, 5), uni(-5, 5)}, Quat::Identity(),
                                       {uni(0, 2), uni(0, 2), uni(0, 2)});
        if (n % 3 == 0) {
            a.axis[0] = {1, -0.0f, -0.0f};
            a.axis[1] = {-0.0f, 1, 0};
            a.axis[2] = {0, -0.0f, 1};
        }
        Collider::WorldBox b = MakeBox({0, 0, 0}, turn, {uni(0, 2), uni(0, 2), uni(0, 2)});
        // Across one face of a, touching to within a few units of the last place.
        const Vec3 reach = AabbHalf(b);
        const int k = n % 3;
        const float side = n % 5 < 2 ? -1.0f : 1.0f;
        const float touch =
            (k == 0 ? a.half.x + reach.x : (k == 1 ? a.half.y + reach.y : a.half.z + reach.z));
        const float off = side * touch * (1 + uni(-4e-7f, 4e-7f));
        b.center = a.center + Vec3{k == 0 ? off : uni(-0.3f, 0.3f), k == 1 ? off : uni(-0.3f, 0.3f),
                                   k == 2 ? off : uni(-0.3f, 0.3f)};
        const bool full = PhysicsWorld::Overlap(a, b);
        ASSERT_EQ(PhysicsWorld::OverlapOneAligned(a, b, true), full) << "case " << n;
        ASSERT_EQ(PhysicsWorld::OverlapOneAligned(b, a, false), PhysicsWorld::Overlap(b, a)) << "case " << n;
        (full ? overlaps : apart)++;
    }
    // Both answers must come often for the boundary to have been tried.
    EXPECT_GT(overlaps, 2000);
    EXPECT_GT(apart, 2000);
}

TEST_F(PhysicsScene, WorldBoxFollowsParentScaleRotationAndCentre) {
    Collider* col = nullptr;
    Load([&](Scene& s) {
        GameObject& parent = s.CreateObject("player");
        parent.transform.localPosition = {10, 0, 0};
        parent.transform.localRotation = Quat::Euler(0, 90, 0);
        parent.transform.localScale = {2, 2, 2};
        GameObject& box = s.CreateObject("hitbox", &parent);
        box.transform.localScale = {1, 3, -1};
        col = &box.AddComponent<Collider>();
        col->center = {0, 0, 1};
        col->size = {1, 1, 2};
    });
    auto b = col->ComputeWorldBox();
    // Forward (+z) turned 90° about y is +x; the centre sits 1 × (-1) × 2 units along it.
    EXPECT_NEAR(b.center.x, 8, 1e-5f);
    EXPECT_NEAR(b.center.y, 0, 1e-5f);
    EXPECT_NEAR(b.center.z, 0, 1e-5f);
    EXPECT_NEAR(b.half.x, 1, 1e-6f);
    EXPECT_NEAR(b.half.y, 3, 1e-6f);
    EXPECT_NEAR(b.half.z, 2, 1e-6f);
    EXPECT_NEAR(b.axis[2].x, 1, 1e-6f);
}

TEST_F(PhysicsScene, RotatedVolumesReportOnlyWhenTheBoxesMeet) {
    GameObject* walker = nullptr;
    Load([&](Scene& s) {
        GameObject& diamond = Box(s, "diamond", {0, 0, 0});
        diamond.transform.localRotation = Quat::Euler(0, 0, 45);
        // Walking down the diagonal towards the slanted face: the bounding boxes meet well before.
        walker = &Box(s, "walker", {1.5f, 1.5f, 0}, {1, 1, 1}, true, {-2.5f, -2.5f, 0});
    });
    // The walker's near corner, at (1 - 0.05k, 1 - 0.05k), reaches the diamond's face x + y = √½ at
    // step 13; the bounding boxes meet at step 6 already.
    int firstStart = -1;
    for (int k = 1; k <= 20 && firstStart < 0; ++k) {
        Frames(1);
        if (!log.empty()) firstStart = k;
    }
    EXPECT_EQ(firstStart, 13);
}

// ---------------------------------------------------------------------------------------------
// The grid against the all-pairs search

struct RandomScene {
    Engine engine;
    Scene* scene = nullptr;
    Log log;

    // `count` objects (some with a second volume or a child's) within `reach` of the origin.
    RandomScene(uint32_t seed, bool brute, int count = 300, float reach = 20) {
        engine.time().fixedDeltaTime = kStep;
        std::mt19937 rng(seed);
        auto uni = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
        scene = &engine.LoadSceneNow("oracle", 0, [&](Scene& s) {
            for (int i = 0; i < count; ++i) {
                GameObject& o = s.CreateObject("o" + std::to_string(i));
                o.transform.localPosition = {uni(-reach, reach), uni(-reach, reach), uni(-reach, reach)};
                if (uni(0, 1) < 0.4f)
                    o.transform.localRotation = Quat::Euler(uni(0, 360), uni(0, 360), uni(0, 360));
                float roll = uni(0, 1);
                float scale = roll < 0.05f ? uni(10, 30) : (roll < 0.3f ? uni(2, 5) : uni(0.1f, 1.5f));
                Collider& c = o.AddComponent<Collider>();
                c.size = {scale * uni(0.3f, 1), scale * uni(0.3f, 1), scale * uni(0.3f, 1)};
                if (uni(0, 1) < 0.1f)
                    o.AddComponent<Collider>().center = {uni(-2, 2), 0, 0};  // a second volume
                if (uni(0, 1) < 0.6f) o.AddComponent<Body>().velocity = {uni(-8, 8), uni(-8, 8), uni(-8, 8)};
                if (uni(0, 1) < 0.1f) {
                    GameObject& child = s.CreateObject(o.name + "c", &o);
                    child.transform.localPosition = {uni(-1, 1), uni(-1, 1), uni(-1, 1)};
                    child.AddComponent<Collider>();
                    child.AddComponent<ContactLog>(&log);
                }
                o.AddComponent<ContactLog>(&log);
            }
        });
        scene->physics().useBruteForce = brute;
    }
};

TEST(PhysicsGrid, AgreesWithAllPairsSearchOnARandomScene) {
    for (uint32_t seed : {1u, 2u, 3u}) {
        RandomScene grid(seed, false), brute(seed, true);
        size_t peak = 0;
        for (int frame = 0; frame < 120; ++frame) {
            grid.engine.Tick(kStep);
            brute.engine.Tick(kStep);
            ASSERT_EQ(grid.scene->physics().ContactCount(), brute.scene->physics().ContactCount())
                << "seed " << seed << " frame " << frame;
            ASSERT_EQ(grid.log, brute.log) << "seed " << seed << " frame " << frame;
            peak = std::max(peak, grid.scene->physics().ContactCount());
        }
        // The scene is only a check if it is crowded enough to have many contacts coming and going.
        EXPECT_GT(peak, 30u) << "seed " << seed;
        EXPECT_GT(grid.log.size(), 200u) << "seed " << seed;
    }
}

// A few volumes (the game's own case) keep their near pairs from step to step: they find what
// testing every pair finds, with boxes turned, parented, moving every way and crossing one another.
TEST(PhysicsFewVolumes, AgreesWithAllPairsSearchOnASmallRandomScene) {
    for (uint32_t seed : {1u, 2u, 3u, 4u}) {
        RandomScene sweep(seed, false, 14, 3), brute(seed, true, 14, 3);
        size_t volumes = 0;
        for (const auto& o : sweep.scene->objects()) volumes += o->GetComponents<Collider>().size();
        ASSERT_LE(volumes, 24u) << "few enough to be swept";
        size_t peak = 0;
        for (int frame = 0; frame < 120; ++frame) {
            sweep.engine.Tick(kStep);
            brute.engine.Tick(kStep);
            ASSERT_EQ(sweep.scene->physics().ContactCount(), brute.scene->physics().ContactCount())
                << "seed " << seed << " frame " << frame;
            ASSERT_EQ(sweep.log, brute.log) << "seed " << seed << " frame " << frame;
            peak = std::max(peak, sweep.scene->physics().ContactCount());
        }
        EXPECT_GT(peak, 3u) << "seed " << seed;
        EXPECT_GT(sweep.log.size(), 12u) << "seed " << seed;
    }
}

// What game code does to a few volumes between steps, the same in both scenes of a comparison:
// bodies stop, start and turn, objects jump far or a little or off to no place at all, turn, grow
// and switch off and on, and a crowd comes and goes that takes the world past the few volumes and
// back.
void Stir(Scene& s, uint32_t seed, int frame, std::vector<GameObject*>& crowd) {
    std::mt19937 rng(seed * 7919u + static_cast<uint32_t>(frame));
    auto uni = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
    std::vector<GameObject*> objects;
    for (const auto& o : s.objects()) objects.push_back(o.get());
    for (GameObject* o : objects) {
        const float roll = uni(0, 1);
        Transform& t = o->transform;
        if (Body* b = o->GetComponent<Body>(); b && roll < 0.08f) {
            b->velocity = roll < 0.03f ? Vec3{} : Vec3{uni(-10, 10), uni(-10, 10), uni(-10, 10)};
        } else if (roll < 0.11f) {
            t.localPosition = {uni(-3, 3), uni(-3, 3), uni(-3, 3)};  // a jump
            if (Collider* c = o->GetComponent<Collider>(); c && std::isinf(c->size.x)) c->size.x = 1;
        } else if (roll < 0.14f) {
            t.localPosition += Vec3{uni(-0.05f, 0.05f), 0, uni(-0.05f, 0.05f)};  // a nudge
        } else if (roll < 0.15f) {
            t.localRotation = uni(0, 1) < 0.5f ? Quat::Identity() : Quat::Euler(0, uni(0, 360), 0);
        } else if (roll < 0.16f) {
            if (Collider* c = o->GetComponent<Collider>()) c->size = c->size * uni(0.5f, 2);
        } else if (roll < 0.17f) {
            if (Body* b = o->GetComponent<Body>()) b->SetEnabled(!b->enabled());
        } else if (roll < 0.18f) {
            o->SetActive(!o->activeSelf());
        } else if (roll < 0.185f) {
            // A broken transform: the volume touches nothing until a jump mends it.
            t.localPosition.x = roll < 0.1825f ? std::numeric_limits<float>::infinity() : std::nanf("");
        } else if (roll < 0.19f) {
            if (Collider* c = o->GetComponent<Collider>())
                c->size.x = std::numeric_limits<float>::infinity();  // a box across all of x
        }
    }
    if (frame == 40)
        for (int i = 0; i < 14; ++i) {
            GameObject& o = s.CreateObject("crowd" + std::to_string(i));
            o.transform.localPosition = {uni(-3, 3), uni(-3, 3), uni(-3, 3)};
            o.AddComponent<Collider>();
            if (i % 2) o.AddComponent<Body>().velocity = {uni(-5, 5), 0, 0};
            crowd.push_back(&o);
        }
    if (frame == 70) {
        for (GameObject* o : crowd) s.Destroy(o);
        crowd.clear();
    }
}

TEST(PhysicsFewVolumes, AgreeWithAllPairsSearchWhileGameCodeMovesThem) {
    for (uint32_t seed : {5u, 6u, 7u, 8u}) {
        RandomScene near(seed, false, 14, 3), brute(seed, true, 14, 3);
        std::vector<GameObject*> nearCrowd, bruteCrowd;
        size_t changes = 0;
        for (int frame = 0; frame < 150; ++frame) {
            Stir(*near.scene, seed, frame, nearCrowd);
            Stir(*brute.scene, seed, frame, bruteCrowd);
            const size_t before = near.log.size();
            near.engine.Tick(kStep);
            brute.engine.Tick(kStep);
            ASSERT_EQ(near.scene->physics().ContactCount(), brute.scene->physics().ContactCount())
                << "seed " << seed << " frame " << frame;
            ASSERT_EQ(near.log, brute.log) << "seed " << seed << " frame " << frame;
            changes += near.log.size() > before ? 1 : 0;
        }
        // Contacts must come and go all through the run for it to check anything.
        EXPECT_GT(changes, 30u) << "seed " << seed;
    }
}

TEST(PhysicsGrid, AgreesWithAllPairsSearchWhenEverythingIsInOneCell) {
    // Same-size boxes piled in one spot, plus a far-off stray beyond the grid's packed range.
    auto build = [](Engine& e, bool brute, Log& log) {
        e.time().fixedDeltaTime = kStep;
        Scene& s = e.LoadSceneNow("pile", 0, [&](Scene& sc) {
            for (int i = 0; i < 40; ++i) {
                GameObject& o = sc.CreateObject("p" + std::to_string(i));
                o.transform.localPosition = {0.01f * i, 0, 0};
                o.AddComponent<Collider>();
                if (i % 2 == 0) o.AddComponent<Body>().velocity = {static_cast<float>(i % 5), 0, 0};
                o.AddComponent<ContactLog>(&log);
            }
            GameObject& far = sc.CreateObject("far");
            far.transform.localPosition = {1e7f, -1e7f, 3e6f};
            far.AddComponent<Collider>();
            far.AddComponent<Body>();
            far.AddComponent<ContactLog>(&log);
        });
        s.physics().useBruteForce = brute;
        return &s;
    };
    Engine eg, eb;
    Log lg, lb;
    Scene* g = build(eg, false, lg);
    Scene* b = build(eb, true, lb);
    for (int frame = 0; frame < 60; ++frame) {
        eg.Tick(kStep);
        eb.Tick(kStep);
        ASSERT_EQ(g->physics().ContactCount(), b->physics().ContactCount()) << "frame " << frame;
        ASSERT_EQ(lg, lb) << "frame " << frame;
    }
    EXPECT_GT(lg.size(), 100u);
}

}  // namespace
