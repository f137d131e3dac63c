/*
 * Reads JSON text into a tree of Value objects and writes such a tree back as compact text. The
 * parser moves one cursor through the text by recursive descent; a failure records its message and
 * position once, then unwinds as empty optionals. It is looser than standard JSON about trailing
 * commas, about which bracket closes a container and, on request, about containers left open at
 * the end. A number carries an integer and a double reading, and the writer compares the two to
 * choose its spelling.
 */
#include "platform/Json.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace platform::json {

namespace {

// What the reference-returning accessors hand out when the Value is of another kind; a local
// object would dangle.
const std::string kEmptyString;
const std::vector<Value> kEmptyItems;
const std::vector<std::pair<std::string, Value>> kEmptyMembers;

// Doubles from 2^63 up do not fit; -2^63 does.
constexpr double kInt64Limit = 9223372036854775808.0;

// Casting a double outside the int64 range is undefined, so NaN and both ends are dealt with
// before the cast. 2.9 gives 2, -2.9 gives -2, and 1e300 gives the largest int64.
std::int64_t TruncateToInt(double d) {
    if (std::isnan(d)) return 0;
    if (d >= kInt64Limit) return std::numeric_limits<std::int64_t>::max();
    if (d < -kInt64Limit) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(d);
}

// Writes one to four bytes, with six payload bits in each byte after the first. 0x20AC takes the
// third branch: 0xE0 | 0x2, 0x80 | 0x02 and 0x80 | 0x2C, which is E2 82 AC. Surrogates are not
// checked here; ParseString has joined or refused them before the call.
void AppendUtf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Unlike std::isdigit, this does not depend on the locale and accepts negative char values.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsClosing(char c) { return c == ']' || c == '}'; }

// Recursive descent; the depth counter keeps hostile nesting from reaching the stack limit.
// Every routine either consumes input or fails, so no input can make it loop.
class Parser {
public:
    Parser(std::string_view text, ParseOptions options) : mText(text), mOptions(options) {}

    // The whole input must be one value: "1 2" reads the 1, skips the space and fails at position
    // 2. The error is copied out only on failure.
    ParseResult Run() {
        ParseResult result;
        std::optional<Value> v = ParseValue(0);
        if (v) {
            SkipSpace();
            if (mPos < mText.size()) {
                Fail("unexpected characters after the value");
            } else {
                result.mValue = std::move(v);
                return result;
            }
        }
        result.mError = mError;
        return result;
    }

private:
    std::string_view mText;
    ParseOptions mOptions;
    // Offset of the next unread character. A routine that succeeds leaves it just past what it
    // consumed.
    std::size_t mPos = 0;
    ParseError mError;

    bool AtEnd() const { return mPos >= mText.size(); }
    // Has no bounds check, so AtEnd must have been ruled out first.
    char Peek() const { return mText[mPos]; }

    void SkipSpace() {
        while (!AtEnd()) {
            char c = Peek();
            if (c != ' ' && c != '\t' && c != '\n' && c != '\r') break;
            ++mPos;
        }
    }

    // Returning nullopt lets a routine report and return in one statement, whatever type its
    // optional holds.
    std::nullopt_t Fail(const std::string& what) { return FailAt(mPos, what); }

    std::nullopt_t FailAt(std::size_t pos, const std::string& what) {
        mError.mPosition = pos;
        mError.mMessage = what + " at " + std::to_string(pos);
        return std::nullopt;
    }

    // An end of input reads better as such than as "expected X".
    std::nullopt_t Expected(const std::string& what) {
        if (AtEnd()) return Fail("unexpected end of input");
        return Fail("expected " + what);
    }

