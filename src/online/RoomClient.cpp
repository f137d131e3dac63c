#include "online/RoomClient.h"
#include "services/LoginMode.h"

#include "match/CallFields.h"
#include "match/CallText.h"
#include "match/MatchState.h"
#include "online/AccountClient.h"
#include "rules/AuctionHouse.h"
#include "rules/Board.h"
#include "rules/CardManager.h"
#include "rules/TimeController.h"
#include "rules/GameManager.h"
#include "rules/GuestPictures.h"
#include "rules/MovementManager.h"
#include "rules/OnlinePages.h"
#include "rules/SeatTabs.h"
#include "rules/TimeController.h"
#include "platform/Http.h"
#include "platform/net/BackendHttp.h"
#include "services/AudioManager.h"
#include "services/ServiceSettings.h"
#include "services/Debugger.h"

#include <algorithm>
#include <chrono>

using namespace Quarn::Vexil::Tollaro;

namespace {

// The set-up calls and the digest each end of turn; the game's actions are GameAction's.
constexpr const char* kShareDigest = "ShareDigest";

CallField ToField(const platform::RoomValue& v) {
    return std::visit([](const auto& x) -> CallField { return x; }, v);
}

platform::RoomValue ToValue(const CallField& f) {
    return std::visit([](const auto& x) -> platform::RoomValue { return x; }, f);
}

const std::string* StringAt(const platform::CallParams& p, std::size_t i) {
    return i < p.size() ? std::get_if<std::string>(&p[i]) : nullptr;
}

const int* IntAt(const platform::CallParams& p, std::size_t i) { return i < p.size() ? std::get_if<int>(&p[i]) : nullptr; }

const char* StateName(platform::ConnectionState state) {
    switch (state) {
    // In a player's words: the page shows them.
    case platform::ConnectionState::Disconnected: return "Not connected";
    case platform::ConnectionState::Connecting: return "Connecting...";
    case platform::ConnectionState::Connected: return "Connected";
    case platform::ConnectionState::JoiningLobby: return "Joining the lobby...";
    case platform::ConnectionState::InLobby: return "In the lobby";
    case platform::ConnectionState::Joining: return "Joining a room...";
    case platform::ConnectionState::InRoom: return "In a room, waiting for players";
    case platform::ConnectionState::Leaving: return "Leaving...";
    }
    return "";
}

bool IsEndOfTurn(const GameAction& a) {
    return std::holds_alternative<Calls::OnEndTurn>(a) || std::holds_alternative<Calls::OnTimeOut>(a);
}

} // namespace

RoomClient::RoomClient(SceneContext& ctx, GameManager& game, const AccountClient* account)
    : Behaviour(ctx.mLoop), mFakePlayerIDs(game.mMatch.mStandIns), mCtx(ctx), mGame(game), mAccount(account), mRooms(ctx.mRooms) {
    mConnectionLabel = platform::ui::Object::Find(ctx.mKit, "MatchMaker/ConnectionLabel");
    mPauseClock = [] { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); };
    mWallClock = ctx.mWallClock ? ctx.mWallClock
                                : [] { return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count(); };
    if (mRooms) mRooms->SetListener(this);
}

RoomClient::~RoomClient() {
    *mAlive = false;
    if (mUpdate) Loop().RemoveUpdate(mUpdate);
    if (mCatchingUp) {
        // The clock and the sound outlive the scene (its own pieces may be gone already).
        Loop().SetTimeScale(1);
        Loop().SetBurstFrames(1);
        mCtx.mAudio.SetSilenced(false);
    }
    if (mRooms) {
        // The next scene builds its own client side; this one leaves the room with its match.
        mRooms->SetListener(nullptr);
        // Held: the connection goes with the app, and the relay takes that for a lost one.
        const bool hold = mKeepSeatOnExit && mReturnKept && mRooms->IsInRoom();
        if (!hold && mRooms->State() != platform::ConnectionState::Disconnected) {
            mRooms->Disconnect();
            ForgetReturn();
        }
    }
}

void RoomClient::Log(const std::string& line, const platform::ui::Color& channel) const { mCtx.mDebugger.Log(line, channel); }

void RoomClient::Send(const std::string& name, const platform::CallParams& params, platform::CallTarget target) {
    if (!mRooms) return;
    mRooms->SendCall(name, params, target);
}

void RoomClient::EnsureService() {
    // Frames are asked for only while there is a room service to read.
    if (!mUpdate) mUpdate = Loop().AddUpdate(this, [this](double) { Update(); });
}

void RoomClient::Update() {
    if (!mRooms) return;
    mRooms->Service();
    // Written when it changes: a page not made yet keeps every write until it is.
    if (const platform::ConnectionState now = mRooms->State(); now != mShownState) {
        mShownState = now;
        mConnectionLabel.SetText(StateName(now));
    }
    // Calls that came before the first turn began wait for it.
    if (!mCallQueue.empty() && !mHeadPlaying && !mInPlay) PlayQueue();
    if (mTakeOverTurn >= 0 && mCallQueue.empty() && !mHeadPlaying && !mInPlay) TakeOverComputerTurn();
    if (mCatchingUp) EndCatchUpIfLive();
    WatchTheMaster();
    if (mReturnKept) {
        if (mGame.IsMatchOver()) {
            ForgetReturn();
        } else if (IsInRoom() && !mReconnecting && mWallClock() - mReturnSavedAt >= kReturnRefreshSeconds) {
            SaveReturn(); // the seat is held now: its grace, after a loss, counts from about here
        }
    }
    if (mRooms->State() == platform::ConnectionState::Disconnected && !mSwitchingOffline && mCallQueue.empty() && !mRooms->IsOfflineMode()) {
        Loop().RemoveUpdate(mUpdate);
        mUpdate = 0;
    }
}

// ---- connecting and rooms --------------------------------------------------------------------

void RoomClient::Connect() {
    if (!mRooms) {
        Log("Connect: this run offers no room service", Debugger::Room);
        if (mGame.mOnlinePages) mGame.mOnlinePages->OnLostConnection();
        return;
    }
    EnsureService();
    if (mRooms->IsConnected()) {
        OnJoinedLobby();
        return;
    }
    mRooms->Connect(GameVersion);
}

void RoomClient::Disconnect() {
    ForgetReturn();
    if (mRooms && mRooms->State() != platform::ConnectionState::Disconnected) mRooms->Disconnect();
}

bool RoomClient::IsInRoom() const { return mRooms && mRooms->IsInRoom(); }

int RoomClient::MemberCount() const { return IsInRoom() ? static_cast<int>(mRooms->GetMembers().size()) : -1; }

bool RoomClient::IsMasterClient() const { return mRooms && mRooms->IsMasterClient(); }

void RoomClient::OnConnected() {
    if (mReconnecting) {
        if (const auto ticket = TicketBack()) mRooms->Rejoin(*ticket);
        return;
    }
    if (mSwitchingOffline || mRooms->IsInRoom()) return;
    mRooms->JoinLobby();
}

void RoomClient::OnJoinedLobby() {
    Log("OnJoinedLobby", Debugger::Room);
    if (!mGame.mIsPrivateRoom) {
        JoinRandom();
    } else if (mGame.mIsCreateMode) {
        CreatePrivateRoom(std::to_string(mGame.mRoomCode));
    } else {
        JoinPrivateRoom(std::to_string(mGame.mRoomCode));
    }
}

platform::RoomOptions RoomClient::RandomRoomOptions() const {
    platform::RoomOptions options;
    options.mMaxPlayers = mGame.mPlayerCount;
    options.mCustomProps = {{"playercount", mGame.mPlayerCount}};
    options.mLobbyProps = {"playercount"};
    // House rules are a lobby property: matchmaking meets only rooms of the same rules. Standard
    // rules name none, so such rooms are the rooms they always were.
    if (!mGame.mSetUpRules.IsDefault()) {
        options.mCustomProps["rules"] = HouseRulesText(mGame.mSetUpRules);
        options.mLobbyProps.push_back("rules");
    }
    return options;
}

void RoomClient::JoinRandom() {
    // One step, join or create: with a random join and a create after it fails, two people who
    // press Play at the same moment both miss, each creates a room, and neither ever meets the other.
    mRooms->JoinOrCreateRoom(RandomRoomOptions());
}

void RoomClient::OnJoinRandomFailed(platform::RoomError, const std::string&) {
    Log("OnRandomJoinFailed", Debugger::Room);
    mRooms->CreateRoom("", RandomRoomOptions());
}

