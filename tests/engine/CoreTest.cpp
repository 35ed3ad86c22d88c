// The engine's life cycle, routines, clock and scene switching: the ground every game rule stands on.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "CaseNames.h"
#include "engine/engine.h"
#include "engine/frameclock.h"
#include "engine/headless.h"
#include "engine/log.h"
#include "engine/math.h"
#include "engine/render.h"
#include "engine/ui.h"

using namespace engine;

namespace {

// Records every hook it sees into a shared journal.
struct Journal {
    // Entries stand in the order the hooks ran. Tests clear the list when only what follows
    // matters, so an index is a position since the last clear, not since the scene began.
    std::vector<std::string> lines;
    void Add(std::string s) { lines.push_back(std::move(s)); }
    // Compares whole strings and adds up the true results as ones, so counting "r.after" does not
    // take in "r.after-run".
    int Count(const std::string& s) const {
        int n = 0;
        for (auto& l : lines) n += l == s;
        return n;
    }
    // Answers the first match, or -1 when there is none. As -1 lies below every real index,
    // comparing two results proves an order only when the left entry is known to be there.
    int IndexOf(const std::string& s) const {
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i] == s) return static_cast<int>(i);
        return -1;
    }
};

// Every hook follows the journal pointer unchecked, so the null default only suits a probe that
// gets its journal before a hook runs. The id goes in front of each entry, which lets several
// probes share one journal.
struct Probe : Component {
    Journal* journal = nullptr;
    std::string id;
    explicit Probe(Journal* j = nullptr, std::string name = "") : journal(j), id(std::move(name)) {}
    void OnCreate() override { journal->Add(id + ".create"); }
    void OnStart() override { journal->Add(id + ".start"); }
    void OnFrame() override { journal->Add(id + ".frame"); }
    void OnFixedStep() override { journal->Add(id + ".fixed"); }
    void OnAfterFrame() override { journal->Add(id + ".after"); }
    void OnQuit() override { journal->Add(id + ".quit"); }
};

}  // namespace

TEST(SceneStart, EveryComponentIsCreatedThenEveryOneStartedThenFramesRun) {
    Journal j;
    Engine eng;
    eng.LoadSceneNow("Test", 0, [&](Scene& s) {
        // This builder runs inside LoadSceneNow. The journal is still empty at its end because the
        // hooks of both probes are held back until the builder has returned.
        s.CreateObject("a").AddComponent<Probe>(&j, "a");
        s.CreateObject("b").AddComponent<Probe>(&j, "b");
        EXPECT_TRUE(j.lines.empty()) << "created hooks wait until the scene is built";
    });
    // The next check reads four entries by index, so the test has to stop here if there are fewer.
    ASSERT_GE(j.lines.size(), 4u);
    // No frame has run yet: loading the scene runs the created hooks of both probes and then both
    // start hooks. Grouping by hook, not by object, lets a start hook rely on every other
    // component having been created.
    EXPECT_EQ((std::vector<std::string>{j.lines[0], j.lines[1], j.lines[2], j.lines[3]}),
              (std::vector<std::string>{"a.create", "b.create", "a.start", "b.start"}));
    HeadlessDriver(eng).Frame();
    EXPECT_LT(j.IndexOf("b.start"), j.IndexOf("a.frame"));
}

TEST(SceneStart, ComponentAddedDuringAFrameStartsBeforeItsFirstStep) {
    Journal j;
    // A class local to a function cannot use that function's local variables, so the journal comes
    // in through the constructor.
    struct Spawner : Component {
        Journal* j;
        bool done = false;
        explicit Spawner(Journal* jj) : j(jj) {}
        void OnFrame() override {
            // Without this guard the second frame would make another "late" probe under the same
            // id, and the final count of one "late.start" would be two.
            if (done) return;
            done = true;
            scene().CreateObject("late").AddComponent<Probe>(j, "late");
        }
    };
    Engine eng;
    eng.LoadSceneNow("Test", 0, [&](Scene& s) { s.CreateObject("spawner").AddComponent<Spawner>(&j); });
    HeadlessDriver drv(eng);
    drv.Frame();
    EXPECT_EQ(j.Count("late.create"), 1) << "created at once outside a build";
    EXPECT_EQ(j.Count("late.frame"), 0) << "joins the next phase, not the one being iterated";
    EXPECT_EQ(j.Count("late.after"), 1) << "but the next phase of the same frame";
    EXPECT_LT(j.IndexOf("late.start"), j.IndexOf("late.after"));
    drv.Frame();
    // Frames last 1/60 s and fixed steps 0.02 s. The first frame gathers 0.0167 s and has no step;
    // the second brings it to 0.0333 s and has one, so this is the first frame in which
    // "late.fixed" can appear.
    EXPECT_LT(j.IndexOf("late.start"), j.IndexOf("late.fixed"));
    EXPECT_EQ(j.Count("late.start"), 1);
}

// Components added while a phase runs, more than its list has room for: the rest of the phase
// still runs every component it began with, once each, and the new ones join the next.
TEST(SceneStart, ManyComponentsAddedDuringAPhaseLeaveTheRestOfThatPhaseAsItWas) {
    Journal j;
    struct Crowd : Component {
        Journal* j;
        bool done = false;
        explicit Crowd(Journal* jj) : j(jj) {}
        void OnFrame() override {
            if (done) return;
            done = true;
            // Every new probe has the same id, so a single count covers the whole crowd.
            for (int i = 0; i < 300; ++i) scene().CreateObject("late").AddComponent<Probe>(j, "late");
        }
    };
    Engine eng;
    eng.LoadSceneNow("Test", 0, [&](Scene& s) {
        // The crowd is added between two probes on purpose: "first" has its turn before the list
        // grows and "last" after it, so a loop upset by the growth would show up in the count for
        // "last".
        s.CreateObject("first").AddComponent<Probe>(&j, "first");
        s.CreateObject("crowd").AddComponent<Crowd>(&j);
        s.CreateObject("last").AddComponent<Probe>(&j, "last");
    });
    HeadlessDriver drv(eng);
    drv.Frame();
    EXPECT_EQ(j.Count("first.frame"), 1);
    EXPECT_EQ(j.Count("last.frame"), 1) << "after the crowd, in the same phase";
    EXPECT_EQ(j.Count("late.frame"), 0);
    drv.Frame();
    EXPECT_EQ(j.Count("last.frame"), 2);
    // One call for each of the 300 in their first full phase; a component skipped or visited twice
    // would change the total.
    EXPECT_EQ(j.Count("late.frame"), 300);
}

// The frame loop calls each hook the way a virtual call would land: the class's own override, or
// the nearest one above it, whichever hook it is.
TEST(SceneStart, EveryHookReachesTheOverrideOfTheClassTheComponentWasMadeAs) {
    // Replaces only the frame hook and leaves the others to Probe, so its after-frame entry must
    // still read ".after".
    struct Walks : Probe {
        using Probe::Probe;
        void OnFrame() override { journal->Add(id + ".walk"); }
    };
    struct WalksToo : Walks {  // overrides nothing itself
        using Walks::Walks;
    };
    // Replaces a hook that its parent had already replaced and one that its parent had left alone,
    // while its fixed step still comes from Probe.
    struct Runs : Walks {
        using Walks::Walks;
        void OnFrame() override { journal->Add(id + ".run"); }
        void OnAfterFrame() override { journal->Add(id + ".after-run"); }
    };
    Journal j;
    Engine eng;
    eng.LoadSceneNow("Test", 0, [&](Scene& s) {
        // All four sit on one object in the order they are added, which is the order expected
        // within each frame below.
        GameObject& o = s.CreateObject("o");
        o.AddComponent<Probe>(&j, "p");
        o.AddComponent<Walks>(&j, "w");
        o.AddComponent<WalksToo>(&j, "t");
        o.AddComponent<Runs>(&j, "r");
    });
    // Drops the create and start entries from loading, so the sorting below only meets entries
    // from the three frames.
    j.lines.clear();
    HeadlessDriver(eng).RunFrames(3);  // three frames of 1/60 s hold two fixed steps of 1/50 s
    std::vector<std::string> frame, after;
    for (const std::string& l : j.lines) {
        // "r.after-run" contains ".after" but not ".run", because a hyphen stands before "run". It
        // therefore lands in this list and not in the frame list as well.
        if (l.find(".after") != std::string::npos) after.push_back(l);
        if (l.find(".frame") != std::string::npos || l.find(".walk") != std::string::npos ||
            l.find(".run") != std::string::npos)
            frame.push_back(l);
    }
    // Four components over three frames give twelve entries. The check must stop the test on
    // failure, as the next one takes the first four by iterator.
    ASSERT_EQ(frame.size(), 12u);
    EXPECT_EQ((std::vector<std::string>(frame.begin(), frame.begin() + 4)),
              (std::vector<std::string>{"p.frame", "w.walk", "t.walk", "r.run"}));
    EXPECT_EQ((std::vector<std::string>(after.begin(), after.begin() + 4)),
              (std::vector<std::string>{"p.after", "w.after", "t.after", "r.after-run"}));
    // Three frames gather 0.05 s, enough for two steps of 0.02 s with 0.01 s left over.
    EXPECT_EQ(j.Count("r.fixed"), 2) << "inherited from the first class, two classes up";
}

