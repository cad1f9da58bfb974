#pragma once
// Bounded reads and all-or-nothing writes of small binary files, with error
// texts that name the file the way the user sees it. Header-only so that
// every record codec (project file, "texture.ini") can use it without a
// further library.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <system_error>
#include <vector>

namespace kestrel {
// `text` with its "%1" replaced by `path` (the framework's message form).
inline std::string withFileName(std::string text, const std::string& path) {
    auto at = text.find("%1");
    if (at != std::string::npos) {
        text.replace(at, 2, path);
    }
    return text;
}

// Closes the descriptor when the scope ends.
class FdGuard {
public:
    explicit FdGuard(int fd) : fd_(fd) {}
    ~FdGuard() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    FdGuard(const FdGuard&) = delete;
    FdGuard& operator=(const FdGuard&) = delete;
    int get() const { return fd_; }
    // Hands the descriptor over; the guard no longer closes it.
    int release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }
    // Closes now and reports whether the close succeeded (a write error may
    // only show up here on some file systems).
    bool close() {
        int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

namespace file_io_detail {

inline std::string systemReason(int err) {
    return std::generic_category().message(err);
}

inline std::string readErrorText(int err, const std::string& path) {
    switch (err) {
        case ENOENT:
        case ENOTDIR:
            return withFileName("%1 was not found.", path);
        case EACCES:
        case EPERM:
            return withFileName("Access to %1 was denied.", path);
        default:
            return withFileName("Could not read %1: ", path) + systemReason(err) + ".";
    }
}

inline std::string writeErrorText(int err, const std::string& path) {
    switch (err) {
        case ENOENT:
        case ENOTDIR:
            return withFileName("%1 contains an incorrect path.", path);
        case EACCES:
        case EPERM:
        case EROFS:
            return withFileName("Access to %1 was denied.", path);
        case ENOSPC:
        case EDQUOT:
            return withFileName("The disk is full while accessing %1.", path);
        default:
            return withFileName("Could not write %1: ", path) + systemReason(err) + ".";
    }
}

// Opens a regular file for reading. O_NONBLOCK keeps a FIFO given as the
// path from blocking the open; such files are refused right after.
inline int openRegularForRead(const std::string& path, uint64_t& size, std::string& error) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        error = readErrorText(errno, path);
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        error = readErrorText(errno, path);
        ::close(fd);
        return -1;
    }
    if (!S_ISREG(st.st_mode)) {
        error = withFileName("%1 is not a regular file.", path);
        ::close(fd);
        return -1;
    }
    size = static_cast<uint64_t>(st.st_size);
    return fd;
}

// Reads up to `count` bytes from the start; fewer when the file ends first.
inline bool readUpTo(int fd, size_t count, std::vector<uint8_t>& out, const std::string& path,
                     std::string& error) {
    out.resize(count);
    size_t done = 0;
    while (done < count) {
        ssize_t n = ::read(fd, out.data() + done, count - done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            error = readErrorText(errno, path);
            out.clear();
            return false;
        }
        if (n == 0) {
            break;
        }
        done += static_cast<size_t>(n);
    }
    out.resize(done);
    return true;
}

inline mode_t currentUmask() {
    // Read, not set: umask() would change the process state for a moment.
    if (FILE* f = std::fopen("/proc/self/status", "re")) {
        char line[256];
        unsigned value = 0;
        bool found = false;
        while (!found && std::fgets(line, sizeof line, f)) {
            found = std::sscanf(line, "Umask: %o", &value) == 1;
        }
        std::fclose(f);
        if (found) {
            return static_cast<mode_t>(value & 0777);
        }
    }
    return 022;
}

}  // namespace file_io_detail

// Reads the whole file into `out`. Refuses a file larger than `maxBytes`
// before allocating anything for it, and anything that is not a regular file.
inline bool readFileBytes(const std::string& path, uint64_t maxBytes, std::vector<uint8_t>& out,
                          std::string& error) {
    using namespace file_io_detail;
    uint64_t size = 0;
    int fd = openRegularForRead(path, size, error);
    if (fd < 0) {
        return false;
    }
    FdGuard guard(fd);
    if (size > maxBytes) {
        error = withFileName("%1 is too large (", path) + std::to_string(size) +
                " bytes; at most " + std::to_string(maxBytes) + " are accepted).";
        return false;
    }
    return readUpTo(fd, static_cast<size_t>(size), out, path, error);
}

// Reads at most the first `count` bytes of the file into `out`.
inline bool readFileHead(const std::string& path, size_t count, std::vector<uint8_t>& out,
                         std::string& error) {
    using namespace file_io_detail;
    uint64_t size = 0;
    int fd = openRegularForRead(path, size, error);
    if (fd < 0) {
        return false;
    }
    FdGuard guard(fd);
    return readUpTo(fd, count, out, path, error);
}

// Writes `bytes` to a temporary file in the target's directory, flushes it to
// the disk and renames it over `path`, so that readers see either the old or
// the new content and a failed write leaves the old file as it was. The new
// file keeps the permissions of the one it replaces (else 0666 less the
// umask); a symbolic link at `path` stays and its target is replaced.
inline bool writeFileAtomically(const std::string& path, std::span<const uint8_t> bytes,
                                std::string& error) {
    using namespace file_io_detail;
    std::string target = path;
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        if (char* real = ::realpath(path.c_str(), nullptr)) {
            target = real;
            std::free(real);
        }
    }
    mode_t mode = 0666 & ~currentUmask();
    if (::stat(target.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) {
            error = writeErrorText(EISDIR, path);
            return false;
        }
        mode = st.st_mode & 0777;
    }

    auto slash = target.rfind('/');
    std::string dir = slash == std::string::npos ? "." : target.substr(0, slash == 0 ? 1 : slash);
    std::string temp = dir + "/.kestrel-save-XXXXXX";
    int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        error = writeErrorText(errno, path);
        return false;
    }
    FdGuard guard(fd);
    auto fail = [&](int err) {
        error = writeErrorText(err, path);
        ::unlink(temp.c_str());
        return false;
    };
    if (::fchmod(fd, mode) != 0) {
        return fail(errno);
    }
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return fail(errno);
        }
        done += static_cast<size_t>(n);
    }
    if (::fsync(fd) != 0) {
        return fail(errno);
    }
    if (!guard.close()) {
        return fail(errno);
    }
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        return fail(errno);
    }
    // Make the rename itself durable; a failure here no longer loses data.
    int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

}  // namespace kestrel
