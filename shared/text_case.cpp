/*
 * Lower-cases UTF-16 text one code point at a time through the wide ctype facet of a single
 * locale, which is built once on first use. equalIgnoringCase then compares the two lower-cased
 * wide strings.
 */
#include "shared/text_case.h"

#include <locale>
#include <stdexcept>

namespace kestrel {
namespace {

// The UTF-8 locale when the system has one, without touching the global locale.
const std::ctype<wchar_t>& caseFacet() {
    static const std::locale locale = [] {
        try {
            return std::locale("C.UTF-8");
        } catch (const std::runtime_error&) {
            return std::locale::classic();
        }
    }();
    return std::use_facet<std::ctype<wchar_t>>(locale);
}

}  // namespace

std::wstring lowerCaseForComparing(std::u16string_view text) {
    const auto& facet = caseFacet();
    std::wstring out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t unit = text[i];
        // A high surrogate followed by a low one forms one code point: D83D DE00 gives 0x10000 +
        // (0x3D << 10) + 0x200 = 0x1F600. A lone surrogate is kept as its own unit.
        if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] < 0xE000) {
            unit = 0x10000 + ((unit - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        }
        out.push_back(facet.tolower(static_cast<wchar_t>(unit)));
    }
    return out;
}

bool equalIgnoringCase(std::u16string_view a, std::u16string_view b) {
    return lowerCaseForComparing(a) == lowerCaseForComparing(b);
}

}  // namespace kestrel
