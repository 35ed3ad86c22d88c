// The platform services the game reaches through narrow interfaces: each has a test (or headless)
// implementation here and a real one in the front end where the platform is involved.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math.h"

namespace engine {

// ---- input: what the pointer did this frame (screen pixels, origin bottom-left, y up) ----
struct FrameInput {
    bool pointerDown = false;  // the primary pointer went down this frame (a tap)
    bool pointerUp = false;    // it was released this frame
    bool pointerHeld = false;  // it is down now
    Vec2 pointerPosition{};
    bool backPressed = false;  // the phone's back key (Escape on desktop)
    bool operator==(const FrameInput&) const = default;
};

// ---- device ----
class Device {
  public:
    virtual ~Device() = default;
    virtual bool IsAndroid() const { return false; }
    virtual void Vibrate() {}
};

// ---- audio: sources hand their plays to a backend; headless there is none ----
class AudioSource;
class AudioBackend {
  public:
    virtual ~AudioBackend() = default;
    // Called when a source plays (already checked: not muted). volume in 0..1.
    virtual void Play(std::string_view clip, float volume) = 0;
};

// ---- storage: the per-user persistent data directory and whole-file access ----

// What stands at a path. A symbolic link counts as what it points to; one that points nowhere is
// a DanglingLink.
enum class EntryKind { None, File, Directory, DanglingLink, Other /* FIFO, device, socket */ };

// Whether this process holds its data folder (see Storage::ClaimFolder).
enum class FolderClaim {
    Held,    // ours for as long as the storage lives (or the platform gives one process a folder)
    InUse,   // another process holds it
    Failed,  // the claim could not be made (no folder, no lock file): nobody holds it
};

class Storage {
  public:
    // No cap on a read.
    static constexpr std::uint64_t kNoLimit = ~std::uint64_t{0};

    virtual ~Storage() = default;
    virtual std::string PersistentDataPath() const = 0;
    // A regular file (or a link to one) stands at the path.
    virtual bool Exists(const std::string& path) const = 0;
    virtual EntryKind Kind(const std::string& path) const = 0;
    // The whole file, or nullopt with the reason in *error. Only a regular file is read, and never
    // more than maxBytes of it: a longer file fails with "larger than N bytes". Never blocks on a
    // FIFO.
    virtual std::optional<std::string> ReadAll(const std::string& path, std::string* error = nullptr,
                                               std::uint64_t maxBytes = kNoLimit) const = 0;
    // Replaces the file so that a crash at any moment leaves the old content or the new one, and
    // true only once the new content is on the disk. False with the reason in *error; the old file
    // is then untouched, unless the failure came after the new file took its place (the folder
    // could not be flushed) and the error says so.
    virtual bool WriteAllAtomic(const std::string& path, std::string_view content,
                                std::string* error = nullptr) = 0;
    // Renames whatever stands at `from` (e.g. to move a damaged file aside); never replaces an
    // entry that already stands at `to`. False with the reason in *error.
    virtual bool Rename(const std::string& from, const std::string& to, std::string* error = nullptr) = 0;
    virtual std::optional<uint64_t> FileSize(const std::string& path) const = 0;
    // Removes the temporary files that writes of `path` left behind when they were cut short
    // (the process was killed mid-write). Only regular files of the writer's own name pattern go;
    // `path` itself never does. Returns how many were removed. Only the holder of the folder may
    // call it: another process's write in progress has a temporary file of the same pattern.
    virtual int RemoveStaleTemporaries(const std::string& path) = 0;
    // Claims the data folder for this process for as long as the storage lives, so that two games
    // never write one save. The first call decides; later calls give its answer again, with the
    // reason in *why when not Held. A storage of its own (memory) is always held.
    virtual FolderClaim ClaimFolder(std::string* why = nullptr) {
        (void)why;
        return FolderClaim::Held;
    }
};

// Files on disk under one folder: temporary file in the same folder, flushed, renamed over.
class FileStorage : public Storage {
  public:
    explicit FileStorage(std::string dataDir);
    ~FileStorage() override;
    FileStorage(const FileStorage&) = delete;
    FileStorage& operator=(const FileStorage&) = delete;
    std::string PersistentDataPath() const override { return dir_; }
    bool Exists(const std::string& path) const override;
    EntryKind Kind(const std::string& path) const override;
    std::optional<std::string> ReadAll(const std::string& path, std::string* error = nullptr,
                                       std::uint64_t maxBytes = kNoLimit) const override;
    bool WriteAllAtomic(const std::string& path, std::string_view content,
                        std::string* error = nullptr) override;
    bool Rename(const std::string& from, const std::string& to, std::string* error = nullptr) override;
    std::optional<uint64_t> FileSize(const std::string& path) const override;
    int RemoveStaleTemporaries(const std::string& path) override;
    // An advisory lock on the file kLockName in the folder (made if missing), held until the storage
    // is destroyed; the system lets it go when the process ends, however it ends. In the browser
    // the file system has no locks between tabs and the claim is always held here: the page
    // claims the save between its tabs itself (app/web).
    FolderClaim ClaimFolder(std::string* why = nullptr) override;