void RoomClient::CreatePrivateRoom(const std::string& roomName) {
    platform::RoomOptions options;
    options.mMaxPlayers = mGame.mPlayerCount;
    // Those who join by the code play by the creator's rules.
    if (!mGame.mSetUpRules.IsDefault()) options.mCustomProps["rules"] = HouseRulesText(mGame.mSetUpRules);
    mRooms->CreateRoom(roomName, options);
}

void RoomClient::JoinPrivateRoom(const std::string& roomName) {
    Log("Room Name : " + roomName, Debugger::Room);
    mRooms->JoinRoom(roomName);
}

void RoomClient::OnCreatedRoom() {
    if (mSwitchingOffline) return;
    if (mGame.mIsPrivateRoom && mGame.mOnlinePages) mGame.mOnlinePages->OnPrivateRoomCreated(mGame.mRoomCode);
}

void RoomClient::OnCreateRoomFailed(platform::RoomError error, const std::string& message) {
    Log(std::string("OnCreateRoomFailed: ") + platform::ToString(error) + " " + message, Debugger::Room);
    if (mGame.mIsPrivateRoom && mGame.mOnlinePages) mGame.mOnlinePages->OnPrivateRoomCreationFailed();
}

void RoomClient::OnJoinRoomFailed(platform::RoomError error, const std::string& message) {
    Log(std::string("OnJoinRoomFailed: ") + platform::ToString(error) + " " + message, Debugger::Room);
    if (mGame.mIsPrivateRoom && mGame.mOnlinePages) mGame.mOnlinePages->OnJoinRoomFailed(mGame.mRoomCode);
}

void RoomClient::OnJoinedRoom() {
    const auto members = mRooms->GetMembers();
    const int n = static_cast<int>(members.size());
    const auto room = mRooms->CurrentRoom();
    const int max = room ? room->mMaxPlayers : mGame.mPlayerCount;
    if (mSeatProfiles.empty()) mSeatProfiles.resize(static_cast<std::size_t>(std::max(max, mGame.mPlayerCount)));
    Log("OnJoinedRoom : " + std::to_string(n), Debugger::Room);
    mGame.SetMasterClient(mRooms->IsMasterClient());
    if (mSwitchingOffline) {
        // The lone device's own room: it keeps its seat and plays the rest.
        mSwitchingOffline = false;
        return;
    }
    mRooms->SetNickname("Player" + std::to_string(n));
    mGame.SetPlayerID(n - 1);
    const GameManager::PlayerProfile& me = mGame.mPlayerProfile;
    UpdateCustomProperties("Name", me.mName);
    UpdateCustomProperties("Mode", me.mMode);
    UpdateCustomProperties("PictureID", me.mID);
    UpdateCustomProperties("PlayerID", mGame.GetLocalID());
    SendOwnProfile(platform::CallTarget::Others());
    if (mGame.mIsPrivateRoom && mGame.mOnlinePages) mGame.mOnlinePages->SetPlayersJoined(n, mGame.mPlayerCount);
}

void RoomClient::SendOwnProfile(platform::CallTarget target) {
    const GameManager::PlayerProfile& me = mGame.mPlayerProfile;
    Send("SharePlayerInfo", {me.mName, me.mMode, me.mID, mGame.GetLocalID()}, target);
}

void RoomClient::OnPlayerEntered(const platform::RoomMember& member) {
    const int count = static_cast<int>(mRooms->GetMembers().size());
    if (count == mGame.mPlayerCount && mRooms->IsMasterClient()) {
        mMatchReady = true;
        if (mGame.mOnlinePages) mGame.mOnlinePages->HideLeaveDialog();
        CloseRoom();
        Invoke("FetchAllPlayers", kFetchDelay, [this] { Send("FetchAllPlayers", {}, platform::CallTarget::All()); });
        Invoke("CallStartMatch", kStartDelay, [this] { CallStartMatch(); });
    }
    if (mGame.mIsPrivateRoom && mGame.mOnlinePages) mGame.mOnlinePages->SetPlayersJoined(count, mGame.mPlayerCount);
    SendOwnProfile(platform::CallTarget::Member(member.mActorNumber));
}

void RoomClient::OnMasterClientSwitched(const platform::RoomMember& newMaster) {
    Log("OnMasterClientSwitched: " + newMaster.mNickname, Debugger::Room);
    const bool master = mRooms->IsMasterClient();
    mGame.SetMasterClient(master);
    if (mGame.IsPreGame()) return;
    PlayComputerSeatsIfMaster();
    if (!master) return;
    if (std::find(mFakePlayerIDs.begin(), mFakePlayerIDs.end(), mGame.GetActiveID()) != mFakePlayerIDs.end()) mTakeOverTurn = mGame.TurnsStarted();
    DeclareDepartedSeats();
    // An auction the old master saw end but whose winner it never announced is announced here;
    // if its announcement is on the way after all, the second one finds the auction closed.
    if (mGame.mAuctionHouse) mGame.mAuctionHouse->DeclareWinnerIfDue();
}

void RoomClient::OnPlayerLeft(const platform::RoomMember& member) {
    Log("OnMemberLeft : " + member.mNickname, Debugger::Room);
    if (!mRooms || mSwitchingOffline) return;
    const int count = static_cast<int>(mRooms->GetMembers().size());
    if (mGame.IsPreGame()) {
        Log("IsPreGame", Debugger::Room);
        if (mGame.mIsPrivateRoom && mGame.mOnlinePages) mGame.mOnlinePages->SetPlayersJoined(count, mGame.mPlayerCount);
        const int seat = SeatOfMember(member);
        OnPlayerDisconnectedPreGame(member.mNickname);
        if (mGame.mIsPrivateRoom) {
            // A private room never starts short of a member: everyone left behind goes back.
            Log("IsPrivateRoom", Debugger::Room);
            Disconnect();
            if (mGame.mOnlinePages) mGame.mOnlinePages->OnLostConnection();
            return;
        }
        Log("IsNotPrivateRoom", Debugger::Room);
        if (mRooms->IsMasterClient()) ReopenRoom();
        if (seat >= 0 && mGame.mOnlinePages) mGame.mOnlinePages->FindPlayerAgain(seat);
        return;
    }
    if (mGame.IsPostGame() && mGame.IsMatchOver()) return;
    // The seat the member played since the start (its published one may have moved before it).
    const auto fixed = mSeatOfActor.find(member.mActorNumber);
    const int seat = fixed != mSeatOfActor.end() ? fixed->second : SeatOfMember(member);
    if (fixed != mSeatOfActor.end() && std::find(mGoneSeats.begin(), mGoneSeats.end(), seat) == mGoneSeats.end()) mGoneSeats.push_back(seat);
    if (seat < 0 || seat >= mGame.mPlayerCount || seat == mGame.GetLocalID() || mGame.GetPlayer(seat).mIsBankrupt) return;
    if (std::find(mDeclaredSeats.begin(), mDeclaredSeats.end(), seat) != mDeclaredSeats.end()) return;
    if (std::find(mDepartedSeats.begin(), mDepartedSeats.end(), seat) == mDepartedSeats.end()) mDepartedSeats.push_back(seat);
    if (mRooms->IsMasterClient()) DeclareDepartedSeats();
}

void RoomClient::OnPlayerDisconnectedPreGame(const std::string& nickname) {
    // Seats stay contiguous in joining order: everyone after the leaver moves down one.
    const auto number = [](const std::string& n) {
        return n.size() == 7 && n.rfind("Player", 0) == 0 && n[6] >= '1' && n[6] <= '6' ? n[6] - '0' : -1;
    };
    const int left = number(nickname);
    const int mine = number(mRooms->Nickname());
    if (left < 0 || mine < 0 || mine <= left) return;
    mRooms->SetNickname("Player" + std::to_string(mine - 1));
    mGame.SetPlayerID(mine - 2);
    UpdateCustomProperties("PlayerID", mGame.GetLocalID());
}

void RoomClient::DeclareDepartedSeats() {
    if (!mRooms || !mRooms->IsMasterClient() || !IsInRoom() || !mGame.IsMatchRunning()) return;
    for (int seat : mDepartedSeats) {
        if (seat < 0 || seat >= mGame.mPlayerCount || mGame.GetPlayer(seat).mIsBankrupt) continue;
        Log("Declaring departed seat " + std::to_string(seat) + " bankrupt", Debugger::Room);
        SendAction(Calls::OnDeclareBankruptcy{seat, true});
    }
    mDepartedSeats.clear();
}

