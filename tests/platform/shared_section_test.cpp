// The shared section on real POSIX shared memory objects, each test with a
// name of its own so that parallel runs never meet.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <random>

#include "platform/ipc/posix_shared_section.h"
#include "tests/support/fake_shared_section.h"

namespace kestrel {
namespace {

// The pid keeps concurrent test processes apart and the random_device value keeps names within one
// process apart; the leading slash is the form shm_open names take.
std::string uniqueName() {
    std::random_device rd;
    return "/kestrel-test-" + std::to_string(getpid()) + "-" + std::to_string(rd());
}

// Removes the object when the test ends, whatever the code under test did.
struct ObjectName {
    // Each instance draws a fresh name when it is constructed.
    std::string name = uniqueName();
    // shm_unlink simply fails if the name is already gone; the result is ignored, so cleanup works
    // whether or not the code under test removed the name.
    ~ObjectName() { shm_unlink(name.c_str()); }
};

bool objectExists(const std::string& name) {
    // Without O_CREAT the mode argument is not used; success only shows the name exists.
    const int fd = shm_open(name.c_str(), O_RDONLY, 0);
    if (fd >= 0) {
        close(fd);
    }
    return fd >= 0;
}

off_t objectSize(const std::string& name) {
    struct stat info {};
    const int fd = shm_open(name.c_str(), O_RDONLY, 0);
    if (fd < 0 || fstat(fd, &info) != 0) {
        // -1 marks a missing object or a failed fstat, so a comparison with a real size fails.
        info.st_size = -1;
    }
    if (fd >= 0) {
        close(fd);
    }
    return info.st_size;
}

// Makes the object `name` ourselves with the given mode and size.
void makeObject(const std::string& name, mode_t mode, off_t size) {
    // O_EXCL makes this fail if the name already exists, which the unique names avoid.
    const int fd = shm_open(name.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(fchmod(fd, mode), 0);  // whatever the umask
    // The size is exact, for example the 100 bytes of the left-over object below.
    ASSERT_EQ(ftruncate(fd, size), 0);
    close(fd);
}

TEST(SharedSection, NameCarriesTheUserId) {
    // The name is "/KRV_APP." followed by the decimal user id, so each user has a section of their
    // own.
    EXPECT_EQ(sharedSectionName(1000), "/KRV_APP.1000");
    EXPECT_EQ(sharedSectionName(0), "/KRV_APP.0");
}

TEST(PosixSharedSection, CreatorAndPeerShareTheBytes) {
    ObjectName object;
    std::string error;
    auto viewer = PosixSharedSection::create(object.name, error);
    ASSERT_NE(viewer, nullptr) << error;
    auto peer = PosixSharedSection::open(object.name, error);
    ASSERT_NE(peer, nullptr) << error;

    // Both handles map exactly kSharedSectionSize bytes.
    ASSERT_EQ(viewer->bytes().size(), kSharedSectionSize);
    ASSERT_EQ(peer->bytes().size(), kSharedSectionSize);
    // A freshly created section reads as all zeros.
    EXPECT_TRUE(std::all_of(viewer->bytes().begin(), viewer->bytes().end(),
                            [](uint8_t b) { return b == 0; }));
    // Writing the first and last bytes shows the whole range is shared, and the write through the
    // peer below shows sharing works in both directions.
    viewer->bytes()[0] = 0x5a;
    viewer->bytes()[kSharedSectionSize - 1] = 0xa5;
    EXPECT_EQ(peer->bytes()[0], 0x5a);
    EXPECT_EQ(peer->bytes()[kSharedSectionSize - 1], 0xa5);
    peer->bytes()[16912] = 7;
    EXPECT_EQ(viewer->bytes()[16912], 7);

    EXPECT_EQ(objectSize(object.name), static_cast<off_t>(kSharedSectionSize));
    struct stat info {};
    const int fd = shm_open(object.name.c_str(), O_RDONLY, 0);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(fstat(fd, &info), 0);
    close(fd);
    // Masking with 07777 drops the file-type bits, leaving only the permissions, which must be
    // read-write for the owner alone.
    EXPECT_EQ(info.st_mode & 07777, 0600u);
}

TEST(PosixSharedSection, OnlyTheCreatorRemovesTheName) {
    ObjectName object;
    std::string error;
    auto viewer = PosixSharedSection::create(object.name, error);
    ASSERT_NE(viewer, nullptr) << error;
    // A peer handle is made and dropped at once; dropping it must leave the name in place.
    PosixSharedSection::open(object.name, error).reset();
    EXPECT_TRUE(objectExists(object.name));
    viewer.reset();
    // Destroying the creator's handle unlinks the name.
    EXPECT_FALSE(objectExists(object.name));
}

// A section left behind by an earlier run of the same user is taken over
// and brought to the right size.
TEST(PosixSharedSection, CreateReusesOwnObjectAndResizesIt) {
    ObjectName object;
    // The left-over object already has the right mode but only 100 bytes.
    makeObject(object.name, 0600, 100);
    std::string error;
    auto viewer = PosixSharedSection::create(object.name, error);
    ASSERT_NE(viewer, nullptr) << error;
    ASSERT_EQ(objectSize(object.name), static_cast<off_t>(kSharedSectionSize));
    // Touching the last byte checks that the mapping covers the new full size, not the 100 bytes
    // the object had before.
    viewer->bytes()[kSharedSectionSize - 1] = 1;  // mapped in full
}

TEST(PosixSharedSection, RefusesAnObjectOthersCanReach) {
    // The list includes 0700, which no other user can reach, so the owner's execute bit is refused
    // as well: for these modes create and open accept only 0600.
    for (mode_t mode : {0644, 0660, 0606, 0700}) {
        SCOPED_TRACE(mode);
        ObjectName object;
        makeObject(object.name, mode, static_cast<off_t>(kSharedSectionSize));
        std::string error;
        EXPECT_EQ(PosixSharedSection::create(object.name, error), nullptr);
        // The error says what failed and names the mode it requires.
        EXPECT_NE(error.find("could not be created"), std::string::npos) << error;
        EXPECT_NE(error.find("0600"), std::string::npos) << error;
        error.clear();
        EXPECT_EQ(PosixSharedSection::open(object.name, error), nullptr);
        EXPECT_NE(error.find("could not be opened"), std::string::npos) << error;
        // Not ours: it is left where it was.
        EXPECT_TRUE(objectExists(object.name));
    }
}

TEST(PosixSharedSection, RefusesAnObjectOfAnotherUser) {
    if (geteuid() != 0) {
        // Giving an object to another owner with fchown needs root, so other users skip the test.
        GTEST_SKIP() << "only root can give an object away";
    }
    ObjectName object;
    makeObject(object.name, 0600, static_cast<off_t>(kSharedSectionSize));
    const int fd = shm_open(object.name.c_str(), O_RDWR, 0);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(fchown(fd, 65534, 65534), 0);
    close(fd);
    std::string error;
    EXPECT_EQ(PosixSharedSection::create(object.name, error), nullptr);
    EXPECT_NE(error.find("another user"), std::string::npos) << error;
}

TEST(PosixSharedSection, PeerOpenRefusesMissingOrShortObjectsAndBadNames) {
    ObjectName missing;
    std::string error;
    // Opening a missing name fails with an error text instead of creating the object.
    EXPECT_EQ(PosixSharedSection::open(missing.name, error), nullptr);
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(objectExists(missing.name));  // opening never creates

    ObjectName shortObject;
    // The object exists with the right mode but is only 4096 bytes long.
    makeObject(shortObject.name, 0600, 4096);
    error.clear();
    EXPECT_EQ(PosixSharedSection::open(shortObject.name, error), nullptr);
    EXPECT_NE(error.find("smaller"), std::string::npos) << error;

    // Names tried: empty, a lone slash, no leading slash and a slash inside the name; each makes
    // create return null with an error text.
    for (const char* bad : {"", "/", "KRV_APP", "/a/b"}) {
        error.clear();
        EXPECT_EQ(PosixSharedSection::create(bad, error), nullptr) << bad;
        EXPECT_FALSE(error.empty()) << bad;
    }
}

TEST(FakeSharedSection, PeerSeesTheSameBytes) {
    test::FakeSharedSection viewer;
    // peer() gives a second handle over the same storage, as a second process would get with open.
    auto peer = viewer.peer();
    ASSERT_EQ(viewer.bytes().size(), kSharedSectionSize);
    viewer.bytes()[4] = 1;
    EXPECT_EQ(peer->bytes()[4], 1);
}

}  // namespace
}  // namespace kestrel
