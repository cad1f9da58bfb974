#pragma once
// Conversions between the UTF-8 strings the program works with and the
// UTF-16 code units of its binary records (project file, "texture.ini",
// the peer's records).

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace kestrel {

// Invalid sequences (unpaired surrogates) become U+FFFD.
std::string utf16ToUtf8(std::u16string_view text);

// Invalid UTF-8 bytes become U+FFFD.
std::u16string utf8ToUtf16(std::string_view text);

// Text of a zero-terminated fixed buffer: the code units before the first 0
// (all of them when there is none).
std::u16string_view terminatedView(std::span<const char16_t> buffer);

// Copies `text` into a fixed buffer of `buffer.size()` units: at most
// size - 1 units (a surrogate pair is never split), then zeros to the end.
void copyTerminated(std::u16string_view text, std::span<char16_t> buffer);

}  // namespace kestrel