void RoomClient::OnServiceError(platform::RoomError error, const std::string& message) {
    // A refused hand-over (its member had left meanwhile) and the like: this device keeps its role.
    Log(std::string("Room service refused a request: ") + platform::ToString(error) + " " + message, Debugger::Room);
}

void RoomClient::OnCallRefused(platform::RoomError error, const std::string& message) {
    Log(std::string("Room service refused a call: ") + platform::ToString(error) + " " + message, Debugger::Room);
    if (mGame.IsPreGame() || mGame.IsMatchOver() || !IsInRoom()) return;
    // During the match a refused call is one the other devices will never play: this device
    // cannot stay in step, so it leaves with a notice rather than waiting for its own copy.
    OnOwnConnectionLost(std::string("a call was refused (") + platform::ToString(error) + ")");
    Disconnect();
}

void RoomClient::OnOwnConnectionLost(const std::string& why) {
    Log("Left the match: " + why, Debugger::Room);
    ForgetReturn();
    if (!mGame.IsInGame()) return;
    const int local = mGame.GetLocalID();
    // Not relayed and with no completion: the others learn of the departure from the room.
    if (local >= 0 && local < mGame.mPlayerCount && !mGame.GetPlayer(local).mIsBankrupt) mGame.Dispatch(Calls::OnDeclareBankruptcy{local, true}, {});
    if (mGame.mOnlinePages) mGame.mOnlinePages->OnLostConnection();
}

void RoomClient::OnApplicationPause(bool paused) {
    if (paused) {
        if (mPaused) return;
        mPaused = true;
        mPauseTime = mPauseClock();
        mActiveIDWhenPaused = mGame.GetActiveID();
        Log("Application paused: " + std::to_string(mPauseTime), Debugger::Room);
        // The decisions taken once for the room (time-outs, auction winners, departures, the
        // computer seats) go on without this device: the next member takes the role, now.
        if (mRooms && IsMasterClient() && IsInRoom() && mGame.IsOnlineMultiplayer() && !mRooms->IsOfflineMode() &&
            mRooms->GetMembers().size() > 1 && (mGame.IsInGame() || mGame.IsPreGame())) {
            Log(mGame.IsInGame() ? "Setting New Master Client" : "PreGame Setting New Master Client", Debugger::Room);
            const auto members = mRooms->GetMembers();
            const int me = mRooms->LocalActorNumber();
            std::size_t at = 0;
            for (std::size_t i = 0; i < members.size(); ++i) {
                if (members[i].mActorNumber == me) at = i;
            }
            mRooms->SetMasterClient(members[(at + 1) % members.size()].mActorNumber);
            mRooms->Flush();
            Log("Sending outgoing commands", Debugger::Room);
        }
        return;
    }
    if (!mPaused) return;
    mPaused = false;
    Log("Application unpaused", Debugger::Room);
    const double away = mPauseClock() - mPauseTime;
    const bool timed = mGame.IsOnlineMultiplayer() || (mGame.IsSingleplayer() && mGame.IsFakeMultiplayer);
    // Any absence counts: a countdown that goes below zero acts on its next frame. A turn that
    // passed to another seat meanwhile began its own countdown, and keeps it.
    if (timed && mGame.mTimeController && mGame.GetActiveID() == mActiveIDWhenPaused) {
        TimeController& t = *mGame.mTimeController;
        if (t.mIsAuctionMode) {
            t.mTimeCurrentBidSession -= away;
        } else {
            t.mTimeCurrentRound -= away;
        }
    }
    Log("Went to background for " + std::to_string(away) + " seconds.", Debugger::Room);
    // A connection that broke while away is on its way back to the seat the relay holds: the
    // rejoin decides, not the pause.
    if (timed && !IsInRoom() && !mReconnecting && !(mRooms && mRooms->IsOfflineMode())) {
        if (mGame.IsInGame()) {
            OnOwnConnectionLost("the room was lost while in the background");
        } else if (mGame.IsPreGame() && mGame.mOnlinePages) {
            if (!mGame.mIsPrivateRoom) mGame.mOnlinePages->StopFindingMatch();
            mGame.mOnlinePages->OnLostConnection();
        }
    }
    // The auction window may have been left faded out or half faded.
    if (mGame.mAuctionHouse && mGame.GetIngameMode() == Game::IngameMode::Auction &&
        (mGame.mAuctionHouse->onHideWindow || mGame.mAuctionHouse->mCanvasGroup.Alpha() != 1.0f)) {
        Log("On Application UnPause called. Get Inside the canvas group condition.", Debugger::Room);
        mGame.mAuctionHouse->OnHideBoard();
    }
}

void RoomClient::WatchTheMaster() {
    if (mCatchingUp) return; // its clock races through turns long played
    const TimeController* timer = mGame.mTimeController;
    if (!timer || !timer->mStartTime || timer->mIsAuctionMode || timer->mTimeCurrentRound > -kSilentMasterSeconds) return;
    if (!InRelayedMatch() || !IsInRoom() || IsMasterClient() || mVotedInTurn == mGame.TurnsStarted()) return;
    mVotedInTurn = mGame.TurnsStarted();
    Log("The master sent no time-out: asking the room to move the role on", Debugger::Room);
    mRooms->VoteMaster();
}

void RoomClient::PlayComputerSeatsIfMaster() {
    // The computer seats are played by whoever is master now; a computer turn under way on the
    // old master ends as a time-out from the new master's countdown.
    const bool master = mRooms && mRooms->IsMasterClient();
    for (int seat : mFakePlayerIDs) {
        if (seat >= 0 && seat < mGame.mPlayerCount && !mGame.GetPlayer(seat).mIsBankrupt) {
            mGame.GetPlayer(seat).mController = master ? Player::Controller::AI : Player::Controller::Player;
        }
    }
}

void RoomClient::TakeOverComputerTurn() {
    const int turn = mTakeOverTurn;
    mTakeOverTurn = -1;
    // A turn begun since then was begun on this device as master, its policy with it.
    if (turn != mGame.TurnsStarted() || !IsMasterClient() || !mGame.IsMatchRunning() || !mGame.mAI) return;
    Player& seat = mGame.GetActivePlayer();
    if (!seat.IsAI() || seat.mIsBankrupt) return;
    // Only a turn the old master's policy had not yet acted in is begun here; one under way
    // (rolled, in an auction, an offer or a card) ends by this device's countdown instead.
    const MatchState state = mGame.CaptureState();
    if (state.mTurn.mStage != 0 || state.mTurn.mDrawing || state.mAuction.mOpen || state.mTrade.mOpen) return;
    Log("Taking over the computer seat " + std::to_string(seat.mID) + "'s turn", Debugger::Room);
    mGame.mAI->OnCurrentTurn(seat);
}

bool RoomClient::InRelayedMatch() const {
    return mRooms && !mRooms->IsOfflineMode() && mGame.IsOnlineMultiplayer() && !mGame.IsPreGame() && !mGame.IsMatchOver();
}

void RoomClient::ScheduleReconnect() {
    const double wait = std::min(kLongestRetrySeconds, kFirstRetrySeconds * static_cast<double>(1 << std::min(mReconnectAttempts, 5)));
    if (mReconnectWaited + wait > kRejoinGraceSeconds) return GiveUpReconnecting("the seat's grace is over");
    mReconnectWaited += wait;
    ++mReconnectAttempts;
    std::weak_ptr<bool> alive = mAlive;
    Invoke("Reconnect", wait, [this, alive] {
        if (alive.expired() || !mReconnecting || !mRooms) return;
        EnsureService();
        if (mRooms->State() == platform::ConnectionState::Disconnected) mRooms->Connect(GameVersion);
    });
}

void RoomClient::GiveUpReconnecting(const std::string& why) {
    Log("Reconnecting given up: " + why, Debugger::Room);
    mReconnecting = false;
    ForgetReturn();
    if (mCatchingUp) EndCatchUp();
    if (mRooms && mRooms->State() != platform::ConnectionState::Disconnected) mRooms->Disconnect();
    if (mGame.mOnlinePages) {
        mGame.mOnlinePages->ShowReconnecting(false);
        mGame.mOnlinePages->OnLostConnection();
    }
}

