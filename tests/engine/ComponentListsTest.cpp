// The scene's per-class lists: look-ups and frame phases must see exactly the components, and in
// exactly the order, that a walk over every object's components would, however the scene changes.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "engine/engine.h"
#include "engine/headless.h"
#include "engine/log.h"

using namespace engine;

namespace {

std::vector<std::string>* gJournal = nullptr;

struct Base : Component {
    int id = 0;
};
// Takes part in the frame and fixed-step phases.
struct Walker : Base {
    void OnFrame() override { gJournal->push_back("frame " + std::to_string(id)); }
    void OnFixedStep() override { gJournal->push_back("fixed " + std::to_string(id)); }
};
// Only fixed-step hooks: its changes concern that phase alone.
struct Stepper : Base {
    void OnFixedStep() override { gJournal->push_back("fixed " + std::to_string(id)); }
};
// No hooks of its own.
struct Sitter : Base {};
// A subclass of a subclass that inherits its hooks.
struct Runner : Walker {};
// A class that is not a component, looked up through components that are also of it.
struct Marked {
    virtual ~Marked() = default;
};
struct MarkedSitter : Sitter, Marked {};
// Only after-frame hooks.
struct Closer : Component {
    int id = 0;
    void OnAfterFrame() override { gJournal->push_back("after " + std::to_string(id)); }
};

// Runs its action in its next frame hook, once.
struct Changer : Component {
    std::function<void()> action;
    void OnFrame() override {
        if (auto a = std::exchange(action, nullptr)) a();
    }
};

// What the look-ups answered before the scene kept lists: a walk over every object in order.
template <class T>
std::vector<T*> WalkAll(const Scene& s, bool includeInactive) {
    std::vector<T*> out;
    for (auto& o : s.objects()) {
        if (!includeInactive && !o->activeInHierarchy()) continue;
        for (auto& c : o->components())
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    }
    return out;
}

// The phase a frame's hooks run over: enabled, active and not being destroyed (every such component
// has started by the time the phase begins).
std::vector<std::string> ExpectedPhase(const Scene& s, const char* hook) {
    std::vector<std::string> out;
    const std::string h = hook;
    for (auto& o : s.objects()) {
        if (o->IsDestroyed() || !o->activeInHierarchy()) continue;
        for (auto& c : o->components()) {
            if (!c->enabled()) continue;
            if (auto* w = dynamic_cast<Walker*>(c.get()); w && h != "after")
                out.push_back(h + " " + std::to_string(w->id));
            if (auto* p = dynamic_cast<Stepper*>(c.get()); p && h == "fixed")
                out.push_back(h + " " + std::to_string(p->id));
            if (auto* k = dynamic_cast<Closer*>(c.get()); k && h == "after")
                out.push_back(h + " " + std::to_string(k->id));
        }
    }
    return out;
}

template <class T>
void ExpectSameLookups(const Scene& s, const std::string& when) {
    for (bool inactive : {false, true}) {
        SCOPED_TRACE(when + (inactive ? ", inactive included" : ", active only"));
        const std::vector<T*> want = WalkAll<T>(s, inactive);
        EXPECT_EQ(s.FindAll<T>(inactive), want);
        EXPECT_EQ(s.FindFirst<T>(inactive), want.empty() ? nullptr : want.front());
    }
}

class ComponentLists : public ::testing::Test {
  protected:
    void SetUp() override { gJournal = &journal; }
    void TearDown() override { gJournal = nullptr; }
    std::vector<std::string> journal;
    Engine engine;
};

TEST_F(ComponentLists, LookUpsAndPhasesMatchAWalkOverEveryObjectThroughRandomChanges) {
    Scene& s = engine.LoadSceneNow("lists", 0, [](Scene&) {});
    HeadlessDriver driver(engine);
    CapturingLog quiet;  // refused re-parentings under an own child are logged
    std::mt19937 rng(20240611);
    auto pick = [&](size_t n) {
        return static_cast<size_t>(std::uniform_int_distribution<size_t>(0, n - 1)(rng));
    };
    int nextId = 1;
    std::vector<GameObject*> objects;
    auto live = [&] {
        std::erase_if(objects, [&](GameObject* o) {
            for (auto& p : s.objects())
                if (p.get() == o) return false;
            return true;
        });
    };
    auto addComponent = [&](GameObject& o) {
        const int id = nextId++;
        switch (pick(6)) {
            case 0:
                o.AddComponent<Walker>().id = id;
                break;
            case 1:
                o.AddComponent<Sitter>().id = id;
                break;
            case 2:
                o.AddComponent<Runner>().id = id;
                break;
            case 3:
                o.AddComponent<MarkedSitter>().id = id;
                break;
            case 4:
                o.AddComponent<Stepper>().id = id;
                break;
            default:
                o.AddComponent<Closer>().id = id;
                break;
        }
    };

    for (int frame = 0; frame < 300; ++frame) {
        live();
        // A few changes between frames, of every kind the game makes.
        for (int change = 0; change < 4; ++change) {
            const size_t what = objects.empty() ? 0 : pick(8);
            if (what <= 1) {
                GameObject* parent = objects.empty() || pick(2) ? nullptr : objects[pick(objects.size())];
                GameObject& o = s.CreateObject("o" + std::to_string(frame), parent);
                objects.push_back(&o);
                addComponent(o);
            } else if (what <= 3) {
                addComponent(*objects[pick(objects.size())]);  // often an object made frames ago
            } else if (what == 4) {
                GameObject* o = objects[pick(objects.size())];
                o->SetActive(!o->activeSelf());
            } else if (what == 5) {
                GameObject* o = objects[pick(objects.size())];
                if (!o->components().empty()) {
                    Component& c = *o->components()[pick(o->components().size())];
                    c.SetEnabled(!c.enabled());
                }
            } else if (what == 6) {
                GameObject* o = objects[pick(objects.size())];
                GameObject* p = objects[pick(objects.size())];
                o->transform.SetParent(pick(3) == 0 ? nullptr : p);
            } else {
                s.Destroy(objects[pick(objects.size())]);
            }
        }
        const std::string when = "before frame " + std::to_string(frame);
        ExpectSameLookups<Base>(s, when);
        ExpectSameLookups<Walker>(s, when);
        ExpectSameLookups<Sitter>(s, when);
        ExpectSameLookups<Marked>(s, when);
        ExpectSameLookups<Closer>(s, when);

        // The hooks of one frame, each phase in scene order.
        journal.clear();
        std::vector<std::string> want = ExpectedPhase(s, "fixed");
        for (const std::string& line : ExpectedPhase(s, "frame")) want.push_back(line);
        for (const std::string& line : ExpectedPhase(s, "after")) want.push_back(line);
        driver.RunFrames(1);  // one frame of 1/60 s holds at most one fixed step of 1/50 s
        const bool stepped = std::any_of(journal.begin(), journal.end(),
                                         [](const std::string& l) { return l.rfind("fixed ", 0) == 0; });
        if (!stepped) std::erase_if(want, [](const std::string& l) { return l.rfind("fixed ", 0) == 0; });
        EXPECT_EQ(journal, want) << "frame " << frame;
        if (HasFailure()) break;
    }
    ExpectSameLookups<Base>(s, "at the end");
}

TEST_F(ComponentLists, ClassesLookedUpBeforeTheyAppearOrAfterTheyEmptiedAreFoundWhenTheyCome) {
    Scene& s = engine.LoadSceneNow("lists", 0, [](Scene&) {});
    HeadlessDriver driver(engine);
    struct Case {
        const char* name;
        bool emptyFirst;  // one of the class is made and destroyed before the look-up
    };
    for (const Case& c : {Case{"never seen", false}, Case{"seen and emptied", true}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(s.FindFirst<Runner>(), nullptr);
        if (c.emptyFirst) {
            GameObject& gone = s.CreateObject("gone");
            gone.AddComponent<Runner>();
            s.Destroy(&gone);
            driver.RunFrames(1);
        }
        EXPECT_EQ(s.FindFirst<Walker>(true), nullptr);
        EXPECT_EQ(s.FindFirst<Marked>(true), nullptr);
        GameObject& o = s.CreateObject("later");
        Runner& r = o.AddComponent<Runner>();
        MarkedSitter& m = o.AddComponent<MarkedSitter>();
        EXPECT_EQ(s.FindFirst<Walker>(), &r);
        EXPECT_EQ(s.FindFirst<Marked>(), static_cast<Marked*>(&m));
        EXPECT_EQ(o.GetComponent<Marked>(), static_cast<Marked*>(&m));
        EXPECT_EQ(o.GetComponent<Walker>(), &r);
        EXPECT_EQ(o.GetComponent<Closer>(), nullptr);
        s.Destroy(&o);
        EXPECT_EQ(s.FindFirst<Walker>(), &r) << "found until the frame ends";
        driver.RunFrames(1);
        EXPECT_EQ(s.FindFirst<Walker>(true), nullptr);
        EXPECT_EQ(s.FindFirst<Marked>(true), nullptr);
    }
}

// The scene keeps its tagged objects by tag: the look-ups by tag must answer as a walk over every
// object would, in creation order, as objects are tagged, given another tag, deactivated and go.
TEST_F(ComponentLists, LookUpsByTagMatchAWalkOverEveryObjectAsTagsChange) {
    Scene& s = engine.LoadSceneNow("tags", 0, [](Scene&) {});
    HeadlessDriver driver(engine);
    std::mt19937 rng(7);
    auto pick = [&](size_t n) {
        return static_cast<size_t>(std::uniform_int_distribution<size_t>(0, n - 1)(rng));
    };
    const std::vector<std::string> tags = {"Enemy", "VFX", "Gate", ""};
    std::vector<Ref<GameObject>> objects;
    for (int frame = 0; frame < 200; ++frame) {
        std::erase_if(objects, [](const Ref<GameObject>& o) { return !o; });
        for (int change = 0; change < 3; ++change) {
            const size_t what = objects.empty() ? 0 : pick(6);
            if (what <= 1) {
                GameObject* parent =
                    objects.empty() || pick(2) ? nullptr : objects[pick(objects.size())].get();
                GameObject& o = s.CreateObject("o", parent);
                o.tag = tags[pick(tags.size())];
                objects.emplace_back(&o);
            } else if (what == 2) {
                // Often an old object given its tag again, another one, or none.
                objects[pick(objects.size())]->tag = tags[pick(tags.size())];
            } else if (what == 3) {
                GameObject* o = objects[pick(objects.size())].get();
                o->SetActive(!o->activeSelf());
            } else {
                s.Destroy(objects[pick(objects.size())].get());
            }
        }
        for (const std::string tag : {"Enemy", "VFX", "Gate", "Player"}) {
            SCOPED_TRACE("frame " + std::to_string(frame) + ", tag " + tag);
            std::vector<GameObject*> want;
            for (auto& o : s.objects())
                if (o->CompareTag(tag) && o->activeInHierarchy()) want.push_back(o.get());
            EXPECT_EQ(s.FindAllWithTag(tag), want);
            EXPECT_EQ(s.FindWithTag(tag), want.empty() ? nullptr : want.front());
        }
        if (HasFailure()) break;
        driver.RunFrames(1);
    }
}

// FindFirst remembers its answers between frames: every change that can move the first component
// of a class makes it look again, while changes after the first leave the answer standing.
TEST_F(ComponentLists, TheRememberedFirstOfAClassFollowsEveryChangeThatMovesIt) {
    struct Case {
        const char* name;
        // Changes the scene made of objects a (inactive), b and c, each with a Walker; returns the
        // walker that comes first from then on, active only and inactive included.
        std::function<std::pair<Walker*, Walker*>(Scene&, GameObject& a, GameObject& b, GameObject& c)>
            change;
    };
    auto walker = [](GameObject& o) { return o.GetComponent<Walker>(); };
    const std::vector<Case> cases = {
        {"an earlier object activated",
         [&](Scene&, GameObject& a, GameObject&, GameObject&) {
             a.SetActive(true);
             return std::pair{walker(a), walker(a)};
         }},
        {"the first one's object deactivated",
         [&](Scene&, GameObject& a, GameObject& b, GameObject& c) {
             b.SetActive(false);
             return std::pair{walker(c), walker(a)};
         }},
        {"the first one's object put under an inactive one",
         [&](Scene&, GameObject& a, GameObject& b, GameObject& c) {
             b.transform.SetParent(&a);
             return std::pair{walker(c), walker(a)};
         }},
        {"the first one destroyed",
         [&](Scene& s, GameObject& a, GameObject& b, GameObject& c) {
             s.Destroy(&b);
             s.Destroy(&a);
             HeadlessDriver(s.engine()).RunFrames(1);
             return std::pair{walker(c), walker(c)};
         }},
        {"one joining an earlier object",
         [&](Scene& s, GameObject&, GameObject& b, GameObject& c) {
             Walker& early = s.objects().front()->AddComponent<Walker>();
             (void)b;
             (void)c;
             return std::pair{&early, &early};
         }},
        {"one joining a later object, and a later one destroyed",
         [&](Scene& s, GameObject& a, GameObject& b, GameObject& c) {
             s.CreateObject("d").AddComponent<Walker>();
             s.Destroy(&c);
             HeadlessDriver(s.engine()).RunFrames(1);
             return std::pair{walker(b), walker(a)};
         }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        GameObject *a = nullptr, *b = nullptr, *c = nullptr;
        Scene& s = engine.LoadSceneNow("lists", 0, [&](Scene& scene) {
            scene.CreateObject("first");  // has no walker until a case gives it one
            for (GameObject** o : {&a, &b, &c}) {
                *o = &scene.CreateObject("o");
                (*o)->AddComponent<Walker>();
            }
            a->SetActive(false);
        });
        HeadlessDriver(engine).RunFrames(2);
        // Asked before the change, so the answers are remembered.
        ASSERT_EQ(s.FindFirst<Walker>(), walker(*b));
        ASSERT_EQ(s.FindFirst<Base>(true), walker(*a));
        const auto [active, any] = k.change(s, *a, *b, *c);
        EXPECT_EQ(s.FindFirst<Walker>(), active);
        EXPECT_EQ(s.FindFirst<Base>(), active);
        EXPECT_EQ(s.FindFirst<Walker>(true), any);
        EXPECT_EQ(s.FindFirst<Base>(true), any);
        ExpectSameLookups<Walker>(s, "after the change");
    }
}

// A change made by an earlier hook of a phase shows from the next phase on: the phase keeps the
// components it began with (the later ones checked again as their turn comes), and the next one
// takes the change in, however long the phase's list had stayed the same before.
TEST_F(ComponentLists, AChangeMadeDuringAPhaseShowsInTheNextPhase) {
    struct Case {
        const char* name;
        bool disabledFirst;  // b is disabled once it has started, some frames before the change
        bool inactiveFirst;  // so for b's object, deactivated
        std::function<void(Scene&, Walker& b, GameObject& c)> change;
        std::vector<std::string> during, next;
    };
    const std::vector<Case> cases = {
        {"enabled",
         true,
         false,
         [](Scene&, Walker& b, GameObject&) { b.SetEnabled(true); },
         {"frame 3"},
         {"frame 2", "frame 3"}},
        {"disabled",
         false,
         false,
         [](Scene&, Walker& b, GameObject&) { b.SetEnabled(false); },
         {"frame 3"},
         {"frame 3"}},
        {"activated",
         false,
         true,
         [](Scene&, Walker& b, GameObject&) { b.gameObject().SetActive(true); },
         {"frame 3"},
         {"frame 2", "frame 3"}},
        {"deactivated",
         false,
         false,
         [](Scene&, Walker& b, GameObject&) { b.gameObject().SetActive(false); },
         {"frame 3"},
         {"frame 3"}},
        {"destroyed",
         false,
         false,
         [](Scene& s, Walker& b, GameObject&) { s.Destroy(&b.gameObject()); },
         {"frame 3"},
         {"frame 3"}},
        {"added",
         false,
         false,
         [](Scene&, Walker&, GameObject& c) { c.AddComponent<Walker>().id = 4; },
         {"frame 2", "frame 3"},
         {"frame 2", "frame 3", "frame 4"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Changer* changer = nullptr;
        Walker* b = nullptr;
        GameObject* c = nullptr;
        Scene& s = engine.LoadSceneNow("lists", 0, [&](Scene& scene) {
            changer = &scene.CreateObject("a").AddComponent<Changer>();
            GameObject& bo = scene.CreateObject("b");
            b = &bo.AddComponent<Walker>();
            b->id = 2;
            c = &scene.CreateObject("c");
            c->AddComponent<Walker>().id = 3;
        });
        HeadlessDriver driver(engine);
        auto frameLines = [&] {
            journal.clear();
            driver.RunFrames(1);
            std::erase_if(journal, [](const std::string& l) { return l.rfind("frame ", 0) != 0; });
            return journal;
        };
        driver.RunFrames(2);
        if (k.disabledFirst) b->SetEnabled(false);
        if (k.inactiveFirst) b->gameObject().SetActive(false);
        driver.RunFrames(5);  // the phases settle into the same lists frame after frame
        changer->action = [&] { k.change(s, *b, *c); };
        EXPECT_EQ(frameLines(), k.during);
        EXPECT_EQ(frameLines(), k.next);
        EXPECT_EQ(frameLines(), k.next);
    }
}

}  // namespace
