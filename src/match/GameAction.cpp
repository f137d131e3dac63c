/*
 * Answers questions about a call from the schema: the name and queue flag by variant index, the
 * acting seat by visiting the record.
 */
#include "match/GameAction.h"

#include "match/CallSchema.h"

#include <type_traits>

namespace Quarn::Vexil::Tollaro {

std::string_view CallName(const GameAction& action) { return CallSchema::EveryCall::kNames[action.index()]; }

bool IsQueued(const GameAction& action) { return CallSchema::EveryCall::kQueued[action.index()]; }

std::optional<int> ActingSeat(const GameAction& action) {
    return std::visit(
        [](const auto& call) -> std::optional<int> {
            using Schema = CallSchema::Of<std::decay_t<decltype(call)>>;
            // Must be decided at compile time, because call.*nullptr in the other branch would not
            // compile for calls without a seat.
            if constexpr (std::is_null_pointer_v<decltype(Schema::kActing)>) {
                return std::nullopt;
            } else {
                return call.*Schema::kActing;
            }
        },
        action);
}

} // namespace Quarn::Vexil::Tollaro
