/*
 * Writes calls as comma-separated text and reads them back, both driven by the schema. Writing
 * visits the variant and appends the name and then the fields. Reading cuts off the name, finds
 * its index in EveryCall::kNames and calls the ReadAs instance at the same index, which checks the
 * number of fields before it reads them from left to right. The first fault ends the reading and
 * comes back as a message in the Parsed result, so no partly filled call gets out.
 */
#include "match/CallText.h"

#include "match/CallSchema.h"
#include "match/Decimal.h"

#include <algorithm>
#include <array>
#include <type_traits>
#include <utility>

namespace Quarn::Vexil::Tollaro {

namespace {

using CallSchema::EveryCall;
using CallSchema::IntRange;

// ---- writing --------------------------------------------------------------------------------

void WriteField(std::string& out, int value) { AppendDecimal(out, value); }
// The capital matters, since the reader compares with exactly "True".
void WriteField(std::string& out, bool value) { out += value ? "True" : "False"; }
void WriteField(std::string& out, const CardList& value) { value.AppendText(out); }
void WriteField(std::string& out, const DeckOrder& value) { value.AppendText(out); }
void WriteField(std::string& out, const WireText& value) { out += value.Str(); }

template <class Call>
void Write(std::string& out, const Call& call) {
    using Schema = CallSchema::Of<Call>;
    out += Schema::kName;
    constexpr std::size_t kCount = std::tuple_size_v<std::remove_cv_t<decltype(Schema::kFields)>>;
    // Known only at run time, while the fold below covers every field the call can have; the test
    // against it skips the omitted last ones.
    const std::size_t written = CallSchema::WrittenFieldCount(call);
    [&]<std::size_t... I>(std::index_sequence<I...>) {
        ((I < written ? (out += ',', WriteField(out, call.*(std::get<I>(Schema::kFields).mMember))) : void()), ...);
    }(std::make_index_sequence<kCount>{});
}

// ---- reading --------------------------------------------------------------------------------

struct RangeOf {
    // Both ends are included.
    int mLow, mHigh;
    const char* mNoun;
};

constexpr RangeOf Limits(IntRange range) {
    switch (range) {
    case IntRange::Seat: return {0, kSeatCount - 1, "seat"};
    case IntRange::Square: return {0, kSquareCount - 1, "square"};
    case IntRange::Die: return {1, kDieFaces, "die face"};
    case IntRange::DeclineReason: return {0, kTradeDeclineReasonCount - 1, "decline reason"};
    case IntRange::Any: break;
    }
    // Reached for Any alone, whose empty limits are not used: ReadField asks for limits only when
    // a range is set.
    return {0, 0, ""};
}

// Each reader stores the field's value, or says what is wrong with the text.
bool ReadField(std::string_view text, IntRange range, int& value, std::string& error) {
    const DecimalRead read = ReadDecimal(text);
    if (read.mFault != DecimalFault::None) {
        error = DecimalFaultText(text, read.mFault);
        return false;
    }
    if (range != IntRange::Any) {
        const RangeOf limits = Limits(range);
        // Seat and square fields start at 0 and a die at 1, so "0" passes as a seat but fails as a
        // die face. The value is stored only after this test.
        if (read.mValue < limits.mLow || read.mValue > limits.mHigh) {
            error = std::to_string(read.mValue) + " is not a " + limits.mNoun + " (" + std::to_string(limits.mLow) + ".." +
                    std::to_string(limits.mHigh) + ")";
            return false;
        }
    }
    value = read.mValue;
    return true;
}

bool ReadField(std::string_view text, IntRange, bool& value, std::string&) {
    // An exact comparison that cannot fail: "False", "true" and an empty field all read as false.
    value = text == "True";
    return true;
}

// Serves every IdList type through its own Parse, whose message is passed on; the range plays no
// part.
template <class Ids>
bool ReadField(std::string_view text, IntRange, IdList<Ids>& value, std::string& error) {
    Parsed<IdList<Ids>> list = IdList<Ids>::Parse(text);
    if (!list.Ok()) {
        error = std::move(list.mError);
        return false;
    }
    value = *list.mValue;
    return true;
}

bool ReadField(std::string_view text, IntRange, WireText& value, std::string&) {
    // The fields were split at every comma, so none is left to replace.
    value = WireText(text);
    return true;
}

std::string FieldCountText(std::size_t count) {
    if (count == 0) return "no fields";
    return std::to_string(count) + (count == 1 ? " field" : " fields");
}

// `rest` is the text after the name, starting at its comma; empty when the name stands alone.
template <class Call>
Parsed<GameAction> ReadAs(std::string_view rest) {
    using Schema = CallSchema::Of<Call>;
    constexpr std::size_t kCount = std::tuple_size_v<std::remove_cv_t<decltype(Schema::kFields)>>;
    constexpr std::size_t kLeast = kCount - Schema::kOptional;
    // `rest` begins with a comma, so the count starts after it: ",3,4,True" has two more commas
    // and thus three fields, and "," alone has one empty field.
    const std::size_t count = rest.empty() ? 0 : 1 + static_cast<std::size_t>(std::count(rest.begin() + 1, rest.end(), ','));
    // Must come before the split, which writes one array entry per counted field and relies on the
    // count not exceeding kCount.
    if (count < kLeast || count > kCount) {
        const std::string takes = kLeast == kCount ? FieldCountText(kCount) : std::to_string(kLeast) + " to " + FieldCountText(kCount);
        return Parsed<GameAction>::Failure(std::string(Schema::kName) + " takes " + takes + " after its name, the text has " +
                                           FieldCountText(count));
    }
    std::array<std::string_view, kCount> fields{};
    std::size_t start = 1;
    for (std::size_t i = 0; i < count; ++i) {
        // The last field has no comma after it; the min turns find's npos into the end of the
        // text. After a trailing comma, start equals the size, which substr accepts and answers
        // with an empty field.
        const std::size_t comma = std::min(rest.find(',', start), rest.size());
        fields[i] = rest.substr(start, comma - start);
        start = comma + 1;
    }
    Call call{};
    std::string error;
    std::size_t failed = 0;
    const auto readOne = [&](auto index) {
        constexpr std::size_t I = decltype(index)::value;
        const auto& field = std::get<I>(Schema::kFields);
        if (I >= count) return true; // an optional field the text leaves out keeps its default
        if (ReadField(fields[I], field.mRange, call.*(field.mMember), error)) return true;
        failed = I;
        return false;
    };
    const bool ok = [&]<std::size_t... I>(std::index_sequence<I...>) {
        // The && stops at the first false, so `failed` and `error` describe the leftmost bad
        // field. For a call without fields the empty fold is true.
        return (readOne(std::integral_constant<std::size_t, I>{}) && ...);
    }(std::make_index_sequence<kCount>{});
    if (!ok) {
        const auto names = std::apply([](const auto&... field) { return std::array<std::string_view, kCount>{field.mName...}; },
                                      Schema::kFields);
        // Fields are counted from 1 for the person reading: a bad second die is reported as
        // "OnRollDice field 2 (roll2)".
        return Parsed<GameAction>::Failure(std::string(Schema::kName) + " field " + std::to_string(failed + 1) + " (" +
                                           std::string(names[failed]) + "): " + error);
    }
    return Parsed<GameAction>::Success(GameAction(std::move(call)));
}

using Reader = Parsed<GameAction> (*)(std::string_view rest);

template <class Variant>
struct Readers;
template <class... Call>
struct Readers<std::variant<Call...>> {
    // Expanded from the same variant as EveryCall::kNames, which is what lets one index serve both
    // arrays.
    static constexpr std::array<Reader, sizeof...(Call)> kAll{&ReadAs<Call>...};
};

} // namespace

// Adds to what `out` already holds, so a caller can put a text after other content or reuse a
// buffer.
void AppendCallText(std::string& out, const GameAction& action) {
    std::visit([&](const auto& call) { Write(out, call); }, action);
}

std::string ToCallText(const GameAction& action) {
    std::string out;
    out.reserve(48);
    AppendCallText(out, action);
    return out;
}

Parsed<GameAction> ParseCallText(std::string_view text) {
    if (text.empty()) return Parsed<GameAction>::Failure("the call text is empty");
    // Without a comma the whole text is the name, and the substr at the text's end below gives
    // ReadAs an empty `rest`.
    const std::size_t comma = std::min(text.find(','), text.size());
    std::string_view name = text.substr(0, comma);
    // Traces recorded before the decks had their own names still read: the two card calls under
    // their earlier names are the same calls. (Online peers of such builds never meet ours: the
    // game version differs.)
    if (name == "OnTakeAChance") name = CallSchema::Of<Calls::OnDrawFortune>::kName;
    if (name == "OnPayCC10Fine") name = CallSchema::Of<Calls::OnPayTreasuryFine>::kName;
    for (std::size_t i = 0; i < EveryCall::kCount; ++i) {
        // Names match exactly, letter case and spaces included, and the text passed on keeps its
        // leading comma, as ReadAs expects.
        if (EveryCall::kNames[i] == name) return Readers<GameAction>::kAll[i](text.substr(comma));
    }
    return Parsed<GameAction>::Failure(name.empty() ? "the call text has no name" : "no call is named " + Quoted(name));
}

} // namespace Quarn::Vexil::Tollaro
