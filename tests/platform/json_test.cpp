/*
 * Feeds texts to the JSON parser and checks the resulting tree or the error, mostly by writing the
 * tree back as text and comparing strings. The parser is strict apart from a comma before a
 * closing bracket and closing brackets of the wrong kind, and it can be told to close open
 * containers at the end of the text. Fixed tables cover single rules, while truncated and randomly
 * edited documents check that broken input ends in an error with a position inside the text.
 * Writing is tested as the reverse of parsing: what was written must read back to the same text.
 */
#include "platform/Json.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

using namespace platform::json;

namespace {

// Canonical text of a parse, or the error message; one string compares a whole tree.
std::string Reparsed(std::string_view text) {
    ParseResult r = Parse(text);
    return r.Ok() ? Write(*r.mValue) : "error: " + r.mError.mMessage;
}

TEST(JsonParse, AcceptsStrictAndTheTwoLenientForms) {
    struct Case { const char* text; const char* written; };
    const Case cases[] = {
        // Saved games end every record with ",},".
        {R"([{"a":1,"b":2,},{"a":3,},])", R"([{"a":1,"b":2},{"a":3}])"},
        {"[1,2,]", "[1,2]"},
        {R"({"a":1,})", R"({"a":1})"},
        {"[ 1 , 2 , ]", "[1,2]"},
        // Any closing bracket closes the innermost container.
        {R"({"a":1])", R"({"a":1})"},
        {"[1,2}", "[1,2]"},
        {"[}", "[]"},
        {"{]", "{}"},
        {R"([{"a":[1,2}]])", R"([{"a":[1,2]}])"},
        {"[[[]]]", "[[[]]]"},
        {" \t\r\n{ } \n", "{}"},
        {R"({"z":1,"a":[true,false,null],"m":{}})", R"({"z":1,"a":[true,false,null],"m":{}})"},
        {"0", "0"},
        {"-0", "0"},
        {"-12", "-12"},
        {"2.0", "2"},
        {"1e3", "1000"},
        {"1.5", "1.5"},
        {"-2.5E-3", "-0.0025"},
        {"9223372036854775807", "9223372036854775807"},
        {"-9223372036854775808", "-9223372036854775808"},
        {R"("a\"\\\/\b\f\n\r\t")", R"("a\"\\/\u0008\u000c\n\r\t")"},
        {R"("\u0041\u00e9\u20AC\ud83d\ude00")", "\"A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\""},
        {"\"raw \xC3\xA9 bytes\"", "\"raw \xC3\xA9 bytes\""},
        {R"("")", R"("")"},
    };
    // The written form is canonical, not a copy of the input: 2.0 comes out as 2, 1e3 as 1000 and
    // -0 as 0, an escaped slash loses its backslash, and a Unicode escape turns into raw UTF-8
    // bytes.
    for (const Case& c : cases) EXPECT_EQ(Reparsed(c.text), c.written) << c.text;
}

TEST(JsonParse, RejectsMalformedInputWithPosition) {
    // The text is a std::string so that rows can hold a zero byte, given with an explicit length.
    // Positions are byte offsets from 0. A bad literal, an out-of-range number or an unpaired
    // surrogate is reported where it starts, an unexpected character at that character, and a cut
    // text at its length. In [01] the 0 is already a whole number, so the error is the 1 at offset
    // 2, where a comma was expected.
    struct Case { std::string text; std::size_t position; const char* fragment; };
    const Case cases[] = {
        {"", 0, "end of input"},
        {"   ", 3, "end of input"},
        {"[", 1, "end of input"},
        {"[1,2", 4, "end of input"},
        {R"({"a")", 4, "end of input"},
        {R"({"a":)", 5, "end of input"},
        {R"({"a":1,"b" 2})", 11, "expected ':'"},
        {R"({"a":1 "b":2})", 7, "expected ','"},
        {"[1 2]", 3, "expected ','"},
        {"[,]", 1, "unexpected character ','"},
        {"[1,,2]", 3, "unexpected character ','"},
        {"{,}", 1, "expected a string key"},
        {R"({"a":1,,})", 7, "expected a string key"},
        {"{1:2}", 1, "expected a string key"},
        {"{'a':1}", 1, "expected a string key"},
        {"tru", 0, "invalid literal"},
        {"True", 0, "unexpected character 'T'"},
        {"nul", 0, "invalid literal"},
        {"NaN", 0, "unexpected character 'N'"},
        {"[1]x", 3, "after the value"},
        {"[1] [2]", 4, "after the value"},
        {"[1]]", 3, "after the value"},
        {"}", 0, "unexpected character '}'"},
        {"01", 1, "after the value"},
        {"[01]", 2, "expected ','"},
        {"-", 1, "end of input"},
        {"-a", 1, "expected a digit"},
        {"1.", 2, "end of input"},
        {"1.e5", 2, "expected a digit"},
        {".5", 0, "unexpected character '.'"},
        {"1e", 2, "end of input"},
        {"1e+", 3, "end of input"},
        {"+1", 0, "unexpected character '+'"},
        {"9223372036854775808", 0, "out of range"},
        {"-9223372036854775809", 0, "out of range"},
        {"[1e400]", 1, "out of range"},
        {R"("abc)", 4, "unterminated string"},
        {R"("abc\)", 5, "unterminated string"},
        {R"("a\x")", 2, "invalid escape"},
        {R"("\u12g4")", 5, "hex digit"},
        {R"("\u00)", 5, "unterminated string"},
        {R"("\ud83d")", 1, "unpaired surrogate"},
        {R"("\ude00")", 1, "unpaired surrogate"},
        {R"("\ud83d\u0041")", 1, "unpaired surrogate"},
        {"\"a\nb\"", 2, "control character"},
        {std::string("\"a\0b\"", 5), 2, "control character"},
        {std::string("[1]\0", 4), 3, "after the value"},
        {"\xEF\xBB\xBF{}", 0, "unexpected character"},
    };
    for (const Case& c : cases) {
        ParseResult r = Parse(c.text);
        ASSERT_FALSE(r.Ok()) << c.text;
        EXPECT_EQ(r.mError.mPosition, c.position) << c.text << " -> " << r.mError.mMessage;
        EXPECT_NE(r.mError.mMessage.find(c.fragment), std::string::npos) << c.text << " -> " << r.mError.mMessage;
        // Callers may show the message alone, so it has to end with the same offset that the
        // position field holds.
        std::string suffix = " at " + std::to_string(r.mError.mPosition);
        EXPECT_TRUE(r.mError.mMessage.ends_with(suffix)) << r.mError.mMessage;
    }
}

TEST(JsonParse, NestingIsLimitedNotAStackOverflow) {
    auto nested = [](int depth, char open, char close) {
        return std::string(static_cast<std::size_t>(depth), open) + std::string(static_cast<std::size_t>(depth), close);
    };
    EXPECT_TRUE(Parse(nested(kMaxDepth, '[', ']')).Ok());
    ParseResult over = Parse(nested(kMaxDepth + 1, '[', ']'));
    ASSERT_FALSE(over.Ok());
    // Brackets at offsets 0 to kMaxDepth - 1 are within the limit, so the first one too many
    // stands at offset kMaxDepth.
    EXPECT_EQ(over.mError.mPosition, static_cast<std::size_t>(kMaxDepth));
    EXPECT_NE(over.mError.mMessage.find("nesting"), std::string::npos);

    std::string objects;
    // The loop includes kMaxDepth, which gives one object more than allowed. The text is otherwise
    // complete, so only the depth can make it fail.
    for (int i = 0; i <= kMaxDepth; ++i) objects += R"({"a":)";
    EXPECT_FALSE(Parse(objects + "1" + std::string(kMaxDepth + 1, '}')).Ok());
    EXPECT_FALSE(Parse(std::string(1'000'000, '[')).Ok());
}

TEST(JsonValue, TypedReadsAndLookups) {
    ParseResult r = Parse(R"({"n":2.9,"neg":-2.9,"big":1e300,"s":"x","a":[1],"k":1,"k":2,"b":true})");
    ASSERT_TRUE(r.Ok()) << r.mError.mMessage;
    const Value& v = *r.mValue;
    // Fractions are cut towards zero, so 2.9 gives 2 and -2.9 gives -2. A number too large for 64
    // bits, such as 1e300, gives the largest integer instead of wrapping round.
    EXPECT_EQ(v.Find("n")->AsInt(), 2);
    EXPECT_DOUBLE_EQ(v.Find("n")->AsDouble(), 2.9);
    EXPECT_EQ(v.Find("neg")->AsInt(), -2);
    EXPECT_EQ(v.Find("big")->AsInt(), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(v.Find("k")->AsInt(), 2) << "a repeated key: the last one wins";
    EXPECT_EQ(v.Members().front().first, "n");
    EXPECT_TRUE(v.Find("b")->AsBool());
    EXPECT_EQ(v.Find("missing"), nullptr);

    // Reads of the wrong kind give the fallback, never a throw.
    const Value& s = *v.Find("s");
    EXPECT_EQ(s.AsInt(7), 7);
    EXPECT_EQ(s.AsBool(true), true);
    EXPECT_TRUE(s.Items().empty());
    EXPECT_TRUE(s.Members().empty());
    EXPECT_EQ(s.Find("x"), nullptr);
    EXPECT_EQ(v.Find("a")->AsString(), "");
    EXPECT_EQ(v.AsDouble(1.5), 1.5);
}

TEST(JsonWrite, RoundTripsEveryKind) {
    std::string allControls;
    // Starts at 0, so the string begins with a zero byte. It stays a std::string throughout,
    // because a C string would end there and the searches and comparisons below would see nothing.
    for (int c = 0; c < 0x20; ++c) allControls += static_cast<char>(c);
    Value root = Value::MakeObject();
    root.Set("zeta", Value::MakeString(allControls + "\"\\/\xC3\xA9"));
    // A number carries an integer and a double side by side. This one fits both exactly; for 0.1
    // the integer is the cut value 0, and for 2.5e20 it is the largest 64-bit integer.
    root.Set("alpha", Value::MakeNumber(std::numeric_limits<std::int64_t>::min(), -9223372036854775808.0));
    root.Set("tenth", Value::MakeNumber(0, 0.1));
    root.Set("huge", Value::MakeNumber(std::numeric_limits<std::int64_t>::max(), 2.5e20));
    root.Set("tiny", Value::MakeNumber(0, -1e-7));
    Value list = Value::MakeArray();
    list.Push(Value());
    list.Push(Value::MakeBool(false));
    list.Push(Value::MakeArray());
    list.Push(Value::MakeObject());
    list.Push(Value::MakeNumber(42, 42));
    root.Set("list", std::move(list));

    std::string text = Write(root);
    EXPECT_EQ(text.find_first_of(allControls), std::string::npos) << "control characters must be escaped";
    EXPECT_NE(text.find(R"(\u0001)"), std::string::npos);
    EXPECT_LT(text.find("zeta"), text.find("alpha")) << "keys keep insertion order";

    ParseResult back = Parse(text);
    ASSERT_TRUE(back.Ok()) << back.mError.mMessage << "\n" << text;
    EXPECT_EQ(Write(*back.mValue), text);
    EXPECT_EQ(back.mValue->Find("zeta")->AsString(), allControls + "\"\\/\xC3\xA9");
    EXPECT_EQ(back.mValue->Find("tenth")->AsDouble(), 0.1);
    EXPECT_EQ(back.mValue->Find("alpha")->AsInt(), std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(back.mValue->Find("list")->Items().size(), 5u);
}

// Whole doubles beyond the int64 range whose shortest text would be plain digits: written so, the
// reader would refuse them as integers out of range.
TEST(JsonWrite, LargeWholeDoublesReadBack) {
    for (double d : {1.2345678901234568e20, -1.2345678901234567e19, 9.999999999999999e22, 1e19, -9223372036854777856.0,
                     std::numeric_limits<double>::max()}) {
        // The integer side is held at the limit of the matching sign, since none of these values
        // fits in 64 bits.
        Value v = Value::MakeNumber(d < 0 ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max(), d);
        const std::string text = Write(v);
        ParseResult back = Parse(text);
        ASSERT_TRUE(back.Ok()) << text << ": " << back.mError.mMessage;
        EXPECT_EQ(back.mValue->AsDouble(), d) << text;
        EXPECT_EQ(Write(*back.mValue), text);
    }
    // The fraction lets the reader take this as a double, where the .5 is lost to rounding. The
    // writer must then use an exponent, because plain digits would be refused as an integer out of
    // range.
    EXPECT_EQ(Reparsed("123456789012345680000.5"), "1.2345678901234568e+20");
}

// A document shaped like the game's files, lenient commas included.
const char* const kDocument = R"({
  "Tiles": [
    {"Index": 0, "Type": "Go", "Group": "None",},
    {"Index": 1, "Name": "MILL \"LANE\"", "Rent": [3, 15, 40], "Ratio": 0.5, "Note": "\u00e9\ud83d\ude00\n",},
    {"Index": 2, "Flags": [true, false, null], "Nested": {"a": [[], {}], "b": -17e2},}
  ],
  "Version": 3
})";

TEST(JsonParse, TruncationsOfAValidDocumentAreErrors) {
    const std::string doc = kDocument;
    ASSERT_TRUE(Parse(doc).Ok());
    // The document's last character closes the root object, so every shorter prefix, the empty one
    // included, leaves something open and has to fail.
    for (std::size_t n = 0; n < doc.size(); ++n) {
        ParseResult r = Parse(std::string_view(doc).substr(0, n));
        ASSERT_FALSE(r.Ok()) << "prefix of " << n << " bytes";
        EXPECT_LE(r.mError.mPosition, n);
    }
}

TEST(JsonParse, MutatedDocumentsGiveAValueOrAnError) {
    const std::string doc = kDocument;
    const char kBytes[] = {'[', ']', '{', '}', '"', '\\', ',', ':', '0', '9', '-', 'e', '.', 'u', 't', ' ', '\n', '\0', '\x1f', '\xff'};
    // A fixed seed, so that each run makes the same 3000 documents and a failure can be repeated.
    std::mt19937 rng(20240601);
    auto pick = [&](std::size_t n) { return static_cast<std::size_t>(rng() % n); };
    for (int i = 0; i < 3000; ++i) {
        std::string text = doc;
        for (std::size_t edits = 1 + pick(3); edits > 0; --edits) {
            // One past the end is allowed, so that an insert can append. Replacing and erasing
            // need an existing byte and do nothing there.
            std::size_t at = pick(text.size() + 1);
            char byte = kBytes[pick(sizeof kBytes)];
            switch (pick(3)) {
            case 0: if (at < text.size()) text[at] = byte; break;
            case 1: text.insert(at, 1, byte); break;
            default: if (at < text.size()) text.erase(at, 1); break;
            }
        }
        ParseResult r = Parse(text);
        if (r.Ok()) {
            // Whatever was accepted must write out as strict JSON that reads back the same.
            std::string written = Write(*r.mValue);
            // Reparsed returns the error text when parsing fails, so this one comparison catches
            // both a written form that is refused and one that changes when read again.
            EXPECT_EQ(Reparsed(written), written) << text;
        } else {
            EXPECT_LE(r.mError.mPosition, text.size()) << text;
            EXPECT_TRUE(r.mError.mMessage.ends_with(" at " + std::to_string(r.mError.mPosition))) << r.mError.mMessage;
        }
    }
}

} // namespace

TEST(JsonParse, CloseAtEndReadsStoredTextsLeftOpen) {
    using platform::json::Parse;
    // The stored seat count never closes its record: a bracket closes the record, the next one
    // the list, and the end of the text the root.
    const char* stored = "{\"Save\":[{\"PlayerCount\":3,]}";
    EXPECT_FALSE(Parse(stored).Ok()) << "off by default";
    auto r = Parse(stored, {.mCloseAtEnd = true});
    ASSERT_TRUE(r.Ok()) << r.mError.mMessage;
    EXPECT_EQ(r.mValue->Find("Save")->Items()[0].Find("PlayerCount")->AsInt(), 3);
    // Only complete elements may be closed by the end: a cut inside a value is still an error.
    for (const char* cut : {"{\"a\":", "{\"a\":1,\"b", "[1,\"tex", "{\"a\":tr"}) {
        // The cuts fall after a colon, inside a key, inside a string and inside a literal. Closing
        // the brackets there would mean making up a value or keeping half of one.
        EXPECT_FALSE(Parse(cut, {.mCloseAtEnd = true}).Ok()) << cut;
    }
}
