#pragma once
// A square's owner as the rules name it, read from and written to the square's one owner record
// in the match state. Writing it moves the square between the seats' deed lists, so no list is
// kept in step by hand.
#include "match/MatchState.h"
#include "rules/Game.h"

namespace Quarn::Vexil::Tollaro {

class OwnerRecord {
public:
    OwnerRecord(MatchState& state, int square) : mState(state), mSquare(square) {}
    // A copy would be a second handle on the same record, not a value: take the owner instead.
    OwnerRecord(const OwnerRecord&) = delete;
    OwnerRecord& operator=(const OwnerRecord& other) { return *this = static_cast<Game::Owner>(other); }

    operator Game::Owner() const { return static_cast<Game::Owner>(mState.mSquares[static_cast<std::size_t>(mSquare)].mOwner); }
    explicit operator int() const { return mState.mSquares[static_cast<std::size_t>(mSquare)].mOwner; }
    OwnerRecord& operator=(Game::Owner owner) {
        mState.SetOwner(mSquare, static_cast<int>(owner));
        return *this;
    }

private:
    MatchState& mState;
    int mSquare;
};

} // namespace Quarn::Vexil::Tollaro
