#include "game/profile/PlayerSaveFile.h"

#include <chrono>
#include <cmath>
#include <ctime>
#include <thread>

#include "engine/log.h"
#include "game/profile/PlayerStatsField.h"
#include "game/profile/PlayerStatsJson.h"
#include "game/profile/PlayerStatsLimits.h"

namespace {

// The aside names of a save, in the order they are tried: PlayerStatsData.json.bad, .bad1 ...
// .bad999, then names carrying the time, so that a folder full of old ones still has room.
std::string AsideName(const std::string& path, int n) {
    if (n == 0) return path + ".bad";
    if (n < 1000) return path + ".bad" + std::to_string(n);
    return path + ".bad-" + std::to_string(static_cast<long long>(std::time(nullptr))) + "-" +
           std::to_string(n - 1000);
}
constexpr int kAsideNames = 1100;
// Reads tried again after a read error, 10, 20 and 40 ms apart.
constexpr int kReadRetries = 3;

// A free aside name: nothing of any kind (file, folder, link, FIFO) stands there. "" if none.
std::string FreeAsideName(const engine::Storage& storage, const std::string& path) {
    for (int n = 0; n < kAsideNames; ++n) {
        std::string target = AsideName(path, n);
        if (storage.Kind(target) == engine::EntryKind::None) return target;
    }
    return {};
}

// Moves whatever stands at the save's path out of the way under a free aside name. Returns the
// new path, or "" with the reason in *error.
std::string MoveAside(engine::Storage& storage, const std::string& path, std::string* error) {
    // A name may be taken between the look and the rename; the rename never replaces, so try on.
    for (int attempt = 0; attempt < 3; ++attempt) {
        std::string target = FreeAsideName(storage, path);
        if (target.empty()) {
            *error = "no free name for it beside the save file";
            return {};
        }
        if (storage.Rename(path, target, error)) return target;
        if (storage.Kind(target) == engine::EntryKind::None) return {};  // failed for another reason
    }
    return {};
}

std::string JoinNames(const std::vector<std::string>& names) {
    std::string out;
    for (const auto& n : names) out += (out.empty() ? "" : ", ") + n;
    return out;
}

}  // namespace

std::string PlayerSaveFile::Path(const engine::Storage& storage) {
    return storage.PersistentDataPath() + "/" + std::string(kFileName);
}

namespace {

bool AllFinite(const PlayerStats& stats) {
    for (const auto& field : PlayerStatsField::All()) {
        if (const float* f = field.In<float>(stats); f && !std::isfinite(*f)) return false;
        if (const engine::Vec3* v = field.In<engine::Vec3>(stats);
            v && !(std::isfinite(v->x) && std::isfinite(v->y) && std::isfinite(v->z)))
            return false;
    }
    return true;
}

}  // namespace

PlayerSaveFile::WriteResult PlayerSaveFile::Write(engine::Storage& storage, const PlayerStats& stats,
                                                  KnownText* known) {
    WriteResult result;
    // What the reader would have to bring within reach (and report, and keep aside) is written
    // within reach already: a value play moved beyond the limits (a counter past a billion, a wave
    // past the last that plays), or a number JSON has no text for, which as null would read back as
    // an unreadable member. Only the latter is a fault worth telling.
    PlayerStats bounded = stats;
    const auto changes = PlayerStatsLimits::Clamp(bounded);
    if (!AllFinite(stats)) result.adjusted = PlayerStatsLimits::Describe(changes);
    const std::string text = PlayerStatsJson::Write(bounded);
    if (text.size() > PlayerStatsJson::kMaxBytes) {
        // The reader would refuse it and start the player over: the file that reads stays.
        result.error = "the record would take " + std::to_string(text.size()) + " bytes, more than the " +
                       std::to_string(PlayerStatsJson::kMaxBytes) +
                       " a save file may hold; the save file was left as it was";
        return result;
    }
    std::string error;
    result.ok = storage.WriteAllAtomic(Path(storage), text, &error);
    if (!result.ok) result.error = error.empty() ? "unknown write error" : error;
    if (result.ok && known) {
        // Within the limits and finite, so every member reads back as it is (Read's round trip).
        known->text = text;
        known->read.status = PlayerStatsJson::Status::Ok;
        known->read.stats = std::move(bounded);
        known->read.unreadMembers.clear();
        known->read.problem.clear();
    }
    return result;
}

std::string PlayerSaveFile::KeepAside(engine::Storage& storage, const std::string& text, std::string* error) {
    const std::string path = Path(storage);
    // Kept already (an earlier scene of the run, or an earlier run that did not get to save).
    for (int n = 0; n < kAsideNames; ++n) {
        std::string candidate = AsideName(path, n);
        if (storage.Kind(candidate) != engine::EntryKind::File) continue;
        if (storage.FileSize(candidate) != text.size()) continue;
        if (storage.ReadAll(candidate, nullptr, text.size()) == text) return candidate;
    }
    std::string target = FreeAsideName(storage, path);
    if (target.empty()) {
        *error = "no free name for it beside the save file";
        return {};
    }
    if (!storage.WriteAllAtomic(target, text, error)) return {};
    return target;
}

