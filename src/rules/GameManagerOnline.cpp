// Online set-up of a match: rooms, matchmaking and the start handshake.
#include "rules/GameManager.h"
#include "rules/OnlinePages.h"

namespace Quarn::Vexil::Tollaro {

// Placeholders until the room side lands: no room is ever reached.
bool GameManager::IsConnectedToInternet() const { return false; }
void GameManager::FindOnlineMatch(int count) { mPlayerCount = count; }
void GameManager::OnCreateRoom() {}
void GameManager::OnCreatPrivateRoom(int count) { mPlayerCount = count; }
void GameManager::OnCreatorJoinRoom() {}
void GameManager::OnJoinPrivateRoom() {}
void GameManager::OnJoinPrivateRoom(int roomCode) { mRoomCode = roomCode; }
void GameManager::OnExceededTimeToFindPlayers() {}
void GameManager::DisconnectFromRoom() {}
bool GameManager::IsMatchReady() const { return false; }
int GameManager::RoomMemberCount() const { return -1; }

} // namespace Quarn::Vexil::Tollaro