    // The depth is the number of containers around this value, so it grows only on entering an
    // array or object.
    std::optional<Value> ParseValue(int depth) {
        SkipSpace();
        if (AtEnd()) return Fail("unexpected end of input");
        char c = Peek();
        switch (c) {
        case '{': return ParseObject(depth + 1);
        case '[': return ParseArray(depth + 1);
        case '"': {
            std::optional<std::string> s = ParseString();
            if (!s) return std::nullopt;
            return Value::MakeString(std::move(*s));
        }
        case 't': return ParseLiteral("true", Value::MakeBool(true));
        case 'f': return ParseLiteral("false", Value::MakeBool(false));
        case 'n': return ParseLiteral("null", Value());
        default:
            if (c == '-' || IsDigit(c)) return ParseNumber();
            // Only printable ASCII is quoted in the message, which keeps control characters and
            // pieces of UTF-8 sequences out of it.
            if (c >= 0x21 && c <= 0x7E) return Fail(std::string("unexpected character '") + c + "'");
            return Fail("unexpected character");
        }
    }

    std::optional<Value> ParseLiteral(std::string_view word, Value v) {
        // Near the end of the text substr returns a shorter view, so a cut-off "tru" compares
        // unequal. What follows the word is left to the caller: "truex" passes here and is then
        // refused at the x.
        if (mText.substr(mPos, word.size()) != word) return Fail("invalid literal");
        mPos += word.size();
        return v;
    }

    // Both container kinds share this shape: after an element comes ',' or a closing bracket,
    // and a closing bracket may follow the ',' as well. Either bracket closes either container.
    // Returns false on an error, else sets closed when the container ended.
    bool AfterElement(bool& closed) {
        SkipSpace();
        // Running out of input ends this container, and then each one around it in turn, so with
        // mCloseAtEnd the text "[1,[2" reads as [1,[2]].
        if (AtEnd() && mOptions.mCloseAtEnd) {
            closed = true;
            return true;
        }
        if (!AtEnd() && IsClosing(Peek())) {
            ++mPos;
            closed = true;
            return true;
        }
        if (AtEnd() || Peek() != ',') {
            Expected("',' or a closing bracket");
            return false;
        }
        ++mPos;
        SkipSpace();
        // "[1,]" ends here with one element, while "[1,,2]" goes back to the caller, where the
        // second comma is refused as a value. At the end of input without mCloseAtEnd, closed
        // stays false and the caller's next round reports the unexpected end.
        if (!AtEnd() && IsClosing(Peek())) {
            ++mPos;
            closed = true;
        } else if (AtEnd() && mOptions.mCloseAtEnd) {
            closed = true;
        }
        return true;
    }

    std::optional<Value> ParseArray(int depth) {
        // The outermost container has depth 1, so kMaxDepth nested containers are still accepted.
        // The check comes before any recursion into the elements.
        if (depth > kMaxDepth) return Fail("nesting deeper than " + std::to_string(kMaxDepth));
        ++mPos; // '['
        Value array = Value::MakeArray();
        // The empty array is settled before the loop, which demands an element on its first round.
        // Closing at the end of input applies only after an element, so a lone "[" is an error
        // with either option.
        SkipSpace();
        if (!AtEnd() && IsClosing(Peek())) {
            ++mPos;
            return array;
        }
        for (bool closed = false; !closed;) {
            std::optional<Value> item = ParseValue(depth);
            if (!item) return std::nullopt;
            array.Push(std::move(*item));
            if (!AfterElement(closed)) return std::nullopt;
        }
        return array;
    }

    std::optional<Value> ParseObject(int depth) {
        if (depth > kMaxDepth) return Fail("nesting deeper than " + std::to_string(kMaxDepth));
        ++mPos; // '{'
        Value object = Value::MakeObject();
        SkipSpace();
        if (!AtEnd() && IsClosing(Peek())) {
            ++mPos;
            return object;
        }
        for (bool closed = false; !closed;) {
            SkipSpace();
            // ParseString takes the opening quote as given and steps over it unchecked, so it has
            // to be confirmed here.
            if (AtEnd() || Peek() != '"') return Expected("a string key");
            std::optional<std::string> key = ParseString();
            if (!key) return std::nullopt;
            SkipSpace();
            if (AtEnd() || Peek() != ':') return Expected("':'");
            ++mPos;
            std::optional<Value> v = ParseValue(depth);
            if (!v) return std::nullopt;
            object.Set(std::move(*key), std::move(*v));
            if (!AfterElement(closed)) return std::nullopt;
        }
        return object;
    }

