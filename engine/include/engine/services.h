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
class Storage {
  public:
    virtual ~Storage() = default;
    virtual std::string PersistentDataPath() const = 0;
    virtual bool Exists(const std::string& path) const = 0;
    // The whole file, or nullopt with the reason in *error.
    virtual std::optional<std::string> ReadAll(const std::string& path,
                                               std::string* error = nullptr) const = 0;
    // Replaces the file so that a crash at any moment leaves the old content or the new one.
    // False with the reason in *error; the old file is then untouched.
    virtual bool WriteAllAtomic(const std::string& path, std::string_view content,
                                std::string* error = nullptr) = 0;
    // Renames a file (e.g. to move a damaged file aside). False with the reason in *error.
    virtual bool Rename(const std::string& from, const std::string& to, std::string* error = nullptr) = 0;
    virtual std::optional<uint64_t> FileSize(const std::string& path) const = 0;
};

// Files on disk under one folder: temporary file in the same folder, flushed, renamed over.
class FileStorage : public Storage {
  public:
    explicit FileStorage(std::string dataDir);
    std::string PersistentDataPath() const override { return dir_; }
    bool Exists(const std::string& path) const override;
    std::optional<std::string> ReadAll(const std::string& path, std::string* error = nullptr) const override;
    bool WriteAllAtomic(const std::string& path, std::string_view content,
                        std::string* error = nullptr) override;
    bool Rename(const std::string& from, const std::string& to, std::string* error = nullptr) override;
    std::optional<uint64_t> FileSize(const std::string& path) const override;

  private:
    std::string dir_;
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
    std::optional<std::string> ReadAll(const std::string& path, std::string* error = nullptr) const override;
    bool WriteAllAtomic(const std::string& path, std::string_view content,
                        std::string* error = nullptr) override;
    bool Rename(const std::string& from, const std::string& to, std::string* error = nullptr) override;
    std::optional<uint64_t> FileSize(const std::string& path) const override;

  private:
    std::string dir_;
};

// ---- stored preferences: integers by key, read with a default ----
class Preferences {
  public:
    virtual ~Preferences() = default;
    virtual int GetInt(std::string_view key, int defaultValue) const = 0;
};

class MemoryPreferences : public Preferences {
  public:
    std::map<std::string, int, std::less<>> values;
    int GetInt(std::string_view key, int defaultValue) const override;
};

// Preferences kept as a JSON object of integers in a file; a missing or damaged file reads as empty.
class FilePreferences : public Preferences {
  public:
    explicit FilePreferences(std::string path);
    int GetInt(std::string_view key, int defaultValue) const override;

  private:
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