void RoomClient::OnRejoined() {
    Log("Rejoined after " + std::to_string(mReconnectAttempts) + " attempts", Debugger::Room);
    mReconnecting = false;
    ++mRejoins;
    mGame.SetMasterClient(mRooms->IsMasterClient());
    // The role moved on while the connection was down (nobody told this device): the computer
    // seats go with it, or this device would go on playing them and see every call refused.
    if (!mGame.IsPreGame()) PlayComputerSeatsIfMaster();
    // Departures while away are not in the calls caught up: a member of the start that is not
    // in the room now has gone.
    const auto members = mRooms->GetMembers();
    for (const auto& [actor, seat] : mSeatOfActor) {
        const bool here = std::any_of(members.begin(), members.end(), [a = actor](const platform::RoomMember& m) { return m.mActorNumber == a; });
        if (!here && std::find(mGoneSeats.begin(), mGoneSeats.end(), seat) == mGoneSeats.end()) mGoneSeats.push_back(seat);
    }
    if (mReturn && mGame.IsPreGame()) {
        // Rebuilding: the members still in the room bring their names and pictures; those who
        // left keep the names kept with the seat.
        for (std::size_t s = 0; s < mSeatProfiles.size() && s < mReturn->mNames.size(); ++s) mSeatProfiles[s].name = mReturn->mNames[s];
        FetchAllPlayers();
    }
    // The calls missed come next, through the queue like any other, at catch-up speed.
    if (mRooms->ReplayCallsOwed() > 0 || mReplayedQueued > 0 || (mReturn && mGame.IsPreGame())) BeginCatchUp();
    if (!mCatchingUp && mGame.mOnlinePages) mGame.mOnlinePages->ShowReconnecting(false);
}

void RoomClient::OnRejoinFailed(platform::RoomError error, const std::string& message) {
    if (!mReconnecting) return;
    if (mReturn && mGame.IsPreGame()) {
        // A seat refused on the way back: nothing to go back to.
        mReconnecting = false;
        ForgetReturn();
        if (mCatchingUp) EndCatchUp();
        Log(std::string("The way back was refused: ") + platform::ToString(error) + ": " + message, Debugger::Room);
        if (mRooms->State() != platform::ConnectionState::Disconnected) mRooms->Disconnect();
        if (mGame.mOnlinePages) {
            mGame.mOnlinePages->ShowReconnecting(false);
            mGame.mOnlinePages->OnLostConnection();
        }
        return;
    }
    GiveUpReconnecting(std::string(platform::ToString(error)) + ": " + message);
}

std::optional<platform::RejoinTicket> RoomClient::TicketBack() const {
    if (mRooms)
        if (auto t = mRooms->Ticket()) return t;
    if (!mReturn) return std::nullopt;
    // Rebuilt from the start: every call of the match, from the first.
    platform::RejoinTicket t = mReturn->mTicket;
    t.mLastSeq = 0;
    return t;
}

void RoomClient::SaveReturn() {
    if (!mCtx.mCredentials || !RelayDeals() || mGame.IsMatchOver()) return;
    const auto ticket = mRooms->Ticket();
    if (!ticket) return;
    MatchReturn r;
    r.mTicket = *ticket;
    r.mVersion = GameVersion;
    r.mPlayers = mGame.mPlayerCount;
    r.mSeat = mGame.GetLocalID();
    r.mSeatOfActor = mSeatOfActor;
    r.mStandIns = mFakePlayerIDs;
    for (int s = 0; s < mGame.mPlayerCount; ++s) r.mNames.push_back(mGame.GetPlayer(s).mName);
    r.mSavedAt = mWallClock();
    mReturnSavedAt = r.mSavedAt;
    mReturnKept = r.Save(*mCtx.mCredentials);
    if (!mReturnKept) Log("The way back into the match could not be kept", Debugger::Room);
}

void RoomClient::ForgetReturn() {
    mReturnKept = false;
    if (mCtx.mCredentials) MatchReturn::Forget(*mCtx.mCredentials);
}

double RoomClient::ReturnSecondsLeft() {
    if (!mRooms || !mCtx.mCredentials || mRooms->IsOfflineMode() || mRooms->State() != platform::ConnectionState::Disconnected) return 0;
    const auto kept = MatchReturn::Load(*mCtx.mCredentials);
    if (!kept) {
        MatchReturn::Forget(*mCtx.mCredentials); // a damaged record is no way back
        return 0;
    }
    const double age = mWallClock() - kept->mSavedAt;
    // Past the grace the relay has given the seat up; a record from the future is not ours to trust.
    if (kept->mVersion != GameVersion || age >= kRejoinGraceSeconds || age < -kRejoinGraceSeconds) {
        MatchReturn::Forget(*mCtx.mCredentials);
        return 0;
    }
    return kRejoinGraceSeconds - std::max(0.0, age);
}

void RoomClient::ReturnToMatch() {
    if (ReturnSecondsLeft() <= 0) {
        if (mGame.mOnlinePages) mGame.mOnlinePages->OnLostConnection();
        return;
    }
    mReturn = MatchReturn::Load(*mCtx.mCredentials);
    Log("Returning to room " + mReturn->mTicket.mRoom + " as member " + std::to_string(mReturn->mTicket.mActor), Debugger::Room);
    mGame.mPlayerCount = mReturn->mPlayers;
    mGame.SetPlayerID(mReturn->mSeat);
    mFakePlayerIDs = mReturn->mStandIns;
    mSeatProfiles.assign(static_cast<std::size_t>(mReturn->mPlayers), {});
    mReconnecting = true;
    mReconnectAttempts = 0;
    mReconnectWaited = std::max(0.0, mWallClock() - mReturn->mSavedAt);
    // The clock races only once the calls come (the waits for the way back are real ones).
    if (mGame.mOnlinePages) mGame.mOnlinePages->ShowReconnecting(true);
    std::weak_ptr<bool> alive = mAlive;
    Invoke("ReconnectDeadline", std::max(0.0, kRejoinGraceSeconds - mReconnectWaited), [this, alive] {
        if (!alive.expired() && mReconnecting) GiveUpReconnecting("no way back within the grace");
    });
    EnsureService();
    if (mRooms->State() == platform::ConnectionState::Disconnected) mRooms->Connect(GameVersion);
}

void RoomClient::BeginCatchUp() {
    if (mCatchingUp) return;
    Log("Catching up", Debugger::Room);
    mCatchingUp = true;
    Loop().SetTimeScale(mCatchUpTimeScale);
    Loop().SetBurstFrames(kCatchUpBurstFrames);
    mCtx.mAudio.SetSilenced(true);
    if (mGame.mMovement) mGame.mMovement->mAnimateHops = false;
    if (mGame.mOnlinePages) mGame.mOnlinePages->ShowReconnecting(true);
}

void RoomClient::EndCatchUp() {
    mCatchingUp = false;
    Loop().SetTimeScale(1);
    Loop().SetBurstFrames(1);
    mCtx.mAudio.SetSilenced(false);
    if (mGame.mMovement) mGame.mMovement->mAnimateHops = true;
    // The turn's clock raced with the rest: no vote against the master on its word this turn.
    mVotedInTurn = mGame.TurnsStarted();
}

void RoomClient::EndCatchUpIfLive() {
    if (mReconnecting || mReplayedQueued > 0 || (mRooms && mRooms->ReplayCallsOwed() > 0)) return;
    // A rebuild is live once the match it replays has begun its turns.
    if (mGame.IsPreGame() || (mGame.TurnsStarted() == 0 && !mGame.IsMatchOver())) return;
    Log("Caught up", Debugger::Room);
    EndCatchUp();
    if (mGame.mOnlinePages) mGame.mOnlinePages->ShowReconnecting(false);
}

int RoomClient::SeatOfMember(const platform::RoomMember& member) const {
    const auto it = member.mProps.find("PlayerID");
    const int* seat = it == member.mProps.end() ? nullptr : std::get_if<int>(&it->second);
    return seat ? *seat : -1;
}

void RoomClient::OnMemberSuspended(const platform::RoomMember& member) {
    Log("Member " + std::to_string(member.mActorNumber) + " is away", Debugger::Room);
    if (mGame.mOnlinePages) mGame.mOnlinePages->ShowSeatReconnecting(SeatOfMember(member), true);
}

void RoomClient::OnMemberResumed(const platform::RoomMember& member) {
    Log("Member " + std::to_string(member.mActorNumber) + " is back", Debugger::Room);
    if (mGame.mOnlinePages) mGame.mOnlinePages->ShowSeatReconnecting(SeatOfMember(member), false);
}