PlayerSaveFile::LoadResult PlayerSaveFile::Load(engine::Storage& storage, std::set<std::string>* told,
                                                bool leaveInPlace, KnownText* known) {
    auto warn = [told](const std::string& line) {
        if (!told || told->insert(line).second) engine::Log::Warning(line);
    };
    LoadResult result;
    const std::string path = Path(storage);
    const engine::EntryKind kind = storage.Kind(path);
    if (kind == engine::EntryKind::None) return result;

    std::string damage;
    std::optional<std::string> text;
    if (auto size = storage.FileSize(path);
        kind == engine::EntryKind::File && size && *size > PlayerStatsJson::kMaxBytes) {
        damage = "larger than " + std::to_string(PlayerStatsJson::kMaxBytes) + " bytes";
    } else {
        std::string error;
        text = storage.ReadAll(path, &error, PlayerStatsJson::kMaxBytes);
        // A file that is there but failed to read may read at a second try (a busy card, a
        // flaky connection); what is no file at all never will.
        for (int retry = 0; !text && retry < kReadRetries && storage.Kind(path) == engine::EntryKind::File;
             ++retry) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10 << retry));
            text = storage.ReadAll(path, &error, PlayerStatsJson::kMaxBytes);
        }
        if (!text) {
            result.status = LoadStatus::Unreadable;
            result.problem = error.empty() ? "unknown read error" : error;
        }
    }

    if (text) {
        PlayerStatsJson::ReadResult read;
        if (known && known->text == *text) {
            read = known->read;
        } else {
            read = PlayerStatsJson::Read(*text);
            if (known) *known = {*text, read};
        }
        if (read.status != PlayerStatsJson::Status::Damaged) {
            result.status = LoadStatus::Loaded;
            result.stats = std::move(read.stats);
            result.unreadMembers = std::move(read.unreadMembers);
            result.clamped = PlayerStatsLimits::Clamp(result.stats);
            if (!result.unreadMembers.empty() || !result.clamped.empty())
                result.originalText = std::move(*text);
            if (!result.unreadMembers.empty())
                warn("Save file members missing or unreadable, new-game values kept: " +
                     JoinNames(result.unreadMembers) +
                     "; the file is kept aside before the next save replaces it");
            if (!result.clamped.empty())
                warn("Save file values beyond what play can reach, brought within it: " +
                     PlayerStatsLimits::Describe(result.clamped) +
                     "; the file is kept aside before the next save replaces it");
            return result;
        }
        result.status = LoadStatus::Damaged;
        result.problem = read.problem;
    } else if (result.status != LoadStatus::Unreadable) {
        result.status = LoadStatus::Damaged;
        result.problem = damage;
    }

    const std::string what = result.status == LoadStatus::Damaged
                                 ? "The save file " + path + " is damaged (" + result.problem + ")"
                                 : "Could not read the save file " + path + ": " + result.problem;
    if (leaveInPlace) {
        result.blocked = true;
        warn(what + "; it is another game's folder, so it was left as it is");
        return result;
    }
    if (result.status == LoadStatus::Unreadable && storage.Kind(path) == engine::EntryKind::File) {
        // The bytes may be whole: moved aside, nothing would ever read them again, and a new
        // game would take the save's place. It stays, and nothing is written over it this run.
        result.blocked = true;
        engine::Log::Error(what + "; it was left where it is, and saving is off for the rest of this run " +
                           "so that it is not overwritten");
        return result;
    }
    std::string moveError;
    result.movedTo = MoveAside(storage, path, &moveError);
    if (!result.movedTo.empty()) {
        warn(what + "; the profile was left as it was and the file was moved to " + result.movedTo);
    } else {
        result.blocked = true;
        engine::Log::Error(what + ", and it could not be moved aside (" +
                           (moveError.empty() ? std::string("unknown error") : moveError) +
                           "); saving is off for the rest of this run so that it is not overwritten");
    }
    return result;
}

std::vector<std::string> PlayerSaveFile::AsideCopies(const engine::Storage& storage) {
    const std::string path = Path(storage);
    std::vector<std::string> out;
    for (int n = 0; n < kAsideNames; ++n) {
        std::string candidate = AsideName(path, n);
        if (storage.Kind(candidate) == engine::EntryKind::File) out.push_back(std::move(candidate));
    }
    return out;
}

std::string PlayerSaveFile::NewestWholeAsideCopy(const engine::Storage& storage) {
    const auto copies = AsideCopies(storage);
    for (auto it = copies.rbegin(); it != copies.rend(); ++it) {
        auto text = storage.ReadAll(*it, nullptr, PlayerStatsJson::kMaxBytes);
        if (text && PlayerStatsJson::Read(*text).status == PlayerStatsJson::Status::Ok) return *it;
    }
    return {};
}

bool PlayerSaveFile::Restore(engine::Storage& storage, const std::string& aside, std::string* error) {
    std::string why;
    auto text = storage.ReadAll(aside, &why, PlayerStatsJson::kMaxBytes);
    if (!text) {
        *error = "cannot read " + aside + ": " + why;
        return false;
    }
    const std::string path = Path(storage);
    // A save made since (a new record) is kept aside too, never deleted.
    if (storage.Kind(path) != engine::EntryKind::None && MoveAside(storage, path, &why).empty()) {
        *error = "cannot move the current save aside: " + (why.empty() ? std::string("unknown error") : why);
        return false;
    }
    if (!storage.WriteAllAtomic(path, *text, &why)) {
        *error = why;
        return false;
    }
    return true;
}
