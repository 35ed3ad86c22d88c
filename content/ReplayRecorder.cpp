/*
 * Collects what a game was given and did in a ReplayWriter, whose whole text goes to one file
 * through the engine's storage. Construction captures the starting state; after that the caller
 * passes each frame's input to Input and the count of frames played to FrameDone, and closes with
 * End. StartLastGameRing stands apart: it frees the newest slot in the ring and answers a path
 * that a recorder can be given.
 */
#include "content/ReplayRecorder.h"

#include <filesystem>
#include <system_error>

#include "engine/log.h"
#include "game/profile/PlayerSaveFile.h"
#include "game/profile/PlayerStatsJson.h"

namespace content {

namespace {

// A path that is not a file gives nothing, silently; a file that cannot be read, with `most` as
// the limit, also gives nothing but leaves a warning. Either way the recording goes ahead.
std::optional<std::string> FileBytes(engine::Storage& disk, const std::string& path, std::uint64_t most) {
    if (disk.Kind(path) != engine::EntryKind::File) return std::nullopt;
    std::string why;
    auto bytes = disk.ReadAll(path, &why, most);
    if (!bytes) engine::Log::Warning("The replay starts without " + path + ": " + why);
    return bytes;
}

ReplayStart StartOf(engine::Engine& engine, uint64_t seed) {
    engine::Storage& disk = engine.storage();
    const std::string dataDir = disk.PersistentDataPath();
    ReplayStart start;
    start.build = ReplayBuildName();
    start.seed = seed;
    start.screen = engine.screenSize;
    start.record = FileBytes(disk, PlayerSaveFile::Path(disk), PlayerStatsJson::kMaxBytes);
    start.settings = FileBytes(disk, dataDir + "/preferences.json", engine::FilePreferences::kMaxBytes);
    return start;
}

}  // namespace

engine::FrameInput NextQuietInput(const engine::FrameInput& input) {
    engine::FrameInput next;
    next.pointerHeld = input.pointerHeld;
    next.pointerPosition = input.pointerPosition;
    return next;
}

ReplayRecorder::ReplayRecorder(engine::Engine& engine, std::string path, uint64_t seed)
    : engine_(engine), path_(std::move(path)), writer_(StartOf(engine, seed)) {}

void ReplayRecorder::Add(const ReplayEvent& e) {
    writer_.Add(e);
}

void ReplayRecorder::Add(const StateSample& s) {
    writer_.Add(s);
}

void ReplayRecorder::Input(int64_t frame, const engine::FrameInput& input) {
    // A finger that goes down and rests for 30 frames costs one event: the press differs from what
    // was expected, the 29 frames after it do not.
    if (!(input == expected_)) {
        ReplayEvent e;
        e.frame = frame;
        e.input = input;
        writer_.Add(e);
    }
    expected_ = NextQuietInput(input);
}

void ReplayRecorder::FrameDone(int64_t framesPlayed) {
    // Counts from the last write of any kind: after a Write at frame 250 the next is due at 850.
    if (framesPlayed - lastWrite_ >= kWriteEveryFrames) Write(framesPlayed);
}

void ReplayRecorder::End(int64_t frames, const std::string& results) {
    // The ending goes in before Write, which saves the writer's text as it stands at that moment.
    writer_.End(frames, results);
    Write(frames);
}

bool ReplayRecorder::Write(int64_t framesPlayed) {
    // Set before the attempt, so a failing disk is tried again after 600 frames and not on every
    // frame.
    lastWrite_ = framesPlayed;
    std::string why;
    if (engine_.storage().WriteAllAtomic(path_, writer_.Text(framesPlayed), &why)) {
        // Lets a later failure be logged again.
        failed_ = false;
        return true;
    }
    if (!failed_) engine::Log::Error("The replay " + path_ + " is not written: " + why);
    failed_ = true;
    return false;
}

std::string StartLastGameRing(engine::Storage& storage, std::string* error) {
    namespace fs = std::filesystem;
    std::string why;
    // Claimed before anything is touched, so a refused caller leaves the folder's files as they
    // were.
    if (storage.ClaimFolder(&why) != engine::FolderClaim::Held) {
        if (error) *error = why.empty() ? "the data folder is not this game's" : why;
        return {};
    }
    const fs::path dir = fs::path(storage.PersistentDataPath()) / "replays";
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec || !fs::is_directory(dir, ec)) {
        if (error) *error = "cannot make the folder " + dir.string() + (ec ? ": " + ec.message() : "");
        return {};
    }
    auto slot = [&](int i) {
        return dir /
               (i == 1 ? std::string("last-game.replay") : "last-game-" + std::to_string(i) + ".replay");
    };
    // Only regular files of the ring's own names are moved or removed.
    for (int i = kLastGamesKept; i >= 1; --i) {
        // Runs from the oldest down: 3 is removed, 2 becomes 3, 1 becomes 2. The other way round,
        // 1 would land on 2 before 2 had moved.
        const fs::path from = slot(i);
        storage.RemoveStaleTemporaries(from.string());
        // symlink_status looks at the entry itself, so a link under a ring name is skipped, as is
        // an empty slot.
        if (!fs::is_regular_file(fs::symlink_status(from, ec))) continue;
        if (i == kLastGamesKept)
            fs::remove(from, ec);
        else
            fs::rename(from, slot(i + 1), ec);
    }
    return slot(1).string();
}

}  // namespace content