void RoomClient::OnDisconnected(platform::DisconnectCause cause) {
    Log(std::string("OnDisconnected: ") + platform::ToString(cause), Debugger::Room);
    // A connection lost in the match: the relay holds the seat, and the device goes back to it.
    if (cause != platform::DisconnectCause::ClientRequest && !mSwitchingOffline && (mReconnecting || InRelayedMatch()) &&
        TicketBack()) {
        // The waits for the way back are real ones: the clock is back to normal while they last.
        if (mCatchingUp) EndCatchUp();
        if (!mReconnecting) {
            mReconnecting = true;
            mReconnectAttempts = 0;
            mReconnectWaited = 0;
            if (mGame.mOnlinePages) mGame.mOnlinePages->ShowReconnecting(true);
            // However the attempts go (one may hang on a dead network), the grace ends them.
            std::weak_ptr<bool> alive = mAlive;
            Invoke("ReconnectDeadline", kRejoinGraceSeconds, [this, alive] {
                if (!alive.expired() && mReconnecting) GiveUpReconnecting("no way back within the grace");
            });
        }
        return ScheduleReconnect();
    }
    if (cause == platform::DisconnectCause::ClientRequest || mSwitchingOffline) return;
    if (mGame.IsPreGame()) {
        Log("IsPreGameDisconnect", Debugger::Room);
        if (mGame.mOnlinePages) {
            if (!mGame.mIsPrivateRoom) mGame.mOnlinePages->StopFindingMatch();
            mGame.mOnlinePages->OnLostConnection();
        }
        return;
    }
    OnOwnConnectionLost(std::string("the connection was lost (") + platform::ToString(cause) + ")");
}

void RoomClient::CloseRoom() {
    if (!IsInRoom()) return;
    mRooms->SetRoomOpen(false);
    mRooms->SetRoomVisible(false);
}

void RoomClient::ReopenRoom() {
    if (!IsInRoom()) return;
    mRooms->SetRoomOpen(true);
    mRooms->SetRoomVisible(true);
}

void RoomClient::UpdateCustomProperties(const std::string& key, const platform::RoomValue& value) {
    if (mRooms) mRooms->SetLocalPlayerProperty(key, value);
}

std::optional<platform::RoomValue> RoomClient::GetCustomProperties(const std::string& key, const platform::RoomMember& member) const {
    const auto it = member.mProps.find(key);
    if (it == member.mProps.end()) {
        Log("Key " + key + " Not Found PlayerID : " + std::to_string(member.mActorNumber), Debugger::UI);
        return std::nullopt;
    }
    return it->second;
}

// ---- the start of the match ------------------------------------------------------------------

void RoomClient::CallStartMatch() {
    if (!IsInRoom()) return;
    if (static_cast<int>(mRooms->GetMembers().size()) != mGame.mPlayerCount) {
        ReopenRoom();
        return;
    }
    // Marked as the match's start: the relay fixes the seats and keeps the calls from here.
    mRooms->SendCallWith("StartMatch", {}, platform::CallTarget::All(), platform::CallOptions{false, true});
}

void RoomClient::FetchAllPlayers() {
    if (!IsInRoom()) return;
    for (const platform::RoomMember& m : mRooms->GetMembers()) {
        const auto seat = GetCustomProperties("PlayerID", m);
        const int* id = seat ? std::get_if<int>(&*seat) : nullptr;
        if (!id || *id < 0 || *id >= static_cast<int>(mSeatProfiles.size())) {
            Log("Exception caught: member " + std::to_string(m.mActorNumber) + " has no seat", Debugger::Room);
            return;
        }
        const auto name = GetCustomProperties("Name", m);
        const auto mode = GetCustomProperties("Mode", m);
        const auto picture = GetCustomProperties("PictureID", m);
        const std::string* nameText = name ? std::get_if<std::string>(&*name) : nullptr;
        const std::string* modeText = mode ? std::get_if<std::string>(&*mode) : nullptr;
        const std::string* pictureText = picture ? std::get_if<std::string>(&*picture) : nullptr;
        mSeatProfiles[static_cast<std::size_t>(*id)].name = nameText ? *nameText : std::string();
        GetPhoto(*id, modeText ? *modeText : std::string(), pictureText ? *pictureText : std::string());
    }
}

void RoomClient::GetPhoto(int seat, const std::string& mode, const std::string& photoID) {
    if (seat < 0 || seat >= static_cast<int>(mSeatProfiles.size())) return;
    const auto slot = static_cast<std::size_t>(seat);
    if (!LoginMode::IsSocial(mode)) {
        // A number that is no guest picture leaves the default avatar.
        mSeatProfiles[slot].photo = GuestPictures::PictureOf(photoID);
        return;
    }
    mSeatProfiles[slot].photo = GuestPictures::DefaultAvatar();
    const std::string& graph = mCtx.mServiceSettings.mSocialGraphEndpoint;
    if (graph.empty()) {
        Log("www : social login is not configured", Debugger::Room);
        Log("Failed loading image", Debugger::Room);
        return;
    }
    platform::HttpRequest request;
    request.mUrl = graph + "/" + platform::net::BackendHttp::Escape(photoID) + "/picture?width=300&height=300";
    request.mMaxBytes = 2 * 1024 * 1024;
    std::weak_ptr<bool> alive = mAlive;
    mCtx.mHttp.GetPicture(request, [this, alive, seat, slot](const platform::HttpPicture& picture) {
        if (alive.expired() || slot >= mSeatProfiles.size()) return;
        if (!picture.mOk) {
            Log("www : " + picture.mError, Debugger::Room);
            Log("Failed loading image", Debugger::Room);
            return;
        }
        mSeatProfiles[slot].photo = picture.mPicture;
        Log("Fetched social profile", Debugger::Room);
        // A picture that comes after the start goes on the seat's tab too.
        if (mGame.IsPreGame() || seat >= mGame.mPlayerCount) return;
        Player& p = mGame.GetPlayer(seat);
        p.mPicture = picture.mPicture;
        if (mGame.mUIManager) mGame.mUIManager->SetPlayerName(seat, p.mName, p.mPicture);
    });
}

void RoomClient::StartMatch() {
    const auto room = mRooms ? mRooms->CurrentRoom() : std::nullopt;
    if (mGame.mIsPrivateRoom && room) mGame.mPlayerCount = room->mMaxPlayers;
    // Every device plays by the room's rules; a room without them, or with rules this build
    // cannot read, plays the standard ones (a room of another build's rules is never met by
    // matchmaking, which compares the text).
    // A room of one played offline (the others computers) is this device's own: its set-up rules.
    mGame.mRoomRules = mRooms && mRooms->IsOfflineMode() ? mGame.mSetUpRules : HouseRules{};
    if (room) {
        const auto it = room->mCustomProps.find("rules");
        if (it != room->mCustomProps.end()) {
            if (const auto* text = std::get_if<std::string>(&it->second)) {
                if (auto rules = ReadHouseRules(*text)) mGame.mRoomRules = *rules;
            }
        }
    }
    std::vector<GameManager::PlayerProfile> seats(static_cast<std::size_t>(mGame.mPlayerCount));
    for (std::size_t i = 0; i < seats.size() && i < mSeatProfiles.size(); ++i) {
        seats[i].mName = mSeatProfiles[i].name;
        seats[i].mPicture = mSeatProfiles[i].photo;
    }
    if (!mGame.OnlineMatchFound(seats)) return;
    mSeatOfActor.clear();
    mGoneSeats.clear();
    mTurnStartTime = mLastHeadTime = mBidSessionTime = 0; // the start call is the clock's zero
    mTurnsAtLastHead = 0;
    mAuctionAtLastHead = {};
    if (mReturn && RelayDeals()) {
        // Rebuilt from the log: members who left since are not in the room's list any more, but
        // their calls are in the log, for the seats they had.
        mSeatOfActor = mReturn->mSeatOfActor;
        // Those of them not in the room now have gone, as the relay told the others then.
        const auto members = mRooms->GetMembers();
        for (const auto& [actor, seat] : mSeatOfActor) {
            const bool here = std::any_of(members.begin(), members.end(), [a = actor](const platform::RoomMember& m) { return m.mActorNumber == a; });
            if (!here) mGoneSeats.push_back(seat);
        }
    } else if (RelayDeals()) {
        for (const platform::RoomMember& m : mRooms->GetMembers())
            if (const int seat = SeatOfMember(m); seat >= 0) mSeatOfActor[m.mActorNumber] = seat;
    }
    if (mGame.mCardManager && RelayDeals()) mGame.mCardManager->DealByTheRoom();
    else if (mGame.IsOnlineMultiplayer() && IsMasterClient() && mGame.mCardManager) mGame.mCardManager->SendShuffleListsSyntax();
    HandleFakePlayers();
    SaveReturn();
}

