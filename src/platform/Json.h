#pragma once
// The lenient JSON reader shared by every text the game reads (board, decks, saves, documents).
// Lenient in exactly two ways: a comma may stand before a closing bracket, and any closing
// bracket closes the innermost open container. Everything else that is malformed is an error
// with the byte position where reading stopped.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform::json {

class Value {
public:
    enum class Kind { Null, Bool, Number, String, Array, Object };

    Value() = default;
    static Value MakeBool(bool b);
    static Value MakeNumber(std::int64_t n, double d);
    static Value MakeString(std::string s);
    static Value MakeArray();
    static Value MakeObject();

    Kind GetKind() const { return mKind; }
    bool IsNull() const { return mKind == Kind::Null; }
    bool IsBool() const { return mKind == Kind::Bool; }
    bool IsNumber() const { return mKind == Kind::Number; }
    bool IsString() const { return mKind == Kind::String; }
    bool IsArray() const { return mKind == Kind::Array; }
    bool IsObject() const { return mKind == Kind::Object; }

    // Typed reads with a fallback for other kinds. Numbers are read as integers (truncated).
    bool AsBool(bool fallback = false) const;
    std::int64_t AsInt(std::int64_t fallback = 0) const;
    double AsDouble(double fallback = 0) const;
    const std::string& AsString() const; // empty for other kinds

    // Arrays.
    const std::vector<Value>& Items() const; // empty for other kinds
    void Push(Value v);

    // Objects keep their keys in text order; a repeated key: the last one wins on lookup.
    const std::vector<std::pair<std::string, Value>>& Members() const; // empty for other kinds
    const Value* Find(std::string_view key) const;
    void Set(std::string key, Value v);

private:
    Kind mKind = Kind::Null;
    bool mBool = false;
    std::int64_t mInt = 0;
    double mDouble = 0;
    std::string mString;
    std::vector<Value> mItems;
    std::vector<std::pair<std::string, Value>> mMembers;
};

struct ParseError {
    std::size_t mPosition = 0; // byte offset into the text
    std::string mMessage;      // "expected ':' at 17", readable on its own
};

struct ParseResult {
    std::optional<Value> mValue;
    ParseError mError; // meaningful only when mValue is empty
    bool Ok() const { return mValue.has_value(); }
};

struct ParseOptions {
    // The end of the text closes whatever is still open after a complete element. Only for texts
    // that were stored in that form (saved matches); everything else keeps this off.
    bool mCloseAtEnd = false;
};

// Parses one JSON value; trailing white space is allowed, anything else after it is an error.
// Nesting deeper than kMaxDepth is an error, never a stack overflow.
inline constexpr int kMaxDepth = 256;
ParseResult Parse(std::string_view text, ParseOptions options = {});

// Writes strict JSON (used for traces, prefs files and the like).
std::string Write(const Value& v);

} // namespace platform::json
