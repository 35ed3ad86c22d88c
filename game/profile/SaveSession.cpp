#include "game/profile/SaveSession.h"

#include "engine/engine.h"
#include "engine/log.h"

SaveSession& SaveSession::Of(engine::Engine& engine) {
    return engine.RunState<SaveSession>();
}

void SaveSession::Begin(engine::Storage& storage) {
    if (storage_ == &storage) return;
    // A new storage is a new place: nothing known about the old one holds for it.
    *this = SaveSession();
    storage_ = &storage;
    // A writer killed mid-save leaves its temporary file; nothing else ever removes it.
    const int removed = storage.RemoveStaleTemporaries(PlayerSaveFile::Path(storage));
    if (removed > 0)
        engine::Log::Info("Removed " + std::to_string(removed) + " temporary file" +
                          (removed == 1 ? "" : "s") + " left by interrupted saves");
}

PlayerSaveFile::LoadResult SaveSession::Load(engine::Storage& storage) {
    Begin(storage);
    PlayerSaveFile::LoadResult result;
    if (unsaved_) {
        result.status = PlayerSaveFile::LoadStatus::Loaded;
        result.stats = *unsaved_;
        engine::Log::Info("The last save did not reach the disk; the run goes on with its newest progress");
        return result;
    }
    if (blocked_) {
        result.status = PlayerSaveFile::LoadStatus::Unreadable;
        result.problem = *blocked_;
        result.blocked = true;
        return result;
    }
    result = PlayerSaveFile::Load(storage, &told_);
    if (result.blocked) blocked_ = result.problem;
    if (result.status == PlayerSaveFile::LoadStatus::Loaded && !result.unreadMembers.empty())
        keepAside_ = result.originalText;
    return result;
}

PlayerSaveFile::WriteResult SaveSession::Save(engine::Storage& storage, const PlayerStats& stats) {
    Begin(storage);
    PlayerSaveFile::WriteResult result;
    if (blocked_) {
        unsaved_ = stats;
        result.refused = true;
        result.error =
            "saving is off for this run: the save file could not be read or moved aside (" + *blocked_ + ")";
        return result;
    }
    if (keepAside_) {
        std::string why;
        if (PlayerSaveFile::KeepAside(storage, *keepAside_, &why).empty()) {
            unsaved_ = stats;
            result.error = "the save file's unreadable members could not be kept aside: " + why;
            return result;
        }
        keepAside_.reset();
    }
    result = PlayerSaveFile::Write(storage, stats);
    if (result.ok)
        unsaved_.reset();
    else
        unsaved_ = stats;
    return result;
}
