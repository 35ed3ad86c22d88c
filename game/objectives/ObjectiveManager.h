// Owns the ordered objective list and its claim flags. An objective's place in the list is its
// identity: the record's completedObjectives[i] is the saved claim of objectives[i], so the list
// may only ever grow at its end.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "engine/handle.h"
#include "engine/object.h"
#include "game/objectives/Objective.h"
#include "game/profile/PlayerStats.h"

class PlayerData;

class ObjectiveManager : public engine::Component {
  public:
    // The scene's profile store, set when the scene is authored.
    engine::Ref<PlayerData> playerData;
    std::vector<Objective> objectives;

    void OnCreate() override;

    // Makes the record's claim array exactly as long as the list, keeping the claims that fit.
    void SyncCompletedObjectivesArray();
    // True only for an index inside the claim array whose flag is set.
    bool IsClaimed(int index) const;
    // Pays objectives[index]'s reward into PlayerXP and marks it claimed. Does not check the goal
    // or an earlier claim (the rows do) and does not save.
    void ClaimReward(int index);

    // A number that moves on whenever what the goals show may have changed since it was last
    // asked: a field or a claim of the record, the store itself, or the length of the list. A
    // row or badge keeps the number it last showed and fills itself again only when it moved.
    // Never 0, so 0 can stand for "not shown yet". No two managers ever give the same number, so
    // a manager made where a gone one stood cannot be taken for it by what it shows.
    std::uint64_t ProgressStamp();

  private:
    // The record's plain fields (all but the claims) lie in these byte ranges of it. offsetof
    // needs a standard-layout record.
    static_assert(std::is_standard_layout_v<PlayerStats>);
    struct ByteRange {
        std::size_t begin, end;
    };
    static constexpr std::array<ByteRange, 2> kPlainBytes{{
        {0, offsetof(PlayerStats, completedObjectives)},
        {offsetof(PlayerStats, completedObjectives) + sizeof(PlayerStats::completedObjectives),
         sizeof(PlayerStats)},
    }};
    static constexpr std::size_t kPlainSize =
        kPlainBytes[0].end - kPlainBytes[0].begin + kPlainBytes[1].end - kPlainBytes[1].begin;

    // The record as last seen: its plain fields byte for byte, and whether it had claims, how many
    // and which, 64 to a word.
    bool SameAsSeen(const PlayerStats& stats) const;
    void See(const PlayerStats& stats);
    const PlayerData* seenStore_ = nullptr;
    std::size_t seenCount_ = 0;
    std::array<unsigned char, kPlainSize> seenPlain_{};
    bool seenHasClaims_ = false;
    std::size_t seenClaimCount_ = 0;
    std::vector<std::uint64_t> seenClaims_;
    std::uint64_t stamp_ = 0;                    // 0 until first asked
    static inline std::uint64_t lastStamp_ = 0;  // the last number any manager gave out
};