void RoomClient::HandleFakePlayers() {
    if (!IsInRoom()) {
        if (mGame.mOnlinePages) mGame.mOnlinePages->OnLostConnection();
        return;
    }
    const auto room = mRooms->CurrentRoom();
    const int max = room ? room->mMaxPlayers : mGame.mPlayerCount;
    // The people at the start: a rebuilt match counts them from the stand-ins it kept.
    const int m = mReturn && !mRooms->IsOfflineMode() ? max - static_cast<int>(mReturn->mStandIns.size())
                                                      : static_cast<int>(mRooms->GetMembers().size());
    if (m >= max && !mRooms->IsOfflineMode()) return;
    if (m == 1) {
        Log("Setting it to offline mode.", Debugger::Room);
        if (!mRooms->IsOfflineMode()) SetOfflineMode();
        for (int seat = 0; seat < mGame.mPlayerCount; ++seat) {
            if (seat != mGame.GetLocalID()) mGame.GetPlayer(seat).mController = Player::Controller::AI;
        }
        return;
    }
    const bool master = IsMasterClient();
    for (int seat = m; seat < max && seat < mGame.mPlayerCount; ++seat) {
        mGame.GetPlayer(seat).mController = master ? Player::Controller::AI : Player::Controller::Player;
    }
}

void RoomClient::SetOfflineMode() {
    mSwitchingOffline = true;
    mRooms->Disconnect();
    mRooms->SetOfflineMode(true);
    // Offline the connection and the room are made at once; their events follow.
    mRooms->Connect(GameVersion);
    mRooms->JoinRandomRoom({}, mGame.mPlayerCount);
    EnsureService();
}

// ---- the fake-player fallback ----------------------------------------------------------------

int RoomClient::MakeRoomCode(platform::Random& random) {
    int code = 0;
    for (int place = 1; place <= 1000; place *= 10) code += place * random.Range(1, 10);
    return code;
}

int RoomClient::MakeRoomCode() {
    auto random = mCtx.mMakeRandom ? mCtx.mMakeRandom(RandomPurpose::RoomCode)
                                   : std::make_unique<platform::MtRandom>(platform::MtRandom::ClockSeed());
    return MakeRoomCode(*random);
}

void RoomClient::OnExceededTimeToFindPlayers() {
    Log("OnExceededTimeToFindPlayers", Debugger::Room);
    if (IsMasterClient() && IsInRoom()) {
        Log("IsInRoom and IsTheMasterClient", Debugger::Room);
        CloseRoom();
        const int c = static_cast<int>(mRooms->GetMembers().size());
        LoadFakePlayers(mGame.mPlayerCount - c, c);
    }
    if (!mGame.IsOnlineMultiplayer() || IsInRoom()) {
        ForceStartMatch();
    } else {
        Disconnect();
        if (mGame.mOnlinePages) {
            mGame.mOnlinePages->StopFindingMatch();
            mGame.mOnlinePages->OnLostConnection();
        }
    }
}

void RoomClient::LoadFakePlayers(int count, int c) {
    Log("Count Of Fake Players: " + std::to_string(count), Debugger::Room);
    if (!mAccount) return;
    const auto& records = mAccount->FakePlayers();
    for (int i = 0; i < count; ++i) {
        Log("i + 1:" + std::to_string(i + 1), Debugger::Room);
        // Record 0 is the player's own neighbour on the leaderboard and is never shown.
        if (i + 1 >= static_cast<int>(records.size())) break;
        const AccountClient::FakePlayerData& r = records[static_cast<std::size_t>(i + 1)];
        const int seat = c + i;
        Log("LoadedFakePlayer: " + std::to_string(seat), Debugger::Room);
        if (IsInRoom()) {
            Send("SharePlayerInfo", {r.mName, r.mMode, r.mID, seat}, platform::CallTarget::Others());
            Send("ShareFakePlayerInfo", {r.mName, r.mMode, r.mID, seat}, platform::CallTarget::All());
        } else {
            ShareFakePlayerInfo(r.mName, r.mMode, r.mID, seat);
        }
        if (mGame.mOnlinePages) mGame.mOnlinePages->FoundPlayer(r.mName, r.mMode, r.mID, seat);
    }
}

void RoomClient::ShareFakePlayerInfo(const std::string& name, const std::string& mode, const std::string& id, int index) {
    if (mSeatProfiles.empty()) {
        Log("Init mSeatProfiles", Debugger::Room);
        mSeatProfiles.resize(static_cast<std::size_t>(mGame.mPlayerCount));
    }
    if (index < 0 || index >= static_cast<int>(mSeatProfiles.size())) return;
    if (std::find(mFakePlayerIDs.begin(), mFakePlayerIDs.end(), index) == mFakePlayerIDs.end()) mFakePlayerIDs.push_back(index);
    mSeatProfiles[static_cast<std::size_t>(index)].name = name.empty() ? "Guest" : name;
    GetPhoto(index, mode, id);
}

void RoomClient::ForceStartMatch() {
    mMatchReady = true;
    if (mGame.mOnlinePages) mGame.mOnlinePages->HideLeaveDialog();
    Log("ForceStartMatch", Debugger::Room);
    Invoke("FetchAllPlayers", kFetchDelay, [this] {
        if (IsInRoom()) Send("FetchAllPlayers", {}, platform::CallTarget::All());
    });
    Invoke("ForceCallStartMatch", kStartDelay, [this] { ForceCallStartMatch(); });
}

void RoomClient::ForceCallStartMatch() {
    if (IsInRoom() && IsMasterClient()) {
        mRooms->SendCallWith("StartMatch", {}, platform::CallTarget::All(), platform::CallOptions{false, true});
    } else if (!IsInRoom() && mRooms) {
        SetOfflineMode();
        StartMatch();
    }
}

// ---- calls arriving ---------------------------------------------------------------------------

void RoomClient::SendAction(const GameAction& action) {
    std::vector<CallField> fields = CallFieldsOf(action);
    platform::CallParams params;
    params.reserve(fields.size());
    for (const CallField& f : fields) params.push_back(ToValue(f));
    const bool queued = IsQueued(action);
    if (mCatchingUp && !IsMasterClient()) {
        // What shows while catching up is the past: a press on it is not the player's word now.
        Log("Not sent while catching up: " + ToCallText(action), Debugger::Room);
        return;
    }
    if (std::holds_alternative<Calls::OnRollDice>(action) && RelayDeals()) {
        // No dice of our own: the relay draws the value they come from as it orders the call.
        params = {0, 0, !mGame.mJailSkipDouble};
        mRooms->SendCallWith(std::string(CallName(action)), params, platform::CallTarget::All(), platform::CallOptions{true, false});
        return;
    }
    if (std::holds_alternative<Calls::OnDrawFortune>(action) && RelayDeals()) {
        mRooms->SendCallWith(std::string(CallName(action)), params, platform::CallTarget::All(), platform::CallOptions{true, false});
        return;
    }
    // Queued calls and chat go to every device, this one included; the other immediate calls
    // (the deck order) to the others.
    const bool toAll = queued || std::holds_alternative<Calls::OnSendChat>(action);
    Send(std::string(CallName(action)), params, toAll ? platform::CallTarget::All() : platform::CallTarget::Others());
}

CallSender RoomClient::SenderOf(int actor, bool wasMaster) const {
    CallSender s;
    s.mWasMaster = wasMaster;
    s.mIsOwn = mRooms && (mRooms->IsOfflineMode() || actor == mRooms->LocalActorNumber());
    if (s.mIsOwn) {
        s.mSeat = mGame.GetLocalID();
        return s;
    }
    if (!mRooms) return s;
    if (const auto fixed = mSeatOfActor.find(actor); fixed != mSeatOfActor.end()) {
        s.mSeat = fixed->second;
        return s;
    }
    for (const platform::RoomMember& m : mRooms->GetMembers()) {
        if (m.mActorNumber != actor) continue;
        const auto it = m.mProps.find("PlayerID");
        if (it != m.mProps.end()) {
            if (const int* seat = std::get_if<int>(&it->second)) s.mSeat = *seat;
        }
    }
    return s;
}

bool RoomClient::RelayDeals() const { return mRooms && !mRooms->IsOfflineMode() && IsInRoom(); }