TEST(SceneStart, ComponentsOfInactiveObjectsAreCreatedWhenFirstActivated) {
    Journal j;
    Engine eng;
    GameObject* panel = nullptr;
    eng.LoadSceneNow("Test", 0, [&](Scene& s) {
        panel = &s.CreateObject("panel");
        panel->AddComponent<Probe>(&j, "p");
        // Switched off while the scene is still being built, before any hook has run, so the probe
        // reaches the end of the build without having been created.
        panel->SetActive(false);
    });
    HeadlessDriver drv(eng);
    drv.Frame();
    EXPECT_EQ(j.Count("p.create"), 0);
    // The created hook runs inside this call, as the count straight after shows with no frame
    // between. The start hook is looked for only after the next frame.
    panel->SetActive(true);
    EXPECT_EQ(j.Count("p.create"), 1);
    drv.Frame();
    EXPECT_EQ(j.Count("p.start"), 1);
    EXPECT_GE(j.Count("p.frame"), 1);
}

// Whether an object counts as active is kept as it goes, not found by walking up: after every
// change it must agree with its own flag and every parent's.
TEST(Activation, ActiveInHierarchyFollowsEveryChangeAboveAnObject) {
    Engine eng;
    eng.LoadSceneNow("Test", 0, [](Scene&) {});
    Scene& s = *eng.activeScene();
    GameObject& root = s.CreateObject("root");
    GameObject& mid = s.CreateObject("mid", &root);
    GameObject& leaf = s.CreateObject("leaf", &mid);
    GameObject& offLeaf = s.CreateObject("offLeaf", &mid);
    GameObject& other = s.CreateObject("other");
    // Its own flag is off from the beginning, so it must stay inactive when its parents come back
    // on, until the step that turns this flag on.
    offLeaf.SetActive(false);
    // Gathers the objects that steps make on the way, so they are checked after every later step
    // too, not just the one that made them.
    std::vector<GameObject*> made;
    // The plain way to get the answer: go up from the object to the top, and a single flag that is
    // off decides it. The engine's kept answer is compared with this.
    auto walk = [](const GameObject& o) {
        for (const GameObject* p = &o; p; p = p->transform.parent())
            if (!p->activeSelf()) return false;
        return true;
    };
    // The steps build on each other, so their order matters. For example, "mid on under the
    // inactive root" sets mid's own flag but must leave it inactive; "root on" then has to wake
    // mid, leaf and "new" while offLeaf stays off.
    const std::vector<std::pair<std::string, std::function<void()>>> steps = {
        {"mid off", [&] { mid.SetActive(false); }},
        {"a child made under the inactive mid", [&] { made.push_back(&s.CreateObject("new", &mid)); }},
        {"leaf moved under the active other", [&] { leaf.transform.SetParent(&other, false); }},
        {"leaf moved back under mid", [&] { leaf.transform.SetParent(&mid, true); }},
        {"root off too", [&] { root.SetActive(false); }},
        {"mid on under the inactive root", [&] { mid.SetActive(true); }},
        {"root on", [&] { root.SetActive(true); }},
        {"offLeaf on", [&] { offLeaf.SetActive(true); }},
        {"other off, then mid moved under it",
         [&] {
             other.SetActive(false);
             mid.transform.SetParent(&other, false);
         }},
        {"mid out to the top", [&] { mid.transform.SetParent(nullptr, false); }},
        {"a template built under the inactive other",
         [&] {
             // The template's builder adds a child, so activity has to be right for a whole tree
             // put under an inactive parent, not just for its top.
             made.push_back(s.Instantiate(Template("T", [](GameObject& o) { o.AddChild("inner"); }), &other));
         }},
        {"other on", [&] { other.SetActive(true); }},
    };
    for (const auto& [what, step] : steps) {
        SCOPED_TRACE(what);
        step();
        // Built anew for each step because the list of made objects grows. One level of children
        // is enough here, since the template is only one level deep.
        std::vector<GameObject*> all{&root, &mid, &leaf, &offLeaf, &other};
        for (GameObject* o : made) {
            all.push_back(o);
            for (GameObject* c : o->transform.children()) all.push_back(c);
        }
        for (GameObject* o : all) EXPECT_EQ(o->activeInHierarchy(), walk(*o)) << o->name;
    }
}

TEST(Destruction, DestroyedObjectStaysFindableUntilTheFrameEndsThenGoesWithChildrenAndRoutines) {
    struct Looper : Component {
        int* ticks;
        explicit Looper(int* t) : ticks(t) {}
        Routine Loop() {
            // The loop has no way out of its own, so the ticks can only stop when the engine drops
            // the routine.
            for (;;) {
                ++*ticks;
                co_await NextFrame();
            }
        }
        void OnStart() override { StartRoutine(Loop()); }
    };
    int ticks = 0;
    Engine eng;
    GameObject* enemy = nullptr;
    GameObject* bar = nullptr;
    eng.LoadSceneNow("Test", 0, [&](Scene& s) {
        enemy = &s.CreateObject("enemy");
        enemy->tag = "Enemy";
        enemy->AddComponent<Looper>(&ticks);
        bar = &enemy->AddChild("bar");
    });
    // Refs are taken because both objects will be gone by the later checks, when the bare pointers
    // may no longer be followed.
    Ref<GameObject> enemyRef(enemy), barRef(bar);
    HeadlessDriver drv(eng);
    drv.Frame();
    ASSERT_GE(ticks, 1);

    struct Killer : Component {
        Ref<GameObject> target;
        bool seenAfterDestroy = false;
        void OnFrame() override {
            // The Ref answers gone once the target has been removed, so the killer does nothing in
            // the frames after that.
            if (!target) return;
            scene().Destroy(target.get());
            scene().Destroy(target.get());  // twice is harmless
            // Asked right after the destroy and within the same hook, which shows that the call
            // only marks the object and that its removal waits for the end of the frame.
            seenAfterDestroy = scene().FindWithTag("Enemy") != nullptr;
        }
    };
    auto& killer = eng.activeScene()->CreateObject("killer").AddComponent<Killer>();
    killer.target = enemyRef;
    drv.Frame();
    EXPECT_TRUE(killer.seenAfterDestroy);
    EXPECT_FALSE(enemyRef) << "gone after the frame";
    EXPECT_FALSE(barRef) << "children go with it";
    EXPECT_EQ(eng.activeScene()->FindWithTag("Enemy"), nullptr);
    // Three more frames would add three ticks if the loop were still being resumed.
    int before = ticks;
    drv.RunFrames(3);
    EXPECT_EQ(ticks, before) << "its routines went with it";
}