    static constexpr const char* kLockName = "wavetap.lock";
    // The temporary file a write of `path` uses: `path` + ".wavetap-tmp-" + six letters or digits.
    static constexpr const char* kTemporaryInfix = ".wavetap-tmp-";
    static bool IsTemporaryOf(const std::string& path, const std::string& candidate);

  private:
    // Which file stands at a path, and as changed when: a write, a rename over it, a removal or
    // a change of its times or mode all give another stamp.
    struct FileStamp {
        std::uint64_t device = 0, inode = 0, size = 0;
        std::int64_t modifiedSec = 0, modifiedNsec = 0, changedSec = 0, changedNsec = 0;
        bool operator==(const FileStamp&) const = default;
    };
    // What this storage last wrote whole to a path (flushed, folder and all) and the stamp of the
    // file it left there. While the path still shows that stamp the file holds those bytes on the
    // disk: a save of the same bytes writes nothing and a read needs no open.
    struct Written {
        std::string path;
        std::string bytes;
        FileStamp stamp;
    };
    // An open folder that writes flush after their rename, with the stamp that tells whether the
    // path still names it.
    struct Folder {
        std::string path;
        int fd = -1;
        std::uint64_t device = 0, inode = 0;
    };
    static constexpr size_t kFoldersKept = 4;
    // The temporary file beside a saved file that holds its previous bytes: a save swaps the two
    // names in one step instead of renaming over the file, and the next save writes into the
    // spare in place. A save then makes and frees no file on the disk. Only the holder of the
    // folder keeps spares (it removes what a killed run left, see RemoveStaleTemporaries), only
    // for files directly in it, and the storage removes them when it ends.
    struct Spare {
        std::string path;  // the file saved
        std::string name;  // the temporary file beside it
    };

    // The record of `path` if the file there is still the one this storage wrote, else null.
    const Written* Unchanged(const std::string& path) const;
    void Forget(const std::string& path);
    // The open folder `dir`, made first if missing; -1 with the reason in *why.
    int OpenFolder(const std::string& dir, std::string* why);
    void CloseFolder(const std::string& dir);
    // Whether a save of `path` may leave a spare beside it.
    bool KeepsSpareOf(const std::string& path) const;
    // The spare of `path` opened for writing, if it is still a plain file of ours (one name, a
    // regular file); its name in *name, its size in *size, and in *modeRight whether it has the
    // saved file's mode (0644) already. -1 when there is none to use.
    int OpenSpare(const std::string& path, std::string* name, std::uint64_t* size, bool* modeRight);
    void DropSpare(const std::string& path);

