#include "game/objectives/ObjectiveManager.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "engine/log.h"
#include "engine/math.h"
#include "game/profile/PlayerData.h"

namespace {

// Hands `fn` the claim flags 64 at a time, flag i as bit i % 64 of word i / 64, the bits past the
// last flag clear. Every frame compares them, so where the standard library keeps the flags in
// whole words from the first (libstdc++), the words are read as they stand; elsewhere the flags
// are gathered one by one.
template <class Fn>
void ForEachClaimWord(const std::vector<bool>& flags, Fn fn) {
    const std::size_t n = flags.size();
#if defined(__GLIBCXX__)
    if constexpr (sizeof(*flags.begin()._M_p) == sizeof(std::uint64_t)) {
        const auto* words = flags.begin()._M_p;
        for (std::size_t w = 0; w < n / 64; ++w) fn(static_cast<std::uint64_t>(words[w]));
        if (const std::size_t rest = n % 64)
            fn(static_cast<std::uint64_t>(words[n / 64]) & ((std::uint64_t{1} << rest) - 1));
        return;
    }
#endif
    auto flag = flags.cbegin();
    for (std::size_t left = n; left > 0;) {
        const unsigned take = static_cast<unsigned>(std::min<std::size_t>(left, 64));
        left -= take;
        std::uint64_t word = 0;
        for (unsigned bit = 0; bit < take; ++bit, ++flag) word |= std::uint64_t{*flag} << bit;
        fn(word);
    }
}

}  // namespace

void ObjectiveManager::OnCreate() {
    SyncCompletedObjectivesArray();
}

void ObjectiveManager::SyncCompletedObjectivesArray() {
    PlayerData* store = playerData.get();
    if (!store) {
        engine::Log::Warning("PlayerData or PlayerStats is missing.");
        return;
    }
    auto& claims = store->playerStats.completedObjectives;
    if (claims && claims->size() == objectives.size()) return;

    // A save from a version with more objectives is cut, one with fewer is padded with unclaimed.
    std::vector<bool> resized(objectives.size(), false);
    if (claims) std::copy_n(claims->begin(), std::min(claims->size(), resized.size()), resized.begin());
    claims = std::move(resized);
}

bool ObjectiveManager::IsClaimed(int index) const {
    const PlayerData* store = playerData.get();
    if (!store || index < 0) return false;
    const auto& claims = store->playerStats.completedObjectives;
    return claims && static_cast<std::size_t>(index) < claims->size() && (*claims)[index];
}

void ObjectiveManager::ClaimReward(int index) {
    SyncCompletedObjectivesArray();

    PlayerData* store = playerData.get();
    auto* claims =
        store && store->playerStats.completedObjectives ? &*store->playerStats.completedObjectives : nullptr;
    if (index >= 0 && static_cast<std::size_t>(index) < objectives.size() && claims &&
        static_cast<std::size_t>(index) < claims->size()) {
        Objective& objective = objectives[index];
        objective.isClaimed = true;
        store->playerStats.PlayerXP = engine::SaturatingAdd(store->playerStats.PlayerXP, objective.xpReward);
        (*claims)[index] = true;
        return;
    }

    const std::string arrayLength = claims ? std::to_string(claims->size()) : std::string();
    engine::Log::Error("Invalid index: " + std::to_string(index) + ". Cannot claim reward. " +
                       "Objectives count: " + std::to_string(objectives.size()) +
                       ", Completed array length: " + arrayLength);
}

// The plain fields are bools, ints, floats and vectors of floats: each one's value is its bytes, so
// records that agree byte for byte there agree in every plain field. The bytes between fields are
// compared too; they can at most make a record seem changed that was not, never the other way.
bool ObjectiveManager::SameAsSeen(const PlayerStats& stats) const {
    // The two ranges spelt out: their sizes known here, the short one is compared in line.
    const auto* bytes = reinterpret_cast<const unsigned char*>(&stats);
    constexpr ByteRange head = kPlainBytes[0], tail = kPlainBytes[1];
    constexpr std::size_t headSize = head.end - head.begin;
    if (std::memcmp(bytes + head.begin, seenPlain_.data(), headSize) != 0 ||
        std::memcmp(bytes + tail.begin, seenPlain_.data() + headSize, tail.end - tail.begin) != 0)
        return false;
    const auto& claims = stats.completedObjectives;
    if (claims.has_value() != seenHasClaims_) return false;
    if (!claims) return true;
    if (claims->size() != seenClaimCount_) return false;
    bool same = true;
    const std::uint64_t* seen = seenClaims_.data();
    ForEachClaimWord(*claims, [&](std::uint64_t flags) { same &= flags == *seen++; });
    return same;
}

void ObjectiveManager::See(const PlayerStats& stats) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(&stats);
    unsigned char* seen = seenPlain_.data();
    for (const ByteRange& range : kPlainBytes) {
        std::memcpy(seen, bytes + range.begin, range.end - range.begin);
        seen += range.end - range.begin;
    }
    const auto& claims = stats.completedObjectives;
    seenHasClaims_ = claims.has_value();
    seenClaimCount_ = claims ? claims->size() : 0;
    // Its room is kept: seeing a claim allocates nothing.
    seenClaims_.clear();
    if (claims) ForEachClaimWord(*claims, [&](std::uint64_t flags) { seenClaims_.push_back(flags); });
}

std::uint64_t ObjectiveManager::ProgressStamp() {
    const PlayerData* store = playerData.get();
    // The whole record is compared: a goal may read any field. Runs every frame; the record
    // changes in a few frames in a hundred.
    const bool same = stamp_ != 0 && store == seenStore_ && objectives.size() == seenCount_ &&
                      (!store || SameAsSeen(store->playerStats));
    if (!same) {
        seenStore_ = store;
        seenCount_ = objectives.size();
        if (store) See(store->playerStats);
        stamp_ = ++lastStamp_;
    }
    return stamp_;
}
