/*
 * Decides for one engine run whether the player's record may be written, which record a scene
 * starts from and what trouble is reported. Load, Save and RestoreNewestAside pass through Begin
 * first, so the folder is claimed before they touch the save file. Load records blocks and
 * original bytes that a later Save must respect. Save keeps a record it could not write, and the
 * next Load returns that one in place of the file's.
 */
#include "game/profile/SaveSession.h"

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/math.h"
#include "game/profile/PlayerStatsJson.h"
#include "game/profile/PlayerStatsLimits.h"

SaveSession& SaveSession::Of(engine::Engine& engine) {
    return engine.RunState<SaveSession>();
}

void SaveSession::Begin(engine::Storage& storage) {
    // Storages are told apart by address, so repeated calls with the same one neither claim nor
    // tidy again.
    if (storage_ == &storage) return;
    // A new storage is a new place: nothing known about the old one holds for it.
    *this = SaveSession();
    // Must follow the reset, which clears it, and precede the claim, so that the early returns
    // below also count as begun and a failed claim is not retried.
    storage_ = &storage;
    std::string why;
    switch (storage.ClaimFolder(&why)) {
        case engine::FolderClaim::InUse:
            // Two games on one save: each would write over the other's progress.
            blocked_ = why;
            trouble_ = Trouble::FolderInUse;
            troubleDetail_ = why;
            engine::Log::Error("Saving is off for the rest of this run: " + why +
                               "; only one game at a time can keep its progress in a data folder");
            return;  // its temporary files may be that game's saves in progress
        case engine::FolderClaim::Failed:
            // blocked_ stays empty here, so saving goes on; just the removal of temporary files is
            // skipped.
            engine::Log::Warning("The data folder could not be claimed for this game (" + why + ")");
            return;  // nobody holds it: another game's save in progress cannot be told apart
        case engine::FolderClaim::Held:
            break;
    }
    // A writer killed mid-save leaves its temporary file; nothing else ever removes it.
    const int removed = storage.RemoveStaleTemporaries(PlayerSaveFile::Path(storage));
    if (removed > 0)
        engine::Log::Info("Removed " + std::to_string(removed) + " temporary file" +
                          (removed == 1 ? "" : "s") + " left by interrupted saves");
}

PlayerSaveFile::LoadResult SaveSession::Load(engine::Storage& storage) {
    Begin(storage);
    PlayerSaveFile::LoadResult result;
    // Tested before blocked_, because a refused Save also leaves its record here and the next
    // scene must go on from it.
    if (unsaved_) {
        result.status = PlayerSaveFile::LoadStatus::Loaded;
        result.stats = *unsaved_;
        engine::Log::Info("The last save did not reach the disk; the run goes on with its newest progress");
        return result;
    }
    if (blocked_ && trouble_ != Trouble::FolderInUse) {
        result.status = PlayerSaveFile::LoadStatus::Unreadable;
        result.problem = *blocked_;
        result.blocked = true;
        return result;
    }
    // Another game's folder is still read: its progress is what this one plays on from.
    result = PlayerSaveFile::Load(storage, &told_, trouble_ == Trouble::FolderInUse, &known_);
    // The first reason stands: with the folder in use blocked_ is already set, so FolderInUse is
    // not replaced.
    if (result.blocked && !blocked_) {
        blocked_ = result.problem;
        trouble_ =
            result.status == PlayerSaveFile::LoadStatus::Unreadable ? Trouble::Unreadable : Trouble::Stuck;
        troubleDetail_ = result.problem;
    }
    if (!result.movedTo.empty() && trouble_ != Trouble::FolderInUse) {
        trouble_ = Trouble::MovedAside;
        troubleDetail_ = result.movedTo;
        restorable_ = PlayerSaveFile::NewestWholeAsideCopy(storage);
        if (!restorable_.empty())
            if (auto text = storage.ReadAll(restorable_, nullptr, PlayerStatsJson::kMaxBytes)) {
                PlayerStats copy = PlayerStatsJson::Read(*text).stats;
                // Clamping bounds the wave before it is rounded to an integer: 3e+38 shows as wave
                // 10000, and 40.5 rounds half to even, to wave 40.
                PlayerStatsLimits::Clamp(copy);
                restorableSummary_ = "wave " + std::to_string(engine::RoundHalfEven(copy.InfiniteWaveCount)) +
                                     ", " + std::to_string(copy.PlayerXP) + " XP";
            }
    }
    // Clamped values count as well as unread members, since the next write would replace both. The
    // bytes stay in memory until Save puts them aside.
    if (result.status == PlayerSaveFile::LoadStatus::Loaded &&
        (!result.unreadMembers.empty() || !result.clamped.empty()))
        keepAside_ = result.originalText;
    return result;
}

bool SaveSession::RestoreNewestAside(engine::Storage& storage, std::string* error) {
    Begin(storage);
    if (trouble_ != Trouble::MovedAside || restorable_.empty()) {
        *error = "there is no whole copy to put back";
        return false;
    }
    // A failed restore leaves the session unchanged, so the same copy can be tried again.
    if (!PlayerSaveFile::Restore(storage, restorable_, error)) return false;
    engine::Log::Info("Restored the save file from " + restorable_);
    trouble_ = Trouble::Restored;
    troubleDetail_ = restorable_;
    restorable_.clear();
    restorableSummary_.clear();
    unsaved_.reset();  // the file is the truth again
    keepAside_.reset();
    return true;
}

PlayerSaveFile::WriteResult SaveSession::Save(engine::Storage& storage, const PlayerStats& stats) {
    Begin(storage);
    // Counted before any refusal, so the difference from savesWritten_ is the saves that failed or
    // were refused.
    ++savesTried_;
    PlayerSaveFile::WriteResult result;
    if (blocked_) {
        unsaved_ = stats;
        result.refused = true;
        result.error = trouble_ == Trouble::FolderInUse
                           ? "saving is off for this run: " + *blocked_
                           : "saving is off for this run: the save file could not be read or moved aside (" +
                                 *blocked_ + ")";
        lastSaveError_ = result.error;
        return result;
    }
    if (keepAside_) {
        std::string why;
        // An empty name means no copy was made. The save file is then not written, and keepAside_
        // stays set so that the next Save tries again.
        if (PlayerSaveFile::KeepAside(storage, *keepAside_, &why).empty()) {
            unsaved_ = stats;
            result.error = "the save file's unreadable members could not be kept aside: " + why;
            lastSaveError_ = result.error;
            return result;
        }
        // Cleared before the write, so a failed write does not lead to a second copy of the same
        // bytes.
        keepAside_.reset();
    }
    result = PlayerSaveFile::Write(storage, stats, &known_);
    if (result.ok) {
        unsaved_.reset();
        ++savesWritten_;
        lastSaveError_.clear();
    } else {
        unsaved_ = stats;
        lastSaveError_ = result.error;
    }
    return result;
}
