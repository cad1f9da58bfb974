/*
 * Appends JSON tokens to one string as the caller opens containers, writes keys and values, and
 * closes them. first_ is a stack with one flag per open object or array, telling whether anything
 * has been written in it yet. separate() reads that flag before each key, value or nested
 * container to place commas, and afterKey_ keeps a comma out from between a key and its value.
 * Each begin must be paired with its end.
 */
#include "shared/json_writer.h"

#include <cmath>
#include <cstdio>

namespace kestrel {

// Example: after {"a":1 the flag is false, so key("b") adds a comma, and the value after it sees
// afterKey_ and adds none. Outside any container nothing is added.
void JsonWriter::separate() {
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    if (!first_.empty()) {
        if (!first_.back()) {
            text_ += ',';
        }
        first_.back() = false;
    }
}

void JsonWriter::beginObject() {
    separate();
    text_ += '{';
    first_.push_back(true);
}

void JsonWriter::endObject() {
    text_ += '}';
    first_.pop_back();
}

void JsonWriter::beginArray() {
    separate();
    text_ += '[';
    first_.push_back(true);
}

void JsonWriter::endArray() {
    text_ += ']';
    first_.pop_back();
}

JsonWriter& JsonWriter::key(std::string_view name) {
    separate();
    appendString(name);
    text_ += ':';
    afterKey_ = true;
    return *this;
}

void JsonWriter::value(std::string_view text) {
    separate();
    appendString(text);
}

void JsonWriter::value(double number) {
    separate();
    if (!std::isfinite(number)) {
        text_ += "null";
        return;
    }
    char digits[32];
    // Seventeen significant digits let any double read back as the same value, so 0.1 is written
    // as 0.10000000000000001.
    std::snprintf(digits, sizeof digits, "%.17g", number);
    text_ += digits;
}

void JsonWriter::value(int64_t number) {
    separate();
    text_ += std::to_string(number);
}

void JsonWriter::value(bool flag) {
    separate();
    text_ += flag ? "true" : "false";
}

void JsonWriter::appendString(std::string_view text) {
    text_ += '"';
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
            case '"':
                text_ += "\\\"";
                break;
            case '\\':
                text_ += "\\\\";
                break;
            case '\n':
                text_ += "\\n";
                break;
            case '\t':
                text_ += "\\t";
                break;
            case '\r':
                text_ += "\\r";
                break;
            default:
                if (byte < 0x20) {
                    char escape[8];
                    std::snprintf(escape, sizeof escape, "\\u%04x", byte);
                    text_ += escape;
                } else {
                    text_ += c;
                }
        }
    }
    text_ += '"';
}

}  // namespace kestrel
