#include "protocol/FileStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <utility>

namespace sork {

namespace {

// Symbolic links followed before giving up, as the kernel's own limit.
constexpr int kMaxLinkHops = 40;
// Tries at a free temporary name before giving up.
constexpr int kNameTries = 100;
// The part of the file's own name kept in its temporary name, so the name stays within NAME_MAX.
constexpr std::size_t kMaxNameStem = 200;

// Closes a descriptor on every way out of a scope, keeping errno.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) {
            const int saved = errno;
            ::close(fd_);
            errno = saved;
        }
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int Get() const { return fd_; }
    // Closes now and reports the result, which for a written file is part of the write.
    bool Close() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file a path finally names: its symbolic links followed, also to a target that does not
// exist yet. Empty with errno set when a link cannot be read or the chain is too long.
std::string followLinks(std::string path) {
    for (int hop = 0; hop <= kMaxLinkHops; ++hop) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
        std::string target(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 0) + 256, '\0');
        const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
        if (n < 0) return {};
        if (static_cast<std::size_t>(n) >= target.size()) {
            errno = ENAMETOOLONG;
            return {};
        }
        target.resize(static_cast<std::size_t>(n));
        if (target.empty()) {
            errno = ENOENT;
            return {};
        }
        if (target.front() == '/') {
            path = std::move(target);
        } else {
            std::string joined = folderOf(path);
            joined += '/';
            joined += target;
            path = std::move(joined);
        }
    }
    errno = ELOOP;
    return {};
}

std::uint64_t nameSeed() {
    static std::atomic<std::uint64_t> counter{0};
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    std::uint64_t x = static_cast<std::uint64_t>(now.tv_nsec) ^
                      (static_cast<std::uint64_t>(now.tv_sec) << 20) ^
                      (static_cast<std::uint64_t>(::getpid()) << 40) ^
                      (counter.fetch_add(1) * 0x9E3779B97F4A7C15ULL);
    // splitmix64's finaliser spreads the bits over the whole word
    x ^= x >> 30;
    x *= 0xBF58476D1CE4E5B9ULL;
    x ^= x >> 27;
    x *= 0x94D049BB133111EBULL;
    x ^= x >> 31;
    return x;
}