TEST(Destruction, ARoutineAHookStartsOnAnObjectGoingInTheSameFlushEndsWhileItsOwnerIsThere) {
    // The routine's frame goes as its owner's turn comes, before the owner's deactivated hook:
    // what the routine holds (a guard that puts something back) still finds its owner.
    struct Guard {
        // A Guard is a local of the coroutine, so its destructor runs when the routine's frame is
        // destroyed. What it writes tells whether the owner could still be found at that moment.
        Journal* journal;
        Ref<Component> owner;
        ~Guard() { journal->Add(owner ? "routine ends, owner there" : "routine ends, owner gone"); }
    };
    struct Target : Component {
        Journal* journal;
        explicit Target(Journal* j) : journal(j) {}
        Routine Hold() {
            // The first step puts the guard in the routine's frame and then waits for good, so the
            // guard can only go when the engine ends the routine.
            Guard guard{journal, Ref<Component>(this)};
            for (;;) co_await NextFrame();
        }
        void OnDeactivated() override { journal->Add("target deactivated"); }
    };
    struct Starter : Component {
        Journal* journal;
        Ref<Target> target;
        explicit Starter(Journal* j) : journal(j) {}
        void OnDeactivated() override {
            journal->Add("starter deactivated");
            // This runs while destroyed objects are being taken apart. Starting the routine runs
            // its first step at once, so the guard exists on the target before the target's own
            // turn comes.
            if (Target* t = target.get()) t->StartRoutine(t->Hold());
        }
    };
    struct Case {
        const char* name;
        bool targetGoes;  // the target's object is destroyed with the starter's
    };
    for (const Case& c : {Case{"both go", true}, Case{"the target stays", false}}) {
        SCOPED_TRACE(c.name);
        // Declared ahead of the engine so that it outlives it. When the target stays, the routine
        // is still waiting as the case ends, and its guard still has an entry to write while the
        // engine goes down.
        Journal j;
        Engine eng;
        Starter* starter = nullptr;
        Target* target = nullptr;
        eng.LoadSceneNow("Test", 0, [&](Scene& s) {
            // The starter is made first and destroyed first, so its deactivated hook runs while
            // the target is still waiting for its turn.
            starter = &s.CreateObject("starter").AddComponent<Starter>(&j);
            target = &s.CreateObject("target").AddComponent<Target>(&j);
        });
        // The link is set once the build is done and both components exist; the hook that uses it
        // runs only in the second frame.
        starter->target = target;
        HeadlessDriver drv(eng);
        drv.Frame();
        Scene& s = *eng.activeScene();
        s.Destroy(&starter->gameObject());
        if (c.targetGoes) s.Destroy(&target->gameObject());
        drv.Frame();
        if (c.targetGoes) {
            EXPECT_EQ(j.lines, (std::vector<std::string>{"starter deactivated", "routine ends, owner there",
                                                         "target deactivated"}));
        } else {
            // The target was not destroyed, so its routine goes on waiting: neither the guard nor
            // the target's deactivated hook has written anything yet.
            EXPECT_EQ(j.lines, std::vector<std::string>{"starter deactivated"});
            EXPECT_EQ(s.objects().size(), 1u);
        }
    }
}

TEST(Destruction, EveryObjectGoesWithNoLinkToOneGoneBeforeItWhateverOrderItsTreeWasMadeIn) {
    // Each component checks, as it goes, that the parent and children its object still lists are
    // the ones it last saw there, alive: none of them may have gone before it and been left listed.
    struct Watcher : Component {
        Ref<GameObject> parent;
        std::vector<Ref<GameObject>> children;
        int* faults;
        explicit Watcher(int* f) : faults(f) {}
        // Has to be called once the whole tree is linked. A link made afterwards would not be
        // among the remembered ones, and the destructor would count it as a fault.
        void Remember() {
            parent = transform().parent();
            children.clear();
            for (GameObject* c : transform().children()) children.emplace_back(c);
        }
        ~Watcher() override {
            // No parent is no fault, since a link that has been cut is fine. If the parent went
            // first but is still listed, the Ref gives null while the pointer does not, and the
            // two differ.
            if (GameObject* p = transform().parent(); p && parent.get() != p) ++*faults;
            for (GameObject* c : transform().children()) {
                bool seen = false;
                // Only addresses are compared and the listed child is not followed, so the check
                // holds even for a child that is gone: its Ref gives null, which matches no listed
                // pointer.
                for (const Ref<GameObject>& r : children) seen |= r.get() == c;
                if (!seen) ++*faults;
            }
        }
    };
    struct Case {
        const char* name;
        bool parentMadeFirst;
        bool endsWithTheScene;  // else destroyed in a frame
    };
    for (const Case& c :
         {Case{"parent first, scene ends", true, true}, Case{"child first, scene ends", false, true},
          Case{"parent first, destroyed", true, false}, Case{"child first, destroyed", false, false}}) {
        SCOPED_TRACE(c.name);
        // The watchers add to this count from their destructors, so it is declared before the
        // engine and outlives every scene in it.
        int faults = 0;
        Engine eng;
        std::vector<Watcher*> watchers;
        GameObject* top = nullptr;
        eng.LoadSceneNow("Test", 0, [&](Scene& s) {
            // Two generations under one top: made top first, or the children first and then put
            // under a parent made after them.
            GameObject* kids[2];
            // Both orders give the same tree, with two kids under top and the grandchild under the
            // second kid. Only the order in which the scene made the objects differs, and that
            // must not decide which links are left at the end.
            if (c.parentMadeFirst) top = &s.CreateObject("top");
            for (GameObject*& k : kids) k = &s.CreateObject("kid");
            GameObject* grandchild = &s.CreateObject("grandchild");
            if (!c.parentMadeFirst) top = &s.CreateObject("top");
            for (GameObject* k : kids) k->transform.SetParent(top);
            grandchild->transform.SetParent(kids[1]);
            for (GameObject* o : {top, kids[0], kids[1], grandchild})
                watchers.push_back(&o->AddComponent<Watcher>(&faults));
        });
        // Done after the build, when all the parents are final.
        for (Watcher* w : watchers) w->Remember();
        HeadlessDriver drv(eng);
        drv.Frame();
        if (c.endsWithTheScene) {
            // Loading another scene ends the first one, and its watchers run their checks on the
            // way out.
            eng.LoadSceneNow("Empty", 1, [](Scene&) {});
        } else {
            eng.activeScene()->Destroy(top);
            drv.Frame();
            // Only the top was destroyed, yet all four objects must be gone.
            EXPECT_TRUE(eng.activeScene()->objects().empty());
        }
        EXPECT_EQ(faults, 0);
    }
}

TEST(Destruction, DestroyAfterADelayUsesScaledTime) {
    Engine eng;
    GameObject* fx = nullptr;
    eng.LoadSceneNow("Test", 0, [&](Scene& s) { fx = &s.CreateObject("fx"); });
    Ref<GameObject> ref(fx);
    eng.activeScene()->Destroy(fx, 1.0f);
    HeadlessDriver drv(eng);
    // Stops 0.1 s short of the delay, and the next run ends 0.1 s past it. At 1/60 s a frame, both
    // checks are several frames away from the moment itself.
    drv.RunSeconds(0.9f);
    EXPECT_TRUE(ref);
    drv.RunSeconds(0.2f);
    EXPECT_FALSE(ref);
}

TEST(Destruction, EachDelayedDestroyGoesInTheFrameItsTimeComesWhateverWasAskedBefore) {
    Engine eng;
    Scene& s = eng.LoadSceneNow("Test", 0, [](Scene&) {});
    HeadlessDriver drv(eng);
    struct Case {
        const char* name;
        // Counted from the start of the scene. The request goes in before the first frame that
        // begins at or after this time.
        float askedAt;  // game time when the delayed destroy is asked for
        float delay;
        bool destroyedAtOnceToo = false;  // also destroyed at once when asked
    };
    // Shorter delays asked after longer ones, one while others wait, one asked twice over.
    const Case cases[] = {
        {"long", 0.0f, 0.9f},
        {"short after long", 0.0f, 0.2f},
        {"middle", 0.0f, 0.5f},
        {"asked later", 0.3f, 0.1f},
        {"gone before its time", 0.1f, 0.4f, true},
        {"asked when due", 0.5f, 0.25f},
        {"asked twice", 0.0f, 0.6f},
        {"asked twice", 0.05f, 0.3f},
    };
    struct Watch {
        const Case* c;
        Ref<GameObject> object;
        // The earliest time at which any request so far wants the object gone.
        double due;
        // Negative means not yet: goneAt is set once, at the first frame the object is missing,
        // while lastSeen moves on with every frame that leaves it there.
        double goneAt = -1;
        double lastSeen = -1;
    };
    std::vector<Watch> watches;
    std::vector<const Case*> waiting;
    for (const Case& c : cases) waiting.push_back(&c);
    // The latest due time is 0.9 s, so 1.5 s leaves room to notice an object that goes late or not
    // at all.
    while (eng.time().time < 1.5) {
        const double now = eng.time().time;
        for (auto it = waiting.begin(); it != waiting.end();) {
            const Case& c = **it;
            // The small margin allows for rounding: 0.3 s is exactly 18 frames of 1/60 s, and a
            // sum falling just short of it must not push the request to the next frame.
            if (now + 1e-6 < c.askedAt) {
                ++it;
                continue;
            }
            GameObject* o = nullptr;
            // Cases with the same name share one object. That is how "asked twice" puts a second
            // request on the object made for the first, which is still alive at 0.05 s.
            for (Watch& w : watches)
                if (std::string(w.c->name) == c.name) o = w.object.get();
            if (!o) o = &s.CreateObject(c.name);
            s.Destroy(o, c.delay);
            if (c.destroyedAtOnceToo) s.Destroy(o);
            // Destroyed at once means gone when the coming frame ends, so it is due now and the
            // longer delay no longer counts.
            const double due = c.destroyedAtOnceToo ? now : now + c.delay;
            bool known = false;
            for (Watch& w : watches)
                if (std::string(w.c->name) == c.name) {
                    // The earliest request wins. "asked twice" is first due at 0.6 s, then at 0.05
                    // + 0.3 = 0.35 s, and has to go at 0.35 s.
                    w.due = std::min(w.due, due);
                    known = true;
                }
            if (!known) watches.push_back({&c, Ref<GameObject>(o), due});
            // Erasing gives the iterator to the next element, so the loop moves on without a step
            // of its own here.
            it = waiting.erase(it);
        }
        drv.Frame();
        // Looked at after the frame, so the time noted is that of the frame in which the object
        // went. One that goes in the same frame it was asked for is never seen, and its lastSeen
        // stays at -1.
        for (Watch& w : watches) {
            if (w.object)
                w.lastSeen = eng.time().time;
            else if (w.goneAt < 0)
                w.goneAt = eng.time().time;
        }
    }
    ASSERT_TRUE(waiting.empty());
    for (const Watch& w : watches) {
        SCOPED_TRACE(w.c->name);
        ASSERT_GE(w.goneAt, 0) << "never went";
        EXPECT_GE(w.goneAt + 1e-6, w.due) << "went before its time";
        // With the check before it, this pins down a single frame: the object is gone at the first
        // frame time that reaches the due time and was still there one frame earlier. For a delay
        // of 0.2 s asked at 0, that is frame 12, with frame 11 the last sighting.
        EXPECT_LT(w.lastSeen + 1e-6, w.due) << "stayed a frame after its time";
    }
}