    // Takes exactly four digits, the most significant first: for "20AC" v goes 2, 32, 522, 8364.
    std::optional<std::uint32_t> ParseHex4() {
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i) {
            if (AtEnd()) return Fail("unterminated string");
            char c = Peek();
            std::uint32_t digit = 0;
            if (c >= '0' && c <= '9') digit = static_cast<std::uint32_t>(c - '0');
            else if (c >= 'a' && c <= 'f') digit = static_cast<std::uint32_t>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F') digit = static_cast<std::uint32_t>(c - 'A' + 10);
            else return Fail("expected a hex digit");
            v = v * 16 + digit;
            ++mPos;
        }
        return v;
    }

    // Starts with the cursor on the opening quote. Bytes from 0x20 up are copied as they stand,
    // without checking that they form valid UTF-8.
    std::optional<std::string> ParseString() {
        ++mPos; // '"'
        std::string out;
        for (;;) {
            if (AtEnd()) return Fail("unterminated string");
            char c = Peek();
            if (c == '"') {
                ++mPos;
                return out;
            }
            // Where char is signed, bytes from 0x80 up are negative; without the cast they would
            // count as control characters.
            if (static_cast<unsigned char>(c) < 0x20) return Fail("control character in string");
            if (c != '\\') {
                out += c;
                ++mPos;
                continue;
            }
            // Kept so that an error about the escape points at its backslash, although the cursor
            // has moved on by then.
            std::size_t escapeAt = mPos;
            ++mPos;
            if (AtEnd()) return Fail("unterminated string");
            char e = Peek();
            ++mPos;
            switch (e) {
            case '"': out += '"'; break;
            case '\\': out += '\\'; break;
            case '/': out += '/'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'u': {
                std::optional<std::uint32_t> cp = ParseHex4();
                if (!cp) return std::nullopt;
                if (*cp >= 0xDC00 && *cp <= 0xDFFF) return FailAt(escapeAt, "unpaired surrogate");
                // A code point above 0xFFFF arrives as two escapes. For D83D and DE00 the sum is
                // 0x10000 + (0x3D << 10) + 0x200, which is 0x1F600.
                if (*cp >= 0xD800 && *cp <= 0xDBFF) {
                    // The cursor is at most at the end of the text here, where substr gives an
                    // empty view instead of throwing.
                    if (mText.substr(mPos, 2) != "\\u") return FailAt(escapeAt, "unpaired surrogate");
                    mPos += 2;
                    std::optional<std::uint32_t> low = ParseHex4();
                    if (!low) return std::nullopt;
                    if (*low < 0xDC00 || *low > 0xDFFF) return FailAt(escapeAt, "unpaired surrogate");
                    *cp = 0x10000 + ((*cp - 0xD800) << 10) + (*low - 0xDC00);
                }
                AppendUtf8(out, *cp);
                break;
            }
            default: return FailAt(escapeAt, "invalid escape");
            }
        }
    }

