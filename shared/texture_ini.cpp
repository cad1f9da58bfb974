/*
 * Encodes, decodes, writes and reads the fixed capture record, and picks the directory where it
 * lives. encodeTextureIni lays out the title's code units and five 32-bit fields little-endian at
 * fixed offsets, and decodeTextureIni reverses this field by field. The file routines wrap the
 * shared head-read and atomic-write helpers and copy their reason text into the optional error
 * pointer. textureIniPath reruns the directory search on every call and may create private
 * directories while doing so.
 */
#include "shared/texture_ini.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "shared/file_io.h"
#include "shared/utf16.h"

namespace kestrel {
namespace {

// Byte offsets of the fields that follow the 256-unit title, which fills bytes 0 to 511.
constexpr size_t kWindowOffset = 512;
constexpr size_t kXOffset = 516;
constexpr size_t kYOffset = 520;
constexpr size_t kWidthOffset = 524;
constexpr size_t kHeightOffset = 528;

void putU32(uint8_t* at, uint32_t value) {
    // Least significant byte first: 0x12345678 is stored as 78 56 34 12.
    for (int i = 0; i < 4; ++i) {
        at[i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

uint32_t getU32(const uint8_t* at) {
    return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 |
           static_cast<uint32_t>(at[2]) << 16 | static_cast<uint32_t>(at[3]) << 24;
}

std::string withSlash(std::string dir) {
    if (dir.empty() || dir.back() != '/') {
        dir.push_back('/');
    }
    return dir;
}

// Creates `dir` (mode 0700) when it is missing; true when it is a directory
// afterwards.
bool ensurePrivateDirectory(const std::string& dir) {
    // An existing path passes the mkdir step whatever it is. stat then requires a directory
    // (following links), and an existing directory keeps its own mode.
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
        return false;
    }
    struct stat st {};
    return ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string homeDirectory() {
    const char* home = std::getenv("HOME");
    if (home && *home) {
        return home;
    }
    const passwd* entry = ::getpwuid(::getuid());
    return entry && entry->pw_dir ? entry->pw_dir : ".";
}

}  // namespace

std::string TextureIniRecord::titleUtf8() const {
    return utf16ToUtf8(terminatedView(title));
}

void TextureIniRecord::setTitle(const std::string& utf8) {
    copyTerminated(utf8ToUtf16(utf8), title);
}

std::array<uint8_t, kTextureIniSize> encodeTextureIni(const TextureIniRecord& record) {
    std::array<uint8_t, kTextureIniSize> bytes{};
    for (size_t i = 0; i < record.title.size(); ++i) {
        bytes[2 * i] = static_cast<uint8_t>(record.title[i]);
        bytes[2 * i + 1] = static_cast<uint8_t>(record.title[i] >> 8);
    }
    putU32(&bytes[kWindowOffset], record.window);
    // Negative coordinates are stored as their two's-complement bit pattern, so x = -1 becomes FF
    // FF FF FF and decodes back to -1.
    putU32(&bytes[kXOffset], static_cast<uint32_t>(record.x));
    putU32(&bytes[kYOffset], static_cast<uint32_t>(record.y));
    putU32(&bytes[kWidthOffset], static_cast<uint32_t>(record.width));
    putU32(&bytes[kHeightOffset], static_cast<uint32_t>(record.height));
    return bytes;
}

std::optional<TextureIniRecord> decodeTextureIni(std::span<const uint8_t> bytes) {
    // Bytes past the record are ignored.
    if (bytes.size() < kTextureIniSize) {
        return std::nullopt;
    }
    TextureIniRecord record;
    for (size_t i = 0; i < record.title.size(); ++i) {
        record.title[i] = static_cast<char16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
    }
    record.window = getU32(&bytes[kWindowOffset]);
    record.x = static_cast<int32_t>(getU32(&bytes[kXOffset]));
    record.y = static_cast<int32_t>(getU32(&bytes[kYOffset]));
    record.width = static_cast<int32_t>(getU32(&bytes[kWidthOffset]));
    record.height = static_cast<int32_t>(getU32(&bytes[kHeightOffset]));
    return record;
}

bool writeTextureIni(const std::string& path, const TextureIniRecord& record, std::string* error) {
    auto bytes = encodeTextureIni(record);
    std::string reason;
    if (!writeFileAtomically(path, bytes, reason)) {
        if (error) {
            *error = reason;
        }
        return false;
    }
    return true;
}

std::optional<TextureIniRecord> readTextureIni(const std::string& path, std::string* error) {
    std::vector<uint8_t> bytes;
    std::string reason;
    // Only the head is read, so a longer file still yields a record from its first 532 bytes.
    if (!readFileHead(path, kTextureIniSize, bytes, reason)) {
        if (error) {
            *error = reason;
        }
        return std::nullopt;
    }
    auto record = decodeTextureIni(bytes);
    if (!record && error) {
        *error = path + " holds " + std::to_string(bytes.size()) + " bytes; a capture record has " +
                 std::to_string(kTextureIniSize) + ".";
    }
    return record;
}

std::optional<int64_t> fileWriteTimeSeconds(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        return std::nullopt;
    }
    // Nanoseconds are dropped; isTextureIniFresh compares whole seconds.
    return static_cast<int64_t>(st.st_mtim.tv_sec);
}

std::string executableDirectory() {
    std::vector<char> buffer(4096);
    ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    // readlink adds no NUL and truncates silently, so a result that fills the whole buffer is
    // refused. A path such as /a/b/tool yields /a/b/.
    if (n <= 0 || static_cast<size_t>(n) >= buffer.size()) {
        return "./";
    }
    std::string path(buffer.data(), static_cast<size_t>(n));
    auto slash = path.rfind('/');
    return slash == std::string::npos ? "./" : path.substr(0, slash + 1);
}

std::string textureIniDirectory(const std::string& executableDir) {
    // access checks with the real user id. An empty executableDir skips this choice.
    if (!executableDir.empty() && ::access(executableDir.c_str(), W_OK) == 0) {
        return withSlash(executableDir);
    }
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime) {
        std::string dir = withSlash(runtime) + "kestrel/";
        if (ensurePrivateDirectory(dir)) {
            return dir;
        }
    }
    // mkdir creates one level only, so .cache is made before the kestrel/ directory inside it. An
    // unset or empty HOME falls back to the password entry, then to ".".
    std::string cache = withSlash(homeDirectory()) + ".cache/";
    ensurePrivateDirectory(cache);
    std::string dir = cache + "kestrel/";
    // When even this cannot be created the writer reports the failure.
    ensurePrivateDirectory(dir);
    return dir;
}

std::string textureIniPath(const std::string& executableDir) {
    return textureIniDirectory(executableDir) + kTextureIniName;
}

}  // namespace kestrel
