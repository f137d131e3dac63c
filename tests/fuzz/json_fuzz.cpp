// The game's JSON reader on any text, in both of its modes; whatever it accepts, the writer must
// write as strict JSON that reads back to the same value and the same text.
#include "FuzzCheck.h"

#include "platform/Json.h"

#include <string>
#include <string_view>

namespace {

using platform::json::Value;

// Deep equality, recursing through arrays and objects. Kinds are compared first, so each case
// below may read both values with the same accessor.
bool Same(const Value& a, const Value& b) {
    if (a.GetKind() != b.GetKind()) return false;
    switch (a.GetKind()) {
    case Value::Kind::Null: return true;
    case Value::Kind::Bool: return a.AsBool() == b.AsBool();
    // Both readings must agree, so a round trip that kept the double but changed the integer would
    // still be caught.
    case Value::Kind::Number: return a.AsInt() == b.AsInt() && a.AsDouble() == b.AsDouble();
    case Value::Kind::String: return a.AsString() == b.AsString();
    case Value::Kind::Array: {
        const auto& x = a.Items();
        const auto& y = b.Items();
        if (x.size() != y.size()) return false;
        for (std::size_t i = 0; i < x.size(); ++i)
            if (!Same(x[i], y[i])) return false;
        return true;
    }
    case Value::Kind::Object: {
        const auto& x = a.Members();
        const auto& y = b.Members();
        if (x.size() != y.size()) return false;
        // Members are compared position by position, so a writer or reader that reordered the keys
        // would fail here even with equal values.
        for (std::size_t i = 0; i < x.size(); ++i)
            if (x[i].first != y[i].first || !Same(x[i].second, y[i].second)) return false;
        return true;
    }
    }
    return false;
}

// Takes a value the parser accepted, in either mode, and reads its written text back with the
// parser's default options. The second Write must repeat the first one's text exactly, which
// catches differences Same cannot see.
void CheckRoundTrip(const Value& v) {
    const std::string text = platform::json::Write(v);
    auto back = platform::json::Parse(text);
    // Has to come before the next check, which dereferences the value.
    FUZZ_CHECK(back.Ok(), back.mError.mMessage.c_str());
    FUZZ_CHECK(Same(v, *back.mValue), text.c_str());
    FUZZ_CHECK(platform::json::Write(*back.mValue) == text, text.c_str());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (bool closeAtEnd : {false, true}) {
        auto parsed = platform::json::Parse(text, {.mCloseAtEnd = closeAtEnd});
        if (parsed.Ok()) {
            CheckRoundTrip(*parsed.mValue);
        } else {
            // The position may equal size, since an error can lie at the very end: a 3-byte input
            // allows 0 to 3.
            FUZZ_CHECK(parsed.mError.mPosition <= size, parsed.mError.mMessage.c_str());
            FUZZ_CHECK(!parsed.mError.mMessage.empty(), "an error says what is wrong");
        }
    }
    return 0;
}