    // Integers outside the int64 range are errors rather than clamped: every number the game
    // reads is a count, an amount or an index, and a silently changed one is worse than a clear
    // failure. A number with a fraction or an exponent is kept as its double (any finite value)
    // and its integer reading is the truncation, held to the int64 range; one too large or too
    // small for a double is an error as well.
    std::optional<Value> ParseNumber() {
        std::size_t start = mPos;
        if (Peek() == '-') ++mPos;
        if (AtEnd() || !IsDigit(Peek())) return Expected("a digit");
        // A leading zero stands alone: "012" ends after the 0, and the caller then refuses the 1.
        if (Peek() == '0') {
            ++mPos;
        } else {
            while (!AtEnd() && IsDigit(Peek())) ++mPos;
        }
        // The spelling decides, not the value: 100 is read as an integer, while 100.0 and 1e2 go
        // through the double and get the integer reading 100 by truncation.
        bool integral = true;
        if (!AtEnd() && Peek() == '.') {
            integral = false;
            ++mPos;
            if (AtEnd() || !IsDigit(Peek())) return Expected("a digit");
            while (!AtEnd() && IsDigit(Peek())) ++mPos;
        }
        if (!AtEnd() && (Peek() == 'e' || Peek() == 'E')) {
            integral = false;
            ++mPos;
            if (!AtEnd() && (Peek() == '+' || Peek() == '-')) ++mPos;
            if (AtEnd() || !IsDigit(Peek())) return Expected("a digit");
            while (!AtEnd() && IsDigit(Peek())) ++mPos;
        }
        const char* first = mText.data() + start;
        const char* last = mText.data() + mPos;
        if (integral) {
            std::int64_t n = 0;
            // from_chars takes an end pointer, which suits a view that need not end in a null, and
            // ignores the locale. "-0" comes this way and becomes plain 0, while "-0.0" keeps its
            // sign in the double.
            auto [ptr, ec] = std::from_chars(first, last, n);
            if (ec != std::errc() || ptr != last) return FailAt(start, "number out of range");
            return Value::MakeNumber(n, static_cast<double>(n));
        }
        double d = 0;
        auto [ptr, ec] = std::from_chars(first, last, d);
        if (ec != std::errc() || ptr != last || !std::isfinite(d)) return FailAt(start, "number out of range");
        return Value::MakeNumber(TruncateToInt(d), d);
    }
};

