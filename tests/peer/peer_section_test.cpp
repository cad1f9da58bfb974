// Byte access to the peer link's section: which accesses it allows (none
// may end at the section's last byte), and that a missing section makes
// every access do nothing.

#include "viewer/peer/peer_section.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "tests/support/fake_shared_section.h"

namespace kestrel {
namespace {

TEST(PeerSection, AllowsOnlyAccessesEndingBeforeTheLastByte) {
    struct Case {
        size_t offset;
        size_t length;
        int result;
    };
    const Case cases[] = {
        {0, 4, kSharedDone},
        {16912, 16912, kSharedDone},
        {kSharedSectionSize - 5, 4, kSharedDone},     // ends one byte before the last
        {kSharedSectionSize - 4, 4, kSharedRefused},  // ends at the last byte
        {kSharedSectionSize - 1, 0, kSharedDone},
        {kSharedSectionSize, 0, kSharedRefused},
        {0, kSharedSectionSize, kSharedRefused},
        {std::numeric_limits<size_t>::max() - 2, 8, kSharedRefused},  // the sum wraps
        {8, std::numeric_limits<size_t>::max(), kSharedRefused},
    };
    test::FakeSharedSection bytes;
    PeerSection section(&bytes);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "offset " << c.offset << " length " << c.length);
        const bool small = c.length <= 32;
        std::vector<uint8_t> data(small ? c.length : 0, 0x5A);
        if (small) {
            EXPECT_EQ(section.writeShared(c.offset, c.length, data.data()), c.result);
            EXPECT_EQ(section.readShared(c.offset, c.length, data.data()), c.result);
        } else {
            // Refused before any byte is touched, so no buffer is needed.
            if (c.result == kSharedRefused) {
                EXPECT_EQ(section.readShared(c.offset, c.length, nullptr), c.result);
                EXPECT_EQ(section.writeShared(c.offset, c.length, nullptr), c.result);
            } else {
                std::vector<uint8_t> big(c.length);
                EXPECT_EQ(section.readShared(c.offset, c.length, big.data()), c.result);
            }
        }
    }
}

TEST(PeerSection, WordsAreLittleEndianAndSharedWithThePeer) {
    test::FakeSharedSection bytes;
    const auto peerView = bytes.peer();
    PeerSection section(&bytes);
    section.writeWord(4, 0x11223344);
    EXPECT_EQ(peerView->bytes()[4], 0x44);
    EXPECT_EQ(peerView->bytes()[7], 0x11);
    peerView->bytes()[0] = 0x78;
    peerView->bytes()[3] = 0x12;
    EXPECT_EQ(section.readWord(0), 0x12000078u);
}

TEST(PeerSection, WithoutASectionNothingHappens) {
    PeerSection section(nullptr);
    EXPECT_FALSE(section.present());
    uint8_t destination[4] = {1, 2, 3, 4};
    EXPECT_EQ(section.readShared(0, 4, destination), kSharedRefused);
    EXPECT_EQ(destination[0], 1);  // left as it was
    EXPECT_EQ(section.writeShared(0, 4, destination), kSharedRefused);
    section.writeWord(0, 7);
    EXPECT_EQ(section.readWord(0), 0u);
}

}  // namespace
}  // namespace kestrel
