// The checks on what clients send: texts, keys, identifiers and URL pieces.
#include "backend/Validation.h"

#include <gtest/gtest.h>

using namespace server::backend;

namespace {

// Runs the validators over tables of good and bad input, each test taking one group: encoding and
// control characters, hidden text, identifier shapes, and request targets. The functions are
// called directly, with no server or shared state, so the tests can run in any order. The bad
// inputs mostly break one rule each, which lets a failure point at the rule that changed.
TEST(Validation, TextsAreCheckedAsUtf8AndForControlCharacters) {
    struct Case { std::string text; bool utf8; bool control; std::size_t points; };
    // The text with a NUL inside needs its explicit length of 5: built from the bare literal it
    // would stop after "nul" and the case would test nothing.
    const Case cases[] = {
        {"Ann", true, false, 3},
        {"Zo\xC3\xAB", true, false, 3},            // ë
        {"\xE2\x82\xAC 5", true, false, 3},         // €
        {"\xF0\x9F\x8E\xB2", true, false, 1},       // a die, four bytes
        {"tab\there", true, true, 8},
        {"del\x7F", true, true, 4},
        {"c1\xC2\x85", true, true, 3},              // U+0085
        {std::string("nul\0x", 5), true, true, 5},
        {"\xC3", false, false, 1},                  // cut short
        {"\xC0\xAF", false, false, 2},              // overlong
        {"\xED\xA0\x80", false, false, 1},          // a surrogate
        {"\xF4\x90\x80\x80", false, false, 1},      // past U+10FFFF
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsValidUtf8(c.text), c.utf8) << c.text;
        // Control characters and code points are only checked on well-formed text, so the last two
        // columns of the malformed rows are never compared.
        if (c.utf8) {
            EXPECT_EQ(HasControl(c.text), c.control) << c.text;
            EXPECT_EQ(CodePoints(c.text), c.points) << c.text;
        }
    }
    EXPECT_EQ(TrimSpaces("  Ann Lee \t"), "Ann Lee");
    EXPECT_EQ(TrimSpaces("   "), "");
}

TEST(Validation, NamesThatHideOrReorderTheirTextAreFound) {
    struct Case { const char* mName; const char* mText; bool mHidden; };
    // The zero-width joiner depends on its neighbours: it passes between two emoji, also after a
    // variation selector, but counts as hidden between letters, before a letter or at the end.
    // Right-to-left letters pass; the marks and overrides that change direction do not.
    const Case cases[] = {
        {"plain", "Ann Lee", false},
        {"accents and a die", "Zo\u00EB \U0001F3B2", false},
        {"right-to-left script", "\u05D3\u05E0\u05D4", false},
        {"a family emoji, joined", "\U0001F468\u200D\U0001F469\u200D\U0001F467", false},
        {"a flag with its selector, joined", "\U0001F3F3\uFE0F\u200D\U0001F308", false},
        {"right-to-left override", "Ann\u202Egpj.exe", true},
        {"left-to-right embedding", "\u202AAnn", true},
        {"pop directional formatting", "Ann\u202C", true},
        {"isolates", "\u2066Ann\u2069", true},
        {"first strong isolate", "\u2068Ann", true},
        {"right-to-left mark", "Ann\u200F", true},
        {"Arabic letter mark", "\u061CAnn", true},
        {"zero-width space", "A\u200Bnn", true},
        {"zero-width non-joiner", "A\u200Cnn", true},
        {"zero-width joiner between letters", "A\u200Dnn", true},
        {"joiner after an emoji, before a letter", "\U0001F3B2\u200Dn", true},
        {"joiner at the end", "\U0001F3B2\u200D", true},
        {"word joiner", "Ann\u2060", true},
        {"byte order mark", "\uFEFFAnn", true},
        {"soft hyphen", "An\u00ADn", true},
        {"Hangul filler", "\u3164", true},
        {"line separator", "Ann\u2028Lee", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HasHiddenText(c.mText), c.mHidden) << c.mName;
        EXPECT_EQ(Unshowable(c.mText), c.mHidden) << c.mName;
    }
    // Unshowable also covers control characters, which no row of the table holds, so there it had
    // to agree with HasHiddenText.
    EXPECT_TRUE(Unshowable("bell\x07"));
}

TEST(Validation, IdentifiersHaveOneShape) {
    EXPECT_TRUE(IsKey("Name"));
    EXPECT_TRUE(IsKey("a.b-c_9"));
    for (const char* bad : {"", "a b", "a/b", "\xC3\xAB", "a,b", "a=b"}) EXPECT_FALSE(IsKey(bad)) << bad;
    EXPECT_TRUE(IsTitleId("AB12"));
    for (const char* bad : {"", "AB-12", "123456789012345678901234567890123"}) EXPECT_FALSE(IsTitleId(bad)) << bad;
    EXPECT_TRUE(IsPlayerId("0123456789abcdef"));
    for (const char* bad : {"0123456789ABCDEF", "0123456789abcde", "0123456789abcdeg", "../../etc/passwd"})
        EXPECT_FALSE(IsPlayerId(bad)) << bad;
    EXPECT_TRUE(IsTicketShape(std::string(43, 'a')));
    EXPECT_FALSE(IsTicketShape(std::string(42, 'a')));
    // This one has the accepted length of 43, so it is the '=' that gets it refused.
    EXPECT_FALSE(IsTicketShape(std::string(42, 'a') + "="));
}

TEST(Validation, TargetsSplitIntoDecodedSegmentsAndQuery) {
    // The path is split before it is decoded: %2F becomes a slash inside "ab/cd" and does not
    // start a fifth segment.
    auto t = ParseTarget("/v1/players/ab%2Fcd/data?keys=Name,Mode&x=a+b&flag");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->mSegments, (std::vector<std::string>{"v1", "players", "ab/cd", "data"}));
    ASSERT_TRUE(t->Query("keys"));
    EXPECT_EQ(*t->Query("keys"), "Name,Mode");
    EXPECT_EQ(*t->Query("x"), "a b");
    // A name without '=' is present with an empty value, while an absent name gives a null
    // pointer; callers must tell the two apart before dereferencing.
    EXPECT_EQ(*t->Query("flag"), "");
    EXPECT_EQ(t->Query("none"), nullptr);
    EXPECT_EQ(ParseTarget("/v1/a+b")->mSegments.back(), "a+b"); // '+' is a space only in the query
    EXPECT_EQ(ParseTarget("/v1/")->mSegments, (std::vector<std::string>{"v1", ""}));
    // In order: no leading slash, digits that are not hex, an escape cut short, and escapes that
    // decode to a lone byte which is not UTF-8, once in the path and once in the query.
    for (const char* bad : {"v1/login", "/v1/%zz", "/v1/%4", "/v1/%C3", "/v1?k=%FF"}) EXPECT_FALSE(ParseTarget(bad)) << bad;
}

} // namespace
