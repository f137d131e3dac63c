/*
 * Builds id lists and converts them to and from text. Ids get in through Add, which keeps the
 * array, the size and the bit mask in step. Parse fills its list through Add too, and stops at the
 * first bad entry with a message instead of a partial list.
 */
#include "match/IdList.h"

#include "match/Decimal.h"

namespace Quarn::Vexil::Tollaro {

template <class Ids>
bool IdList<Ids>::Add(int id) {
    if (id < 0 || id >= kCapacity || Contains(id)) return false;
    mIds[mSize++] = static_cast<std::uint8_t>(id);
    // The one must be 64 bits wide: square ids reach 39, too far to shift a 32-bit int.
    mMask |= std::uint64_t{1} << id;
    return true;
}

template <class Ids>
std::string IdList<Ids>::ToText() const {
    std::string out;
    AppendText(out);
    return out;
}

template <class Ids>
void IdList<Ids>::AppendText(std::string& out) const {
    for (int i = 0; i < mSize; ++i) {
        if (i > 0) out += ' ';
        AppendDecimal(out, mIds[static_cast<std::size_t>(i)]);
    }
}

template <class Ids>
Parsed<IdList<Ids>> IdList<Ids>::Parse(std::string_view text) {
    IdList list;
    if (text.empty()) return Parsed<IdList>::Success(list);
    std::size_t start = 0;
    while (true) {
        const std::size_t space = text.find(' ', start);
        const std::string_view piece = text.substr(start, space == std::string_view::npos ? std::string_view::npos : space - start);
        // A space at the end lands here too: for "3 " the second round starts at 2, the text's
        // length, where substr gives an empty piece.
        if (piece.empty()) {
            return Parsed<IdList>::Failure(Quoted(text) + " has an empty entry (two spaces together, or one at an end)");
        }
        const DecimalRead read = ReadDecimal(piece);
        if (read.mFault != DecimalFault::None && read.mFault != DecimalFault::OutOfRange) {
            return Parsed<IdList>::Failure(DecimalFaultText(piece, read.mFault));
        }
        if (read.mFault == DecimalFault::OutOfRange || read.mValue < 0 || read.mValue >= kCapacity) {
            return Parsed<IdList>::Failure(Quoted(piece) + " is not a " + std::string(Ids::kNoun) + " (0.." +
                                           std::to_string(kCapacity - 1) + ")");
        }
        // The range is checked above, so a refusal here can just mean a duplicate.
        if (!list.Add(read.mValue)) {
            return Parsed<IdList>::Failure(std::string(Ids::kNoun) + " " + std::to_string(read.mValue) + " is listed twice");
        }
        if (space == std::string_view::npos) break;
        start = space + 1;
    }
    return Parsed<IdList>::Success(list);
}

// The member bodies are visible just here, so a new id type needs its own line or its calls won't
// link.
template class IdList<SquareIds>;
template class IdList<DeckCardIds>;

} // namespace Quarn::Vexil::Tollaro
