/*
 * Turns a call record into a list of typed values, and turns such a list back into call text,
 * taking the order of the values from CallSchema. CallFieldsOf drops the same optional last fields
 * that the text writer drops, so both forms carry equal counts. CallTextOf joins whatever it is
 * given and checks nothing.
 */
#include "match/CallFields.h"

#include "match/CallSchema.h"
#include "match/Decimal.h"

#include <tuple>
#include <type_traits>

namespace Quarn::Vexil::Tollaro {

namespace {

CallField FieldValue(int v) { return v; }
CallField FieldValue(bool v) { return v; }
CallField FieldValue(const CardList& v) { return v.ToText(); }
CallField FieldValue(const DeckOrder& v) { return v.ToVector(); }
CallField FieldValue(const WireText& v) { return v.Str(); }

} // namespace

std::vector<CallField> CallFieldsOf(const GameAction& action) {
    return std::visit(
        [](const auto& call) {
            using Schema = CallSchema::Of<std::decay_t<decltype(call)>>;
            std::vector<CallField> out;
            std::apply([&](const auto&... field) { (out.push_back(FieldValue(call.*(field.mMember))), ...); }, Schema::kFields);
            // The fold above has pushed every schema field, so the resize can only shrink: an
            // OnDeclineTrade whose reason holds its default goes from five values to four.
            out.resize(CallSchema::WrittenFieldCount(call)); // as its text carries them
            return out;
        },
        action);
}

std::string CallTextOf(std::string_view name, const std::vector<CallField>& fields) {
    std::string out(name);
    for (const CallField& f : fields) {
        out += ',';
        if (const int* i = std::get_if<int>(&f)) {
            AppendDecimal(out, *i);
        } else if (const bool* b = std::get_if<bool>(&f)) {
            out += *b ? "True" : "False";
        } else if (const std::string* s = std::get_if<std::string>(&f)) {
            out += *s;
        } else {
            const auto& ids = std::get<std::vector<int>>(f);
            for (std::size_t k = 0; k < ids.size(); ++k) {
                // Separates ids from the second on: {3, 1, 2} gives "3 1 2", and an empty array
                // leaves nothing after its comma.
                if (k) out += ' ';
                AppendDecimal(out, ids[k]);
            }
        }
    }
    return out;
}

} // namespace Quarn::Vexil::Tollaro
