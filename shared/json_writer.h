#pragma once
// Builds JSON text in one pass: objects, arrays, strings (escaped), numbers
// and booleans. Commas are placed by the writer; keys go before each value
// inside an object. Non-finite numbers are written as null.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kestrel {

class JsonWriter {
public:
    void beginObject();
    void endObject();
    void beginArray();
    void endArray();
    JsonWriter& key(std::string_view name);
    void value(std::string_view text);
    void value(const char* text) { value(std::string_view(text)); }
    void value(double number);
    void value(int64_t number);
    void value(int32_t number) { value(int64_t{number}); }
    void value(bool flag);

    const std::string& text() const { return text_; }

private:
    void separate();
    void appendString(std::string_view text);

    std::string text_;
    std::vector<bool> first_;  // per open container: nothing written in it yet
    bool afterKey_ = false;
};

}  // namespace kestrel
