#include "game/profile/PlayerSaveFile.h"

#include "engine/log.h"
#include "game/profile/PlayerStatsJson.h"

namespace {

// Moves a damaged save out of the way under the first free ".bad" name. Returns the new path, or ""
// with the reason in *error.
std::string MoveAside(engine::Storage& storage, const std::string& path, std::string* error) {
    for (int n = 0; n < 1000; ++n) {
        std::string target = path + ".bad" + (n == 0 ? std::string() : std::to_string(n));
        if (storage.Exists(target)) continue;
        if (storage.Rename(path, target, error)) return target;
        return {};
    }
    if (error) *error = "too many damaged save files already kept";
    return {};
}

}  // namespace

std::string PlayerSaveFile::Path(const engine::Storage& storage) {
    return storage.PersistentDataPath() + "/" + std::string(kFileName);
}

PlayerSaveFile::WriteResult PlayerSaveFile::Write(engine::Storage& storage, const PlayerStats& stats) {
    WriteResult result;
    std::string error;
    result.ok = storage.WriteAllAtomic(Path(storage), PlayerStatsJson::Write(stats), &error);
    if (!result.ok) result.error = error.empty() ? "unknown write error" : error;
    return result;
}

PlayerSaveFile::LoadResult PlayerSaveFile::Load(engine::Storage& storage) {
    LoadResult result;
    const std::string path = Path(storage);
    if (!storage.Exists(path)) return result;

    std::string damage;
    std::optional<std::string> text;
    if (auto size = storage.FileSize(path); size && *size > PlayerStatsJson::kMaxBytes) {
        damage = "larger than " + std::to_string(PlayerStatsJson::kMaxBytes) + " bytes";
    } else {
        std::string error;
        text = storage.ReadAll(path, &error);
        if (!text) {
            result.status = LoadStatus::Unreadable;
            result.problem = error.empty() ? "unknown read error" : error;
            engine::Log::Warning("Could not read the save file " + path + ": " + result.problem +
                                 "; the profile was left as it was.");
            return result;
        }
    }

    if (text) {
        auto read = PlayerStatsJson::Read(*text);
        if (read.status != PlayerStatsJson::Status::Damaged) {
            result.status = LoadStatus::Loaded;
            result.stats = std::move(read.stats);
            result.unreadMembers = std::move(read.unreadMembers);
            if (!result.unreadMembers.empty()) {
                std::string names;
                for (const auto& n : result.unreadMembers) names += (names.empty() ? "" : ", ") + n;
                engine::Log::Warning("Save file members missing or unreadable, new-game values kept: " +
                                     names);
            }
            return result;
        }
        damage = read.problem;
    }

    result.status = LoadStatus::Damaged;
    result.problem = damage;
    std::string moveError;
    result.movedTo = MoveAside(storage, path, &moveError);
    if (!result.movedTo.empty())
        engine::Log::Warning("The save file is damaged (" + damage +
                             "); the profile was left as it was and the file was moved to " + result.movedTo);
    else
        engine::Log::Warning(
            "The save file is damaged (" + damage +
            "); the profile was left as it was, and the file could not be moved aside: " + moveError);
    return result;
}
