#include "engine/services.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <limits>
#include <nlohmann/json.hpp>

#include "engine/log.h"

namespace engine {

// ---------------- FileStorage ----------------

namespace {

std::string Why(int err) {
    return std::strerror(err);
}

std::string DirOf(const std::string& path) {
    auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string BaseOf(const std::string& path) {
    auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Creates the folder and its parents. False with the reason, taken from the call that failed.
bool MakeDirs(const std::string& dir, std::string* why) {
    if (dir.empty() || dir == "." || dir == "/") return true;
    struct stat st {};
    if (::stat(dir.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return true;
        *why = dir + " is not a folder";
        return false;
    }
    if (!MakeDirs(DirOf(dir), why)) return false;
    if (::mkdir(dir.c_str(), 0755) == 0) return true;
    const int err = errno;
    // Made meanwhile by someone else: fine if it is a folder.
    if (err == EEXIST && ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return true;
    *why = "cannot create folder " + dir + ": " + Why(err);
    return false;
}

// Reads an open descriptor to its end, refusing more than maxBytes.
std::optional<std::string> ReadDescriptor(int fd, std::uint64_t maxBytes, std::string* error) {
    std::string out;
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            const int err = errno;
            if (err == EINTR) continue;
            if (error) *error = Why(err);
            return std::nullopt;
        }
        if (n == 0) return out;
        if (out.size() + static_cast<std::uint64_t>(n) > maxBytes) {
            if (error) *error = "larger than " + std::to_string(maxBytes) + " bytes";
            return std::nullopt;
        }
        out.append(buf, static_cast<size_t>(n));
    }
}

// Opens a regular file for reading without ever waiting on a FIFO or a device, and without
// reading anything else. -1 with the reason in *error.
int OpenRegularFile(const std::string& path, std::string* error) {
    auto kindError = [](const struct stat& st) {
        return std::string(S_ISDIR(st.st_mode) ? "a folder, not a file" : "not a regular file");
    };
    // Look before opening: opening a device can have effects of its own.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        const int err = errno;
        if (error) *error = Why(err);
        return -1;
    }
    if (!S_ISREG(st.st_mode)) {
        if (error) *error = kindError(st);
        return -1;
    }
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        const int err = errno;
        if (error) *error = Why(err);
        return -1;
    }
    // Something else may have taken the name since.
    if (::fstat(fd, &st) != 0) {
        const int err = errno;
        ::close(fd);
        if (error) *error = Why(err);
        return -1;
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        if (error) *error = kindError(st);
        return -1;
    }
    int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

}  // namespace

FileStorage::FileStorage(std::string dataDir) : dir_(std::move(dataDir)) {
    while (dir_.size() > 1 && dir_.back() == '/') dir_.pop_back();
}

FileStorage::~FileStorage() {
    // The spares hold earlier copies only; removed while the folder is still ours.
    for (const Spare& spare : spares_) {
        struct stat st {};
        if (::lstat(spare.name.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::unlink(spare.name.c_str());
    }
    for (const Folder& f : folders_) ::close(f.fd);
    if (lockFd_ >= 0) ::close(lockFd_);  // lets the lock go
}

namespace {

template <class Stamp>
Stamp StampOf(const struct stat& st) {
    Stamp s;
    s.device = static_cast<std::uint64_t>(st.st_dev);
    s.inode = static_cast<std::uint64_t>(st.st_ino);
    s.size = static_cast<std::uint64_t>(st.st_size);
    s.modifiedSec = st.st_mtim.tv_sec;
    s.modifiedNsec = st.st_mtim.tv_nsec;
    s.changedSec = st.st_ctim.tv_sec;
    s.changedNsec = st.st_ctim.tv_nsec;
    return s;
}

}  // namespace

// The stamp is all that is looked at: a program that rewrote the file in place to the same length
// within the same tick of the file system's clock as our save (a few milliseconds) would go
// unseen. It would have raced the save itself, whose rename a moment later would have replaced
// its bytes just the same. Anything later, a removal, or another file put in its place is seen.
const FileStorage::Written* FileStorage::Unchanged(const std::string& path) const {
    for (const Written& w : written_) {
        if (w.path != path) continue;
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;
        return StampOf<FileStamp>(st) == w.stamp ? &w : nullptr;
    }
    return nullptr;
}

void FileStorage::Forget(const std::string& path) {
    std::erase_if(written_, [&](const Written& w) { return w.path == path; });
}

int FileStorage::OpenFolder(const std::string& dir, std::string* why) {
    struct stat st {};
    if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        if (!MakeDirs(dir, why)) return -1;
        if (::stat(dir.c_str(), &st) != 0) {
            *why = "cannot create folder " + dir + ": " + Why(errno);
            return -1;
        }
    }
    // Kept open while the path names the same folder; one made again or moved in is opened anew,
    // so that the flush is always of the folder the rename went into.
    for (const Folder& f : folders_)
        if (f.path == dir) {
            if (f.device == static_cast<std::uint64_t>(st.st_dev) &&
                f.inode == static_cast<std::uint64_t>(st.st_ino))
                return f.fd;
            CloseFolder(dir);
            break;
        }
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        *why = "cannot open folder " + dir + " to flush the save: " + Why(errno);
        return -1;
    }
    if (folders_.size() >= kFoldersKept) CloseFolder(folders_.front().path);
    folders_.push_back(
        {dir, fd, static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)});
    return fd;
}

void FileStorage::CloseFolder(const std::string& dir) {
    std::erase_if(folders_, [&](const Folder& f) {
        if (f.path != dir) return false;
        ::close(f.fd);
        return true;
    });
}

bool FileStorage::KeepsSpareOf(const std::string& path) const {
#if defined(RENAME_EXCHANGE) && !defined(__EMSCRIPTEN__)
    constexpr bool canSwap = true;
#else
    // No swap of two names here (the browser's file system among others): every save renames.
    constexpr bool canSwap = false;
#endif
    return canSwap && exchangeWorks_ && claim_ == FolderClaim::Held && DirOf(path) == dir_;
}

int FileStorage::OpenSpare(const std::string& path, std::string* name, std::uint64_t* size, bool* modeRight) {
    auto spare = std::find_if(spares_.begin(), spares_.end(), [&](const Spare& s) { return s.path == path; });
    if (spare == spares_.end()) return -1;
    // Written into only while it is still a plain file of ours with one name: never a link, a
    // folder or a device put there since, nor a file with a second name that would change too.
    auto plain = [](const struct stat& st) {
        return S_ISREG(st.st_mode) && st.st_nlink == 1 && st.st_uid == ::geteuid();
    };
    struct stat seen {};
    if (::lstat(spare->name.c_str(), &seen) != 0 || !plain(seen)) {
        DropSpare(path);
        return -1;
    }
    const int fd = ::open(spare->name.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0 || !plain(st) || st.st_dev != seen.st_dev ||
        st.st_ino != seen.st_ino) {
        if (fd >= 0) ::close(fd);
        DropSpare(path);
        return -1;
    }
    *name = spare->name;
    *size = static_cast<std::uint64_t>(st.st_size);
    *modeRight = (st.st_mode & 07777) == 0644;
    return fd;
}

void FileStorage::DropSpare(const std::string& path) {
    std::erase_if(spares_, [&](const Spare& s) { return s.path == path; });
}

FolderClaim FileStorage::ClaimFolder(std::string* why) {
    if (!claim_) {
#ifdef __EMSCRIPTEN__
        // Each page has its own copy of the folder and no locks between pages: the page claims
        // the save between its tabs before the game starts (app/web).
        claim_ = FolderClaim::Held;
#else
        std::string made;
        if (!MakeDirs(dir_, &made)) {
            claim_ = FolderClaim::Failed;
            claimWhy_ = made;
        } else {
            const std::string lock = dir_ + "/" + kLockName;
            int fd = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
            if (fd < 0) {
                claim_ = FolderClaim::Failed;
                claimWhy_ = "cannot open " + lock + ": " + Why(errno);
            } else if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
                const int err = errno;
                ::close(fd);
                if (err == EWOULDBLOCK) {
                    claim_ = FolderClaim::InUse;
                    claimWhy_ = "another game is using the data folder " + dir_;
                } else {
                    claim_ = FolderClaim::Failed;
                    claimWhy_ = "cannot lock " + lock + ": " + Why(err);
                }
            } else {
                lockFd_ = fd;
                claim_ = FolderClaim::Held;
            }
        }
#endif
    }
    if (why && *claim_ != FolderClaim::Held) *why = claimWhy_;
    return *claim_;
}