// Escapes what ParseString would refuse or misread when raw: the quote, the backslash and the
// control characters. Bytes from 0x80 up pass through unchanged.
void WriteString(std::string& out, const std::string& s) {
    static const char* const kHex = "0123456789abcdef";
    out += '"';
    for (char c : s) {
        unsigned char u = static_cast<unsigned char>(c);
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (u < 0x20) {
                // u is below 0x20, so the first two hex digits are zeros; 0x1F is written as 00
                // followed by 1f.
                out += "\\u00";
                out += kHex[u >> 4];
                out += kHex[u & 0xF];
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

void WriteNumber(std::string& out, std::int64_t n, double d) {
    // A fraction-free double comes out as plain digits, so 2.0 is written as 2. For a large parsed
    // integer such as 9007199254740993 the cast rounds just as it did when the double was made, so
    // the two match and the exact digits are written.
    if (static_cast<double>(n) == d) {
        out += std::to_string(n);
        return;
    }
    // JSON has no spelling for these.
    if (!std::isfinite(d)) {
        out += "null";
        return;
    }
    // The shortest text that reads back exactly. For a whole number beyond the int64 range that
    // can be plain digits (123456789012345680000), which the reader refuses as an integer out of
    // range, so those take the exponent form.
    const bool beyondInt64 = d >= kInt64Limit || d < -kInt64Limit;
    // The shortest form of a double needs at most 24 characters, as in -2.2250738585072014e-308,
    // so the buffer has room to spare.
    char buf[32];
    auto [ptr, ec] = beyondInt64 ? std::to_chars(buf, buf + sizeof buf, d, std::chars_format::scientific)
                                 : std::to_chars(buf, buf + sizeof buf, d);
    if (ec != std::errc()) {
        out += "null";
        return;
    }
    out.append(buf, ptr);
}

// Recurses once per nesting level without a limit of its own. A tree from Parse is at most
// kMaxDepth levels deep; one built through Push and Set is as deep as its builder made it.
void WriteValue(std::string& out, const Value& v) {
    switch (v.GetKind()) {
    case Value::Kind::Null: out += "null"; break;
    case Value::Kind::Bool: out += v.AsBool() ? "true" : "false"; break;
    case Value::Kind::Number: WriteNumber(out, v.AsInt(), v.AsDouble()); break;
    case Value::Kind::String: WriteString(out, v.AsString()); break;
    case Value::Kind::Array: {
        out += '[';
        bool first = true;
        for (const Value& item : v.Items()) {
            if (!first) out += ',';
            first = false;
            WriteValue(out, item);
        }
        out += ']';
        break;
    }
    case Value::Kind::Object: {
        out += '{';
        bool first = true;
        // Members go out in the order they were added, repeated keys included, so a lookup after
        // reading the text back still finds the last one.
        for (const auto& [key, item] : v.Members()) {
            if (!first) out += ',';
            first = false;
            WriteString(out, key);
            out += ':';
            WriteValue(out, item);
        }
        out += '}';
        break;
    }
    }
}

} // namespace

Value Value::MakeBool(bool b) {
    Value v;
    v.mKind = Kind::Bool;
    v.mBool = b;
    return v;
}

// Stores both readings as given, without checking that they agree. WriteNumber writes n when it
// equals d and otherwise goes by d alone.
Value Value::MakeNumber(std::int64_t n, double d) {
    Value v;
    v.mKind = Kind::Number;
    v.mInt = n;
    v.mDouble = d;
    return v;
}

Value Value::MakeString(std::string s) {
    Value v;
    v.mKind = Kind::String;
    v.mString = std::move(s);
    return v;
}

Value Value::MakeArray() {
    Value v;
    v.mKind = Kind::Array;
    return v;
}

Value Value::MakeObject() {
    Value v;
    v.mKind = Kind::Object;
    return v;
}

// Kinds are not converted into each other: a number 1 gives the fallback here, just as the string
// "5" does in AsInt.
bool Value::AsBool(bool fallback) const { return mKind == Kind::Bool ? mBool : fallback; }

std::int64_t Value::AsInt(std::int64_t fallback) const { return mKind == Kind::Number ? mInt : fallback; }

double Value::AsDouble(double fallback) const { return mKind == Kind::Number ? mDouble : fallback; }

// The reference points into this Value when the kind matches, so it must not be kept beyond the
// Value's life.
const std::string& Value::AsString() const { return mKind == Kind::String ? mString : kEmptyString; }

const std::vector<Value>& Value::Items() const { return mKind == Kind::Array ? mItems : kEmptyItems; }

// Pushing onto anything but an array does nothing, like the reads that fall back.
void Value::Push(Value v) {
    if (mKind == Kind::Array) mItems.push_back(std::move(v));
}

const std::vector<std::pair<std::string, Value>>& Value::Members() const {
    return mKind == Kind::Object ? mMembers : kEmptyMembers;
}

// Searching from the back makes the last of several equal keys win: {"a":1,"a":2} finds 2. The
// pointer is good only until the next Set on this object, which may move the members.
const Value* Value::Find(std::string_view key) const {
    if (mKind != Kind::Object) return nullptr;
    for (auto it = mMembers.rbegin(); it != mMembers.rend(); ++it) {
        if (it->first == key) return &it->second;
    }
    return nullptr;
}

// Appends even when the key is already there (lookups take the last one): the reader keeps
// the text's order this way, and a large object never costs a scan per key.
void Value::Set(std::string key, Value v) {
    if (mKind == Kind::Object) mMembers.emplace_back(std::move(key), std::move(v));
}

// Strings are copied out of the text while parsing, so the text need only live until this returns.
ParseResult Parse(std::string_view text, ParseOptions options) { return Parser(text, options).Run(); }

std::string Write(const Value& v) {
    std::string out;
    WriteValue(out, v);
    return out;
}

} // namespace platform::json
