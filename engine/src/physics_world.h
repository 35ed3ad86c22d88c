// The engine's side of the physics: the scene's world that registers every volume and body, moves
// the bodies each fixed step and finds and reports the contacts. Game code sees only the volumes
// and bodies (engine/physics.h); the engine and its own tests and benchmarks see this.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/handle.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/physics.h"

namespace engine {

class Scene;

// Tracks every volume and body of a scene and runs the contact pass after each fixed step.
class PhysicsWorld {
  public:
    explicit PhysicsWorld(Scene& scene);
    ~PhysicsWorld();

    void AddCollider(Collider& c);
    void RemoveCollider(Collider& c);  // destroyed or deactivated: contacts dropped, no end report
    void AddBody(Body& b);
    void RemoveBody(Body& b);

    // Moves bodies by velocity × dt, finds overlaps and delivers start and end reports.
    void Step(float dt);

    // All-pairs contact search, kept for comparison and as a check of the others in tests.
    bool useBruteForce = false;

    size_t ContactCount() const { return contacts_.size(); }
    bool Touching(const Collider& a, const Collider& b) const;

    // Overlap of two world boxes (separating axis test).
    static bool Overlap(const Collider::WorldBox& a, const Collider::WorldBox& b);
    // The same answer for a pair of which one box (a if aAligned, else b) lies along the world axes,
    // found without the dot products with its axes.
    static bool OverlapOneAligned(const Collider::WorldBox& a, const Collider::WorldBox& b, bool aAligned);

  private:
    struct Entry {
        Ref<Collider> collider;
        Ref<GameObject> object;
        uint64_t serial = 0;                    // registration number; 0 for a free slot
        const GameObject* bodyOwner = nullptr;  // where a body was last found (self or an ancestor)
        uint64_t bodyVersion = 0;               // bodiesVersion_ when it was looked for
    };
    // Per-slot state of the current contact pass.
    struct SlotBox {
        Vec3 lo, hi;  // world AABB
        const GameObject* object = nullptr;
        const Collider* collider = nullptr;
        uint8_t flags = 0;
        bool kept = false;       // the slot's BoxKey tells what its box came from
        bool worldAxes = false;  // the WorldBox's axes were last written as the world's, exactly
        bool carried = false;    // a body sits on the object or an ancestor (EntryHasBody's answer)
    };
    // The room a slot's box may move in before its near pairs are looked for again: the box as it
    // was then, grown by a margin if a body carries it. Kept by the search for a few volumes; always
    // finite.
    struct Room {
        Vec3 lo, hi;
    };
    // What a slot's world box was last worked out from: the volume's centre and size and the local
    // position, rotation and scale of its object and of each parent above it, bit for bit. While
    // all of them read the same, the box comes out the same, so it is kept instead of worked out
    // again; a volume that moved, turned, grew or changed parents fails the comparison. Volumes
    // that stand still (hit boxes, the attack box) are then only compared, step after step.
    static constexpr int kKeyLevels = 3;  // deeper chains are worked out every step
    struct Pose {
        Vec3 position;
        Quat rotation;
        Vec3 scale;
    };
    struct BoxKey {
        uint8_t levels = 0;  // objects held, self first
        uint8_t flags = 0;   // the box's kValid and kAligned
        Vec3 center, size;
        Pose pose[kKeyLevels];
    };
    struct CellEntry {
        uint32_t cell;  // hash of the grid cell
        uint32_t slot;
    };
    struct Report {
        Ref<Collider> a, b;
        uint32_t slotA, slotB;
        uint64_t serialA, serialB;
    };
    enum class Search : uint8_t { kGrid, kAllPairs, kNear };
    void FindCarried();  // each volume's carried and their count, when bodies or volumes changed
    void PrepareBoxes(Search search);
    void TopLevelBox(uint32_t slot, const Collider& c);  // works out a top-level box that is not turned
    void RefreshBox(uint32_t slot, const Collider& c);   // works out any box, remembers why
    static bool KeyHolds(const BoxKey& k, const Collider& c, const GameObject& object);
    bool BoxesOverlap(uint32_t i, uint32_t j) const;  // the box test of two slots, lower slot first
    static bool InRoom(const SlotBox& s, const Room& r);
    static void OpenRoom(const SlotBox& s, Room& r);  // the room of a box as it stands
    void FindPairs(std::vector<uint64_t>& out);
    void FindPairsBrute(std::vector<uint64_t>& out);
    void FindPairsNear(std::vector<uint64_t>& out);  // for a few volumes: tests the near pairs only
    void SeekNearPairs(uint32_t slot);               // finds the near pairs of a box that left its room
    bool EntryHasBody(Entry& e);
    bool StillRegistered(uint32_t slot, uint64_t serial) const;
    void Deliver(const Report& r, bool start, std::vector<Ref<Component>>& scratch);
    void DeliverTo(const Report& r, bool toA, bool start, std::vector<Ref<Component>>& scratch);
    void CompactBodies();
    friend class Body;
    friend class Transform;
    void BodiesChanged() { ++bodiesVersion_; }

    std::vector<Entry> entries_;  // indexed by physicsId - 1; empty slots reused
    std::vector<uint32_t> freeIds_;
    std::vector<uint32_t> live_;  // the registered slots, in slot order
    std::vector<Ref<Body>> bodies_;
    std::vector<uint64_t> contacts_;       // sorted pair keys (lowId << 32 | highId)
    std::vector<uint32_t> contactCounts_;  // per slot: contacts in contacts_ that involve it
    // Per slot, kept from step to step: the world box, its bounds and flags, what it came from.
    std::vector<Collider::WorldBox> boxes_;
    std::vector<SlotBox> slots_;
    std::vector<Room> rooms_;
    std::vector<BoxKey> keys_;
    // scratch
    std::vector<uint32_t> valid_;        // the slots with a box this step, in slot order
    std::vector<uint32_t> validBodies_;  // those of them carried by a body
    bool listsStale_ = true;             // valid_ and validBodies_ are to be made again
    // The pairs of valid volumes whose rooms overlap, a body on one side (sorted pair keys): every
    // pair that can touch while each box stays in its room. Made afresh when nearStale_.
    std::vector<uint64_t> near_;
    bool nearStale_ = true;
    std::vector<uint32_t> leftRoom_;  // the slots whose boxes left their rooms this step
    std::vector<uint64_t> pairs_;
    std::vector<float> extents_;
    std::vector<uint32_t> large_;
    std::vector<CellEntry> cells_;
    struct TableSlot {
        uint32_t cell;   // hash of the grid cell
        uint32_t slot;   // first entry of its chain (+1)
        uint32_t stamp;  // the step that filled it
    };
    std::vector<TableSlot> cellTable_;  // cell hash -> first entry of its chain
    uint32_t cellStamp_ = 0;
    std::vector<uint32_t> cellNext_;  // per entry: the next entry in its cell (+1)
    std::vector<uint64_t> sortTmp_;
    std::vector<Report> starts_;
    std::vector<Report> ends_;
    std::vector<Ref<Component>> deliverScratch_;
    uint64_t nextSerial_ = 0;
    uint64_t bodiesVersion_ = 1;   // changes whenever a body comes, goes, starts or stops
    uint64_t carriedVersion_ = 0;  // bodiesVersion_ when the slots' carried was last found
    bool carriedStale_ = false;    // a volume came or went since
    uint32_t carriedCount_ = 0;    // the live volumes a body carries
    bool bodiesDirty_ = false;
};

}  // namespace engine