    std::string dir_;
    int lockFd_ = -1;
    std::optional<FolderClaim> claim_;
    std::string claimWhy_;
    std::vector<Written> written_;
    std::vector<Folder> folders_;
    std::vector<Spare> spares_;
    bool exchangeWorks_ = true;  // the file system swaps two names in one step
};

// Files in memory (tests and the default of a new engine). `failWrites` makes every write fail
// with the given message, as a full disk would.
class MemoryStorage : public Storage {
  public:
    explicit MemoryStorage(std::string dataDir = "/memory") : dir_(std::move(dataDir)) {}
    std::map<std::string, std::string> files;
    std::optional<std::string> failWrites;
    int writeCount = 0;
    std::string PersistentDataPath() const override { return dir_; }
    bool Exists(const std::string& path) const override { return files.count(path) != 0; }
    EntryKind Kind(const std::string& path) const override {
        return Exists(path) ? EntryKind::File : EntryKind::None;
    }
    std::optional<std::string> ReadAll(const std::string& path, std::string* error = nullptr,
                                       std::uint64_t maxBytes = kNoLimit) const override;
    bool WriteAllAtomic(const std::string& path, std::string_view content,
                        std::string* error = nullptr) override;
    bool Rename(const std::string& from, const std::string& to, std::string* error = nullptr) override;
    std::optional<uint64_t> FileSize(const std::string& path) const override;
    int RemoveStaleTemporaries(const std::string&) override { return 0; }  // writes leave none

  private:
    std::string dir_;
};

// ---- stored preferences: integers by key, read with a default ----
// Settings of the device rather than of the player's game (they live outside the save file).
class Preferences {
  public:
    virtual ~Preferences() = default;
    virtual int GetInt(std::string_view key, int defaultValue) const = 0;
    // Stores the value (and keeps it for the next start where the store can). False, with the
    // reason in *error, when it could not be kept; it still reads back for this run.
    virtual bool SetInt(std::string_view key, int value, std::string* error = nullptr) = 0;

    // Moves on whenever a value may have changed, and no two stores of the process ever share
    // one: what a reader worked out from the preferences holds while the engine's store still
    // gives the revision it read at, even across a store put in place of another.
    std::uint64_t revision() const { return revision_; }

  protected:
    Preferences() : revision_(NextRevision()) {}
    Preferences(const Preferences&) : revision_(NextRevision()) {}
    Preferences& operator=(const Preferences&) {
        Changed();
        return *this;
    }
    // Every SetInt calls this, kept or not: the value reads back either way.
    void Changed() { revision_ = NextRevision(); }

  private:
    static std::uint64_t NextRevision();
    std::uint64_t revision_;
};

class MemoryPreferences : public Preferences {
  public:
    // Filled directly only before the store is handed to an engine: readers notice changes by
    // the revision, which only SetInt moves.
    std::map<std::string, int, std::less<>> values;
    int GetInt(std::string_view key, int defaultValue) const override;
    bool SetInt(std::string_view key, int value, std::string* error = nullptr) override;
};

// Preferences kept as a JSON object of integers in a file; a missing or damaged file reads as empty.
// Only a regular file of at most kMaxBytes is read; anything else at the path is reported once
// and reads as empty.
class FilePreferences : public Preferences {
  public:
    static constexpr std::uint64_t kMaxBytes = std::uint64_t{64} * 1024;
    // removeStaleTemporaries: tidy up after cut-short writes (only the holder of the folder may:
    // see Storage::ClaimFolder).
    explicit FilePreferences(const std::string& path, bool removeStaleTemporaries = true);
    int GetInt(std::string_view key, int defaultValue) const override;
    // Rewrites the whole file, replacing it in one step. Something at the path that is not a
    // readable preferences file (a folder, a device) is left alone and the value is not kept.
    bool SetInt(std::string_view key, int value, std::string* error = nullptr) override;

  private:
    std::string path_;
    bool writable_ = true;
    std::string stored_ = "{}";  // the file's object as last read or written
    std::map<std::string, int, std::less<>> values_;
};

// ---- random: one seedable generator (xoshiro128**), identical on every platform ----
class Random {
  public:
    explicit Random(uint64_t seed = 0x5eed);
    void Seed(uint64_t seed);
    uint32_t NextU32();
    // Uniform integer in [a, b); a when b <= a.
    int Range(int a, int b);
    // Uniform float in [a, b] (either order of bounds).
    float Range(float a, float b);
    // Uniform float in [0, 1].
    float Value();

  private:
    uint32_t s_[4];
};

}  // namespace engine
