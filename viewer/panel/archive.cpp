/*
 * Writes and reads the archive's primitive items, all little-endian: the writer appends bytes to a
 * growing vector, and the reader walks a borrowed span. Every reader access passes through take,
 * which checks the remaining bytes and refuses once any fault has been recorded, so a failure
 * stays sticky through later reads. Strings share one length scheme, written by writeString and
 * decoded by readLength. An FF byte announces a word, 0xFFFF a u32 and 0xFFFFFFFF a u64.
 */
#include "viewer/panel/archive.h"

#include <bit>
#include <cstdint>

namespace kestrel {

// Low byte first; writeU32 builds on this, so 0x12345678 is written as 78 56 34 12.
void ArchiveWriter::writeU16(uint16_t value) {
    writeU8(static_cast<uint8_t>(value));
    writeU8(static_cast<uint8_t>(value >> 8));
}

void ArchiveWriter::writeU32(uint32_t value) {
    writeU16(static_cast<uint16_t>(value));
    writeU16(static_cast<uint16_t>(value >> 16));
}

void ArchiveWriter::writeF32(float value) {
    writeU32(std::bit_cast<uint32_t>(value));
}

// The FF byte followed by the word 0xFFFE (bytes FE FF) gives the FF FE FF UTF-16 marker; length
// 300 then follows as FF 2C 01.
void ArchiveWriter::writeString(std::u16string_view text) {
    writeU8(0xFF);
    writeU16(0xFFFE);
    const size_t length = text.size();
    if (length <= 254) {
        writeU8(static_cast<uint8_t>(length));
    } else if (length <= 0xFFFD) {
        writeU8(0xFF);
        writeU16(static_cast<uint16_t>(length));
    } else {
        writeU8(0xFF);
        writeU16(0xFFFF);
        writeU32(static_cast<uint32_t>(length));
    }
    for (char16_t unit : text) {
        writeU16(unit);
    }
}

bool ArchiveReader::take(size_t count, const uint8_t*& at) {
    if (fault_ != Fault::None) {
        return false;
    }
    // Checked against what remains rather than by adding to position_, so a huge count cannot wrap
    // the sum.
    if (count > remaining()) {
        fail(Fault::PastEnd, "");
        return false;
    }
    at = bytes_.data() + position_;
    position_ += count;
    return true;
}

bool ArchiveReader::readU8(uint8_t& value) {
    const uint8_t* at = nullptr;
    if (!take(1, at)) {
        return false;
    }
    value = at[0];
    return true;
}

bool ArchiveReader::readU16(uint16_t& value) {
    const uint8_t* at = nullptr;
    if (!take(2, at)) {
        return false;
    }
    value = static_cast<uint16_t>(at[0] | at[1] << 8);
    return true;
}

bool ArchiveReader::readU32(uint32_t& value) {
    const uint8_t* at = nullptr;
    if (!take(4, at)) {
        return false;
    }
    value = static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 |
            static_cast<uint32_t>(at[2]) << 16 | static_cast<uint32_t>(at[3]) << 24;
    return true;
}

bool ArchiveReader::readU64(uint64_t& value) {
    uint32_t low = 0;
    uint32_t high = 0;
    if (!readU32(low) || !readU32(high)) {
        return false;
    }
    // The low word comes first in the stream.
    value = static_cast<uint64_t>(high) << 32 | low;
    return true;
}

bool ArchiveReader::readI32(int32_t& value) {
    uint32_t bits = 0;
    if (!readU32(bits)) {
        return false;
    }
    value = static_cast<int32_t>(bits);
    return true;
}

bool ArchiveReader::readF32(float& value) {
    uint32_t bits = 0;
    if (!readU32(bits)) {
        return false;
    }
    value = std::bit_cast<float>(bits);
    return true;
}

// The framework's length prefix: each wider form is announced by the
// narrower form's largest value; FF FE marks UTF-16 and restarts at one byte.
bool ArchiveReader::readLength(uint64_t& length, bool& wide) {
    // Traced examples: 05 gives 5 bytes; FF 2C 01 gives 300 bytes; FF FE FF 05 gives 5 UTF-16
    // units.
    wide = false;
    uint8_t byteLength = 0;
    if (!readU8(byteLength)) {
        return false;
    }
    if (byteLength < 0xFF) {
        length = byteLength;
        return true;
    }
    uint16_t wordLength = 0;
    if (!readU16(wordLength)) {
        return false;
    }
    // The marker is honoured only once; a second FF FE after it is taken as the length 0xFFFE.
    if (wordLength == 0xFFFE) {
        wide = true;
        if (!readU8(byteLength)) {
            return false;
        }
        if (byteLength < 0xFF) {
            length = byteLength;
            return true;
        }
        if (!readU16(wordLength)) {
            return false;
        }
    }
    if (wordLength < 0xFFFF) {
        length = wordLength;
        return true;
    }
    uint32_t longLength = 0;
    if (!readU32(longLength)) {
        return false;
    }
    if (longLength < 0xFFFFFFFF) {
        length = longLength;
        return true;
    }
    return readU64(length);
}

bool ArchiveReader::readString(std::u16string& text) {
    const size_t start = position_;
    uint64_t length = 0;
    bool wide = false;
    if (!readLength(length, wide)) {
        return false;
    }
    const uint64_t unitSize = wide ? 2 : 1;
    // Dividing the remaining bytes, instead of multiplying the length, cannot overflow for lengths
    // near 2^64. It also stops resize from allocating more than the data could hold.
    if (length > remaining() / unitSize) {
        fail(Fault::PastEnd, "the string at byte " + std::to_string(start) + " announces " +
                                 std::to_string(length) + (wide ? " UTF-16 units" : " bytes") +
                                 ", but only " + std::to_string(remaining()) + " bytes remain");
        return false;
    }
    const uint8_t* at = nullptr;
    // This cannot fail, because the size was checked just above.
    take(static_cast<size_t>(length * unitSize), at);
    text.resize(static_cast<size_t>(length));
    for (size_t i = 0; i < text.size(); ++i) {
        // An 8-bit byte becomes the code point of the same value.
        text[i] = wide ? static_cast<char16_t>(at[2 * i] | at[2 * i + 1] << 8)
                       : static_cast<char16_t>(at[i]);
    }
    return true;
}

bool ArchiveReader::skip(uint64_t count) {
    // Checked before the cast to size_t, so an oversized 64-bit count cannot be cut down into a
    // size that fits.
    if (count > remaining()) {
        fail(Fault::PastEnd, "");
        return false;
    }
    const uint8_t* at = nullptr;
    return take(static_cast<size_t>(count), at);
}

bool ArchiveReader::readBytes(uint64_t count, std::span<const uint8_t>& bytes) {
    const size_t start = position_;
    if (!skip(count)) {
        return false;
    }
    // A view into the bytes the reader was built on, with no copy; it stays valid only as long as
    // those bytes do.
    bytes = bytes_.subspan(start, static_cast<size_t>(count));
    return true;
}

void ArchiveReader::fail(Fault fault, std::string reason) {
    // Later reasons are dropped, so faultReason describes the first thing that went wrong.
    if (fault_ != Fault::None) {
        return;
    }
    fault_ = fault;
    faultReason_ = std::move(reason);
}

}  // namespace kestrel
