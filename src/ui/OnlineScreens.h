#pragma once
// The page controllers of online play as the screen flow drives them: the matchmaking slots and
// the private-room pages. The online layer has them; the scene hands them to the flow.
#include <string>

class OnlineScreens {
public:
    virtual ~OnlineScreens() = default;

    // The search started with remoteSlots slots beside the local name and picture.
    virtual void StartMatchmaking(int remoteSlots, const std::string& name, const std::string& picture) = 0;
    virtual void StopMatchmaking() = 0;
    // A remote slot filled (name, login mode, id), or emptied.
    virtual void FillSlot(int slot, const std::string& name, const std::string& loginMode, const std::string& id) = 0;
    virtual void EmptySlot(int slot) = 0;
    virtual void ShowCreatedCode(int roomCode) = 0;
    virtual void ShowWaitingCode(int roomCode) = 0;
    virtual void ShowPlayersJoined(int count, int max) = 0;
    virtual void ShowInvalidCode(int roomCode) = 0;
    virtual void JoinPageShown() = 0;
};
