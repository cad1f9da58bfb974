/*
 * Maps a fixed-size POSIX shared memory object for the current user and refuses any object that
 * another user owns or whose permissions are not exactly 0600. create() and open() both go through
 * openWith, which checks the name, opens the object, checks its owner and mode, sizes or
 * size-checks it, then maps it. The descriptor closes on return while the mapping stays valid.
 * Only the side that created the object unlinks its name on destruction; the other side just
 * unmaps.
 */
#include "platform/ipc/posix_shared_section.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "shared/file_io.h"

namespace kestrel {

// For uid 1000 this gives "/KRV_APP.1000", a name that passes openWith's single-slash check.
std::string sharedSectionName(uid_t uid) {
    return "/KRV_APP." + std::to_string(uid);
}

namespace {

// Builds the text stored in `error`, for example "The shared section /KRV_APP.1000 could not be
// opened: No such file or directory."
std::string refusal(const std::string& name, bool create, const std::string& reason) {
    return "The shared section " + name +
           (create ? " could not be created: " : " could not be opened: ") + reason + ".";
}

}  // namespace

std::unique_ptr<PosixSharedSection> PosixSharedSection::create(const std::string& name,
                                                               std::string& error) {
    return openWith(name, true, error);
}

std::unique_ptr<PosixSharedSection> PosixSharedSection::open(const std::string& name,
                                                             std::string& error) {
    return openWith(name, false, error);
}

std::unique_ptr<PosixSharedSection> PosixSharedSection::openWith(const std::string& name,
                                                                 bool create, std::string& error) {
    // The name must be one path component: "/", "x" and "/a/b" are all refused here, before any
    // system call.
    if (name.size() < 2 || name[0] != '/' || name.find('/', 1) != std::string::npos) {
        error = refusal(name, create, "the name must start with \"/\" and contain no other \"/\"");
        return nullptr;
    }
    FdGuard fd(shm_open(name.c_str(), O_RDWR | O_CLOEXEC | (create ? O_CREAT : 0), 0600));
    if (fd.get() < 0) {
        error = refusal(name, create, std::strerror(errno));
        return nullptr;
    }
    struct stat info {};
    if (fstat(fd.get(), &info) != 0) {
        error = refusal(name, create, std::strerror(errno));
        return nullptr;
    }
    // Someone else's object, or one others can reach, is not ours to use.
    if (info.st_uid != geteuid()) {
        error = refusal(name, create, "it belongs to another user");
        return nullptr;
    }
    if ((info.st_mode & 07777) != 0600) {
        error = refusal(name, create, "its permissions are not 0600");
        return nullptr;
    }
    const auto wanted = static_cast<off_t>(kSharedSectionSize);
    // Without O_EXCL the creator may reuse an existing object. One of any other size, larger or
    // smaller, is truncated to exactly kSharedSectionSize, and one that already has that size is
    // left untouched.
    if (create && info.st_size != wanted && ftruncate(fd.get(), wanted) != 0) {
        error = refusal(name, create, std::strerror(errno));
        return nullptr;
    }
    // Mapping past the object's end would fault on first touch.
    if (!create && info.st_size < wanted) {
        error = refusal(name, create,
                        "it is smaller than " + std::to_string(kSharedSectionSize) + " bytes");
        return nullptr;
    }
    void* memory =
        mmap(nullptr, kSharedSectionSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd.get(), 0);
    if (memory == MAP_FAILED) {
        error = refusal(name, create, std::strerror(errno));
        return nullptr;
    }
    return std::unique_ptr<PosixSharedSection>(
        new PosixSharedSection(name, static_cast<uint8_t*>(memory), create));
}

// Peers that still map the object keep their memory after shm_unlink. Only the name goes, so a
// later open() fails until something creates the object again.
PosixSharedSection::~PosixSharedSection() {
    munmap(memory_, kSharedSectionSize);
    if (owner_) {
        shm_unlink(name_.c_str());
    }
}

}  // namespace kestrel
