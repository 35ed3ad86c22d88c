// The scene's bookkeeping for the frame loop: which components take part in which phase, the
// routines and delayed calls waiting their turn, the objects waiting to go, and the physics world.
// The engine's own; game code reaches it only through Scene's operations.
#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/animation.h"
#include "engine/handle.h"
#include "engine/routine.h"
#include "engine/scene.h"
#include "engine/ui.h"
#include "physics_world.h"
#include "ui_pass.h"

namespace engine {

struct Scene::RoutineEntry {
    uint64_t id = 0;
    Routine::Handle handle;
    Ref<Component> owner;
    const Component* ownerAddress = nullptr;
    bool running = false;
    bool finished = false;
};

// The objects of one tag, in creation order.
struct Scene::TagList {
    std::string text;
    std::vector<GameObject*> objects;
};

// For a class that is looked up: the class lists whose components are of it (itself and its
// subclasses), decided by one member of each as the classes appear.
struct Scene::Query {
    std::vector<uint32_t> lists;
    std::vector<uint32_t> undecided;  // classes seen while they had no member
    size_t examined = 0;              // of presentClasses
    uint64_t stamp = 0;               // Book::classesStamp when the lists were last brought up to date
};

struct Scene::Book {
    explicit Book(Scene& scene) : physics(scene) {
        // Room for the routines a game has under way at once, so a start or a sweep rarely grows
        // the lists.
        routines.reserve(64);
        spareRoutines.reserve(64);
        // Room for a game scene's components taking part in each hook, and for the created and
        // started hooks its build queues, so building it does not grow them by doubling from one.
        for (auto& list : hookLists) list.reserve(128);
        goingOwners.reserve(16);
        pendingCreate.reserve(1024);
        pendingStart.reserve(1024);
        // Room for every class known so far and some to come, in the tables kept by class: a build
        // meets its classes one by one and would grow them a step at a time.
        const size_t classCount = detail::TypeSlotCount() + 32;
        classes.reserve(classCount);
        queries.reserve(classCount);
        firstWatches.reserve(classCount);
    }

    // Every live component of one class, in scene order: by object (creation order, which is the
    // order of objects_), then by place on the object.
    struct ClassList {
        ComponentPtrs members;
        bool present = false;  // a component of the class has joined this scene
        // While a flush drops its removed members: how many, and where their run in goneByClass
        // begins.
        size_t goneCount = 0;
        size_t goneAt = 0;
    };
    struct DelayedCall {
        Ref<Component> owner;
        std::string op;
        double target;
        uint64_t setFrame;
    };
    struct DelayedDestroy {
        Ref<GameObject> object;
        double target;
    };

    std::vector<Ref<Component>> pendingCreate;
    std::vector<Ref<Component>> pendingStart;
    // Each queue's room of its last batch of hooks run: a queue and its spare take turns, so both
    // keep the room a build needed and later batches take no more.
    std::vector<Ref<Component>> spareCreate;
    std::vector<Ref<Component>> spareStart;
    std::vector<std::unique_ptr<RoutineEntry>> routines;
    std::vector<std::unique_ptr<RoutineEntry>> spareRoutines;  // entries of ended routines, for the next
    bool routinesEnded = false;  // an entry was marked finished since the last sweep
    std::vector<DelayedCall> calls;
    std::vector<DelayedDestroy> delayedDestroys;  // in the order of their targets
    // The earliest target of delayedDestroys (infinity while none waits): a frame before it looks at
    // none of them.
    double nextDelayedTarget = std::numeric_limits<double>::infinity();
    // The animators in the order they were made; one that goes empties its place (ForgetAnimator),
    // and the next pass drops the empty places.
    std::vector<Animator*> animators;
    bool animatorsGone = false;
    bool anyDestroyPending = false;
    std::vector<GameObject*> destroyRequested;  // every object marked since the last flush
    std::vector<GameObject*> flushScratch;
    std::vector<const Component*> goingOwners;  // the flush's: owners of routines among those going
    std::vector<std::unique_ptr<GameObject>> removedScratch;
    // The flush's removed components by class: a run for each class of goneClasses, in scene order
    // within it (goneByHook below has them by hook).
    std::vector<uint32_t> goneClasses;
    std::vector<Component*> goneByClass;
    // The objects given a tag, by tag: a look-up by tag goes over the objects of that tag alone. A
    // tag's list stays once made (a game has a handful of tags).
    std::vector<TagList> tags;

    std::vector<ClassList> classes;        // by class number
    std::vector<uint32_t> presentClasses;  // class numbers in order of first appearance
    // Counts the changes that can add to a query's lists: a class appearing, or an empty class
    // list getting a member again (its class can be decided then). Between them, a query's lists
    // stand as they are.
    uint64_t classesStamp = 1;
    mutable std::vector<std::unique_ptr<Query>> queries;  // by the looked-up class's number
    mutable std::vector<uint32_t> firstsAsked;            // the class numbers with an entry in Scene::firsts_
    // By component class: the asked classes (of firstsAsked) it is of, so a component joining
    // checks only the answers it can change. examined counts the firstsAsked entries decided.
    struct FirstWatch {
        std::vector<uint32_t> asked;
        size_t examined = 0;
    };
    std::vector<FirstWatch> firstWatches;
    // Fixed step, frame, after frame, before draw, layout; scene order.
    ComponentPtrs hookLists[5];
    std::vector<Component*> goneByHook[5];  // the flush's removed ones, scene order
    // By hook, the components that took part in its last phase, and liveStamps_ when the list was
    // made.
    struct PhaseEntry {
        Component* component;
        detail::HookCall call;  // its class's hook of the phase
    };
    std::vector<PhaseEntry> phases[5];
    uint64_t phaseStamps[5] = {};
    uint8_t runningPhases = 0;  // by hook bit, the phases under way: their lists must not move
    // The lists of the activation changes under way, two per level of nesting.
    std::vector<std::vector<GameObject*>> activationLists;
    size_t activationDepth = 0;

    // The event system's: the widget the pointer went down on while it is held, and the pass's
    // list of screen canvases.
    Ref<Selectable> pressed;
    std::vector<Canvas*> canvases;
    std::vector<uint8_t> hitKinds;                   // by class number: what the hit test asks of the class
    std::vector<std::unique_ptr<HitList>> hitLists;  // by screen canvas, as they were last tested

    PhysicsWorld physics;
};

// How the engine's passes outside Scene (the event system) reach a scene's bookkeeping.
struct SceneBookAccess {
    using Book = Scene::Book;
    static Scene::Book& Of(const Scene& scene) { return *scene.book_; }
    static uint32_t ClassOf(const Component& c) { return c.typeSlot_; }
    static uint32_t TreeRevision(const GameObject& top) { return top.treeRevision_; }
};

}  // namespace engine