bool FileStorage::Exists(const std::string& path) const {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

EntryKind FileStorage::Kind(const std::string& path) const {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return EntryKind::None;
    if (S_ISLNK(st.st_mode) && ::stat(path.c_str(), &st) != 0) return EntryKind::DanglingLink;
    if (S_ISREG(st.st_mode)) return EntryKind::File;
    if (S_ISDIR(st.st_mode)) return EntryKind::Directory;
    return EntryKind::Other;
}

std::optional<uint64_t> FileStorage::FileSize(const std::string& path) const {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    return static_cast<uint64_t>(st.st_size);
}

std::optional<std::string> FileStorage::ReadAll(const std::string& path, std::string* error,
                                                std::uint64_t maxBytes) const {
    if (const Written* w = Unchanged(path)) {
        if (w->bytes.size() > maxBytes) {
            if (error) *error = "larger than " + std::to_string(maxBytes) + " bytes";
            return std::nullopt;
        }
        return w->bytes;
    }
    int fd = OpenRegularFile(path, error);
    if (fd < 0) return std::nullopt;
    auto out = ReadDescriptor(fd, maxBytes, error);
    ::close(fd);
    return out;
}

bool FileStorage::WriteAllAtomic(const std::string& path, std::string_view content, std::string* error) {
    auto fail = [&](const std::string& what) {
        if (error) *error = what;
        return false;
    };
    // Each step keeps the errno of its own call: a later call (close, unlink) must not change the
    // reason given.
    auto failAndRemove = [&](const std::string& what, int err, int fd, const std::string& tmp) {
        if (fd >= 0) ::close(fd);
        ::unlink(tmp.c_str());
        DropSpare(path);
        return fail(what + ": " + Why(err));
    };
#ifndef __EMSCRIPTEN__
    // Already on the disk, exactly. In the browser every save goes through: its rename is what
    // starts the page's copy of the folder into IndexedDB, and a copy that failed is tried again
    // only by the next one.
    // Other bytes than the last written need no look at the disk: they are not on it yet.
    const bool sameBytes = std::any_of(written_.begin(), written_.end(), [&](const Written& w) {
        return w.path == path && w.bytes == content;
    });
    if (sameBytes && Unchanged(path)) return true;
#endif
    Forget(path);
    const std::string dir = DirOf(path);
    std::string why;
    // Opened before anything is written: a folder that cannot be flushed fails the save while the
    // old file still stands.
    const int dfd = OpenFolder(dir, &why);
    if (dfd < 0) return fail(why);
    // A temporary file beside the target, written whole and flushed, then put in its place in one
    // step: a crash at any moment leaves either the old file or the new one. The temporary file
    // is the spare of the last save when there is one (it holds older bytes, rewritten in place),
    // else a new one.
    const bool keepSpare = KeepsSpareOf(path);
    std::string tmp;
    std::uint64_t oldSize = 0;
    bool modeRight = false;
    int fd = keepSpare ? OpenSpare(path, &tmp, &oldSize, &modeRight) : -1;
    if (fd < 0) {
        std::string tmpl = path + kTemporaryInfix + "XXXXXX";
        std::vector<char> name(tmpl.begin(), tmpl.end());
        name.push_back('\0');
        fd = ::mkstemp(name.data());
        if (fd < 0) return fail("cannot create temporary file: " + Why(errno));
        tmp = name.data();
        oldSize = 0;
        modeRight = false;
    }
    size_t written = 0;
    while (written < content.size()) {
        ssize_t n = ::write(fd, content.data() + written, content.size() - written);
        if (n < 0) {
            const int err = errno;
            if (err == EINTR) continue;
            return failAndRemove("cannot write " + path, err, fd, tmp);
        }
        written += static_cast<size_t>(n);
    }
    // A spare's older bytes may run on past the new ones.
    if (oldSize > content.size() && ::ftruncate(fd, static_cast<off_t>(content.size())) != 0)
        return failAndRemove("cannot write " + path, errno, fd, tmp);
    if (!modeRight && ::fchmod(fd, 0644) != 0)
        return failAndRemove("cannot set the permissions of " + path, errno, fd, tmp);
    if (::fsync(fd) != 0) return failAndRemove("cannot flush " + path, errno, fd, tmp);
    if (::close(fd) != 0) return failAndRemove("cannot close " + path, errno, -1, tmp);
    bool swapped = false;
#if defined(RENAME_EXCHANGE) && !defined(__EMSCRIPTEN__)
    // Swapped only with a plain file of ours with one name, which becomes the spare: a folder, a
    // link or a file with a second name at the path is replaced as always, and never written to.
    struct stat old {};
    if (keepSpare && ::lstat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode) && old.st_nlink == 1 &&
        old.st_uid == ::geteuid()) {
        if (::renameat2(AT_FDCWD, tmp.c_str(), AT_FDCWD, path.c_str(), RENAME_EXCHANGE) == 0) {
            swapped = true;
        } else {
            const int err = errno;
            if (err != EINVAL && err != ENOSYS && err != ENOTSUP)
                return failAndRemove("cannot replace " + path, err, -1, tmp);
            exchangeWorks_ = false;  // this file system cannot: renamed over, as below
        }
    }
#endif
    if (!swapped && ::rename(tmp.c_str(), path.c_str()) != 0)
        return failAndRemove("cannot replace " + path, errno, -1, tmp);
    if (!swapped)
        DropSpare(path);
    else if (std::none_of(spares_.begin(), spares_.end(), [&](const Spare& s) { return s.path == path; }))
        spares_.push_back({path, tmp});
    // Make the rename itself durable; until the folder is flushed the new name may not survive a
    // power cut, so the save has not reached the disk.
    if (::fsync(dfd) != 0) {
        const int err = errno;
        CloseFolder(dir);
        // The swap may not have reached the disk: the spare may still be the save there, and is
        // never written into (it stays for the next start to remove).
        DropSpare(path);
        return fail("cannot flush folder " + dir + ": " + Why(err));
    }
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode))
        written_.push_back({path, std::string(content), StampOf<FileStamp>(st)});
    return true;
}

