#pragma once
// How long a random-input run lasts and which seed drives it, from the
// environment: KESTREL_MONKEY_SECONDS (default 60) and KESTREL_MONKEY_SEED
// (default: a fresh one). A value that is not a plain positive number is
// refused with a message rather than read as something else.

#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>
#include <string_view>

namespace kestrel::test {

struct MonkeySettings {
    int seconds = 60;
    uint64_t seed = 0;
};

// The whole of `text` as an unsigned number, or nothing.
inline std::optional<uint64_t> parseUnsigned(std::string_view text) {
    uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

// The settings, or nothing with `error` saying which variable is wrong.
inline std::optional<MonkeySettings> monkeySettingsFromEnvironment(std::string& error) {
    MonkeySettings settings;
    if (const char* seconds = std::getenv("KESTREL_MONKEY_SECONDS")) {
        const auto value = parseUnsigned(seconds);
        if (!value || *value == 0 || *value > 24 * 3600) {
            error =
                std::string("KESTREL_MONKEY_SECONDS must be 1 to 86400, not \"") + seconds + "\"";
            return std::nullopt;
        }
        settings.seconds = static_cast<int>(*value);
    }
    if (const char* seed = std::getenv("KESTREL_MONKEY_SEED")) {
        const auto value = parseUnsigned(seed);
        if (!value) {
            error = std::string("KESTREL_MONKEY_SEED must be a number, not \"") + seed + "\"";
            return std::nullopt;
        }
        settings.seed = *value;
    } else {
        std::random_device device;
        settings.seed = (static_cast<uint64_t>(device()) << 32) | device();
    }
    return settings;
}

}  // namespace kestrel::test
