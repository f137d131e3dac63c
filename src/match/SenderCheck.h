#pragma once
// Which relayed calls a device plays: a device may act only for its own seat, and the master
// for the seats it runs and for the few calls it sends about any seat.
#include "match/GameAction.h"

#include <span>
#include <string>

namespace Quarn::Vexil::Tollaro {

// Who sent a relayed call, as it arrived.
struct CallSender {
    int mSeat = -1;          // the sending device's seat (its "PlayerID")
    bool mWasMaster = false; // the sender was the master client when the call arrived
    bool mIsOwn = false;     // this device sent it
};

// The master may send these for any seat: the round time-out, the auction's end and the bid
// time-out's fold, and the bankruptcy of a seat that left.
bool IsMasterCallForAnySeat(const GameAction& action);

// Whether the call is played or skipped. A queued call is judged when it reaches the head of the
// queue, with `activeSeat` the active seat then (the seat of the calls that name none); an
// immediate one on arrival (chat only for the sender's own seat; the deck order, the start and
// the fake players only from the master; the rest always). `fakeSeats` are the seats of
// computer players presented as online ones, which the master plays.
bool MayPlay(const GameAction& action, const CallSender& sender, int activeSeat, std::span<const int> fakeSeats);

// Why the call at the head of the queue is not played, or empty when it is: the match has
// ended, it is not a queued call, or its sender may not send it now. The same judgement for a
// call relayed by the room and for one a device without a room hands to itself.
std::string HeadRefusal(const GameAction& action, const CallSender& sender, int activeSeat, std::span<const int> fakeSeats,
                        bool matchOver);

} // namespace Quarn::Vexil::Tollaro
