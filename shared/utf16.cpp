/*
 * Converts text between UTF-16 and UTF-8, turning malformed input into U+FFFD, and moves UTF-16
 * text into and out of zero-terminated fixed buffers. The two converters decode one code point at
 * a time and hand it to appendUtf8 or appendUtf16. Their checks mean those encoders only receive
 * values up to 0x10FFFF that are not surrogates.
 */
#include "shared/utf16.h"

#include <algorithm>

namespace kestrel {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Uses 1 to 4 bytes depending on the value: U+20AC is below 0x10000, so it becomes E2 82 AC.
void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

// U+1F600 minus 0x10000 is 0xF600, which splits into the pair D83D DE00.
void appendUtf16(std::u16string& out, char32_t c) {
    if (c < 0x10000) {
        out.push_back(static_cast<char16_t>(c));
    } else {
        c -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 | (c >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 | (c & 0x3FF)));
    }
}

bool isHigh(char16_t u) {
    return u >= 0xD800 && u <= 0xDBFF;
}
bool isLow(char16_t u) {
    return u >= 0xDC00 && u <= 0xDFFF;
}

}  // namespace

std::string utf16ToUtf8(std::u16string_view text) {
    std::string out;
    // Each unit yields at least one byte, so this is only a lower bound.
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char16_t u = text[i];
        // A high unit followed by a low one combines: D83D DE00 gives 0x10000 + (0x3D << 10) +
        // 0x200 = 0x1F600, and the low unit is skipped.
        if (isHigh(u) && i + 1 < text.size() && isLow(text[i + 1])) {
            char32_t c =
                0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            appendUtf8(out, c);
            ++i;
        } else if (isHigh(u) || isLow(u)) {
            appendUtf8(out, kReplacement);
        } else {
            appendUtf8(out, u);
        }
    }
    return out;
}

std::u16string utf8ToUtf16(std::string_view text) {
    std::u16string out;
    // Each byte yields at most one unit, since a 4-byte sequence gives a pair.
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        auto b = static_cast<unsigned char>(text[i]);
        // Continuation bytes 0x80–0xBF and leads 0xF8–0xFF start no sequence.
        int extra = b < 0x80             ? 0
                    : (b & 0xE0) == 0xC0 ? 1
                    : (b & 0xF0) == 0xE0 ? 2
                    : (b & 0xF8) == 0xF0 ? 3
                                         : -1;
        if (extra < 0) {
            appendUtf16(out, kReplacement);
            ++i;
            continue;
        }
        // Keeps the 5, 4 or 3 payload bits of a 2-, 3- or 4-byte lead.
        char32_t c = extra == 0 ? b : (b & (0x3F >> extra));
        bool valid = true;
        for (int k = 1; k <= extra; ++k) {
            if (i + k >= text.size()) {
                valid = false;
                break;
            }
            auto cont = static_cast<unsigned char>(text[i + k]);
            if ((cont & 0xC0) != 0x80) {
                valid = false;
                break;
            }
            c = (c << 6) | (cont & 0x3F);
        }
        // Rejects overlong forms: C0 80 decodes to 0, which is below 0x80.
        static constexpr char32_t kMinimum[4] = {0, 0x80, 0x800, 0x10000};
        if (!valid || c < kMinimum[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            appendUtf16(out, kReplacement);
            // Only the lead byte is consumed, so each following byte is decoded on its own next
            // time.
            ++i;
            continue;
        }
        appendUtf16(out, c);
        i += static_cast<size_t>(extra) + 1;
    }
    return out;
}

// The view points into `buffer` and is valid only as long as the buffer is.
std::u16string_view terminatedView(std::span<const char16_t> buffer) {
    auto end = std::find(buffer.begin(), buffer.end(), u'\0');
    return {buffer.data(), static_cast<size_t>(end - buffer.begin())};
}

void copyTerminated(std::u16string_view text, std::span<char16_t> buffer) {
    if (buffer.empty()) {
        return;
    }
    // One unit is always left for the terminator.
    size_t n = std::min(text.size(), buffer.size() - 1);
    // With a pair at units 2–3 and a buffer of 4, n is 3 and text[2] is high, so only 2 units are
    // copied.
    if (n > 0 && n < text.size() && isHigh(text[n - 1])) {
        --n;  // keep the pair whole
    }
    std::copy_n(text.begin(), n, buffer.begin());
    // Every unit after the text is zeroed, not just one.
    std::fill(buffer.begin() + static_cast<std::ptrdiff_t>(n), buffer.end(), u'\0');
}

}  // namespace kestrel
