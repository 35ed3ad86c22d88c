// Just the physics the game needs: box trigger volumes, bodies moved by their velocity, and contact
// start/end reports. A contact exists between volumes of two objects of which at least one carries
// a body. Deactivating or destroying a volume ends its contacts without end reports; activating it
// again reports starts afresh for whatever already overlaps.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/math.h"
#include "engine/object.h"

namespace engine {

class Scene;
class PhysicsWorld;

// A box volume: centre and size in the object's local space, turned and scaled by its world
// transform. Reports go to the components of its own object.
class Collider : public Component {
  public:
    Vec3 center{0, 0, 0};
    Vec3 size{1, 1, 1};
    bool isTrigger = true;

    void OnCreate() override;
    void OnActivated() override;
    void OnDeactivated() override;
    ~Collider() override;

    // World-space box (centre, half extents along the three rotated axes).
    struct WorldBox {
        Vec3 center;
        Vec3 axis[3];
        Vec3 half;
    };
    WorldBox ComputeWorldBox() const;

    uint32_t physicsId() const { return physicsId_; }

  private:
    friend class PhysicsWorld;
    void Register();
    uint32_t physicsId_ = 0;
    PhysicsWorld* world_ = nullptr;  // the world it is registered with, or nullptr
};

// A body whose velocity is set by game code; the fixed step moves its object by velocity × dt.
class Body : public Component {
  public:
    Vec3 velocity{0, 0, 0};
    void OnCreate() override;
    void OnActivated() override;
    void OnDeactivated() override;
    ~Body() override;

  private:
    friend class PhysicsWorld;
    PhysicsWorld* world_ = nullptr;  // the world that moves it, or nullptr
    uint32_t slot_ = 0;              // index in that world's body list
    bool moving_ = false;            // active and enabled
};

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

    // All-pairs contact search, kept for comparison and as a check in tests.
    bool useBruteForce = false;

    size_t ContactCount() const { return contacts_.size(); }
    bool Touching(const Collider& a, const Collider& b) const;

    // Overlap of two world boxes (separating axis test).
    static bool Overlap(const Collider::WorldBox& a, const Collider::WorldBox& b);

  private:
    struct Entry {
        Ref<Collider> collider;
        Ref<GameObject> object;
        bool hasBody = false;
        uint64_t serial = 0;                    // registration number; 0 for a free slot
        const GameObject* bodyOwner = nullptr;  // where a body was last found (self or an ancestor)
        uint64_t bodyVersion = 0;               // bodiesVersion_ when it was found
    };
    // Per-slot state of the current contact pass.
    struct SlotBox {
        Vec3 lo, hi;  // world AABB
        const GameObject* object = nullptr;
        uint8_t flags = 0;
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
    void PrepareBoxes();
    void FindPairs(std::vector<uint64_t>& out);
    void FindPairsBrute(std::vector<uint64_t>& out);
    bool HasBody(const GameObject& o) const;
    bool EntryHasBody(Entry& e);
    bool StillRegistered(uint32_t slot, uint64_t serial) const;
    void Deliver(const Report& r, bool start, std::vector<Ref<Component>>& scratch);
    void DeliverTo(const Report& r, bool toA, bool start, std::vector<Ref<Component>>& scratch);
    void CompactBodies();
    friend class Body;
    void BodiesChanged() { ++bodiesVersion_; }

    std::vector<Entry> entries_;  // indexed by physicsId - 1; empty slots reused
    std::vector<uint32_t> freeIds_;
    std::vector<Ref<Body>> bodies_;
    std::vector<uint64_t> contacts_;       // sorted pair keys (lowId << 32 | highId)
    std::vector<uint32_t> contactCounts_;  // per slot: contacts in contacts_ that involve it
    // scratch
    std::vector<Collider::WorldBox> boxes_;
    std::vector<uint64_t> pairs_;
    std::vector<uint64_t> cellKeys_;
    std::vector<SlotBox> slots_;
    std::vector<float> extents_;
    std::vector<uint32_t> large_;
    std::vector<CellEntry> cells_;
    std::vector<CellEntry> cellTable_;  // cell hash -> first entry of its chain (+1)
    std::vector<uint32_t> cellNext_;    // per entry: the next entry in its cell (+1)
    std::vector<uint64_t> sortTmp_;
    std::vector<Report> starts_;
    std::vector<Report> ends_;
    std::vector<Ref<Component>> deliverScratch_;
    uint64_t nextSerial_ = 0;
    uint64_t bodiesVersion_ = 1;  // changes whenever a body comes, goes, starts or stops
    bool bodiesDirty_ = false;
};

}  // namespace engine