TEST(Refs, AnswerGoneAfterTheTargetIsRemovedAndWhenTheSceneIsUnloaded) {
    Engine eng;
    Probe* probe = nullptr;
    Journal j;
    eng.LoadSceneNow("One", 0, [&](Scene& s) { probe = &s.CreateObject("o").AddComponent<Probe>(&j, "o"); });
    Ref<Probe> ref(probe);
    // A Ref to a derived component can be turned into one to its base, and it must go blank
    // together with the one it came from.
    Ref<Component> base(ref);
    EXPECT_EQ(ref.get(), probe);
    EXPECT_TRUE(base);
    eng.LoadSceneNow("Two", 1, [](Scene&) {});
    EXPECT_FALSE(ref);
    EXPECT_FALSE(base);
    EXPECT_EQ(ref.get(), nullptr);
}

namespace {
// Notes, as it goes, whether Refs to itself and to its object still find them.
struct SelfWatcher : Component {
    // Has to be set before the component ends, as the destructor follows it without a check.
    std::vector<std::string>* notes = nullptr;
    Ref<SelfWatcher> self;
    Ref<GameObject> object;
    // Members are destroyed only after this body has run, so both Refs can still be asked here.
    ~SelfWatcher() override {
        notes->push_back(std::string(self ? "self found" : "self gone") + ", " +
                         (object ? "object found" : "object gone"));
    }
};
}  // namespace

TEST(Refs, StayGoneWhenNewObjectsTakeTheRoomOfTheGoneOnes) {
    Engine eng;
    Scene& s = eng.LoadSceneNow("One", 0, [](Scene&) {});
    HeadlessDriver drv(eng);
    std::vector<Ref<GameObject>> gone;
    std::vector<const GameObject*> goneAt;
    for (int i = 0; i < 20; ++i) {
        GameObject& o = s.CreateObject("old");
        gone.emplace_back(&o);
        // Kept only to compare addresses; after the flush it points at nothing that may be read.
        goneAt.push_back(&o);
        s.Destroy(&o);
    }
    drv.Frame();
    // The newcomers take the gone ones' places in the life table, and mostly their memory too.
    std::vector<Ref<GameObject>> fresh;
    // Twice as many as were removed, so that the freed places are used again. A Ref that went by
    // place or address alone would then find a stranger.
    for (int i = 0; i < 40; ++i) fresh.emplace_back(&s.CreateObject("new"));
    for (size_t i = 0; i < gone.size(); ++i) {
        EXPECT_EQ(gone[i].get(), nullptr) << i;
        EXPECT_EQ(gone[i].Address(), goneAt[i]) << "a Ref keeps the address it was made from";
    }
    for (const Ref<GameObject>& r : fresh) EXPECT_NE(r.get(), nullptr);
}

TEST(Refs, FindTheirTargetThroughItsOwnEndAndAMovedFromRefWatchesNothing) {
    Engine eng;
    std::vector<std::string> notes;
    Scene& s = eng.LoadSceneNow("One", 0, [](Scene&) {});
    GameObject& o = s.CreateObject("o");
    auto& w = o.AddComponent<SelfWatcher>();
    w.notes = &notes;
    w.self = Ref<SelfWatcher>(&w);
    w.object = Ref<GameObject>(&o);

    Ref<GameObject> kept(&o);
    Ref<GameObject> copy = kept;
    // Moving hands over the watching but leaves the address behind: copy.get() gives null while
    // copy.Address() still names the object. Reset, further down, clears both.
    Ref<GameObject> moved = std::move(copy);
    EXPECT_EQ(moved.get(), &o);
    EXPECT_EQ(copy.get(), nullptr) << "moved from";
    EXPECT_EQ(copy.Address(), &o);
    Ref<GameObject> reset(&o);
    reset.Reset();
    EXPECT_EQ(reset.get(), nullptr);
    EXPECT_EQ(reset.Address(), nullptr);

    HeadlessDriver drv(eng);
    s.Destroy(&o);
    drv.Frame();
    // Its end runs while its object is still being taken apart: both are still there.
    EXPECT_EQ(notes, std::vector<std::string>{"self found, object found"});
    // Copies and moved Refs follow the target's life just as one made directly from it does.
    EXPECT_FALSE(kept);
    EXPECT_FALSE(moved);
}

TEST(Refs, AnswerRightForObjectsMadeAndEndedOnSeveralThreadsAtOnce) {
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "the web build starts no threads: only the native balance report plays on several";
#endif
    // Each thread plays its own scene, as the balance report's do; the slots of a thread that has
    // ended serve the next ones.
    auto play = [](int seed, bool* ok) {
        // Each thread has an engine, a scene and a driver of its own. Whatever the threads share
        // lies beneath these, in the tracking of lives that Refs rely on.
        Engine eng;
        Scene& s = eng.LoadSceneNow("T", 0, [](Scene&) {});
        HeadlessDriver drv(eng);
        std::vector<Ref<GameObject>> live, ended;
        for (int round = 0; round < 30; ++round) {
            // Between 20 and 26 objects, depending on thread and round, so the threads do not run
            // in step: seed 3 in round 5 adds 20 + 8 % 7 = 21.
            for (int i = 0; i < 20 + (seed + round) % 7; ++i) live.emplace_back(&s.CreateObject("o"));
            // Takes every second object, so the survivors lie between freed places that the next
            // round fills.
            for (size_t i = 0; i < live.size(); i += 2) {
                s.Destroy(live[i].get());
                ended.push_back(live[i]);
            }
            drv.Frame();
            std::erase_if(live, [](const Ref<GameObject>& r) { return !r; });
            for (const Ref<GameObject>& r : live) *ok = *ok && r.get() != nullptr;
            // Goes over the ended Refs of all rounds so far, because an old one could only come
            // back to life after its place had been given to a newer object.
            for (const Ref<GameObject>& r : ended) *ok = *ok && r.get() == nullptr;
        }
    };
    // The second wave starts after every thread of the first has been joined, so it runs on what
    // ended threads left behind. Its seeds go on from 4 to 7.
    for (int wave = 0; wave < 2; ++wave) {
        // Each thread writes only its own element, and the results are read after the joins, so
        // they need no lock.
        bool ok[4] = {true, true, true, true};
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t) threads.emplace_back(play, t + 4 * wave, &ok[t]);
        for (std::thread& t : threads) t.join();
        for (int t = 0; t < 4; ++t) EXPECT_TRUE(ok[t]) << "wave " << wave << ", thread " << t;
    }
}

// ---------------- routines ----------------

