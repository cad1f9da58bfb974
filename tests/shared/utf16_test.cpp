// UTF-8 <-> UTF-16 conversion of the binary records' text: characters
// outside the basic plane as surrogate pairs, broken input replaced by
// U+FFFD in both directions, and the fixed zero-terminated buffers.

#include "shared/utf16.h"

#include <gtest/gtest.h>

#include <array>

namespace kestrel {
namespace {

TEST(Utf16, ConvertsEveryPlaneBothWays) {
    const struct {
        const char* name;
        std::string utf8;
        std::u16string utf16;
    } cases[] = {
        {"ascii", "sphere.png", u"sphere.png"},
        {"two bytes", "\xC3\xA9t\xC3\xA9", u"\u00E9t\u00E9"},
        {"three bytes", "\xE6\x9D\xB1\xE4\xBA\xAC", u"\u6771\u4EAC"},
        {"surrogate pair",
         "a\xF0\x9F\x98\x80"
         "b",
         u"a\U0001F600b"},
        {"highest code point", "\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
        {"first pair", "\xF0\x90\x80\x80", u"\U00010000"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(utf8ToUtf16(c.utf8), c.utf16) << c.name;
        EXPECT_EQ(utf16ToUtf8(c.utf16), c.utf8) << c.name;
    }
    EXPECT_EQ(std::u16string(u"\U0001F600").size(), 2u);
}

TEST(Utf16, UnpairedSurrogatesBecomeReplacementCharacters) {
    const std::string r = "\xEF\xBF\xBD";  // U+FFFD in UTF-8
    const struct {
        const char* name;
        std::u16string utf16;
        std::string utf8;
    } cases[] = {
        {"lone high at the end", u"a\xD83D", "a" + r},
        {"lone low", u"\xDE00z", r + "z"},
        {"high before a letter", u"\xD83Dx", r + "x"},
        {"two highs then a low", u"\xD83D\xD83D\xDE00", r + "\xF0\x9F\x98\x80"},
        {"reversed pair", u"\xDE00\xD83D", r + r},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(utf16ToUtf8(c.utf16), c.utf8) << c.name;
    }
}

TEST(Utf16, InvalidUtf8BecomesReplacementCharacters) {
    const std::u16string r = u"\uFFFD";
    const struct {
        const char* name;
        std::string utf8;
        std::u16string utf16;
    } cases[] = {
        {"stray continuation",
         "a\x80"
         "b",
         u"a" + r + u"b"},
        {"cut-off sequence", "a\xE6\x9D", u"a" + r + r},
        {"overlong slash", "\xC0\xAF", r + r},
        {"encoded surrogate", "\xED\xA0\xBD", r + r + r},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", r + r + r + r},
        {"invalid lead byte", "\xFF", r},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(utf8ToUtf16(c.utf8), c.utf16) << c.name;
    }
}

TEST(Utf16, FixedBuffersNeverSplitAPairAndStopAtTheFirstZero) {
    std::array<char16_t, 4> buffer;
    buffer.fill(u'x');
    // Three units fit; the pair would need units 3 and 4, so it is left out whole.
    copyTerminated(u"ab\U0001F600", buffer);
    EXPECT_EQ(terminatedView(buffer), u"ab");
    EXPECT_EQ(buffer[2], u'\0');
    EXPECT_EQ(buffer[3], u'\0');

    copyTerminated(u"a\U0001F600", buffer);
    EXPECT_EQ(terminatedView(buffer), u"a\U0001F600");

    // No terminator at all: the whole buffer is the text.
    const std::array<char16_t, 3> full{u'a', u'b', u'c'};
    EXPECT_EQ(terminatedView(full), u"abc");
}

}  // namespace
}  // namespace kestrel
