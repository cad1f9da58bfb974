#pragma once
// Comparing paths and names without regard to letter case, the way the
// peer's records and the program's own lists match them: locale-aware
// lower-casing of whole code points.

#include <string>
#include <string_view>

namespace kestrel {

// The text lower-cased for comparing (never shown or used to open a file).
std::wstring lowerCaseForComparing(std::u16string_view text);

bool equalIgnoringCase(std::u16string_view a, std::u16string_view b);

}  // namespace kestrel
