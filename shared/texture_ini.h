#pragma once
// "texture.ini": the fixed 532-byte record through which the capture tool
// hands the chosen window and rectangle to the viewer. Despite its name it
// is binary, little-endian:
//   0   512  window title, 256 UTF-16 code units, NUL-terminated
//   512   4  window handle (32-bit X11 window id)
//   516   4  x, 520 4 y      (region's top-left corner, client coordinates)
//   524   4  width, 528 4 height

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace kestrel {

inline constexpr size_t kTextureIniSize = 532;
inline constexpr const char* kTextureIniName = "texture.ini";

struct TextureIniRecord {
    std::array<char16_t, 256> title{};  // code units after the terminator are kept as they are
    uint32_t window = 0;
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;

    // The title up to its first NUL, as UTF-8.
    std::string titleUtf8() const;
    // Sets the title from UTF-8 (at most 255 units, then zeros).
    void setTitle(const std::string& utf8);
};

std::array<uint8_t, kTextureIniSize> encodeTextureIni(const TextureIniRecord& record);

// Reads the first 532 bytes; fewer bytes are refused (nullopt).
std::optional<TextureIniRecord> decodeTextureIni(std::span<const uint8_t> bytes);

// Writes the whole record to a temporary file beside `path` and renames it
// over `path`, so a reader never sees half a record. On failure returns
// false, leaves any earlier file as it was and puts the reason in `error`.
bool writeTextureIni(const std::string& path, const TextureIniRecord& record, std::string* error);

// Reads and decodes the file; nullopt (with the reason in `error`) when it is
// missing, unreadable or shorter than 532 bytes.
std::optional<TextureIniRecord> readTextureIni(const std::string& path, std::string* error);

// Last-write time of a file in whole seconds since the epoch, or nullopt.
std::optional<int64_t> fileWriteTimeSeconds(const std::string& path);

// The file counts as fresh only when written in a later whole second than
// the one in which the capture tool was started.
inline bool isTextureIniFresh(int64_t fileWriteSeconds, int64_t startSeconds) {
    return fileWriteSeconds > startSeconds;
}

// Directory of the running executable (from /proc/self/exe), ending in '/'.
std::string executableDirectory();

// Where both programs keep "texture.ini": next to the executables when that
// directory is writable, else $XDG_RUNTIME_DIR/kestrel/, else
// ~/.cache/kestrel/ (created when missing). Ends in '/'.
std::string textureIniDirectory(const std::string& executableDir);

// textureIniDirectory(executableDir) + "texture.ini".
std::string textureIniPath(const std::string& executableDir);

}  // namespace kestrel
