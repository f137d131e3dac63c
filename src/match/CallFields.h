#pragma once
// A call's fields as typed values in the call's order, as the room service carries them: ints,
// booleans, card lists as their card-list text, strings as they are, deck orders as int arrays.
// The receiver writes them back into a call text (CallTextOf) and reads that with ParseCallText,
// so whatever arrives is checked by the one reader.
#include "match/GameAction.h"

#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace Quarn::Vexil::Tollaro {

using CallField = std::variant<int, bool, std::string, std::vector<int>>;

std::vector<CallField> CallFieldsOf(const GameAction& action);

// The call text of a call as it arrived: its name, then each field after one comma (ints in
// decimal, booleans "True"/"False", int arrays as ids separated by single spaces, strings as they
// are). A string holding a comma gives a text with a field too many, which the reader refuses.
std::string CallTextOf(std::string_view name, const std::vector<CallField>& fields);

} // namespace Quarn::Vexil::Tollaro
