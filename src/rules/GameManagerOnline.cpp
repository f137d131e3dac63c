// Online set-up of a match: rooms, matchmaking and the start handshake, through the room side.
#include "rules/GameManager.h"
#include "rules/OnlinePages.h"
#include "rules/OnlineRoom.h"

#include "platform/Http.h"
#include "rules/Board.h"
#include "rules/ChatHandler.h"
#include "rules/GuestPictures.h"
#include "rules/SeatTabs.h"
#include "services/AudioManager.h"
#include "services/Debugger.h"

#include <algorithm>

namespace Quarn::Vexil::Tollaro {

namespace {

// An empty string counts as blank, since all_of holds for an empty range. Only the space character
// is tested, so a name made of tabs is kept.
bool IsBlank(const std::string& s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return c == ' '; });
}

} // namespace

bool GameManager::IsConnectedToInternet() const { return mCtx.mHttp.IsReachable(); }

void GameManager::FindOnlineMatch(int count) {
    // A count below 2 becomes 2 and one above the seat count becomes kSeats, so later seat loops
    // stay in range.
    mPlayerCount = std::clamp(count, 2, Game::kSeats);
    mMode = Game::GameMode::OnlineMultiplayer;
    mIsPrivateRoom = false;
    if (mOnlinePages) mOnlinePages->FindOnlineMatch();
    if (mRoom) mRoom->Connect();
}

// Only prepares the code and the page. Connecting waits for OnCreatPrivateRoom, which brings the
// player count.
void GameManager::OnCreateRoom() {
    mCtx.mAudio.PlayButtonTap();
    if (!IsConnectedToInternet()) {
        if (mOnlinePages) mOnlinePages->OnNoInternet();
        return;
    }
    // Zero stands for no code when there is no room side to make one.
    mRoomCode = mRoom ? mRoom->MakeRoomCode() : 0;
    mIsCreateMode = true;
    if (mOnlinePages) mOnlinePages->OnCreateRoom();
}

void GameManager::OnCreatPrivateRoom(int count) {
    mPlayerCount = std::clamp(count, 2, Game::kSeats);
    mMode = Game::GameMode::OnlineMultiplayer;
    mIsPrivateRoom = true;
    mIsCreateMode = true;
    if (mOnlinePages) mOnlinePages->OnCreatingPrivateRoom();
    if (mRoom) mRoom->Connect();
}

// Shows the code made earlier by OnCreateRoom, so that step must come first.
void GameManager::OnCreatorJoinRoom() {
    mCtx.mAudio.PlayButtonTap();
    if (mOnlinePages) mOnlinePages->OnCreatorJoinedRoom(mRoomCode);
}

// Opens the page for typing a code; the overload taking the code does the connecting.
void GameManager::OnJoinPrivateRoom() {
    mCtx.mAudio.PlayButtonTap();
    if (!IsConnectedToInternet()) {
        if (mOnlinePages) mOnlinePages->OnNoInternet();
        return;
    }
    mIsCreateMode = false;
    if (mOnlinePages) mOnlinePages->OnJoinPrivateRoom();
}

// Leaves mPlayerCount as it was, since someone joining by code chooses no count here.
void GameManager::OnJoinPrivateRoom(int roomCode) {
    mRoomCode = roomCode;
    mMode = Game::GameMode::OnlineMultiplayer;
    mIsPrivateRoom = true;
    mIsCreateMode = false;
    if (mRoom) mRoom->Connect();
    if (mOnlinePages) mOnlinePages->OnJoiningPrivateRoom();
}

void GameManager::OnExceededTimeToFindPlayers() {
    if (mRoom) mRoom->OnExceededTimeToFindPlayers();
}

void GameManager::DisconnectFromRoom() {
    if (mRoom) mRoom->Disconnect();
}

double GameManager::ReturnToOnlineMatchSecondsLeft() { return mRoom ? mRoom->ReturnSecondsLeft() : 0; }