std::pair<int, int> RoomClient::DiceOf(std::uint64_t rand) {
    platform::RelayedRandom stream(rand);
    const int d1 = stream.Range(1, 7);
    const int d2 = stream.Range(1, 7);
    return {d1, d2};
}

void RoomClient::OnRelayedCall(const platform::RelayedCall& call) {
    const std::string& name = call.mName;
    const CallSender sender = SenderOf(call.mSender, call.mFromMaster);
    platform::CallParams params = call.mParams;
    if (name == "OnRollDice" && !mRooms->IsOfflineMode()) {
        // Online the dice are the relay's: a roll that brings its own is forged, and one the
        // relay drew no value for cannot be played alike everywhere.
        std::vector<CallField> sent;
        for (const platform::RoomValue& v : params) sent.push_back(ToField(v));
        const std::string asSent = CallTextOf(name, sent);
        const int* d1 = IntAt(params, 0);
        const int* d2 = IntAt(params, 1);
        if (!call.mRand) return Refuse(asSent, "a roll online takes its dice from the relay");
        if (params.size() != 3 || !d1 || !d2 || *d1 != 0 || *d2 != 0) return Refuse(asSent, "a roll brought dice of its own");
        const bool* doublesCount = std::get_if<bool>(&params[2]);
        if (!doublesCount) return Refuse(asSent, "its fields are not of the call's types");
        const auto [r1, r2] = DiceOf(*call.mRand);
        params = {r1, r2, r1 == r2 && *doublesCount};
    }
    // The choice of a Fortune card in place of a fine is a draw of its own: its card must not
    // follow from a value the chooser already knew.
    if (name == "OnDrawFortune" && !mRooms->IsOfflineMode() && !call.mRand) return Refuse(name, "a draw online takes its card from the relay");
    if (name == kShareDigest) {
        const int* turn = IntAt(params, 0);
        const std::string* digest = StringAt(params, 1);
        if (params.size() != 2 || !turn || !digest) return Refuse(name, "a digest call takes a turn number and a digest");
        return OnDigest(*turn, *digest, call.mSender, sender);
    }
    std::vector<CallField> fields;
    fields.reserve(params.size());
    for (const platform::RoomValue& v : params) fields.push_back(ToField(v));
    std::string text = CallTextOf(name, fields);
    if (name == "OnTimeOut") Log("Recieved Time Out RPC Call", Debugger::Queue);
    const Parsed<GameAction> parsed = ParseCallText(text);
    // The text is read back into the fields it was made of: a field of the wrong type (a string
    // "True,True" for a flag, and the comma inside it) makes a text that may read, but not back
    // into what arrived.
    if (parsed.Ok() && CallFieldsOf(*parsed.mValue) != fields) return Refuse(text, "its fields are not of the call's types");
    if (parsed.Ok() && !IsQueued(*parsed.mValue)) {
        // The deck order is the relay's to deal online: a master's order would tell its device
        // every card to come, and could be sent again mid-match.
        if (std::holds_alternative<Calls::SendShuffleLists>(*parsed.mValue) && RelayDeals())
            return Refuse(text, "the relay deals the cards online");
        return OnImmediateCall(*parsed.mValue, sender);
    }
    const auto* departure = parsed.Ok() ? std::get_if<Calls::OnDeclareBankruptcy>(&*parsed.mValue) : nullptr;
    if (departure && departure->mCauseOfDC && departure->mID != sender.mSeat && RelayDeals() && !mSeatOfActor.empty() &&
        std::find(mGoneSeats.begin(), mGoneSeats.end(), departure->mID) == mGoneSeats.end()) {
        // Judged on arrival, in the room's order, against the departures the relay announced
        // before it: every device has heard of the same ones by then.
        return Refuse(text, "the relay has not reported seat " + std::to_string(departure->mID) + "'s member gone");
    }
    if (const auto* b = departure; b && b->mCauseOfDC && sender.mWasMaster) {
        // A departed seat's bankruptcy from the master: a master that takes over after this
        // arrived has nothing more to send for that seat (the room orders it before the switch).
        mDeclaredSeats.push_back(b->mID);
        mDepartedSeats.erase(std::remove(mDepartedSeats.begin(), mDepartedSeats.end(), b->mID), mDepartedSeats.end());
    }
    // Anything else waits its turn, and is judged when it reaches the head.
    EnqueueCall(std::move(text), sender, call.mRand, call.mTime, call.mReplayed);
}

void RoomClient::OnImmediateCall(const GameAction& action, const CallSender& sender) {
    if (!MayPlay(action, sender, mGame.GetActiveID(), mFakePlayerIDs)) return Refuse(ToCallText(action), "the sender may not send it");
    if (const auto* c = std::get_if<Calls::SharePlayerInfo>(&action)) {
        if (mGame.mOnlinePages) mGame.mOnlinePages->FoundPlayer(c->mName.Str(), c->mLoginMode.Str(), c->mID.Str(), c->mLocalID);
    } else if (std::holds_alternative<Calls::FetchAllPlayers>(action)) {
        FetchAllPlayers();
    } else if (std::holds_alternative<Calls::StartMatch>(action)) {
        StartMatch();
    } else if (const auto* f = std::get_if<Calls::ShareFakePlayerInfo>(&action)) {
        ShareFakePlayerInfo(f->mName.Str(), f->mMode.Str(), f->mID.Str(), f->mIndex);
    } else if (const auto* chat = std::get_if<Calls::OnSendChat>(&action)) {
        // Shown at once, whatever the queue is playing; only in a match.
        if (!mGame.IsPreGame()) mGame.OnSendChat(chat->mID, chat->mChatText.Str());
    } else {
        // The deck order, chat and the trade-window marks change nothing that waits for the queue.
        mGame.Dispatch(action, {});
    }
}

// ---- the queue ------------------------------------------------------------------------------

void RoomClient::EnqueueCall(std::string call, CallSender sender, std::optional<std::uint64_t> rand, std::optional<std::int64_t> time,
                             bool replayed) {
    Log("EnqueueCall : " + call + "; QueueCount : " + std::to_string(mCallQueue.size()), Debugger::Queue);
    if (replayed) ++mReplayedQueued;
    mCallQueue.push_back({std::move(call), sender, rand, time, replayed});
    if (mCallQueue.size() == 1) PlayQueue();
}

void RoomClient::PlayQueue() {
    // A completion invoked from inside the played operation comes back here; the loop plays the
    // next head instead of nesting, so a run of calls that complete at once never deepens the stack.
    if (mInPlay) {
        mPlayAgain = true;
        return;
    }
    mInPlay = true;
    do {
        mPlayAgain = false;
        PlayHead();
    } while (mPlayAgain);
    mInPlay = false;
}

void RoomClient::Refuse(const std::string& call, const std::string& why) {
    Log("Refused " + call + ": " + why, Debugger::Queue);
    if (mOnRefused) mOnRefused(call, why);
}

JobQueueComplete RoomClient::MakeCompletion() {
    const std::uint64_t head = mHeadSeq;
    std::weak_ptr<bool> alive = mAlive;
    return [this, head, alive] {
        if (alive.expired()) return;
        OnQueuedCallComplete(head);
    };
}