namespace {
struct RoutineHost : Component {
    std::vector<std::string> log;
    // Goes through every kind of wait in turn and writes an entry after each, so the last entry in
    // the log tells which wait the routine is in.
    Routine Steps() {
        log.push_back("first");
        co_await NextFrame();
        log.push_back("second");
        co_await Seconds(1.0f);
        log.push_back("after scaled second");
        co_await RealSeconds(0.5f);
        log.push_back("after real half second");
        // The condition looks at the component through the captured pointer, so setting ready from
        // outside is enough to let the routine go on.
        co_await Until([this] { return ready; });
        log.push_back("after condition");
        // The child runs up to its own first wait within this step. This routine goes on only
        // after the child has ended.
        co_await Child();
        log.push_back("after child");
    }
    Routine Child() {
        log.push_back("child first");
        co_await Seconds(0.1f);
        log.push_back("child end");
    }
    bool ready = false;
};
}  // namespace

TEST(Routines, FirstStepRunsAtOnceAndEachKindOfWaitResumesInTurn) {
    Engine eng;
    RoutineHost* host = nullptr;
    eng.LoadSceneNow("Test", 0, [&](Scene& s) { host = &s.CreateObject("h").AddComponent<RoutineHost>(); });
    host->StartRoutine(host->Steps());
    ASSERT_EQ(host->log, std::vector<std::string>{"first"}) << "eager first step";
    HeadlessDriver drv(eng);
    drv.Frame();
    EXPECT_EQ(host->log.back(), "second");
    // The scaled second began in the frame just run, so 0.95 s is still short of it and the
    // further 0.1 s carries it past.
    drv.RunSeconds(0.95f);
    EXPECT_EQ(host->log.back(), "second");
    drv.RunSeconds(0.1f);
    EXPECT_EQ(host->log.back(), "after scaled second");
    // At least 0.5 real seconds have passed by the end of this run. The routine then stands at the
    // condition, which has not been met.
    drv.RunSeconds(0.55f);
    EXPECT_EQ(host->log.back(), "after real half second");
    drv.RunFrames(5);
    EXPECT_EQ(host->log.back(), "after real half second") << "condition not met yet";
    host->ready = true;
    drv.Frame();
    EXPECT_EQ(host->log.back(), "child first") << "the nested routine starts at once";
    // Past the child's wait of 0.1 s. The child's end must come directly before the parent's
    // entry, as the check on the last but one entry shows.
    drv.RunSeconds(0.15f);
    EXPECT_EQ(host->log.back(), "after child");
    EXPECT_EQ(host->log[host->log.size() - 2], "child end");
}

TEST(Routines, EndWhenTheObjectIsDeactivatedOrDestroyedOrOnRequest) {
    struct Counter : Component {
        int n = 0;
        Routine Count() {
            for (;;) {
                ++n;
                co_await NextFrame();
            }
        }
    };
    Engine eng;
    Counter *a = nullptr, *b = nullptr, *c = nullptr;
    eng.LoadSceneNow("Test", 0, [&](Scene& s) {
        a = &s.CreateObject("a").AddComponent<Counter>();
        b = &s.CreateObject("b").AddComponent<Counter>();
        c = &s.CreateObject("c").AddComponent<Counter>();
    });
    a->StartRoutine(a->Count());
    b->StartRoutine(b->Count());
    RoutineHandle hc = c->StartRoutine(c->Count());
    HeadlessDriver drv(eng);
    drv.RunFrames(2);
    // Once when started, then once in each of the two frames.
    ASSERT_EQ(a->n, 3);
    // Three ways to end a routine, one for each object: deactivation, destruction and a stop by
    // handle. The handle answers as not running straight after the stop, with no frame between.
    a->gameObject().SetActive(false);
    eng.activeScene()->Destroy(&b->gameObject());
    c->StopRoutine(hc);
    EXPECT_FALSE(c->IsRunning(hc));
    // Nothing is kept for b, because its component is gone after the next frame and may not be
    // read.
    int na = a->n, nc = c->n;
    drv.RunFrames(3);
    EXPECT_EQ(a->n, na);
    EXPECT_EQ(c->n, nc);
    a->gameObject().SetActive(true);
    drv.RunFrames(3);
    EXPECT_EQ(a->n, na) << "reactivation does not revive a routine";
}

TEST(Routines, ARoutineThatDeactivatesItsOwnObjectEndsCleanly) {
    struct SelfHider : Component {
        int after = 0;
        Routine Run() {
            co_await NextFrame();
            // This ends the very routine that is running. Its frame has to last until the next
            // wait, as the code after this call still uses it.
            gameObject().SetActive(false);
            ++after;  // the step finishes; the routine then ends
            co_await NextFrame();
            ++after;
        }
    };
    Engine eng;
    SelfHider* h = nullptr;
    eng.LoadSceneNow("Test", 0, [&](Scene& s) { h = &s.CreateObject("h").AddComponent<SelfHider>(); });
    h->StartRoutine(h->Run());
    HeadlessDriver(eng).RunFrames(4);
    // Zero would mean the step was cut off at the deactivation, and two that the routine was
    // resumed afterwards; four frames are enough for either to show.
    EXPECT_EQ(h->after, 1);
}

TEST(DelayedCalls, ReachTheMostDerivedOperationOfThatName) {
    struct Base : Component {
        std::string* who;
        // The base constructor runs first, so when the derived one exposes the same name it is the
        // later entry, and that is the one a call has to reach.
        explicit Base(std::string* w) : who(w) {
            Expose("StartWaveCoroutine", [this] { *who = "base"; });
        }
    };
    struct Derived : Base {
        explicit Derived(std::string* w) : Base(w) {
            Expose("StartWaveCoroutine", [this] { *who = "derived"; });
        }
    };
    std::string who;
    Engine eng;
    Derived* d = nullptr;
    eng.LoadSceneNow("Test", 0, [&](Scene& s) { d = &s.CreateObject("d").AddComponent<Derived>(&who); });
    // Called through the base on purpose: the name is looked up in what the object has exposed, so
    // the pointer's type must make no difference.
    static_cast<Base*>(d)->Invoke("StartWaveCoroutine", 1.0f);
    HeadlessDriver drv(eng);
    drv.RunSeconds(0.9f);
    EXPECT_EQ(who, "");
    drv.RunSeconds(0.2f);
    EXPECT_EQ(who, "derived");

    // Made only now, so that the count covers just the call below. No frame runs in between, so
    // the warning comes from the call itself and not when the delay is over.
    CapturingLog log;
    d->Invoke("NoSuchOperation", 0.1f);
    EXPECT_EQ(log.CountLevel(LogLevel::Warning), 1);
}

// ---------------- the clock ----------------

TEST(Clock, TimeScaleZeroFreezesFixedStepsAndScaledWaitsWhileUnscaledWaitsGoOn) {
    struct Waits : Component {
        bool scaledDone = false, realDone = false;
        int fixedSteps = 0;
        Routine Scaled() {
            co_await Seconds(0.5f);
            scaledDone = true;
        }
        Routine Real() {
            co_await RealSeconds(0.5f);
            realDone = true;
        }
        void OnFixedStep() override { ++fixedSteps; }
    };
    Engine eng;
    Waits* w = nullptr;
    eng.LoadSceneNow("Test", 0, [&](Scene& s) { w = &s.CreateObject("w").AddComponent<Waits>(); });
    w->StartRoutine(w->Scaled());
    w->StartRoutine(w->Real());
    eng.time().timeScale = 0;
    HeadlessDriver drv(eng);
    // Twice the length of both waits. The one on real time has to finish, while the scaled one and
    // the fixed steps see no time pass at all.
    drv.RunSeconds(1.0f);
    EXPECT_EQ(w->fixedSteps, 0);
    EXPECT_FALSE(w->scaledDone);
    EXPECT_TRUE(w->realDone);
    eng.time().timeScale = 1;
    eng.LoadSceneNow("Other", 1, [](Scene&) {});
    EXPECT_EQ(eng.time().timeScale, 1) << "the scale belongs to the engine, not the scene";
}

TEST(Clock, FixedStepsPerFrameFollowTheAccumulatorAndTheCap) {
    struct Steps : Component {
        int n = 0;
        void OnFixedStep() override { ++n; }
    };
    struct Case {
        float frame;
        int frames;
        int expected;
    };
    // 0.02 s steps: 60 frames of 1/60 s are one second, 50 steps; a 1 s hitch is clamped to 0.25 s
    // and capped at 8 steps; 0.01 s frames step every other frame.
    for (Case c : {Case{1.0f / 60, 60, 50}, Case{1.0f, 1, 8}, Case{0.01f, 10, 5}, Case{0.04f, 3, 6}}) {
        Engine eng;
        Steps* s = nullptr;
        eng.LoadSceneNow("Test", 0, [&](Scene& sc) { s = &sc.CreateObject("s").AddComponent<Steps>(); });
        // Ticks the engine directly because the frame length differs by case. Three frames of 0.04
        // s make 0.12 s, or six steps. The hitch, once clamped to 0.25 s, would still hold twelve
        // steps, and the cap leaves eight.
        for (int i = 0; i < c.frames; ++i) eng.Tick(c.frame);
        EXPECT_EQ(s->n, c.expected) << "frame " << c.frame << " x" << c.frames;
    }
}

