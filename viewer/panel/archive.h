#pragma once
// The primitive items of the framework's serialisation archive as project
// files use them: little-endian 32-bit items and counted strings.
//
// A counted string is a length prefix and the characters. The UTF-16 form
// starts with FF FE FF; the length follows as one byte (<= 254), or FF and a
// u16 (<= 0xFFFD), or FF FF FF and a u32 (FF FF FF FF FF FF FF and a u64 for
// lengths from 0xFFFFFFFF), then the UTF-16LE code units. Without the FF FE
// FF marker the same length forms count single bytes (the 8-bit form).

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kestrel {

class ArchiveWriter {
public:
    void reserve(size_t bytes) { bytes_.reserve(bytes); }
    void writeU32(uint32_t value);
    void writeI32(int32_t value) { writeU32(static_cast<uint32_t>(value)); }
    void writeF32(float value);
    // Always the UTF-16 form, with the shortest length prefix.
    void writeString(std::u16string_view text);
    void writeBytes(std::span<const uint8_t> bytes) {
        bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    }

    std::vector<uint8_t> take() { return std::move(bytes_); }

private:
    void writeU8(uint8_t value) { bytes_.push_back(value); }
    void writeU16(uint16_t value);

    std::vector<uint8_t> bytes_;
};

// Reads items from a byte buffer. The first failing read records why; every
// later read fails too. Nothing is allocated before its size has been
// checked against the bytes that remain.
class ArchiveReader {
public:
    enum class Fault { None, PastEnd, Invalid };

    explicit ArchiveReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

    bool readU32(uint32_t& value);
    bool readI32(int32_t& value);
    bool readF32(float& value);
    // Either form; bytes of the 8-bit form are taken as Latin-1.
    bool readString(std::u16string& text);
    bool skip(uint64_t count);
    // The next `count` bytes, in place.
    bool readBytes(uint64_t count, std::span<const uint8_t>& bytes);

    // Records a fault found by the caller in what it read: PastEnd for sizes
    // the remaining bytes cannot hold, Invalid for anything else. The first
    // fault stays.
    void fail(Fault fault, std::string reason);

    size_t position() const { return position_; }
    uint64_t remaining() const { return bytes_.size() - position_; }
    Fault fault() const { return fault_; }
    // What went wrong; empty for a plain read past the end.
    const std::string& faultReason() const { return faultReason_; }

private:
    bool take(size_t count, const uint8_t*& at);
    bool readU8(uint8_t& value);
    bool readU16(uint16_t& value);
    bool readU64(uint64_t& value);
    bool readLength(uint64_t& length, bool& wide);

    std::span<const uint8_t> bytes_;
    size_t position_ = 0;
    Fault fault_ = Fault::None;
    std::string faultReason_;
};

}  // namespace kestrel