bool FileStorage::Rename(const std::string& from, const std::string& to, std::string* error) {
    Forget(from);
    Forget(to);
#ifdef RENAME_NOREPLACE
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    const int err = errno;
    if (err != EINVAL && err != ENOSYS && err != ENOTSUP) {
        if (error) *error = Why(err);
        return false;
    }
    // The file system cannot refuse to replace by itself: look first.
#endif
    if (Kind(to) != EntryKind::None) {
        if (error) *error = to + " already exists";
        return false;
    }
    if (::rename(from.c_str(), to.c_str()) != 0) {
        const int err2 = errno;
        if (error) *error = Why(err2);
        return false;
    }
    return true;
}

bool FileStorage::IsTemporaryOf(const std::string& path, const std::string& candidate) {
    const std::string prefix = BaseOf(path) + kTemporaryInfix;
    const std::string name = BaseOf(candidate);
    if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0) return false;
    for (size_t i = prefix.size(); i < name.size(); ++i) {
        const char c = name[i];
        const bool alnum = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!alnum) return false;
    }
    return true;
}

int FileStorage::RemoveStaleTemporaries(const std::string& path) {
    const std::string dir = DirOf(path);
    DIR* d = ::opendir(dir.c_str());
    if (!d) return 0;
    int removed = 0;
    while (dirent* e = ::readdir(d)) {
        const std::string full = dir + "/" + e->d_name;
        if (!IsTemporaryOf(path, full)) continue;
        struct stat st {};
        if (::lstat(full.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        if (::unlink(full.c_str()) == 0) ++removed;
    }
    ::closedir(d);
    return removed;
}

// ---------------- MemoryStorage ----------------

std::optional<std::string> MemoryStorage::ReadAll(const std::string& path, std::string* error,
                                                  std::uint64_t maxBytes) const {
    auto it = files.find(path);
    if (it == files.end()) {
        if (error) *error = "No such file or directory";
        return std::nullopt;
    }
    if (it->second.size() > maxBytes) {
        if (error) *error = "larger than " + std::to_string(maxBytes) + " bytes";
        return std::nullopt;
    }
    return it->second;
}

bool MemoryStorage::WriteAllAtomic(const std::string& path, std::string_view content, std::string* error) {
    if (failWrites) {
        if (error) *error = *failWrites;
        return false;
    }
    files[path] = std::string(content);
    ++writeCount;
    return true;
}

bool MemoryStorage::Rename(const std::string& from, const std::string& to, std::string* error) {
    auto it = files.find(from);
    if (it == files.end()) {
        if (error) *error = "No such file or directory";
        return false;
    }
    if (files.count(to)) {
        if (error) *error = to + " already exists";
        return false;
    }
    files[to] = std::move(it->second);
    files.erase(from);
    return true;
}

std::optional<uint64_t> MemoryStorage::FileSize(const std::string& path) const {
    auto it = files.find(path);
    if (it == files.end()) return std::nullopt;
    return it->second.size();
}

// ---------------- preferences ----------------

std::uint64_t Preferences::NextRevision() {
    static std::atomic<std::uint64_t> last{0};
    return ++last;
}

int MemoryPreferences::GetInt(std::string_view key, int defaultValue) const {
    auto it = values.find(key);
    return it == values.end() ? defaultValue : it->second;
}

bool MemoryPreferences::SetInt(std::string_view key, int value, std::string*) {
    values.insert_or_assign(std::string(key), value);
    Changed();
    return true;
}

FilePreferences::FilePreferences(const std::string& path, bool removeStaleTemporaries) : path_(path) {
    // Writes cut short (the process killed mid-write) leave their temporary files beside it.
    if (removeStaleTemporaries) FileStorage(DirOf(path)).RemoveStaleTemporaries(path);
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return;  // no preferences yet
    std::string error;
    int fd = OpenRegularFile(path, &error);
    if (fd < 0) {
        writable_ = false;
        Log::Warning("Preferences file " + path + " cannot be read (" + error + ") and was ignored");
        return;
    }
    auto text = ReadDescriptor(fd, kMaxBytes, &error);
    ::close(fd);
    if (!text) {
        writable_ = false;
        Log::Warning("Preferences file " + path + " cannot be read (" + error + ") and was ignored");
        return;
    }
    auto doc = nlohmann::json::parse(*text, nullptr, /*allow_exceptions=*/false);
    if (!doc.is_object()) {
        // Kept for whoever wants to look at it; a preference set now is not written over it.
        writable_ = text->empty();
        if (!text->empty()) Log::Warning("Preferences file " + path + " is damaged and was ignored");
        return;
    }
    stored_ = doc.dump();
    for (auto& [k, v] : doc.items()) {
        if (v.is_number_unsigned()) {
            auto u = v.get<unsigned long long>();
            if (u <= static_cast<unsigned long long>(std::numeric_limits<int>::max()))
                values_[k] = static_cast<int>(u);
        } else if (v.is_number_integer()) {
            auto n = v.get<long long>();
            if (n >= std::numeric_limits<int>::min() && n <= std::numeric_limits<int>::max())
                values_[k] = static_cast<int>(n);
        }
    }
}

int FilePreferences::GetInt(std::string_view key, int defaultValue) const {
    auto it = values_.find(key);
    return it == values_.end() ? defaultValue : it->second;
}

bool FilePreferences::SetInt(std::string_view key, int value, std::string* error) {
    values_.insert_or_assign(std::string(key), value);
    Changed();
    if (!writable_) {
        if (error) *error = path_ + " is not a preferences file; it is left as it is";
        return false;
    }
    // Members we do not read as integers are written back as they were.
    nlohmann::json doc = nlohmann::json::parse(stored_, nullptr, /*allow_exceptions=*/false);
    if (!doc.is_object()) doc = nlohmann::json::object();
    doc[std::string(key)] = value;
    stored_ = doc.dump();
    FileStorage files(DirOf(path_));
    return files.WriteAllAtomic(path_, doc.dump(), error);
}

// ---------------- Random (xoshiro128**) ----------------

namespace {
uint64_t SplitMix(uint64_t& x) {
    uint64_t z = (x += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}
inline uint32_t Rotl(uint32_t x, int k) {
    return (x << k) | (x >> (32 - k));
}
}  // namespace

Random::Random(uint64_t seed) {
    Seed(seed);
}

void Random::Seed(uint64_t seed) {
    uint64_t x = seed;
    uint64_t a = SplitMix(x), b = SplitMix(x);
    s_[0] = static_cast<uint32_t>(a);
    s_[1] = static_cast<uint32_t>(a >> 32);
    s_[2] = static_cast<uint32_t>(b);
    s_[3] = static_cast<uint32_t>(b >> 32);
    if ((s_[0] | s_[1] | s_[2] | s_[3]) == 0) s_[0] = 1;
}

uint32_t Random::NextU32() {
    uint32_t result = Rotl(s_[1] * 5, 7) * 9;
    uint32_t t = s_[1] << 9;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = Rotl(s_[3], 11);
    return result;
}

int Random::Range(int a, int b) {
    if (b <= a) return a;
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(b) - static_cast<int64_t>(a));
    // Unbiased bounded draw (multiply and reject).
    uint64_t m = static_cast<uint64_t>(NextU32()) * span;
    uint32_t low = static_cast<uint32_t>(m);
    if (low < span) {
        uint32_t threshold = static_cast<uint32_t>((0x100000000ULL - span) % span);
        while (low < threshold) {
            m = static_cast<uint64_t>(NextU32()) * span;
            low = static_cast<uint32_t>(m);
        }
    }
    return static_cast<int>(static_cast<int64_t>(a) + static_cast<int64_t>(m >> 32));
}

float Random::Value() {
    return static_cast<float>(NextU32() >> 8) * (1.0f / 16777215.0f);
}

float Random::Range(float a, float b) {
    float t = Value();
    float v = a + (b - a) * t;
    float lo = a < b ? a : b, hi = a < b ? b : a;
    return Clamp(v, lo, hi);
}

}  // namespace engine