TEST(Clock, HitchIsClampedForScaledAndUnscaledTime) {
    Engine eng;
    eng.LoadSceneNow("Test", 0, [](Scene&) {});
    eng.Tick(30.0f);
    // The scale is 1 here, so both deltas come to the same clamped value.
    EXPECT_FLOAT_EQ(eng.time().unscaledDeltaTime, eng.time().maxFrameTime);
    EXPECT_FLOAT_EQ(eng.time().deltaTime, eng.time().maxFrameTime);
}

// ---------------- scenes ----------------

TEST(Scenes, SwitchTakesEffectAfterTheCurrentFrame) {
    Journal j;
    Engine eng;
    eng.RegisterScene("StartScreen", 0,
                      [&](Scene& s) { s.CreateObject("menu").AddComponent<Probe>(&j, "menu"); });
    eng.RegisterScene("InfiniteScene", 1,
                      [&](Scene& s) { s.CreateObject("run").AddComponent<Probe>(&j, "run"); });
    ASSERT_NE(eng.LoadSceneNow("StartScreen"), nullptr);
    EXPECT_TRUE(eng.CanLoadScene("InfiniteScene"));
    EXPECT_FALSE(eng.CanLoadScene("Nowhere"));
    struct Switcher : Component {
        // Asks by index where the rest of the test uses names. The component belongs to the old
        // scene, so it goes with that scene and does not ask again.
        void OnFrame() override { engine().LoadScene(1); }
    };
    eng.activeScene()->CreateObject("switch").AddComponent<Switcher>();
    HeadlessDriver drv(eng);
    drv.Frame();
    EXPECT_EQ(eng.ActiveSceneName(), "StartScreen") << "still the old scene for the rest of the frame";
    // The request came in the frame phase, yet the old scene still gets its after-frame hook.
    EXPECT_EQ(j.Count("menu.after"), 1);
    drv.Frame();
    EXPECT_EQ(eng.ActiveSceneName(), "InfiniteScene");
    EXPECT_EQ(j.Count("run.start"), 1);

    CapturingLog log;
    // An unknown name is logged at the call and leaves no switch pending, so the frame that
    // follows keeps the present scene.
    eng.LoadScene("Nowhere");
    EXPECT_EQ(log.CountLevel(LogLevel::Error), 1);
    drv.Frame();
    EXPECT_EQ(eng.ActiveSceneName(), "InfiniteScene");
}

// A switch asked for in a frame happens as the next one begins, where nothing of the old scene runs:
// the old scene's objects are gone before the new scene's builder runs (it is built in the memory
// they leave), and the new scene never has the old one's address, so whatever tells scenes apart by
// address sees the switch.
TEST(Scenes, ASwitchAtTheFrameStartEndsTheOldSceneBeforeBuildingTheNew) {
    Engine eng;
    Ref<GameObject> oldObject;
    bool oldGoneWhenBuilt = false;
    Scene* activeWhileBuilt = nullptr;
    eng.RegisterScene("B", 1, [&](Scene& s) {
        // Read inside the builder, because by the time Tick returns the old object would be gone
        // whichever of the two came first.
        oldGoneWhenBuilt = !oldObject;
        activeWhileBuilt = s.engine().activeScene();
        s.CreateObject("b");
    });
    // Repeated because the address of a new scene depends on what was freed before it; a single
    // switch could get a fresh address by luck.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        Scene* old = &eng.LoadSceneNow("A", 0, [&](Scene& s) { oldObject = &s.CreateObject("a"); });
        eng.LoadScene("B");
        eng.Tick(1.0f / 60.0f);
        EXPECT_TRUE(oldGoneWhenBuilt) << "the old scene's objects go before the new scene is built";
        EXPECT_EQ(activeWhileBuilt, eng.activeScene()) << "the scene being built is the active one";
        EXPECT_NE(eng.activeScene(), old) << "never at the old scene's address";
        EXPECT_EQ(eng.ActiveSceneName(), "B");
    }
}

// A scene built at once from inside a fixed step (LoadSceneNow) does not cut the frame short: the
// old scene finishes the step it is in and goes when the frame ends; the new one has the frame's
// hooks and is the scene drawn, so a host needs no second render call.
TEST(Scenes, ASceneBuiltDuringAFixedStepTakesTheRestOfThatFrame) {
    Journal j;
    Engine eng;
    eng.time().fixedDeltaTime = 0.02f;
    eng.RegisterScene("B", 1, [&](Scene& s) { s.CreateObject("b").AddComponent<Probe>(&j, "b"); });
    struct Switcher : Component {
        bool done = false;
        void OnFixedStep() override {
            // The exchange sets the flag and gives back its old value in one go, so the scene is
            // built once however many steps this component gets.
            if (!std::exchange(done, true)) engine().LoadSceneNow("B");
        }
    };
    eng.LoadSceneNow("A", 0, [&](Scene& s) {
        // Comes before the probe, so "a.fixed" can only be written after the switch, within the
        // same step. That is what shows the old scene finishing its step.
        s.CreateObject("switch").AddComponent<Switcher>();
        s.CreateObject("a").AddComponent<Probe>(&j, "a");
    });
    struct Recorder : Renderer {
        std::vector<std::string> drawn;
        void Render(Scene& scene) override { drawn.push_back(scene.name()); }
    } recorder;
    eng.SetRenderer(&recorder);
    j.lines.clear();

    // Two steps of 0.02 s fit, with 0.01 s left. If the old scene had gone on with them, "a.fixed"
    // would count two.
    eng.Tick(0.05f);  // room for two fixed steps
    EXPECT_EQ(eng.ActiveSceneName(), "B");
    EXPECT_EQ(recorder.drawn, std::vector<std::string>{"B"});
    EXPECT_EQ(j.Count("a.fixed"), 1) << "the old scene finishes the step it was in";
    EXPECT_EQ(j.Count("a.frame"), 0);
    EXPECT_EQ(j.Count("b.fixed"), 0) << "the new scene's steps begin with the next frame";
    EXPECT_EQ(j.Count("b.frame"), 1);
    EXPECT_EQ(j.Count("b.after"), 1);

    eng.Tick(0.02f);
    EXPECT_GE(j.Count("b.fixed"), 1);
    EXPECT_EQ(recorder.drawn, (std::vector<std::string>{"B", "B"}));
    // The recorder is declared after the engine and so is destroyed before it; the engine must not
    // keep a pointer to it.
    eng.SetRenderer(nullptr);
}

// Before-draw hooks run only for a scene that is drawn, after the frame's other hooks, for the
// active and enabled components alone; drawing starts nothing, so a component made in the
// frame's last phase starts with the next frame whether the frame is drawn or not.
TEST(Drawing, BeforeDrawHooksRunOnlyWhenTheSceneIsDrawnAndStartNothing) {
    Journal j;
    struct Painter : Probe {
        using Probe::Probe;
        bool spawn = false;
        void OnAfterFrame() override {
            // Calls the base first so that the ".after" entry is still written; the order check
            // against ".draw" depends on it.
            Probe::OnAfterFrame();
            // Makes one late painter for each time the flag is set. This is the last phase before
            // drawing, so the new component has no phase left in which to start.
            if (std::exchange(spawn, false))
                scene().CreateObject("late").AddComponent<Painter>(journal, "late");
        }
        void OnBeforeDraw() override { journal->Add(id + ".draw"); }
    };
    Engine eng;
    Painter* shown = nullptr;
    eng.LoadSceneNow("Test", 0, [&](Scene& s) {
        shown = &s.CreateObject("shown").AddComponent<Painter>(&j, "shown");
        auto& hidden = s.CreateObject("hidden");
        hidden.AddComponent<Painter>(&j, "hidden");
        // Inactive through its object, while "off" is a disabled component on an active object.
        // Each must be kept out of drawing for its own reason.
        hidden.SetActive(false);
        s.CreateObject("off").AddComponent<Painter>(&j, "off").SetEnabled(false);
    });
    HeadlessDriver drv(eng);
    drv.Frame();
    EXPECT_EQ(j.Count("shown.after"), 1);
    EXPECT_EQ(j.Count("shown.draw"), 0) << "a frame nobody draws";

    struct Drawer : Renderer {
        // The before-draw hooks run from this call, so it is the renderer that decides whether
        // they run in a frame.
        void Render(Scene& scene) override { scene.PrepareToDraw(); }
    } drawer;
    eng.SetRenderer(&drawer);
    j.lines.clear();
    shown->spawn = true;
    drv.Frame();
    EXPECT_LT(j.IndexOf("shown.after"), j.IndexOf("shown.draw"));
    EXPECT_EQ(j.Count("shown.draw"), 1);
    EXPECT_EQ(j.Count("hidden.draw") + j.Count("off.draw"), 0);
    EXPECT_EQ(j.Count("late.create"), 1);
    EXPECT_EQ(j.Count("late.start"), 0) << "drawing starts nothing";
    EXPECT_EQ(j.Count("late.draw"), 0);

    j.lines.clear();
    drv.Frame();
    // The clock has gathered 0.05 s by this third frame, which brings its second fixed step; the
    // late painter therefore has a step to be started ahead of.
    EXPECT_LT(j.IndexOf("late.start"), j.IndexOf("late.fixed"));
    EXPECT_EQ(j.Count("late.draw"), 1);
    EXPECT_EQ(j.Count("shown.draw"), 1);
    eng.SetRenderer(nullptr);
}

