#pragma once
// The pages of online play as the room side moves between them: matchmaking, the private-room
// pages and the notices. The screen flow implements it; the rules never see a page's elements.
#include <string>

namespace Quarn::Vexil::Tollaro {

class OnlinePages {
public:
    virtual ~OnlinePages() = default;

    // Matchmaking: the page shown with the search running and seat count - 1 remote slots.
    virtual void FindOnlineMatch() = 0;
    // A matchmaking slot filled with a member's profile; and emptied again when it left.
    virtual void FoundPlayer(const std::string& name, const std::string& loginMode, const std::string& id,
                             int localID) = 0;
    virtual void FindPlayerAgain(int localID) = 0;
    virtual void StopFindingMatch() = 0;
    virtual void HideLeaveDialog() = 0;
    // The match starts: matchmaking and private-room pages hidden, the board page shown.
    virtual void OnlineMatchFound() = 0;

    // Private rooms.
    virtual void OnCreateRoom() = 0;                    // the seat-count page in its "SET" form
    virtual void OnCreatingPrivateRoom() = 0;           // creating-room page
    virtual void OnPrivateRoomCreated(int roomCode) = 0; // room-created page with the code
    virtual void OnPrivateRoomCreationFailed() = 0;
    virtual void OnCreatorJoinedRoom(int roomCode) = 0; // waiting page
    virtual void OnJoinPrivateRoom() = 0;               // join-room page (code entry)
    virtual void OnJoiningPrivateRoom() = 0;            // joining-room page
    virtual void OnJoinRoomFailed(int roomCode) = 0;    // invalid-room-code page with the code
    // The waiting page's "Players joined: count/max".
    virtual void SetPlayersJoined(int count, int max) = 0;

    // Notices over whatever page shows.
    virtual void OnNoInternet() = 0;
    virtual void OnLostConnection() = 0;
    // This device's match no longer matches the room's master: a short notice to the player.
    virtual void ShowDesyncNotice() = 0;
    // The connection was lost in the match and the device is trying to come back to its seat
    // (shown over the board: the match cannot be played meanwhile); false when it is over.
    virtual void ShowReconnecting(bool /*shown*/) {}
    // Another member's device is away: its seat waits for it (its turn timer runs as usual).
    virtual void ShowSeatReconnecting(int /*seat*/, bool /*away*/) {}
};

} // namespace Quarn::Vexil::Tollaro