void RoomClient::PlayHead() {
    if (mCallQueue.empty() || mHeadPlaying) return;
    // Nothing is played before this device's first turn has begun: the match set-up and the
    // opening run at their own pace on each device.
    if (mGame.TurnsStarted() == 0 && !mGame.IsMatchOver()) return;
    const QueuedCall head = mCallQueue.front();
    Log("PlayQueue : " + head.mText, Debugger::Queue);
    // A turn that began since the last head began during (or after) that head's play: its clock
    // reading is at most the moment the master's countdown started, on every device alike.
    if (mGame.TurnsStarted() != mTurnsAtLastHead) {
        mTurnsAtLastHead = mGame.TurnsStarted();
        mTurnStartTime = mLastHeadTime;
    }
    const AuctionState& auction = mGame.mMatch.mAuction;
    const std::array<int, 4> auctionNow{auction.mOpen ? 1 : 0, auction.mBidder, auction.mAsk,
                                        static_cast<int>(std::count(auction.mFolded.begin(), auction.mFolded.end(), true))};
    if (auctionNow != mAuctionAtLastHead) {
        mAuctionAtLastHead = auctionNow;
        mBidSessionTime = mLastHeadTime;
    }
    if (head.mTime) mLastHeadTime = *head.mTime;
    mExecutedQueueList.push_back(head.mText);
    ++mHeadSeq;
    mHeadPlaying = true;
    JobQueueComplete done = MakeCompletion();
    const Parsed<GameAction> parsed = ParseCallText(head.mText);
    if (!parsed.Ok()) {
        Refuse(head.mText, parsed.mError);
        return done();
    }
    const GameAction& action = *parsed.mValue;
    if (const std::string why = HeadRefusal(action, head.mSender, mGame.GetActiveID(), mFakePlayerIDs, mGame.IsMatchOver()); !why.empty()) {
        Refuse(head.mText, why);
        return done();
    }
    // A late one, for a turn that is over, is the rules' to refuse, as ever.
    if (const auto* t = std::get_if<Calls::OnTimeOut>(&action); t && t->mActiveID == mGame.GetActiveID() && !TimeOutIsDue(head)) {
        Refuse(head.mText, "seat " + std::to_string(mGame.GetActiveID()) + "'s turn has not run out on the match's clock (" +
                               std::to_string((*head.mTime - mTurnStartTime) / 1000) + " s of " +
                               std::to_string(static_cast<int>(TimeController::kRoundSeconds)) + ")");
        return done();
    }
    if (const auto* fold = std::get_if<Calls::OnFold>(&action)) {
        if (const std::string why = FoldRefusal(*fold, head); !why.empty()) {
            Refuse(head.mText, why);
            return done();
        }
    }
    if (mOnPlay) mOnPlay(head.mText, head.mSender);
    if (head.mRand && mGame.mCardManager) {
        // What the call starts draws from the rest of its value's stream: the cards it leads to.
        auto dealer = std::make_unique<platform::RelayedRandom>(*head.mRand);
        dealer->Range(1, 7);
        dealer->Range(1, 7);
        mGame.mCardManager->SetDealer(std::move(dealer));
    }
    if (const auto* b = std::get_if<Calls::OnDeclareBankruptcy>(&action)) {
        mDepartedSeats.erase(std::remove(mDepartedSeats.begin(), mDepartedSeats.end(), b->mID), mDepartedSeats.end());
    }
    if (IsEndOfTurn(action)) OnEndOfTurnPlayed();
    if (std::holds_alternative<Calls::OnTimeOut>(action)) Log("On Play Timeout RPC", Debugger::Queue);
    mGame.Dispatch(action, std::move(done));
}

bool RoomClient::TimeOutIsDue(const QueuedCall& head) {
    // Calls with no clock (offline, a relay that keeps none) are not judged by it.
    if (!mJudgeTimeOuts || !head.mTime) return true;
    // The master's countdown starts when it plays the turn's first call, which the relay ordered
    // earlier, and its time-out reaches the relay after it is sent: an honest one is never early
    // on the relay's clock, whatever the delays. The turn's time is the rules', not this device's
    // countdown setting, so no device's own setting changes the judgement.
    const double due = (TimeController::kRoundSeconds - kTimeOutLeewaySeconds) * 1000.0;
    return static_cast<double>(*head.mTime - mTurnStartTime) >= due;
}

std::string RoomClient::FoldRefusal(const Calls::OnFold& fold, const QueuedCall& head) const {
    const AuctionState& auction = mGame.mMatch.mAuction;
    // A seat's own fold, a computer seat's and one with no auction open (which folds nothing) are
    // the rules' to play.
    if (!mJudgeTimeOuts || !head.mTime || fold.mID == head.mSender.mSeat || !auction.mOpen) return {};
    if (std::find(mFakePlayerIDs.begin(), mFakePlayerIDs.end(), fold.mID) != mFakePlayerIDs.end()) return {};
    if (fold.mID != auction.mBidder) return "seat " + std::to_string(fold.mID) + " is not the bidder whose session the master may end";
    const double due = (TimeController::kBidSessionSeconds - kTimeOutLeewaySeconds) * 1000.0;
    if (static_cast<double>(*head.mTime - mBidSessionTime) >= due) return {};
    return "seat " + std::to_string(fold.mID) + "'s bid session has not run out on the match's clock (" +
           std::to_string((*head.mTime - mBidSessionTime) / 1000) + " s of " + std::to_string(static_cast<int>(TimeController::kBidSessionSeconds)) + ")";
}

void RoomClient::OnQueuedCallComplete(std::uint64_t head) {
    // A completion that is not the running head's (called twice, or late) must not take away a
    // text that has not been played.
    if (head != mHeadSeq || !mHeadPlaying || mCallQueue.empty()) {
        Log("OnPhotoCallComplete ignored: not the running call's", Debugger::Queue);
        return;
    }
    const std::string text = mCallQueue.front().mText;
    const bool own = mCallQueue.front().mSender.mIsOwn;
    if (mCallQueue.front().mReplayed && mReplayedQueued > 0) --mReplayedQueued;
    mCallQueue.pop_front();
    mHeadPlaying = false;
    if (own) mGame.OnOwnCallDone();
    Log("OnPhotoCallComplete : " + text, Debugger::Queue);
    if (mInPlay) {
        PlayQueue(); // completed inside its own play: the loop there plays the next
        return;
    }
    // A completion from inside a later step of the operation (a move that ends at once) may
    // come before that step has finished its own changes: the next call waits until it returns,
    // or it would begin from a state no other device sees.
    Invoke("PlayQueue", 0, [this] { PlayQueue(); });
}

// ---- desync detection -----------------------------------------------------------------------

void RoomClient::OnEndOfTurnPlayed() {
    // Every device plays the same ends of turn in the same order: the state as each one begins is
    // the same on all of them, or something went astray since the last.
    const int turn = ++mEndTurns;
    const std::string digest = DigestText(mGame.CaptureState().Digest());
    mOwnDigests[turn] = digest;
    while (mOwnDigests.size() > kDigestsKept) mOwnDigests.erase(mOwnDigests.begin());
    // Caught-up turns were judged by the others long ago: only live ones are sent.
    if (mRooms && !mRooms->IsOfflineMode() && IsInRoom() && !mCatchingUp) Send(kShareDigest, {turn, digest}, platform::CallTarget::Others());
    CompareDigests(turn);
}

void RoomClient::OnDigest(int turn, const std::string& digest, int actor, const CallSender& sender) {
    if (sender.mIsOwn) return;
    mPeerDigests[turn][actor] = {digest, sender.mWasMaster};
    while (mPeerDigests.size() > kDigestsKept) mPeerDigests.erase(mPeerDigests.begin());
    CompareDigests(turn);
}

// The devices' digests of one end of turn are judged by the majority: the device that differs
// from most reports it, so one false digest (a modified master's) puts up no notice elsewhere.
// With no majority among them all (two devices that differ, say), the master's word decides.
void RoomClient::CompareDigests(int turn) {
    const auto own = mOwnDigests.find(turn);
    const auto peers = mPeerDigests.find(turn);
    if (own == mOwnDigests.end() || peers == mPeerDigests.end()) return;
    const std::string ownDigest = own->second;
    std::size_t devices = 0;
    if (mRooms && IsInRoom())
        for (const platform::RoomMember& m : mRooms->GetMembers()) devices += m.mSuspended ? 0 : 1;
    std::map<std::string, std::size_t> votes{{ownDigest, 1}};
    std::string masterDigest;
    for (const auto& [actor, d] : peers->second) {
        ++votes[d.first];
        if (d.second) masterDigest = d.first;
    }
    std::string judged;
    for (const auto& [digest, count] : votes)
        if (2 * count > devices) judged = digest;
    if (judged.empty()) {
        if (peers->second.size() + 1 < devices) return; // more to come
        if (masterDigest.empty()) {
            mPeerDigests.erase(peers);
            return;
        }
        judged = masterDigest;
    }
    mPeerDigests.erase(peers);
    if (ownDigest == judged) return;
    const std::string masterDigestShown = masterDigest.empty() ? judged : masterDigest;
    ++mDesyncs;
    std::string report = "Desync at end of turn " + std::to_string(turn) + ": this device " + ownDigest + ", the others " + judged +
                         " (the master " + masterDigestShown + "); last calls:";
    const std::size_t from = mExecutedQueueList.size() > kReportCalls ? mExecutedQueueList.size() - kReportCalls : 0;
    for (std::size_t i = from; i < mExecutedQueueList.size(); ++i) report += " " + mExecutedQueueList[i] + ";";
    Log(report, Debugger::Queue);
    if (mOnDesync) mOnDesync(report);
    // One notice is enough: the match cannot mend itself.
    if (mDesyncs == 1 && mGame.mOnlinePages) mGame.mOnlinePages->ShowDesyncNotice();
}