// Layout hooks run in the frames the screen's layout changed, ahead of the frame hooks, for the
// active components alone: the screen's size or safe area, a canvas's fit (its first included) or
// an object's parent changed. A still frame runs none.
TEST(Layout, HooksRunInTheFramesTheScreensLayoutChangesAndInNoOther) {
    Journal j;
    struct Layered : Probe {
        using Probe::Probe;
        void OnLayout() override { journal->Add(id + ".layout"); }
    };
    Engine eng;
    // Set before the scene is loaded, so the canvas's first fit already uses this size and the
    // first frame has no further change to answer.
    eng.screenSize = {1080, 1920};
    Canvas* canvas = nullptr;
    GameObject* shown = nullptr;
    GameObject* hidden = nullptr;
    eng.LoadSceneNow("Test", 0, [&](Scene& s) {
        GameObject& c = s.CreateObject("canvas");
        canvas = &c.AddComponent<Canvas>();
        shown = &s.CreateObject("shown", &c);
        shown->AddComponent<Layered>(&j, "shown");
        hidden = &s.CreateObject("hidden", &c);
        hidden->AddComponent<Layered>(&j, "hidden");
        hidden->SetActive(false);
    });
    HeadlessDriver drv(eng);
    drv.Frame();
    EXPECT_EQ(j.Count("shown.layout"), 1) << "the canvas's first fit";
    EXPECT_LT(j.IndexOf("shown.layout"), j.IndexOf("shown.frame"));

    // The cases build on each other. The last one only means "the same parent" because the case
    // before it has already moved the object to the top.
    struct Case {
        const char* change;
        bool laidOut;
        std::function<void()> make;
    };
    const Case cases[] = {
        {"a still frame", false, [] {}},
        {"the screen's size", true,
         [&] {
             eng.screenSize = {1080, 2400};
         }},
        {"the safe area", true,
         [&] {
             eng.safeArea = {80, 40};
         }},
        {"the canvas's reference", true,
         [&] {
             canvas->referenceResolution = {720, 1280};
         }},
        {"the canvas's tallest shape", true, [&] { canvas->maxAspect = 2.0f; }},
        {"an object's parent", true, [&] { shown->transform.SetParent(nullptr, false); }},
        {"the same parent again", false, [&] { shown->transform.SetParent(nullptr, false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        c.make();
        j.lines.clear();
        drv.Frame();
        EXPECT_EQ(j.Count("shown.layout"), c.laidOut ? 1 : 0);
        EXPECT_EQ(j.Count("hidden.layout"), 0) << "not called while hidden";
        if (c.laidOut) {
            EXPECT_LT(j.IndexOf("shown.layout"), j.IndexOf("shown.frame"));
        }
        // A second frame with nothing changed shows that a change is answered once and does not go
        // on asking for layout.
        j.lines.clear();
        drv.Frame();
        EXPECT_EQ(j.Count("shown.layout"), 0) << "the frame after";
    }
}

TEST(Scenes, QuitReachesEveryActiveComponent) {
    Journal j;
    Engine eng;
    eng.LoadSceneNow("Test", 0, [&](Scene& s) {
        s.CreateObject("a").AddComponent<Probe>(&j, "a");
        auto& off = s.CreateObject("off");
        off.AddComponent<Probe>(&j, "off");
        off.SetActive(false);
    });
    // No frame is run before or after: the quit hooks run inside this call.
    eng.Quit();
    EXPECT_EQ(j.Count("a.quit"), 1);
    EXPECT_EQ(j.Count("off.quit"), 0);
    EXPECT_TRUE(eng.QuitRequested());
}

TEST(Templates, InstantiateBuildsTheTreeThenRunsItsCreatedHooksWithFieldsInPlace) {
    struct Reader : Component {
        int authored = 0;
        // Set to -1 so that a hook that never ran cannot be mistaken for one that read a value of
        // 0.
        int seen = -1;
        Vec3 seenPos;
        void OnCreate() override {
            // Copies what it finds at that very moment. A 7 and the position {1, 2, 3} show that
            // the builder and the placement both come before the created hook.
            seen = authored;
            seenPos = transform().position();
        }
    };
    Template t("Enemy", [](GameObject& root) {
        root.tag = "Enemy";
        root.AddComponent<Reader>().authored = 7;
        root.AddChild("bar");
    });
    Engine eng;
    eng.LoadSceneNow("Test", 0, [](Scene&) {});
    GameObject* o = eng.activeScene()->Instantiate(t, {1, 2, 3}, Quat::Identity());
    ASSERT_NE(o, nullptr);
    auto* r = o->GetComponent<Reader>();
    EXPECT_EQ(r->seen, 7);
    EXPECT_EQ(r->seenPos, (Vec3{1, 2, 3}));
    EXPECT_NE(o->transform.Find("bar"), nullptr);
    // A template without a builder gives null, and no empty object is made in its place.
    EXPECT_EQ(eng.activeScene()->Instantiate(Template{}, {0, 0, 0}, Quat::Identity()), nullptr);
}

TEST(Objects, KeepTheirComponentsAndChildrenInOrderHoweverManyTheyHave) {
    // An object keeps its first few components in its own block and the rest elsewhere: every
    // count on both sides of that edge keeps the order they were added in, finds each one, and
    // ends them first to last, as a list of them always did.
    struct Numbered : Component {
        Journal* journal = nullptr;
        int n = 0;
        ~Numbered() override { journal->Add("end " + std::to_string(n)); }
    };
    struct Other : Component {};
    for (int count : {0, 1, 3, 4, 5, 8, 9, 17}) {
        SCOPED_TRACE(count);
        // Lives outside the inner block so that it is still there when the engine, and with it
        // each component, has ended.
        Journal j;
        {
            Engine eng;
            eng.LoadSceneNow("Test", 0, [](Scene&) {});
            Scene& s = *eng.activeScene();
            GameObject& o = s.CreateObject("many");
            for (int i = 0; i < count; ++i) {
                auto& c = o.AddComponent<Numbered>();
                c.journal = &j;
                c.n = i;
                // One component of another type goes in the middle. For a count of 3 the object
                // holds 0, 1, Other, 2, and the numbered ones must keep their order around it.
                // With a count of 0 the loop does not run and there is no Other.
                if (i == count / 2) o.AddComponent<Other>();
                GameObject& child = o.AddChild("child" + std::to_string(i));
                EXPECT_EQ(child.transform.parent(), &o);
            }
            std::vector<int> order;
            for (const auto& c : o.components())
                if (auto* numbered = dynamic_cast<Numbered*>(c.get())) order.push_back(numbered->n);
            std::vector<int> expected;
            for (int i = 0; i < count; ++i) expected.push_back(i);
            EXPECT_EQ(order, expected);
            EXPECT_EQ(o.components().size(), static_cast<size_t>(count + (count > 0 ? 1 : 0)));
            EXPECT_EQ(o.GetComponent<Other>() != nullptr, count > 0);
            EXPECT_EQ(o.GetComponents<Numbered>().size(), static_cast<size_t>(count));
            ASSERT_EQ(o.transform.children().size(), static_cast<size_t>(count));
            for (int i = 0; i < count; ++i)
                EXPECT_EQ(o.transform.children()[static_cast<size_t>(i)]->name, "child" + std::to_string(i));
            // With a single child nothing would be left to look at the front of.
            if (count > 1) {
                // A child that leaves keeps its siblings' order.
                o.transform.children()[0]->transform.SetParent(nullptr);
                EXPECT_EQ(o.transform.children().front()->name, "child1");
                EXPECT_EQ(o.transform.children().size(), static_cast<size_t>(count - 1));
            }
            // The ends are written when the block closes and the engine goes, so anything before
            // that is dropped here.
            j.lines.clear();
        }
        std::vector<std::string> ends;
        for (int i = 0; i < count; ++i) ends.push_back("end " + std::to_string(i));
        EXPECT_EQ(j.lines, ends);
    }
}

TEST(Materials, AnswerForTheMainColourAsForEveryOther) {
    // The main colour is kept apart from the others: asking, setting and copying must not tell.
    Material plain;
    // Asking whether the colour is there and asking for its value are two different things: a
    // colour that was never set reads as white but does not count as present.
    EXPECT_FALSE(plain.HasColor("_Color"));
    EXPECT_EQ(plain.GetColor("_Color"), Color::White());
    EXPECT_EQ(plain.color(), Color::White());
    Material named("skin", Color{0.5f, 0.25f, 0, 1});
    EXPECT_TRUE(named.HasColor("_Color"));
    EXPECT_FALSE(named.HasColor("_EmissionColor"));
    EXPECT_EQ(named.GetColor("_Color"), (Color{0.5f, 0.25f, 0, 1}));
    plain.SetColor("_EmissionColor", Color::Black());
    EXPECT_FALSE(plain.HasColor("_Color")) << "another colour is not the main one";
    plain.SetMainColor(Color{0, 1, 0, 1});
    EXPECT_TRUE(plain.HasColor("_Color"));
    Material copy = plain;
    // Sets the main colour by its name, where the original used SetMainColor. Both ways must reach
    // the same value, and the original must not change with its copy.
    copy.SetColor("_Color", Color::Clear());
    EXPECT_EQ(copy.color(), Color::Clear());
    EXPECT_EQ(copy.GetColor("_EmissionColor"), Color::Black());
    EXPECT_EQ(plain.color(), (Color{0, 1, 0, 1})) << "a copy is a material of its own";
    EXPECT_EQ(plain.GetColor("_Missing"), Color::White());
}

TEST(Transforms, ParentingKeepsWorldPlacementAndChildrenMoveWithTheirParent) {
    Engine eng;
    eng.LoadSceneNow("Test", 0, [](Scene&) {});
    Scene& s = *eng.activeScene();
    auto& parent = s.CreateObject("p");
    parent.transform.localPosition = {10, 0, 0};
    parent.transform.localRotation = Quat::Euler(0, 90, 0);
    auto& child = s.CreateObject("c");
    child.transform.localPosition = {10, 0, 1};
    // Asks to keep the world placement, so the local position is worked out again. The child lies
    // at +1 on z from a parent turned by 90 degrees, which makes its local position (-1, 0, 0).
    child.transform.SetParent(&parent, true);
    Vec3 w = child.transform.position();
    EXPECT_NEAR(w.x, 10, 1e-4);
    EXPECT_NEAR(w.z, 1, 1e-4);
    // The child's local position stays the same, so moving the parent by 10 on x moves the child
    // from 10 to 20.
    parent.transform.localPosition = {20, 0, 0};
    EXPECT_NEAR(child.transform.position().x, 20, 1e-4);
    // Yaw of 90 degrees turns forward (+z) into +x.
    Vec3 f = parent.transform.forward();
    EXPECT_NEAR(f.x, 1, 1e-5);
    EXPECT_NEAR(f.z, 0, 1e-5);
}

// ---------------- numbers ----------------

TEST(Numbers, RoundHalfToEven) {
    struct Case {
        float in;
        int out;
    };
    // An exact half goes to the even neighbour, so 2.5 gives 2 and 3.5 gives 4, while 2.4999998 is
    // simply below the half. Values beyond the range of int stop at its ends. The lowest int is
    // written as a subtraction because 2147483648 does not fit in an int.
    for (Case c :
         {Case{2.5f, 2}, Case{3.5f, 4}, Case{-2.5f, -2}, Case{0.5f, 0}, Case{1.5f, 2}, Case{2.4999998f, 2},
          Case{-0.5f, 0}, Case{73.5f, 74}, Case{1e20f, 2147483647}, Case{-1e20f, -2147483647 - 1}})
        EXPECT_EQ(RoundHalfEven(c.in), c.out) << c.in;
}

TEST(Numbers, ShortestFloatTextReadsBackToTheSameBits) {
    EXPECT_EQ(FloatToShortestText(-0.8699999f), "-0.8699999");
    EXPECT_EQ(FloatToShortestText(1.6f), "1.6");
    EXPECT_EQ(FloatToShortestText(0.25f), "0.25");
    // Takes the edges of the format: the smallest subnormal, the largest finite value and a
    // negative zero, plus two everyday values with no exact binary form.
    for (float f : {1e-45f, 3.4028235e38f, -0.0f, 0.1f, 123456.79f}) {
        std::string t = FloatToShortestText(f);
        EXPECT_EQ(std::strtof(t.c_str(), nullptr), f) << t;
    }
}

TEST(RandomNumbers, RangesStayInBoundsAndTheSameSeedGivesTheSameDraws) {
    // Both generators must be drawn from in the same order. Each draw from a in the loop is
    // matched by one from b, or the two sequences would drift apart.
    Random a(42), b(42);
    bool sawLow = false, sawHigh = false;
    for (int i = 0; i < 10000; ++i) {
        int v = a.Range(0, 3);
        EXPECT_EQ(v, b.Range(0, 3));
        ASSERT_GE(v, 0);
        // For whole numbers the upper bound is left out, so Range(0, 3) gives 0, 1 or 2; for
        // floats the check below allows the bound itself.
        ASSERT_LT(v, 3);
        float f = a.Range(0.5f, 0.8f);
        EXPECT_EQ(f, b.Range(0.5f, 0.8f));
        ASSERT_GE(f, 0.5f);
        ASSERT_LE(f, 0.8f);
        sawLow |= v == 0;
        sawHigh |= v == 2;
    }
    EXPECT_TRUE(sawLow && sawHigh);
    // An empty range gives its lower bound, although for whole numbers the upper bound is
    // otherwise left out.
    EXPECT_EQ(a.Range(5, 5), 5);
    EXPECT_EQ(a.Range(1.0f, 1.0f), 1.0f);
}

// The window's frame clock: real time becomes whole frames of 1/60 s, at the speed asked, and a
// stall is dropped rather than caught up.
struct FrameClockCase {
    const char* name;
    // Multiplies the time that passes: 4 turns 1/60 s into four frames, and 0 stops the clock.
    double speed;
    std::vector<double> calls;  // real seconds passed before each call
    // One answer for each entry in calls, in the same order; the two lists must have the same
    // length.
    std::vector<int> due;
};

// GoogleTest finds this function through the parameter's type and uses it to show a case by its
// name instead of as raw bytes.
void PrintTo(const FrameClockCase& c, std::ostream* os) {
    *os << c.name;
}

class FrameClockSteps : public ::testing::TestWithParam<FrameClockCase> {};

TEST_P(FrameClockSteps, AnswersTheFramesDue) {
    const FrameClockCase& c = GetParam();
    // Frames of 1/60 s, with at most four of them from a single call.
    engine::FrameClock clock(1.0 / 60.0, 4);
    clock.SetSpeed(c.speed);
    std::vector<int> due;
    for (double s : c.calls) due.push_back(clock.Advance(s));
    EXPECT_EQ(due, c.due);
}

INSTANTIATE_TEST_SUITE_P(
    FrameClock, FrameClockSteps,
    ::testing::Values(FrameClockCase{"OneAFrame", 1, {1.0 / 60, 1.0 / 60, 1.0 / 60}, {1, 1, 1}},
                      FrameClockCase{
                          "FastDisplay", 1, {1.0 / 144, 1.0 / 144, 1.0 / 144, 1.0 / 144}, {0, 0, 1, 0}},
                      FrameClockCase{"SlowDisplay", 1, {1.0 / 30, 1.0 / 30}, {2, 2}},
                      FrameClockCase{"StallDropped", 1, {5.0, 1.0 / 60}, {4, 1}},
                      FrameClockCase{"FourTimes", 4, {1.0 / 60, 1.0 / 60}, {4, 4}},
                      FrameClockCase{"Paused", 0, {1.0, 1.0}, {0, 0}},
                      FrameClockCase{"NoTimeBackwards", 1, {-1.0, 1.0 / 60}, {0, 1}}),
    case_names::Printed());
