// The inbox record's bytes, written by hand from the layout, and the checks
// that an item from the peer must pass.

#include "viewer/peer/sync_data_wire.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace kestrel {
namespace {

// A record that passes peerItemFault: zeroed, with a non-empty path and scale 1 on each axis. Each
// case below spoils one field of it.
std::unique_ptr<SyncData> validRecord() {
    auto record = std::make_unique<SyncData>();
    *record = SyncData{};
    record->setPath("C:\\Drap\\Item01.drp");
    record->peerScale[0] = record->peerScale[1] = record->peerScale[2] = 1.0f;
    return record;
}

TEST(SyncDataWire, FieldsSitWhereTheLayoutPutsThem) {
    // The offsets follow the layout: path units from 0, two bytes each with the low byte first;
    // tag at 512; three scale floats from 516; four-byte little-endian pixels from 528.
    std::vector<uint8_t> bytes(kSyncDataBytes, 0);
    bytes[0] = 'A';
    bytes[2] = 0xE4;    // U+00E4, low byte first
    bytes[512] = 0xFE;  // tag -2
    bytes[513] = bytes[514] = bytes[515] = 0xFF;
    bytes[516 + 2] = 0xC0;  // 1.5f = 0x3FC00000
    bytes[516 + 3] = 0x3F;
    bytes[528] = 0x33;  // pixel 0 = 0x00112233
    bytes[529] = 0x22;
    bytes[530] = 0x11;
    bytes[kSyncDataBytes - 1] = 0x80;  // last pixel's top byte
    const auto record = decodeSyncData(bytes);
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(record->path[0], u'A');
    EXPECT_EQ(record->path[1], u'\u00E4');
    EXPECT_EQ(record->tag, -2);
    EXPECT_EQ(record->peerScale[0], 1.5f);
    EXPECT_EQ(record->pixels[0], 0x00112233u);
    EXPECT_EQ(record->pixels[kSyncPixelCount - 1], 0x80000000u);

    // Encoding the decoded record gives back every byte, zeros included, so encode and decode
    // agree on the whole layout.
    const auto encoded = encodeSyncData(*record);
    EXPECT_TRUE(std::equal(encoded.begin(), encoded.end(), bytes.begin()));
}

TEST(SyncDataWire, OnlyTheRecordsOwnSizeDecodes) {
    // One buffer one byte too long gives the short, exact and long lengths by slicing.
    const std::vector<uint8_t> bytes(kSyncDataBytes + 1, 0);
    EXPECT_FALSE(decodeSyncData(std::span(bytes).first(kSyncDataBytes - 1)).has_value());
    EXPECT_FALSE(decodeSyncData(bytes).has_value());
    EXPECT_TRUE(decodeSyncData(std::span(bytes).first(kSyncDataBytes)).has_value());
}

TEST(PeerItemFault, NamesWhatMakesAnItemUnusable) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        // NaN and infinity are passed in as arguments because the lambdas capture nothing and must
        // convert to a plain function pointer.
        void (*spoil)(SyncData&, float, float);
        bool usable;
    };
    const Case cases[] = {
        {"as sent", [](SyncData&, float, float) {}, true},
        {"no terminator",
         [](SyncData& r, float, float) { std::fill(std::begin(r.path), std::end(r.path), u'a'); },
         false},
        {"255 units and terminator",
         [](SyncData& r, float, float) {
             // Index 255 alone holds the terminator, so 255 units is the longest path accepted.
             std::fill(std::begin(r.path), std::end(r.path) - 1, u'a');
             r.path[255] = 0;
         },
         true},
        {"empty path", [](SyncData& r, float, float) { r.path[0] = 0; }, false},
        {"NaN scale", [](SyncData& r, float n, float) { r.peerScale[1] = n; }, false},
        {"infinite scale", [](SyncData& r, float, float i) { r.peerScale[2] = -i; }, false},
        {"scale 1001", [](SyncData& r, float, float) { r.peerScale[0] = 1001.0f; }, false},
        {"scale -1000", [](SyncData& r, float, float) { r.peerScale[0] = -1000.0f; }, true},
        {"scale 0", [](SyncData& r, float, float) { r.peerScale[0] = 0.0f; }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto record = validRecord();
        c.spoil(*record, nan, inf);
        // -1000 and 0 pass while 1001 fails. When a case goes the wrong way, the fault text is
        // printed.
        EXPECT_EQ(peerItemFault(*record).empty(), c.usable) << peerItemFault(*record);
    }
}

}  // namespace
}  // namespace kestrel
