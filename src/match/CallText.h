#pragma once
// Call texts: the form in which a relayed call waits in the call queue and is written to traces.
// The call's name, then each field after one comma, nothing quoted: ints in decimal with a minus
// sign where negative, booleans "True" or "False", card lists and deck orders as ids separated by
// single spaces (empty for none), strings as they are (a WireText holds no comma).
#include "match/GameAction.h"
#include "match/Parsed.h"

#include <string>
#include <string_view>

namespace Quarn::Vexil::Tollaro {

std::string ToCallText(const GameAction& action);
void AppendCallText(std::string& out, const GameAction& action);

// The action a call text names, or why it names none: an unknown name, a wrong number of fields,
// an int that is no plain decimal or beyond 32 bits, a seat outside 0..5, a square outside 0..39,
// a die outside 1..6, a card list or deck order entry that is out of range, repeated or empty.
// Numbers and lists are read only as ToCallText writes them, so ToCallText gives back the very
// text read, with one exception kept from the wire: a boolean field counts as true only when it
// is exactly "True", and any other spelling ("true", "1", "") is read as false and written back
// "False".
Parsed<GameAction> ParseCallText(std::string_view text);

} // namespace Quarn::Vexil::Tollaro