void GameManager::ReturnToOnlineMatch() {
    // Leaves before the mode changes, so a controller without a room side is not switched to
    // online.
    if (!mRoom) return;
    mMode = Game::GameMode::OnlineMultiplayer;
    mIsPrivateRoom = false;
    mRoom->ReturnToMatch();
}

bool GameManager::IsMatchReady() const { return mRoom && mRoom->IsMatchReady(); }

// -1 tells a missing room side apart from a room that reports 0 members.
int GameManager::RoomMemberCount() const { return mRoom ? mRoom->MemberCount() : -1; }

// False means either that a match was already started or that StartMatch refused. The page and the
// board's options are touched only after a successful start.
bool GameManager::OnlineMatchFound(const std::vector<PlayerProfile>& seats) {
    if (mGameStarted) return false; // a second start is harmless
    mGameStarted = true;
    mMode = Game::GameMode::OnlineMultiplayer;
    // Clamped again because not every path here sets the count, joining by code for one. It must
    // come before the seats are filled, which loops up to it.
    mPlayerCount = std::clamp(mPlayerCount, 2, Game::kSeats);
    SetOnlineMultiplayerPlayerProperties(seats);
    mActiveID = 0;
    if (!StartMatch(mPlayerCount)) return false;
    if (mOnlinePages) mOnlinePages->OnlineMatchFound();
    if (mBoard) mBoard->HandlePlayerOptions();
    return true;
}

void GameManager::SetOnlineMultiplayerPlayerProperties(const std::vector<PlayerProfile>& seats) {
    mCtx.mDebugger.Log("SetOnlineMultiplayer", Debugger::GameEvent);
    SetUpSeats(mPlayerCount, false);
    for (int id = 0; id < mPlayerCount; ++id) {
        Player& p = GetPlayer(id);
        // The local seat takes its name and picture from this device's profile and ignores its
        // entry in seats.
        if (id == mLocalID) {
            p.mName = mPlayerProfile.mName;
            p.mPicture = mPlayerProfile.mPicture.empty() ? GuestPictures::DefaultAvatar() : mPlayerProfile.mPicture;
        } else {
            // The list may be shorter than the player count. With 4 players and 2 entries, seats 2
            // and 3 get a null here and become "Guest" with the default avatar, unless one of them
            // is the local seat.
            const PlayerProfile* other = id < static_cast<int>(seats.size()) ? &seats[static_cast<std::size_t>(id)] : nullptr;
            if (other && !IsBlank(other->mName)) {
                p.mName = other->mName;
                mCtx.mDebugger.Log("Found a name: " + p.mName, Debugger::GameEvent);
            } else {
                p.mName = "Guest";
                mCtx.mDebugger.Log("Found a empty name and replaced it as Guest", Debugger::GameEvent);
            }
            p.mPicture = other && !other->mPicture.empty() ? other->mPicture : GuestPictures::DefaultAvatar();
        }
        if (mUIManager) mUIManager->SetPlayerName(id, p.mName, p.mPicture);
    }
}

// ---- chat -------------------------------------------------------------------------------------

void GameManager::SendChat(const std::string& text) {
    if (IsOnlineMultiplayer() && mRoom) {
        // Nothing is shown at this point; the message appears when the submitted call is played
        // through OnSendChat.
        Submit(Calls::OnSendChat{mLocalID, WireText(text)});
        return;
    }
    // Dressed as online with nobody else: the message shows here as if it had come back.
    if (IsSingleplayer() && IsFakeMultiplayer) OnSendChat(mLocalID, WireText(text).Str());
}

void GameManager::OnSendChat(int ID, const std::string& chatText) {
    // An ID that is no valid seat is dropped without a message.
    if (mChat && ValidSeat(ID)) mChat->OnSendChat(ID, chatText);
}

} // namespace Quarn::Vexil::Tollaro
