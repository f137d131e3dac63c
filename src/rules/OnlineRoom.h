#pragma once
// What the rules ask of the room side of online play: relay an action to every device of the
// room, and the set-up steps the pages start. The online layer implements it; the rules never
// see the room service itself.
#include "match/GameAction.h"

namespace Quarn::Vexil::Tollaro {

class OnlineRoom {
public:
    virtual ~OnlineRoom() = default;

    // Sends the action to every device of the room, this one included; it is played here only
    // when it comes back through the call queue.
    virtual void SendAction(const GameAction& action) = 0;

    // Connects; once in the lobby the room follows from the game's seat count, private-room
    // flag, create flag and code.
    virtual void Connect() = 0;
    virtual void Disconnect() = 0;
    virtual bool IsInRoom() const = 0;
    // Members in the room now; -1 outside any room.
    virtual int MemberCount() const = 0;
    virtual bool IsMatchReady() const = 0;
    // The matchmaking search has run past its threshold: fake players and a forced start.
    virtual void OnExceededTimeToFindPlayers() = 0;
    // A fresh code for a private room this device creates.
    virtual int MakeRoomCode() = 0;
    // An online match this device was in when the app was closed or killed, which it can still
    // go back to; and going back to it (its seat taken again, the match rebuilt from its start).
    // Seconds left to go back (0: no match to go back to).
    virtual double ReturnSecondsLeft() { return 0; }
    virtual void ReturnToMatch() {}
};

} // namespace Quarn::Vexil::Tollaro
