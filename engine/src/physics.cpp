#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "engine/portable.h"
#include "engine/scene.h"
#include "physics_world.h"

namespace engine {

namespace {

// Slot flags of the current contact pass.
constexpr uint8_t kValid = 1;    // registered, alive and with a finite box
constexpr uint8_t kBody = 2;     // a body sits on the object or an ancestor
constexpr uint8_t kAligned = 4;  // the box's axes are exactly the world axes: its AABB is the box
constexpr uint8_t kLarge = 8;    // too big for the grid: tested against everything by AABB

// Up to this many volumes the contact search keeps the pairs near one another from step to step
// instead of laying out the grid.
constexpr size_t kFewUpTo = 24;

// A body's box may move this share of its longest side every way before its near pairs are looked
// for again. Wider rooms are left less often but hold more pairs to test each step.
constexpr float kRoomMargin = 0.25f;

// A box covering more grid cells than this is kept out of the grid.
constexpr uint64_t kMaxCellsPerBox = 64;

// Grid coordinates are packed 21 bits per axis. Far-away boxes clamp to the border cells, which
// only makes those cells crowded; the pair test never depends on the packing being exact.
constexpr int32_t kCoordLimit = (1 << 20) - 1;

// floor(v / cell), clamped to the packed range. Only finite boxes reach the grid.
inline int32_t CellCoord(float v, float invCell) {
    const float c =
        std::min(std::max(v * invCell, -static_cast<float>(kCoordLimit)), static_cast<float>(kCoordLimit));
    const int32_t i = static_cast<int32_t>(c);
    return i - (c < static_cast<float>(i) ? 1 : 0);
}

// A 32-bit hash of a grid cell. Distinct cells may share one: the grid then merely tests a few
// more pairs and may meet a pair twice, which the final sort removes.
inline uint32_t CellHash(int32_t x, int32_t y, int32_t z) {
    constexpr int64_t bias = int64_t{1} << 20;
    const uint64_t k = (static_cast<uint64_t>(x + bias) << 42) | (static_cast<uint64_t>(y + bias) << 21) |
                       static_cast<uint64_t>(z + bias);
    return static_cast<uint32_t>((k * 0x9E3779B97F4A7C15ull) >> 32);
}

// Rotation of a vector by a unit quaternion, as Quat::Rotate, kept inline for the per-step loops.
inline Vec3 RotateBy(const Quat& q, Vec3 v) {
    if (q.w == 1 && q.x == 0 && q.y == 0 && q.z == 0) return v;
    const Vec3 u{q.x, q.y, q.z};
    const Vec3 t = Cross(u, v) * 2.0f;
    return v + t * q.w + Cross(u, t);
}

inline bool IsIdentity(const Quat& q) {
    return q.w == 1 && q.x == 0 && q.y == 0 && q.z == 0;
}

uint64_t PairKey(uint32_t slotA, uint32_t slotB) {
    uint64_t a = slotA + 1, b = slotB + 1;  // physics ids
    return a < b ? (a << 32 | b) : (b << 32 | a);
}

bool AabbOverlap(const Vec3& alo, const Vec3& ahi, const Vec3& blo, const Vec3& bhi) {
    return alo.x <= bhi.x && blo.x <= ahi.x && alo.y <= bhi.y && blo.y <= ahi.y && alo.z <= bhi.z &&
           blo.z <= ahi.z;
}

// Every coordinate of both finite: x * 0 is 0 for a finite x and NaN for an infinite or NaN one,
// and a NaN stays NaN through the sum.
bool BothFinite(const Vec3& a, const Vec3& b) {
    return ((a.x * 0.0f + a.y * 0.0f) + (a.z * 0.0f + b.x * 0.0f)) + (b.y * 0.0f + b.z * 0.0f) == 0.0f;
}

// Numbers compared bit for bit, as a cache of float results needs (a NaN matches itself and 0 does
// not match -0), read eight or four bytes at a time.
static_assert(sizeof(Vec3) == 12 && sizeof(Quat) == 16);
inline uint64_t Bytes8(const void* p) {
    uint64_t u;
    std::memcpy(&u, p, sizeof u);
    return u;
}
inline uint32_t Bytes4(const void* p) {
    uint32_t u;
    std::memcpy(&u, p, sizeof u);
    return u;
}
// The second half of a rotation's bytes (y and z).
inline uint64_t Back8(const Quat& q) {
    return Bytes8(reinterpret_cast<const unsigned char*>(&q) + 8);
}

// The identity rotation, bit for bit (a -0 is left to the longer way, which gives the same box).
inline bool IsIdentityBits(const Quat& q) {
    constexpr Quat one = Quat::Identity();
    return ((Bytes8(&q) ^ Bytes8(&one)) | Back8(q)) == 0;
}

// The same keys in the same order. A step's few contacts are compared in place: a call to memcmp
// costs more than the comparison.
bool SameKeys(const std::vector<uint64_t>& a, const std::vector<uint64_t>& b) {
    const size_t n = a.size();
    if (n != b.size()) return false;
    for (size_t i = 0; i < n; ++i)
        if (a[i] != b[i]) return false;
    return true;
}

// LSD radix sort of 64-bit keys, skipping the bytes every key shares (pair keys use few of them).
void RadixSort(std::vector<uint64_t>& v, std::vector<uint64_t>& tmp) {
    const size_t n = v.size();
    if (n < 256) {
        std::sort(v.begin(), v.end());
        return;
    }
    uint32_t hist[8][256];
    std::memset(hist, 0, sizeof hist);
    for (uint64_t k : v)
        for (int b = 0; b < 8; ++b) ++hist[b][(k >> (8 * b)) & 0xff];
    tmp.resize(n);
    uint64_t* src = v.data();
    uint64_t* dst = tmp.data();
    for (int b = 0; b < 8; ++b) {
        uint32_t* h = hist[b];
        if (h[(src[0] >> (8 * b)) & 0xff] == n) continue;  // every key has the same byte here
        uint32_t sum = 0;
        for (int i = 0; i < 256; ++i) {
            uint32_t c = h[i];
            h[i] = sum;
            sum += c;
        }
        for (size_t i = 0; i < n; ++i) dst[h[(src[i] >> (8 * b)) & 0xff]++] = src[i];
        std::swap(src, dst);
    }
    if (src != v.data()) std::memcpy(v.data(), src, n * sizeof(uint64_t));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Collider and Body

void Collider::Register() {
    if (physicsId_ != 0 || !isActiveAndEnabled()) return;
    scene().physics().AddCollider(*this);
}

void Collider::OnCreate() {
    Register();
}
void Collider::OnActivated() {
    Register();
}

void Collider::OnDeactivated() {
    if (world_) world_->RemoveCollider(*this);
}

Collider::~Collider() {
    if (world_) world_->RemoveCollider(*this);
}

Collider::WorldBox Collider::ComputeWorldBox() const {
    // One walk up the parents gathers what position(), rotation() and lossyScale() each walk for.
    Vec3 p = center;
    Quat r = Quat::Identity();
    Vec3 s{1, 1, 1};
    for (const GameObject* g = &gameObject(); g; g = g->transform.parent()) {
        const Transform& t = g->transform;
        p = t.localPosition + RotateBy(t.localRotation, Scale(t.localScale, p));
        if (!IsIdentity(t.localRotation)) r = IsIdentity(r) ? t.localRotation : t.localRotation * r;
        s = Scale(t.localScale, s);
    }
    WorldBox b;
    b.center = p;
    if (IsIdentity(r)) {
        b.axis[0] = {1, 0, 0};
        b.axis[1] = {0, 1, 0};
        b.axis[2] = {0, 0, 1};
    } else {
        b.axis[0] = RotateBy(r, Vec3{1, 0, 0});
        b.axis[1] = RotateBy(r, Vec3{0, 1, 0});
        b.axis[2] = RotateBy(r, Vec3{0, 0, 1});
    }
    b.half = {std::fabs(size.x * s.x) * 0.5f, std::fabs(size.y * s.y) * 0.5f, std::fabs(size.z * s.z) * 0.5f};
    return b;
}

void Body::OnCreate() {
    if (!world_) scene().physics().AddBody(*this);
}

void Body::OnActivated() {
    moving_ = true;
    if (world_) world_->BodiesChanged();
}

void Body::OnDeactivated() {
    moving_ = false;
    if (world_) world_->BodiesChanged();
}

Body::~Body() {
    if (world_) world_->RemoveBody(*this);
}

// ---------------------------------------------------------------------------------------------
// Registration

PhysicsWorld::PhysicsWorld(Scene& /*scene*/) {
    // Room for a game's worth of contacts and reports from the start, so a step rarely grows a list.
    constexpr size_t kRoom = 64;
    contacts_.reserve(kRoom);
    pairs_.reserve(kRoom);
    starts_.reserve(kRoom);
    ends_.reserve(kRoom);
    deliverScratch_.reserve(16);
    large_.reserve(kRoom);
    valid_.reserve(kRoom);
    validBodies_.reserve(kRoom);
    near_.reserve(kRoom);
    leftRoom_.reserve(kFewUpTo);
}

PhysicsWorld::~PhysicsWorld() {
    // Volumes and bodies outliving the world must not call back into it.
    for (Entry& e : entries_)
        if (Collider* c = e.collider.get(); c && c->world_ == this) {
            c->world_ = nullptr;
            c->physicsId_ = 0;
        }
    for (Ref<Body>& r : bodies_)
        if (Body* b = r.get(); b && b->world_ == this) b->world_ = nullptr;
}

void PhysicsWorld::AddCollider(Collider& c) {
    if (c.world_ == this && c.physicsId_ != 0) return;
    if (c.world_) c.world_->RemoveCollider(c);
    uint32_t slot;
    if (!freeIds_.empty()) {
        slot = freeIds_.back();
        freeIds_.pop_back();
    } else {
        slot = static_cast<uint32_t>(entries_.size());
        entries_.emplace_back();
        contactCounts_.push_back(0);
        slots_.emplace_back();
        rooms_.emplace_back();
        boxes_.emplace_back();
        keys_.emplace_back();
    }
    live_.insert(std::lower_bound(live_.begin(), live_.end(), slot), slot);
    listsStale_ = true;
    Entry& e = entries_[slot];
    e.collider = Ref<Collider>(&c);
    e.object = Ref<GameObject>(&c.gameObject());
    e.serial = ++nextSerial_;
    contactCounts_[slot] = 0;
    e.bodyOwner = nullptr;
    e.bodyVersion = 0;
    slots_[slot] = SlotBox{};
    slots_[slot].object = &c.gameObject();
    slots_[slot].collider = &c;
    carriedStale_ = true;
    c.physicsId_ = slot + 1;
    c.world_ = this;
}

void PhysicsWorld::RemoveCollider(Collider& c) {
    if (c.world_ != this || c.physicsId_ == 0) return;
    const uint32_t id = c.physicsId_;
    const uint32_t slot = id - 1;
    if (contactCounts_[slot] > 0) {
        // The contacts end here without reports; partners lose their count of them.
        auto gone = [&](uint64_t key) {
            uint32_t lo = static_cast<uint32_t>(key >> 32), hi = static_cast<uint32_t>(key);
            if (lo != id && hi != id) return false;
            uint32_t other = (lo == id ? hi : lo) - 1;
            if (contactCounts_[other] > 0) --contactCounts_[other];
            return true;
        };
        contacts_.erase(std::remove_if(contacts_.begin(), contacts_.end(), gone), contacts_.end());
    }
    entries_[slot] = Entry{};
    slots_[slot] = SlotBox{};
    live_.erase(std::lower_bound(live_.begin(), live_.end(), slot));
    listsStale_ = true;
    carriedStale_ = true;  // the count of carried volumes
    freeIds_.push_back(slot);
    c.physicsId_ = 0;
    c.world_ = nullptr;
}

void PhysicsWorld::AddBody(Body& b) {
    if (b.world_ == this) return;
    b.slot_ = static_cast<uint32_t>(bodies_.size());
    bodies_.emplace_back(&b);
    b.world_ = this;
    b.moving_ = b.isActiveAndEnabled();
    BodiesChanged();
}

void PhysicsWorld::RemoveBody(Body& b) {
    if (b.world_ != this) return;
    if (b.slot_ < bodies_.size() && bodies_[b.slot_] == &b) bodies_[b.slot_].Reset();
    b.world_ = nullptr;
    bodiesDirty_ = true;
    BodiesChanged();
}

void PhysicsWorld::CompactBodies() {
    size_t out = 0;
    for (size_t i = 0; i < bodies_.size(); ++i) {
        Body* b = bodies_[i].get();
        if (!b || b->world_ != this) continue;
        b->slot_ = static_cast<uint32_t>(out);
        if (out != i) bodies_[out] = bodies_[i];
        ++out;
    }
    bodies_.resize(out);
    bodiesDirty_ = false;
}

bool PhysicsWorld::Touching(const Collider& a, const Collider& b) const {
    if (a.world_ != this || b.world_ != this || a.physicsId_ == 0 || b.physicsId_ == 0) return false;
    return std::binary_search(contacts_.begin(), contacts_.end(),
                              PairKey(a.physicsId_ - 1, b.physicsId_ - 1));
}

// ---------------------------------------------------------------------------------------------
// Bodies

bool PhysicsWorld::EntryHasBody(Entry& e) {
    // While no body has come, gone, started or stopped and no object has changed its parent, the
    // answer found last time holds.
    if (e.bodyVersion == bodiesVersion_) return e.bodyOwner != nullptr;
    const GameObject* obj = e.object.Address();
    e.bodyOwner = nullptr;
    e.bodyVersion = bodiesVersion_;
    for (const GameObject* g = obj; g; g = g->transform.parent())
        if (g->FindComponent<Body>([&](const Body& b) { return b.world_ == this && b.moving_; })) {
            e.bodyOwner = g;
            return true;
        }
    return false;
}

// ---------------------------------------------------------------------------------------------
// Narrow phase: separating axis test of two oriented boxes (the 3 + 3 face axes and the 9 edge
// cross products). Touching counts as overlapping. The small epsilon on the absolute rotation terms
// keeps nearly parallel edges, whose cross product is almost zero, from inventing a separation.

namespace {

// The separating axis test's numbers for one pair of boxes: R[i][j] = a's axis i · b's axis j, AR its
// absolute value (plus the epsilon), t the centres' offset in a's axes. Each test below is written
// out for its constant indices, so that the fifteen of them run without loops or index tables.
struct Sat {
    float R[3][3], AR[3][3], t[3], ha[3], hb[3];

    // Written as !(dist <= reach) so that a NaN anywhere reads as "apart".
    template <int i>
    bool ApartOnA() const {
        const float ra = ha[i];
        const float rb = hb[0] * AR[i][0] + hb[1] * AR[i][1] + hb[2] * AR[i][2];
        return !(std::fabs(t[i]) <= ra + rb);
    }
    template <int j>
    bool ApartOnB() const {
        const float ra = ha[0] * AR[0][j] + ha[1] * AR[1][j] + ha[2] * AR[2][j];
        const float rb = hb[j];
        const float dist = t[0] * R[0][j] + t[1] * R[1][j] + t[2] * R[2][j];
        return !(std::fabs(dist) <= ra + rb);
    }
    // Axis a_i × b_j.
    template <int i, int j>
    bool ApartOnEdges() const {
        constexpr int i1 = (i + 1) % 3, i2 = (i + 2) % 3, j1 = (j + 1) % 3, j2 = (j + 2) % 3;
        const float ra = ha[i1] * AR[i2][j] + ha[i2] * AR[i1][j];
        const float rb = hb[j1] * AR[i][j2] + hb[j2] * AR[i][j1];
        const float dist = t[i2] * R[i1][j] - t[i1] * R[i2][j];
        return !(std::fabs(dist) <= ra + rb);
    }
};

}  // namespace

namespace {

constexpr float kSatEps = 1e-6f;

// The rest of a pair's numbers once R and t are in: the absolute rotation terms and the sizes.
inline void FinishSat(Sat& s, const Collider::WorldBox& a, const Collider::WorldBox& b) {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) s.AR[i][j] = std::fabs(s.R[i][j]) + kSatEps;
    s.ha[0] = a.half.x;
    s.ha[1] = a.half.y;
    s.ha[2] = a.half.z;
    s.hb[0] = b.half.x;
    s.hb[1] = b.half.y;
    s.hb[2] = b.half.z;
}

// The face axes of a, then of b, then the edge axes, in that order.
inline bool Apart(const Sat& s) {
    return s.ApartOnA<0>() || s.ApartOnA<1>() || s.ApartOnA<2>() || s.ApartOnB<0>() || s.ApartOnB<1>() ||
           s.ApartOnB<2>() || s.ApartOnEdges<0, 0>() || s.ApartOnEdges<0, 1>() || s.ApartOnEdges<0, 2>() ||
           s.ApartOnEdges<1, 0>() || s.ApartOnEdges<1, 1>() || s.ApartOnEdges<1, 2>() ||
           s.ApartOnEdges<2, 0>() || s.ApartOnEdges<2, 1>() || s.ApartOnEdges<2, 2>();
}

inline float Along(const Vec3& v, int k) {
    return k == 0 ? v.x : (k == 1 ? v.y : v.z);
}

}  // namespace

bool PhysicsWorld::Overlap(const Collider::WorldBox& a, const Collider::WorldBox& b) {
    Sat s;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) s.R[i][j] = Dot(a.axis[i], b.axis[j]);
    const Vec3 d = b.center - a.center;
    s.t[0] = Dot(d, a.axis[0]);
    s.t[1] = Dot(d, a.axis[1]);
    s.t[2] = Dot(d, a.axis[2]);
    FinishSat(s, a, b);
    return !Apart(s);
}

namespace {

// Four floats worked on together, of which three are used: the fourth lane holds whatever is
// cheapest and is never read. Each lane does the operations one test of the scalar Apart does, in
// the same order, so each gives the same answer; only the order the tests are asked in differs,
// which the answer does not depend on.
using Lanes = float __attribute__((vector_size(16)));
using LaneMask = int32_t __attribute__((vector_size(16)));

inline Lanes Splat(float v) {
    return Lanes{v, v, v, v};
}
// The sign bit cleared, as fabs does.
inline Lanes Abs(Lanes v) {
    return reinterpret_cast<Lanes>(reinterpret_cast<LaneMask>(v) & 0x7fffffff);
}
// Lane j takes lane (j + 1) % 3 or (j + 2) % 3.
inline Lanes Next(Lanes v) {
    return Lanes{v[1], v[2], v[0], v[0]};
}
inline Lanes After(Lanes v) {
    return Lanes{v[2], v[0], v[1], v[1]};
}
// The lanes that are apart: !(|dist| <= reach), so a NaN reads as apart.
inline LaneMask ApartLanes(Lanes dist, Lanes reach) {
    return ~(Abs(dist) <= reach);
}

// Apart, all fifteen axes at once, from R's rows (lane j of row i is R[i][j]) and t.
bool ApartAll(const Lanes row[3], Lanes t, Lanes ha, Lanes hb) {
    Lanes col[3];  // lane i of column j is R[i][j]
    for (int j = 0; j < 3; ++j) col[j] = Lanes{row[0][j], row[1][j], row[2][j], row[2][j]};
    const Lanes eps = Splat(kSatEps);
    const Lanes arRow[3] = {Abs(row[0]) + eps, Abs(row[1]) + eps, Abs(row[2]) + eps};
    const Lanes arCol[3] = {Abs(col[0]) + eps, Abs(col[1]) + eps, Abs(col[2]) + eps};
    // a's faces, lane i.
    LaneMask apart =
        ApartLanes(t, ha + (Splat(hb[0]) * arCol[0] + Splat(hb[1]) * arCol[1] + Splat(hb[2]) * arCol[2]));
    // b's faces, lane j.
    const Lanes raB = Splat(ha[0]) * arRow[0] + Splat(ha[1]) * arRow[1] + Splat(ha[2]) * arRow[2];
    const Lanes distB = Splat(t[0]) * row[0] + Splat(t[1]) * row[1] + Splat(t[2]) * row[2];
    apart |= ApartLanes(distB, raB + hb);
    // The edges a_i x b_j, lane j, for i and the next two after it.
    const Lanes hbNext = Next(hb), hbAfter = After(hb);
    auto edges = [&](int i, int i1, int i2) {
        const Lanes ra = Splat(ha[i1]) * arRow[i2] + Splat(ha[i2]) * arRow[i1];
        const Lanes rb = hbNext * After(arRow[i]) + hbAfter * Next(arRow[i]);
        const Lanes dist = Splat(t[i2]) * row[i1] - Splat(t[i1]) * row[i2];
        return ApartLanes(dist, ra + rb);
    };
    apart |= edges(0, 1, 2) | edges(1, 2, 0) | edges(2, 0, 1);
    return (apart[0] | apart[1] | apart[2]) != 0;
}

inline Lanes LanesOf(const Vec3& v) {
    return Lanes{v.x, v.y, v.z, v.z};
}

}  // namespace

// A box along the world axes has the axes (1, 0, 0), (0, 1, 0) and (0, 0, 1), their zeros perhaps
// -0. A dot product with one of them is the other vector's component plus products that are zero
// (all vectors here are finite: a valid box's are), so it is that component, bar the sign of a
// zero result. No test tells the two apart: each compares an absolute value, and a zero of either
// sign leaves every sum and product it enters the same, again bar the sign of a zero. So Overlap
// gives the same answer, the component taken for each of the nine or twelve dot products.
bool PhysicsWorld::OverlapOneAligned(const Collider::WorldBox& a, const Collider::WorldBox& b,
                                     bool aAligned) {
    const Vec3 d = b.center - a.center;
    Lanes row[3];
    Lanes t;
    if (aAligned) {
        // R[i][j] is component i of b's axis j.
        for (int i = 0; i < 3; ++i)
            row[i] =
                Lanes{Along(b.axis[0], i), Along(b.axis[1], i), Along(b.axis[2], i), Along(b.axis[2], i)};
        t = LanesOf(d);
    } else {
        // R[i][j] is component j of a's axis i.
        for (int i = 0; i < 3; ++i) row[i] = LanesOf(a.axis[i]);
        const float t2 = Dot(d, a.axis[2]);
        t = Lanes{Dot(d, a.axis[0]), Dot(d, a.axis[1]), t2, t2};
    }
    return !ApartAll(row, t, LanesOf(a.half), LanesOf(b.half));
}

inline bool PhysicsWorld::BoxesOverlap(uint32_t i, uint32_t j) const {
    const uint8_t fi = slots_[i].flags, fj = slots_[j].flags;
    if (fi & fj & kAligned) return true;  // the world boxes are their bounds, which overlap
    if ((fi | fj) & kAligned) return OverlapOneAligned(boxes_[i], boxes_[j], (fi & kAligned) != 0);
    return Overlap(boxes_[i], boxes_[j]);
}

// ---------------------------------------------------------------------------------------------
// Broad phase

// The object's own pose and the volume are compared in one go, their bits XORed and ORed rather
// than a branch per number: most kept volumes are top-level hit boxes, done after that. A kept key
// holds at least the volume's own object.
inline bool PhysicsWorld::KeyHolds(const BoxKey& k, const Collider& c, const GameObject& object) {
    auto differs = [](const Pose& p, const Transform& t) {
        return (Bytes8(&p.position) ^ Bytes8(&t.localPosition)) |
               (Bytes4(&p.position.z) ^ Bytes4(&t.localPosition.z)) |
               (Bytes8(&p.rotation) ^ Bytes8(&t.localRotation)) |
               (Back8(p.rotation) ^ Back8(t.localRotation)) | (Bytes8(&p.scale) ^ Bytes8(&t.localScale)) |
               (Bytes4(&p.scale.z) ^ Bytes4(&t.localScale.z));
    };
    const Transform& own = object.transform;
    const uint64_t diff = differs(k.pose[0], own) | (Bytes8(&k.center) ^ Bytes8(&c.center)) |
                          (Bytes4(&k.center.z) ^ Bytes4(&c.center.z)) | (Bytes8(&k.size) ^ Bytes8(&c.size)) |
                          (Bytes4(&k.size.z) ^ Bytes4(&c.size.z));
    const GameObject* g = own.parent();
    if (diff != 0) return false;
    // The parents above, as many as there were, each as it was.
    for (int level = 1; level < k.levels; ++level, g = g->transform.parent())
        if (!g || differs(k.pose[level], g->transform) != 0) return false;
    return !g;
}

// A top-level box that is not turned (most of a crowd, the hit boxes): ComputeWorldBox's one step.
inline void PhysicsWorld::TopLevelBox(uint32_t slot, const Collider& c) {
    const Transform& t = c.gameObject().transform;
    Collider::WorldBox& b = boxes_[slot];
    SlotBox& s = slots_[slot];
    b.center = t.localPosition + Scale(t.localScale, c.center);
    b.half = {std::fabs(c.size.x * t.localScale.x) * 0.5f, std::fabs(c.size.y * t.localScale.y) * 0.5f,
              std::fabs(c.size.z * t.localScale.z) * 0.5f};
    if (!s.worldAxes) {
        b.axis[0] = {1, 0, 0};
        b.axis[1] = {0, 1, 0};
        b.axis[2] = {0, 0, 1};
        s.worldAxes = true;
    }
    s.lo = b.center - b.half;
    s.hi = b.center + b.half;
}

void PhysicsWorld::RefreshBox(uint32_t slot, const Collider& c) {
    SlotBox& s = slots_[slot];
    BoxKey& k = keys_[slot];
    const Transform& top = c.gameObject().transform;
    if (!top.parent() && IsIdentityBits(top.localRotation)) {
        TopLevelBox(slot, c);
        // A broken transform touches nothing.
        k.flags = BothFinite(s.lo, s.hi) ? kValid | kAligned : 0;
    } else {
        Collider::WorldBox& b = boxes_[slot];
        b = c.ComputeWorldBox();
        s.worldAxes = false;
        const bool aligned =
            b.axis[0] == Vec3{1, 0, 0} && b.axis[1] == Vec3{0, 1, 0} && b.axis[2] == Vec3{0, 0, 1};
        Vec3 ext = b.half;  // an aligned box's reach along each world axis
        if (!aligned) {
            ext.x = std::fabs(b.axis[0].x) * b.half.x + std::fabs(b.axis[1].x) * b.half.y +
                    std::fabs(b.axis[2].x) * b.half.z;
            ext.y = std::fabs(b.axis[0].y) * b.half.x + std::fabs(b.axis[1].y) * b.half.y +
                    std::fabs(b.axis[2].y) * b.half.z;
            ext.z = std::fabs(b.axis[0].z) * b.half.x + std::fabs(b.axis[1].z) * b.half.y +
                    std::fabs(b.axis[2].z) * b.half.z;
        }
        s.lo = b.center - ext;
        s.hi = b.center + ext;
        k.flags = BothFinite(s.lo, s.hi) ? static_cast<uint8_t>(kValid | (aligned ? kAligned : 0)) : 0;
    }

    // Remember what the box came from, unless the chain is too deep to hold.
    s.kept = false;
    int level = 0;
    for (const GameObject* g = &c.gameObject(); g; g = g->transform.parent(), ++level) {
        if (level == kKeyLevels) return;
        const Transform& t = g->transform;
        k.pose[level] = Pose{t.localPosition, t.localRotation, t.localScale};
    }
    k.center = c.center;
    k.size = c.size;
    k.levels = static_cast<uint8_t>(level);
    s.kept = true;
}

void PhysicsWorld::FindCarried() {
    // Which volumes a body carries changes only when a body comes, goes, starts or stops, an object
    // changes parents or a volume comes or goes.
    if (!carriedStale_ && carriedVersion_ == bodiesVersion_) return;
    uint32_t count = 0;
    for (const uint32_t i : live_) {
        const bool carried = EntryHasBody(entries_[i]);
        slots_[i].carried = carried;
        count += carried ? 1 : 0;
    }
    carriedCount_ = count;
    carriedVersion_ = bodiesVersion_;
    carriedStale_ = false;
}

void PhysicsWorld::PrepareBoxes(Search search) {
    // The lists of valid volumes change only when a volume comes or goes or one's validity or body
    // changes: then they are made again, in slot order.
    bool listsChanged = listsStale_;
    const bool watchRooms = search == Search::kNear;
    leftRoom_.clear();
    uint8_t flagsChanged = 0;
    for (const uint32_t i : live_) {
        SlotBox& s = slots_[i];
        // A registered volume is alive: it leaves the world in its destructor.
        const Collider& c = *s.collider;
        const Transform& t = s.object->transform;
        uint8_t flags;
        if ((s.flags & kBody) && !t.parent() && IsIdentityBits(t.localRotation)) {
            // Carried by a body: it moves most steps, so its box is sooner worked out again than
            // compared with what it came from.
            TopLevelBox(i, c);
            s.kept = false;
            if (watchRooms && InRoom(s, rooms_[i])) {
                flags = kValid | kAligned;  // inside a room, which is finite, so finite itself
            } else {
                flags = BothFinite(s.lo, s.hi) ? kValid | kAligned : 0;  // a broken transform touches nothing
                if (watchRooms) leftRoom_.push_back(i);
            }
        } else {
            // Kept while nothing it comes from has changed: a volume standing still is only compared.
            if (!s.kept || !KeyHolds(keys_[i], c, *s.object)) {
                RefreshBox(i, c);
                if (watchRooms && !InRoom(s, rooms_[i])) leftRoom_.push_back(i);
            }
            flags = keys_[i].flags;
        }
        if ((flags & kValid) && s.carried) flags |= kBody;
        flagsChanged |= s.flags ^ flags;
        s.flags = flags;
    }
    listsChanged |= (flagsChanged & (kValid | kBody)) != 0;
    const bool listValid = search != Search::kGrid;
    listsStale_ = !listValid;  // the grid search keeps no lists
    if (!listValid || !listsChanged) return;
    nearStale_ = true;  // the near pairs are of the lists as they were
    valid_.clear();
    validBodies_.clear();
    for (const uint32_t i : live_) {
        const uint8_t flags = slots_[i].flags;
        if (!(flags & kValid)) continue;
        valid_.push_back(i);
        if (flags & kBody) validBodies_.push_back(i);
    }
}

void PhysicsWorld::FindPairsBrute(std::vector<uint64_t>& out) {
    out.clear();
    // Every pair with a body on at least one side, each once: a body's volume against all the
    // volumes after it, any other volume against the bodies' volumes after it. Both lists are in
    // slot order, so the keys come out sorted.
    const SlotBox* slots = slots_.data();
    auto test = [&](uint32_t i, const SlotBox& a, uint32_t j) {
        const SlotBox& b = slots[j];
        if (a.object == b.object || !AabbOverlap(a.lo, a.hi, b.lo, b.hi)) return;
        if (!BoxesOverlap(i, j)) return;
        out.push_back(PairKey(i, j));
    };
    const uint32_t* valid = valid_.data();
    const uint32_t* bodies = validBodies_.data();
    const size_t m = valid_.size();
    const size_t bodyCount = validBodies_.size();
    size_t laterBody = 0;  // the first of the bodies' volumes after the volume at hand
    for (size_t x = 0; x < m; ++x) {
        const uint32_t i = valid[x];
        const SlotBox& a = slots[i];
        if (a.flags & kBody) {
            for (size_t y = x + 1; y < m; ++y) test(i, a, valid[y]);
        } else {
            while (laterBody < bodyCount && bodies[laterBody] < i) ++laterBody;
            for (size_t y = laterBody; y < bodyCount; ++y) test(i, a, bodies[y]);
        }
    }
}

// The few volumes of a game scene mostly stand still, and the bodies among them walk a little each
// step. Each valid box has a room around it (OpenRoom), and the near pairs are the pairs whose rooms
// overlap: while every box stays inside its room, no pair outside them can touch. A step then tests
// the near pairs alone, and looks for new ones only around a box that left its room.

// A box worked out as centre ± half size (TopLevelBox) has its near corner at or below its far
// one, or NaN in them: inside a room, which is finite (OpenRoom), it is finite too.
inline bool PhysicsWorld::InRoom(const SlotBox& s, const Room& r) {
    return r.lo.x <= s.lo.x && r.lo.y <= s.lo.y && r.lo.z <= s.lo.z && s.hi.x <= r.hi.x && s.hi.y <= r.hi.y &&
           s.hi.z <= r.hi.z;
}

inline void PhysicsWorld::OpenRoom(const SlotBox& s, Room& r) {
    if (!(s.flags & kBody)) {
        r = Room{s.lo, s.hi};  // standing still, as most such boxes do: any change moves it out
        return;
    }
    const Vec3 d = s.hi - s.lo;
    const float m = kRoomMargin * std::max(d.x, std::max(d.y, d.z));
    r = Room{s.lo - Vec3{m, m, m}, s.hi + Vec3{m, m, m}};
    if (!BothFinite(r.lo, r.hi))
        r = Room{s.lo, s.hi};  // a box too vast to grow: its own, finite as it is valid
}

void PhysicsWorld::SeekNearPairs(uint32_t slot) {
    const SlotBox* slots = slots_.data();
    Room* rooms = rooms_.data();
    const SlotBox& a = slots[slot];
    const Room& ra = rooms[slot];
    OpenRoom(a, rooms[slot]);
    const uint64_t id = slot + 1;
    near_.erase(std::remove_if(near_.begin(), near_.end(),
                               [id](uint64_t key) { return (key >> 32) == id || (key & 0xffffffffu) == id; }),
                near_.end());
    for (const uint32_t j : valid_) {
        const SlotBox& b = slots[j];
        // The slot itself has the same object.
        if (!((a.flags | b.flags) & kBody) || a.object == b.object) continue;
        if (!AabbOverlap(ra.lo, ra.hi, rooms[j].lo, rooms[j].hi)) continue;
        const uint64_t key = PairKey(slot, j);
        near_.insert(std::upper_bound(near_.begin(), near_.end(), key), key);
    }
}

void PhysicsWorld::FindPairsNear(std::vector<uint64_t>& out) {
    out.clear();
    const SlotBox* slots = slots_.data();
    Room* rooms = rooms_.data();
    const uint32_t* valid = valid_.data();
    const size_t m = valid_.size();
    if (nearStale_) {
        // Every pair afresh, in key order: valid_ is in slot order.
        near_.clear();
        for (size_t x = 0; x < m; ++x) OpenRoom(slots[valid[x]], rooms[valid[x]]);
        for (size_t x = 0; x < m; ++x) {
            const SlotBox& a = slots[valid[x]];
            const Room& ra = rooms[valid[x]];
            for (size_t y = x + 1; y < m; ++y) {
                const SlotBox& b = slots[valid[y]];
                const Room& rb = rooms[valid[y]];
                if (!((a.flags | b.flags) & kBody) || a.object == b.object) continue;
                if (AabbOverlap(ra.lo, ra.hi, rb.lo, rb.hi)) near_.push_back(PairKey(valid[x], valid[y]));
            }
        }
        nearStale_ = false;
    } else {
        // The boxes worked out again this step that left their rooms (a box kept as it was stays).
        for (const uint32_t i : leftRoom_)
            if (slots[i].flags & kValid) SeekNearPairs(i);
    }
    // The near pairs are in key order, and so are the contacts found among them.
    for (const uint64_t key : near_) {
        const uint32_t i = static_cast<uint32_t>(key >> 32) - 1, j = static_cast<uint32_t>(key) - 1;
        const SlotBox& a = slots[i];
        const SlotBox& b = slots[j];
        if (!AabbOverlap(a.lo, a.hi, b.lo, b.hi) || !BoxesOverlap(i, j)) continue;
        out.push_back(key);
    }
}

void PhysicsWorld::FindPairs(std::vector<uint64_t>& out) {
    out.clear();
    const uint32_t n = static_cast<uint32_t>(slots_.size());

    // Cell size from the median box: a typical box then covers one to eight cells, and a cell
    // holds few boxes unless they really crowd together.
    extents_.clear();
    for (uint32_t i = 0; i < n; ++i) {
        const SlotBox& s = slots_[i];
        if (!(s.flags & kValid)) continue;
        Vec3 d = s.hi - s.lo;
        extents_.push_back(std::max(d.x, std::max(d.y, d.z)));
    }
    if (extents_.size() < 2) return;
    auto mid = extents_.begin() + extents_.size() / 2;
    std::nth_element(extents_.begin(), mid, extents_.end());
    float cell = 3.0f * *mid;
    if (!(cell > 1e-6f)) cell = 1.0f;  // a scene of points: any cell size will do
    const float inv = 1.0f / cell;

    auto test = [&](uint32_t i, uint32_t j) -> bool {
        const SlotBox& a = slots_[i];
        const SlotBox& b = slots_[j];
        if (!((a.flags | b.flags) & kBody) || a.object == b.object) return false;
        return AabbOverlap(a.lo, a.hi, b.lo, b.hi);
    };
    auto narrow = [&](uint32_t i, uint32_t j) -> bool { return BoxesOverlap(i, j); };

    // Grid entries: one per covered cell of each ordinary box.
    large_.clear();
    cells_.clear();
    for (uint32_t i = 0; i < n; ++i) {
        SlotBox& s = slots_[i];
        if (!(s.flags & kValid)) continue;
        const int32_t x0 = CellCoord(s.lo.x, inv), x1 = CellCoord(s.hi.x, inv);
        const int32_t y0 = CellCoord(s.lo.y, inv), y1 = CellCoord(s.hi.y, inv);
        const int32_t z0 = CellCoord(s.lo.z, inv), z1 = CellCoord(s.hi.z, inv);
        const uint64_t count = static_cast<uint64_t>(x1 - x0 + 1) * static_cast<uint64_t>(y1 - y0 + 1) *
                               static_cast<uint64_t>(z1 - z0 + 1);
        if (count > kMaxCellsPerBox) {
            s.flags |= kLarge;
            large_.push_back(i);
            continue;
        }
        for (int32_t x = x0; x <= x1; ++x)
            for (int32_t y = y0; y <= y1; ++y)
                for (int32_t z = z0; z <= z1; ++z) cells_.push_back({CellHash(x, y, z), i});
    }

    // Chain the entries of each cell through an open-addressing table keyed by the cell hash
    // (distinct cells sharing a hash share a chain). cellNext_ holds the next entry + 1, and its
    // top bit marks entries that are not the head of their chain.
    constexpr uint32_t kNotHead = 0x80000000u;
    const uint32_t m = static_cast<uint32_t>(cells_.size());
    if (m >= 2) {
        size_t tableSize = 16;
        while (tableSize < size_t{m} * 2) tableSize <<= 1;
        const uint32_t mask = static_cast<uint32_t>(tableSize - 1);
        // A table slot belongs to this step only when it carries this step's stamp, so the table
        // is not cleared every step; it is when its size changes or the stamps run out.
        if (cellTable_.size() != tableSize || ++cellStamp_ == 0) {
            cellTable_.assign(tableSize, TableSlot{0, 0, 0});
            cellStamp_ = 1;
        }
        const uint32_t stamp = cellStamp_;
        cellNext_.resize(m);
        TableSlot* table = cellTable_.data();
        uint32_t* next = cellNext_.data();
        const CellEntry* cells = cells_.data();
        for (uint32_t e = 0; e < m; ++e) {
            const uint32_t h = cells[e].cell;
            uint32_t t = h & mask;
            while (table[t].stamp == stamp && table[t].cell != h) t = (t + 1) & mask;
            if (table[t].stamp != stamp) table[t] = TableSlot{h, 0, stamp};
            const uint32_t head = table[t].slot;
            next[e] = head;
            if (head) next[head - 1] |= kNotHead;
            table[t].slot = e + 1;
        }
        for (uint32_t e = 0; e < m; ++e) {
            if ((next[e] & kNotHead) || next[e] == 0) continue;  // inside a chain, or alone in its cell
            const uint32_t cellHash = cells[e].cell;
            for (uint32_t p = e + 1; p != 0; p = next[p - 1] & ~kNotHead) {
                const uint32_t sp = cells[p - 1].slot;
                for (uint32_t q = next[p - 1] & ~kNotHead; q != 0; q = next[q - 1] & ~kNotHead) {
                    const uint32_t sq = cells[q - 1].slot;
                    if (!test(sp, sq)) continue;
                    // Both boxes share every cell their overlap covers: only the cell holding the
                    // overlap's lowest corner reports the pair.
                    const SlotBox& a = slots_[sp];
                    const SlotBox& b = slots_[sq];
                    const uint32_t corner = CellHash(CellCoord(std::max(a.lo.x, b.lo.x), inv),
                                                     CellCoord(std::max(a.lo.y, b.lo.y), inv),
                                                     CellCoord(std::max(a.lo.z, b.lo.z), inv));
                    if (corner != cellHash) continue;
                    if (narrow(sp, sq)) out.push_back(PairKey(sp, sq));
                }
            }
        }
    }

    // Large boxes against everything else (and each other once).
    for (size_t k = 0; k < large_.size(); ++k) {
        const uint32_t l = large_[k];
        for (uint32_t j = 0; j < n; ++j) {
            const uint8_t f = slots_[j].flags;
            if (!(f & kValid) || j == l) continue;
            if ((f & kLarge) && j < l) continue;  // that pair was tested from j's side
            if (test(l, j) && narrow(l, j)) out.push_back(PairKey(l, j));
        }
    }

    RadixSort(out, sortTmp_);
    // Cells sharing a hash can meet a pair twice.
    out.erase(std::unique(out.begin(), out.end()), out.end());
}

// ---------------------------------------------------------------------------------------------
// The contact pass

bool PhysicsWorld::StillRegistered(uint32_t slot, uint64_t serial) const {
    return slot < entries_.size() && entries_[slot].serial == serial && entries_[slot].collider.Alive();
}

void PhysicsWorld::DeliverTo(const Report& r, bool toA, bool start, std::vector<Ref<Component>>& scratch) {
    auto bothThere = [&] {
        return StillRegistered(r.slotA, r.serialA) && StillRegistered(r.slotB, r.serialB);
    };
    if (!bothThere()) return;
    Collider* self = toA ? r.a.get() : r.b.get();
    // Components may be added or removed by the reports themselves: walk a snapshot of Refs.
    scratch.clear();
    for (const auto& comp : self->gameObject().components()) scratch.emplace_back(comp.get());
    for (const Ref<Component>& ref : scratch) {
        if (!bothThere()) return;
        Component* comp = ref.get();
        if (!comp || !comp->created()) continue;
        Collider& other = toA ? *r.b : *r.a;
        if (start)
            comp->OnContactStart(other);
        else
            comp->OnContactEnd(other);
    }
}

void PhysicsWorld::Deliver(const Report& r, bool start, std::vector<Ref<Component>>& scratch) {
    DeliverTo(r, true, start, scratch);
    DeliverTo(r, false, start, scratch);
}

void PhysicsWorld::Step(float dt) {
    if (bodiesDirty_) CompactBodies();
    // Bodies leave the list in their destructors, so the addresses in it are alive.
    const size_t bodyCount = bodies_.size();
    for (size_t i = 0; i < bodyCount; ++i) {
        Body* b = bodies_[i].Address();
        if (!b || !b->moving_ || b->velocity == Vec3{}) continue;
        Transform& t = b->transform();
        const Vec3 delta = b->velocity * dt;
        if (t.parent())
            t.Translate(delta);
        else
            t.localPosition += delta;
    }

    // A handful of volumes keeps its near pairs instead of laying out the grid; all three searches
    // find the same contacts.
    const bool few = live_.size() <= kFewUpTo;
    const Search search = useBruteForce ? Search::kAllPairs : (few ? Search::kNear : Search::kGrid);
    FindCarried();
    if (carriedCount_ == 0) {
        // No volume rides a body, so none can touch another (between waves, say): the boxes are
        // not looked at, and are looked at afresh, lists and near pairs too, once one rides again.
        pairs_.clear();
        listsStale_ = true;
        nearStale_ = true;
    } else {
        PrepareBoxes(search);
        if (search == Search::kNear) {
            FindPairsNear(pairs_);
        } else {
            nearStale_ = true;  // boxes move on unwatched
            if (useBruteForce)
                FindPairsBrute(pairs_);
            else
                FindPairs(pairs_);
        }
    }

    // Most steps find just the contacts of the step before: nothing starts or ends.
    if (SameKeys(pairs_, contacts_)) return;

    // Diff the sorted pair lists: new keys start, vanished keys end.
    std::vector<Report> starts, ends;
    starts.swap(starts_);
    ends.swap(ends_);
    starts.clear();
    ends.clear();
    auto report = [&](uint64_t key) {
        const uint32_t a = static_cast<uint32_t>(key >> 32) - 1, b = static_cast<uint32_t>(key) - 1;
        return Report{entries_[a].collider, entries_[b].collider, a, b,
                      entries_[a].serial,   entries_[b].serial};
    };
    {
        size_t i = 0, j = 0;
        while (i < pairs_.size() || j < contacts_.size()) {
            if (j == contacts_.size() || (i < pairs_.size() && pairs_[i] < contacts_[j])) {
                starts.push_back(report(pairs_[i++]));
            } else if (i == pairs_.size() || contacts_[j] < pairs_[i]) {
                ends.push_back(report(contacts_[j++]));
            } else {
                ++i;
                ++j;
            }
        }
    }
    contacts_.swap(pairs_);
    if (!starts.empty() || !ends.empty()) {
        std::fill(contactCounts_.begin(), contactCounts_.end(), 0u);
        for (uint64_t key : contacts_) {
            ++contactCounts_[static_cast<uint32_t>(key >> 32) - 1];
            ++contactCounts_[static_cast<uint32_t>(key) - 1];
        }
    }

    std::vector<Ref<Component>> scratch;
    scratch.swap(deliverScratch_);  // kept between steps; a report that steps the world again has its own
    for (const Report& r : starts) Deliver(r, true, scratch);
    for (const Report& r : ends) Deliver(r, false, scratch);
    scratch.clear();
    deliverScratch_.swap(scratch);

    starts.clear();
    ends.clear();
    starts_.swap(starts);
    ends_.swap(ends);
}

}  // namespace engine
