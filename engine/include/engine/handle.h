// References that know when their target is gone. Every object and component holds a slot in the
// life table; a Ref holds the raw address plus the slot and the count the slot stood at when the
// Ref was made, so after the target's removal the Ref answers "gone" instead of dangling. Never
// keep a raw pointer across frames: keep a Ref.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace engine {

namespace detail {
// The life table: by slot, how many holders the slot has outlived. A holder's end moves its slot's
// count on, and the slot goes to the next object or component made on that thread. The table is
// the process's, in chunks that stay until it ends, so asking about a target long gone reads
// memory that is still there. Slot 0 is never handed out and stands at 0 for good: a Ref that
// watches nothing has it, with a count of 1.
constexpr uint32_t kLifeChunkBits = 14;
constexpr uint32_t kLifeChunkSize = 1u << kLifeChunkBits;
constexpr uint32_t kLifeChunkCount = 1u << 10;
struct LifeChunk {
    std::atomic<uint32_t> generation[kLifeChunkSize];
};
extern std::atomic<LifeChunk*> gLifeChunks[kLifeChunkCount];
inline uint32_t LifeGeneration(uint32_t slot) {
    const LifeChunk* chunk = gLifeChunks[slot >> kLifeChunkBits].load(std::memory_order_relaxed);
    return chunk->generation[slot & (kLifeChunkSize - 1)].load(std::memory_order_relaxed);
}
}  // namespace detail

class Lifetime {
  public:
    Lifetime();
    Lifetime(const Lifetime&) = delete;
    Lifetime& operator=(const Lifetime&) = delete;
    // Every Ref to this object answers "gone" from here on (the subclass's own destructor has run by
    // then, so during it the object is still found).
    virtual ~Lifetime();

  private:
    template <class>
    friend class Ref;
    uint32_t lifeSlot_;
};

template <class T>
class Ref {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) : ptr_(target) {
        if (target) {
            slot_ = static_cast<const Lifetime*>(target)->lifeSlot_;
            generation_ = detail::LifeGeneration(slot_);
        }
    }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : Ref(other.get()) {}
    Ref(const Ref&) = default;
    Ref& operator=(const Ref&) = default;
    // A Ref moved from keeps its address but watches nothing, so it answers "gone".
    Ref(Ref&& o) noexcept : ptr_(o.ptr_), slot_(o.slot_), generation_(o.generation_) { o.Unwatch(); }
    Ref& operator=(Ref&& o) noexcept {
        ptr_ = o.ptr_;
        slot_ = o.slot_;
        generation_ = o.generation_;
        if (&o != this) o.Unwatch();
        return *this;
    }

    // The target, or nullptr once it has been removed.
    T* get() const { return (ptr_ && detail::LifeGeneration(slot_) == generation_) ? ptr_ : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool Alive() const { return get() != nullptr; }
    void Reset() {
        ptr_ = nullptr;
        Unwatch();
    }

    // Identity compares the address the Ref was made from, alive or not.
    bool operator==(const Ref& o) const { return ptr_ == o.ptr_; }
    bool operator==(const T* p) const { return ptr_ == p; }
    T* Address() const { return ptr_; }

  private:
    void Unwatch() {
        slot_ = 0;
        generation_ = 1;
    }
    T* ptr_ = nullptr;
    uint32_t slot_ = 0;
    uint32_t generation_ = 0;
};

}  // namespace engine
