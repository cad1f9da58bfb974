/*
 * Every reader indexes the span directly, so a reader of n bytes at offset at needs at + n to be
 * no more than the span's size; writers only append, and pixel words keep bits 24-31 zero.
 */
#pragma once
// Little-endian field access and pixel-word packing shared by the codecs.
// Readers take an offset that the caller has already checked.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace kestrel {

inline uint16_t readLe16(std::span<const uint8_t> bytes, size_t at) {
    // The high byte is promoted to int before the shift, so the result fits and the cast keeps the
    // low 16 bits.
    return static_cast<uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

inline uint32_t readLe32(std::span<const uint8_t> bytes, size_t at) {
    // Each byte is widened to uint32_t before shifting, so the shift by 24 never lands in a signed
    // int's sign bit.
    return static_cast<uint32_t>(bytes[at]) | (static_cast<uint32_t>(bytes[at + 1]) << 8) |
           (static_cast<uint32_t>(bytes[at + 2]) << 16) |
           (static_cast<uint32_t>(bytes[at + 3]) << 24);
}

inline uint32_t readBe32(std::span<const uint8_t> bytes, size_t at) {
    return (static_cast<uint32_t>(bytes[at]) << 24) | (static_cast<uint32_t>(bytes[at + 1]) << 16) |
           (static_cast<uint32_t>(bytes[at + 2]) << 8) | static_cast<uint32_t>(bytes[at + 3]);
}

inline void appendLe16(std::vector<uint8_t>& out, uint32_t value) {
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

inline void appendLe32(std::vector<uint8_t>& out, uint32_t value) {
    // The low half goes first, so 0x12345678 is written as 78 56 34 12.
    appendLe16(out, value & 0xFFFFu);
    appendLe16(out, value >> 16);
}

// Each channel is masked to 8 bits, so a value such as 256 becomes 0 instead of spilling into the
// next channel; pixelWord(1, 2, 3) gives 0x030201.
inline uint32_t pixelWord(uint32_t red, uint32_t green, uint32_t blue) {
    return (red & 0xFFu) | ((green & 0xFFu) << 8) | ((blue & 0xFFu) << 16);
}

inline uint8_t redOf(uint32_t word) {
    return static_cast<uint8_t>(word);
}
inline uint8_t greenOf(uint32_t word) {
    return static_cast<uint8_t>(word >> 8);
}
inline uint8_t blueOf(uint32_t word) {
    return static_cast<uint8_t>(word >> 16);
}

}  // namespace kestrel
