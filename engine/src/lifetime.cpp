// The life table behind Ref (engine/handle.h). Objects and components come and go all game long:
// taking a slot is a pop from this thread's list of free slots and ending one is a count moved on
// and a push, with no block of its own to make, watch or give back.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "engine/handle.h"

namespace engine {

namespace detail {
namespace {
// The first chunk is there from the start; its slot 0 is never handed out.
LifeChunk gFirstChunk;
}  // namespace

std::atomic<LifeChunk*> gLifeChunks[kLifeChunkCount] = {&gFirstChunk};

namespace {

// Slots go to a thread's own list in batches: from those threads that have ended gave back, else
// fresh ones.
constexpr uint32_t kBatch = 256;

struct Shared {
    std::mutex lock;
    std::vector<uint32_t> spare;  // free slots of threads that have ended
    uint32_t nextFresh = 1;       // the first slot never handed out
};
// Never destroyed: a thread may end after the process's statics have gone.
Shared& TheShared() {
    static Shared* shared = new Shared;
    return *shared;
}

// This thread's free slots. Plain values, so that reaching them from a hook is a direct read; the
// room is made (and given back when the thread ends) by FreeSlotsRoom.
thread_local uint32_t* tFree = nullptr;
thread_local uint32_t tFreeCount = 0;
thread_local uint32_t tFreeRoom = 0;
thread_local bool tThreadEnding = false;  // slots ended from here on are not used again

struct FreeSlotsRoom {
    std::vector<uint32_t> slots;
    ~FreeSlotsRoom() {
        tThreadEnding = true;
        Shared& s = TheShared();
        std::lock_guard<std::mutex> hold(s.lock);
        s.spare.insert(s.spare.end(), tFree, tFree + tFreeCount);
        tFree = nullptr;
        tFreeCount = tFreeRoom = 0;
    }
};
thread_local FreeSlotsRoom tRoom;

// Room for `n` free slots; a scene's worth from the first, so ending objects rarely grows it.
void MakeRoom(uint32_t n) {
    std::vector<uint32_t>& v = tRoom.slots;
    v.resize(std::max<size_t>({n, 2 * static_cast<size_t>(tFreeRoom), 4096}));
    tFree = v.data();
    tFreeRoom = static_cast<uint32_t>(v.size());
}

// The chunk of a slot about to be handed out for the first time (under the shared lock).
void MakeChunkFor(uint32_t slot) {
    const uint32_t chunk = slot >> kLifeChunkBits;
    if (chunk >= kLifeChunkCount) {
        std::fprintf(stderr, "wavetap: more live objects and components than the life table holds\n");
        std::abort();
    }
    if (!gLifeChunks[chunk].load(std::memory_order_relaxed))
        gLifeChunks[chunk].store(new LifeChunk{}, std::memory_order_relaxed);
}

// Fills the empty list of free slots with a batch.
void Refill() {
    if (tFreeRoom < kBatch) MakeRoom(kBatch);
    Shared& s = TheShared();
    std::lock_guard<std::mutex> hold(s.lock);
    if (!s.spare.empty()) {
        const size_t n = std::min<size_t>(kBatch, s.spare.size());
        std::copy(s.spare.end() - static_cast<long>(n), s.spare.end(), tFree);
        tFreeCount = static_cast<uint32_t>(n);
        s.spare.resize(s.spare.size() - n);
        return;
    }
    const uint32_t from = s.nextFresh;
    MakeChunkFor(from);
    // A batch stays inside its chunk; the lowest slot is taken first.
    const uint32_t to = std::min(((from >> kLifeChunkBits) + 1) << kLifeChunkBits, from + kBatch);
    s.nextFresh = to;
    tFreeCount = 0;
    for (uint32_t slot = to; slot > from; --slot) tFree[tFreeCount++] = slot - 1;
}

uint32_t TakeSlot() {
    if (tFreeCount == 0) {
        if (tThreadEnding) {
            // The thread is ending: a fresh slot, used once.
            Shared& s = TheShared();
            std::lock_guard<std::mutex> hold(s.lock);
            MakeChunkFor(s.nextFresh);
            return s.nextFresh++;
        }
        Refill();
    }
    return tFree[--tFreeCount];
}

void GiveSlot(uint32_t slot) {
    if (tFreeCount == tFreeRoom) {
        if (tThreadEnding) return;
        MakeRoom(tFreeRoom + 1);
    }
    tFree[tFreeCount++] = slot;
}

}  // namespace
}  // namespace detail

Lifetime::Lifetime() : lifeSlot_(detail::TakeSlot()) {}

Lifetime::~Lifetime() {
    using namespace detail;
    LifeChunk* chunk = gLifeChunks[lifeSlot_ >> kLifeChunkBits].load(std::memory_order_relaxed);
    std::atomic<uint32_t>& g = chunk->generation[lifeSlot_ & (kLifeChunkSize - 1)];
    g.store(g.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    GiveSlot(lifeSlot_);
}

}  // namespace engine
