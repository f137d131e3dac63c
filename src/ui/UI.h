#pragma once
// Screen identifiers: the page that is showing (the back key dispatches on it).
#include <cstdint>

namespace Quarn::Vexil::Tollaro {

class UI {
public:
    enum class ScreenID : std::int32_t {
        Title = 0, NewOrContinue = 1, VersusPlayer = 2, MatchMaker = 3, Game = 4, Pause = 5, PostGame = 6,
        Exit = 7, ProfileEdit = 8, CreateOrJoinPrivateRoom = 9, CreatingRoom = 10, RoomCreationFailed = 11,
        PrivateRoomCreated = 12, WaitingForOthers = 13, JoinPrivateRoom = 14, JoiningRoom = 15,
        InvalidRoomCode = 16, NoInternet = 17, Settings = 18, LostConnection = 19, ProfileCreate = 20,
        UpdateGame = 21, Help = 22, Help2 = 23,
    };
};

} // namespace Quarn::Vexil::Tollaro
