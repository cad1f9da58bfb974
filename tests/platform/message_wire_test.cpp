// The transport's packets byte for byte, as a peer program written from the
// format description sees them.

#include <gtest/gtest.h>

#include <vector>

#include "platform/ipc/message_wire.h"

namespace kestrel {
namespace {

// A request packet is an eight-byte header (the magic, then a 32-bit kind) followed by message,
// sender, wParam and lParam in that order, each little endian with no padding, 32 bytes in all.
TEST(MessageWire, RequestBytesAreLittleEndianInFieldOrder) {
    Message m;
    // 1034 is 0x040a, so it appears low byte first as 0a 04 00 00 at the start of the second row.
    m.message = 1034;
    m.sender = 0x01020304;
    m.wParam = 0x1122334455667788ull;
    // In two's complement -2 is 0xfffffffffffffffe, so little endian it is fe followed by seven ff
    // bytes.
    m.lParam = -2;
    const auto packet = encodeRequest(m);
    const std::vector<uint8_t> expected{
        0x4b, 0x4d, 0x53, 0x47, 0x01, 0x00, 0x00, 0x00,  // "KMSG", kind 1
        0x0a, 0x04, 0x00, 0x00, 0x04, 0x03, 0x02, 0x01,  // message, sender
        0x88, 0x77, 0x66, 0x55, 0x44, 0x33, 0x22, 0x11,  // wParam
        0xfe, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,  // lParam
    };
    EXPECT_EQ(std::vector<uint8_t>(packet.begin(), packet.end()), expected);

    // Decoding the encoded bytes must give back every field unchanged, so encoder and decoder
    // agree on the layout.
    const auto back = decodeRequest(packet);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->message, m.message);
    EXPECT_EQ(back->sender, m.sender);
    EXPECT_EQ(back->wParam, m.wParam);
    EXPECT_EQ(back->lParam, m.lParam);
}

TEST(MessageWire, ReplyBytesAreLittleEndian) {
    // -0x0102030405060708 in two's complement is 0xfefdfcfbfaf9f8f8 (the complement 0x...f8f7 plus
    // one), so its low byte f8 comes first.
    const auto packet = encodeReply(-0x0102030405060708ll);
    const std::vector<uint8_t> expected{
        0x4b, 0x4d, 0x53, 0x47, 0x02, 0x00, 0x00, 0x00,  // "KMSG", kind 2
        0xf8, 0xf8, 0xf9, 0xfa, 0xfb, 0xfc, 0xfd, 0xfe,  // result
    };
    EXPECT_EQ(std::vector<uint8_t>(packet.begin(), packet.end()), expected);
    EXPECT_EQ(decodeReply(packet), -0x0102030405060708ll);
}

TEST(MessageWire, OtherPacketsAreNotMessages) {
    const auto request = encodeRequest(Message{1, 2, 3, 4});
    const auto reply = encodeReply(5);
    // The packet is taken by value, so each case changes its own copy and request and reply stay
    // intact for the next case.
    auto withByte = [](auto packet, size_t at, uint8_t value) {
        packet[at] = value;
        return std::vector<uint8_t>(packet.begin(), packet.end());
    };
    std::vector<uint8_t> longRequest(request.begin(), request.end());
    longRequest.push_back(0);

    // Decoding demands the exact length, the full four-byte magic and the whole 32-bit kind:
    // setting only byte 7 makes the kind 0x01000001, so reading just the first kind byte would not
    // reject it.
    const std::vector<std::vector<uint8_t>> notRequests{
        {},
        std::vector<uint8_t>(request.begin(), request.end() - 1),
        longRequest,
        withByte(request, 0, 0x4c),  // magic
        withByte(request, 3, 0x00),  // magic, last byte
        withByte(request, 4, 2),     // a reply's kind
        withByte(request, 7, 1),     // kind 0x01000001
        std::vector<uint8_t>(reply.begin(), reply.end()),
    };
    for (size_t i = 0; i < notRequests.size(); ++i) {
        // The index shows which entry of the list was wrongly accepted.
        EXPECT_FALSE(decodeRequest(notRequests[i]).has_value()) << "case " << i;
    }

    // A whole request is longer than a reply, so this entry also checks that a reply with trailing
    // bytes is refused.
    const std::vector<std::vector<uint8_t>> notReplies{
        std::vector<uint8_t>(reply.begin(), reply.end() - 1),
        withByte(reply, 1, 0),  // magic
        withByte(reply, 4, 1),  // a request's kind
        std::vector<uint8_t>(request.begin(), request.end()),
    };
    for (size_t i = 0; i < notReplies.size(); ++i) {
        EXPECT_FALSE(decodeReply(notReplies[i]).has_value()) << "case " << i;
    }
}

}  // namespace
}  // namespace kestrel