// Creates a new file next to target, with the mode 0666 the umask leaves; its name in tmpPath.
int createTemporary(const std::string& target, std::string& tmpPath) {
    const std::string stem = nameOf(target).substr(0, kMaxNameStem);
    const std::string prefix = folderOf(target) + "/." + stem + ".";
    static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    for (int attempt = 0; attempt < kNameTries; ++attempt) {
        std::uint64_t bits = nameSeed();
        std::string suffix;
        for (int i = 0; i < 8; ++i) {
            suffix += kDigits[bits % 36];
            bits /= 36;
        }
        tmpPath = prefix + suffix + ".tmp";
        const int fd =
            ::open(tmpPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

bool writeAll(int fd, std::string_view contents) {
    while (!contents.empty()) {
        const ssize_t n = ::write(fd, contents.data(), contents.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) {
            errno = EIO;
            return false;
        }
        contents.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// Flushes a descriptor to disk; a file system that cannot flush this kind of file is not a fault.
bool flush(int fd) {
    return ::fsync(fd) == 0 || errno == EINVAL || errno == EROFS;
}

// Writes the new contents over the old file itself, so that every hard link to it keeps naming
// one file with its owner, group and mode. The room the contents need is taken before the first
// byte is overwritten, so a full disk is found while the old file is still whole.
bool writeInPlace(const std::string& target, const struct stat& old, std::string_view contents) {
    Descriptor fd(::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY));
    if (fd.Get() < 0) return false;
    const auto size = static_cast<off_t>(contents.size());
    if (size > old.st_size && ::fallocate(fd.Get(), 0, 0, size) != 0 && errno != EOPNOTSUPP &&
        errno != ENOSYS) {
        const int saved = errno;
        static_cast<void>(::ftruncate(fd.Get(), old.st_size));
        errno = saved;
        return false;
    }
    // A descriptor just opened stands at the start of the file.
    if (!writeAll(fd.Get(), contents)) return false;
    if (::ftruncate(fd.Get(), size) != 0 || !flush(fd.Get())) return false;
    return fd.Close();
}

void flushFolder(const std::string& target) {
    // A rename reaches the disk with the folder; a folder that cannot be flushed still holds the
    // new file.
    Descriptor folder(::open(folderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.Get() >= 0) ::fsync(folder.Get());
}

}  // namespace

bool ReplaceFile(const std::string& path, std::string_view contents) {
    if (path.empty()) {
        errno = ENOENT;
        return false;
    }
    const std::string target = followLinks(path);
    if (target.empty()) return false;

    struct stat old {};
    const bool exists = ::stat(target.c_str(), &old) == 0;
    if (!exists && errno != ENOENT) return false;
    if (exists && !S_ISREG(old.st_mode)) {
        errno = S_ISDIR(old.st_mode) ? EISDIR : EINVAL;
        return false;
    }
    // A file its user may not write (read-only for them, or on a read-only file system) stays as
    // it is: a rename in a writable folder would replace it all the same.
    if (exists && ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) return false;

    std::string tmpPath;
    Descriptor fd(createTemporary(target, tmpPath));
    if (fd.Get() < 0) return false;
    const auto dropTemporary = [&tmpPath] {
        const int saved = errno;
        ::unlink(tmpPath.c_str());
        errno = saved;
    };

    if (exists) {
        // Kept as far as the file system and the user's rights allow: a folder on a medium
        // without owners or modes (a FAT memory stick) still takes the file.
        const bool owned = ::fchown(fd.Get(), old.st_uid, old.st_gid) == 0;
        const bool moded = ::fchmod(fd.Get(), old.st_mode & 07777) == 0;
        static_cast<void>(owned);
        static_cast<void>(moded);
    }
    bool ok = writeAll(fd.Get(), contents) && flush(fd.Get());
    ok = fd.Close() && ok;
    if (!ok) {
        dropTemporary();
        return false;
    }

    if (exists && old.st_nlink > 1) {
        // The synced copy is whole on disk before the shared file is touched. Should writing in
        // place fail half-way, the copy takes the path's place, so that the path at least holds
        // the whole new contents, and the failure is reported.
        if (writeInPlace(target, old, contents)) {
            dropTemporary();
            return true;
        }
        const int saved = errno;
        if (::rename(tmpPath.c_str(), target.c_str()) == 0)
            flushFolder(target);
        else
            dropTemporary();
        errno = saved;
        return false;
    }

    if (::rename(tmpPath.c_str(), target.c_str()) != 0) {
        dropTemporary();
        return false;
    }
    flushFolder(target);
    return true;
}

std::optional<std::string> ReadRegularFile(const std::string& path, std::size_t maxBytes) {
    Descriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.Get() < 0) return std::nullopt;
    struct stat st {};
    if (::fstat(fd.Get(), &st) != 0) return std::nullopt;
    if (!S_ISREG(st.st_mode)) {
        errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        return std::nullopt;
    }
    if (st.st_size < 0 || static_cast<std::uint64_t>(st.st_size) > maxBytes) {
        errno = EFBIG;
        return std::nullopt;
    }
    std::string text;
    text.reserve(static_cast<std::size_t>(st.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd.Get(), buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            return std::nullopt;
        }
        if (n == 0) break;
        // A file that grows while it is read is held to the same cap.
        if (static_cast<std::size_t>(n) > maxBytes - text.size()) {
            errno = EFBIG;
            return std::nullopt;
        }
        text.append(buffer, static_cast<std::size_t>(n));
    }
    return text;
}

}  // namespace sork
