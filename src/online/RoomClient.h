#pragma once
// The client side of online play: rooms and matchmaking, the start-of-match handshake, the
// fake-player fallback, and the call queue through which every relayed action is played, one at
// a time, on every device alike. It speaks only to platform::RoomService, which it services once
// a frame while connected.
#include "match/GameAction.h"
#include "match/SenderCheck.h"
#include "platform/FrameLoop.h"
#include "platform/RoomService.h"
#include "platform/ui/Elements.h"
#include "rules/Delegates.h"
#include "rules/OnlineRoom.h"
#include "platform/Random.h"
#include "services/SceneContext.h"
#include "online/MatchReturn.h"

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Quarn::Vexil::Tollaro {
class GameManager;
}
class AccountClient;

class RoomClient : public platform::Behaviour, public Quarn::Vexil::Tollaro::OnlineRoom, public platform::RoomListener {
public:
    struct SeatProfiles {
        std::string name;
        std::string photo;
    };
    // A relayed call waiting in the queue, with who sent it.
    struct QueuedCall {
        std::string mText;
        Quarn::Vexil::Tollaro::CallSender mSender;
        std::optional<std::uint64_t> mRand; // the relay's value, for the chance the call starts
        std::optional<std::int64_t> mTime;  // the match's clock as the relay ordered it (ms)
        bool mReplayed = false;             // missed while away: played only to catch up
    };

    static constexpr const char* kGameVersion = "TollaroSkin_v1.1_RC";
    // Seconds from a full room (or a forced start) to the player list and to the start.
    static constexpr double kFetchDelay = 2;
    static constexpr double kStartDelay = 4;
    // Own end-of-turn digests kept for comparing with the master's.
    static constexpr std::size_t kDigestsKept = 64;
    // Calls a desync report lists.
    static constexpr std::size_t kReportCalls = 12;

    // account may be null (no fake players then).
    RoomClient(SceneContext& ctx, Quarn::Vexil::Tollaro::GameManager& game, const AccountClient* account);
    ~RoomClient() override;
    RoomClient(const RoomClient&) = delete;
    RoomClient& operator=(const RoomClient&) = delete;

    std::string GameVersion = kGameVersion;

    // OnlineRoom.
    void SendAction(const Quarn::Vexil::Tollaro::GameAction& action) override;
    void Connect() override;
    void Disconnect() override;
    bool IsInRoom() const override;
    int MemberCount() const override;
    bool IsMatchReady() const override { return mMatchReady; }
    void OnExceededTimeToFindPlayers() override;
    int MakeRoomCode() override;
    // The way back after the app was closed or killed mid-match (see MatchReturn): offered while
    // the relay still holds the seat; a stale record is forgotten here.
    double ReturnSecondsLeft() override;
    // Takes the seat again, from the room's whole log: the match is rebuilt call by call, headless,
    // and the board shows once it is live.
    void ReturnToMatch() override;
    // A private room's code from four draws, each 1..9: d1 + 10 d2 + 100 d3 + 1000 d4.
    static int MakeRoomCode(platform::Random& random);

    // The room side.
    void CreatePrivateRoom(const std::string& roomName);
    void JoinPrivateRoom(const std::string& roomName);
    bool IsMasterClient() const;
    void CloseRoom();
    void ReopenRoom();
    void SetOfflineMode();
    void StartMatch();
    void FetchAllPlayers();
    // The master's deck order, to the other devices.
    void SharePlayerInfo(const std::string& name, const std::string& loginMode, const std::string& id, int localID);
    void ShareFakePlayerInfo(const std::string& name, const std::string& mode, const std::string& id, int index);
    void LoadFakePlayers(int count, int c);
    void ForceStartMatch();
    void CallStartMatch();
    void ForceCallStartMatch();
    void UpdateCustomProperties(const std::string& key, const platform::RoomValue& value);
    std::optional<platform::RoomValue> GetCustomProperties(const std::string& key, const platform::RoomMember& member) const;

    // The call queue.
    void EnqueueCall(std::string call, Quarn::Vexil::Tollaro::CallSender sender, std::optional<std::uint64_t> rand = std::nullopt,
                     std::optional<std::int64_t> time = std::nullopt, bool replayed = false);
    // Whether the relay deals this match's chance: a real room, not the stand-ins' fallback.
    bool RelayDeals() const;
    // The dice of a relayed value, as every device derives them (the first two draws of its stream).
    static std::pair<int, int> DiceOf(std::uint64_t rand);
    void PlayQueue();

    std::vector<std::string> mExecutedQueueList;
    std::deque<QueuedCall> mCallQueue;
    // Shows the room service's connection state (a diagnostic label on the matchmaking page).
    platform::ui::Label mConnectionLabel;
    std::optional<platform::ConnectionState> mShownState;
    bool mMatchReady = false;
    std::vector<SeatProfiles> mSeatProfiles;
    // The stand-in seats, kept in the match store (every device holds the same list).
    std::vector<int>& mFakePlayerIDs;

    // Observers for tools and tests: a queued call about to be played (after its checks passed),
    // and one that was refused (with why).
    std::function<void(const std::string& call, const Quarn::Vexil::Tollaro::CallSender& sender)> mOnPlay;
    std::function<void(const std::string& call, const std::string& why)> mOnRefused;
    // This device's end-of-turn digest disagreed with the master's.
    std::function<void(const std::string& report)> mOnDesync;
    int DesyncCount() const { return mDesyncs; }

    // RoomListener.
    void OnConnected() override;
    void OnJoinedLobby() override;
    void OnCreatedRoom() override;
    void OnJoinedRoom() override;
    void OnCreateRoomFailed(platform::RoomError, const std::string& message) override;
    void OnJoinRoomFailed(platform::RoomError, const std::string& message) override;
    void OnJoinRandomFailed(platform::RoomError, const std::string& message) override;
    void OnPlayerEntered(const platform::RoomMember& member) override;
    void OnMasterClientSwitched(const platform::RoomMember& newMaster) override;
    void OnRelayedCall(const platform::RelayedCall& call) override;
    void OnPlayerLeft(const platform::RoomMember& member) override;
    void OnServiceError(platform::RoomError error, const std::string& message) override;
    void OnCallRefused(platform::RoomError error, const std::string& message) override;
    void OnDisconnected(platform::DisconnectCause cause) override;
    void OnRejoined() override;
    void OnRejoinFailed(platform::RoomError, const std::string& message) override;
    void OnMemberSuspended(const platform::RoomMember& member) override;
    void OnMemberResumed(const platform::RoomMember& member) override;

    // Coming back after a lost connection: tries with growing waits for as long as the relay holds
    // the seat, then gives the match up.
    static constexpr double kRejoinGraceSeconds = 90;
    // A turn's time this long past on this device's clock with no time-out from the master: the
    // master is not playing its part, and this device asks the room to move the role on.
    static constexpr double kSilentMasterSeconds = 6;
    // A time-out is played only once the turn's time has run out on the match's clock, the
    // relay's, which every device reads alike; this much is allowed for the clock's steps.
    static constexpr double kTimeOutLeewaySeconds = 1;
    // Whether time-outs are judged by the match's clock. A program whose devices run in virtual
    // time over a real relay (the simulator) turns it off: their clocks run far ahead of the relay's.
    bool mJudgeTimeOuts = true;
    // Seats whose member the relay reported gone during the match (a departure, or found missing
    // on the way back from a lost connection): only these may go out as "Disconnected" on the
    // master's word.
    const std::vector<int>& GoneSeats() const { return mGoneSeats; }
    static constexpr double kFirstRetrySeconds = 0.5;
    static constexpr double kLongestRetrySeconds = 8;
    bool IsReconnecting() const { return mReconnecting; }
    // Playing calls it missed (after a rejoin, or rebuilding the match after a restart): the clock
    // runs fast, up to kCatchUpBurstFrames frames of game time a shown frame, no effect sounds,
    // nothing sent for its own seat and no digests, until the last missed call has been played.
    bool IsCatchingUp() const { return mCatchingUp; }
    // The app is closing (its window closed): a seat in a match under way is left for the relay
    // to hold, as when the system ends the app, so the player can still come back to it.
    void KeepSeatOnExit() { mKeepSeatOnExit = true; }
    static constexpr double kCatchUpTimeScale = 120;
    static constexpr int kCatchUpBurstFrames = 40;
    // The clock's speed while catching up (a benchmark compares it with normal speed).
    double mCatchUpTimeScale = kCatchUpTimeScale;
    // How often the kept way back is stamped as still good while the device holds its seat.
    static constexpr double kReturnRefreshSeconds = 5;
    // Seconds of the wall clock (the kept way back is judged by it across runs); tests and the
    // simulator put their virtual time here.
    std::function<double()> mWallClock;
    int Rejoins() const { return mRejoins; }

    // The application went to the background (true) or came back (false). A master going away
    // hands its role to the next member first; coming back, the countdown of a turn (or bid
    // session) that is still the same seat's loses the time spent away.
    void OnApplicationPause(bool paused);
    // Seconds on the clock pauses are measured by: steady time by default; the simulator's and the
    // tests' virtual time, since a paused device's own frames stand still.
    std::function<double()> mPauseClock;
    bool IsPaused() const { return mPaused; }

private:
    void Log(const std::string& line, const platform::ui::Color& channel) const;
    bool InRelayedMatch() const;
    void ScheduleReconnect();
    std::optional<platform::RejoinTicket> TicketBack() const;
    void SaveReturn();
    void ForgetReturn();
    void BeginCatchUp();
    void EndCatchUp();
    void EndCatchUpIfLive();
    void GiveUpReconnecting(const std::string& why);
    int SeatOfMember(const platform::RoomMember& member) const;
    void Send(const std::string& name, const platform::CallParams& params, platform::CallTarget target);
    void JoinRandom();
    platform::RoomOptions RandomRoomOptions() const;
    void SendOwnProfile(platform::CallTarget target);
    void HandleFakePlayers();
    void GetPhoto(int seat, const std::string& mode, const std::string& photoID);
    void EnsureService();
    void Update();
    Quarn::Vexil::Tollaro::CallSender SenderOf(int actor, bool wasMaster) const;
    void OnImmediateCall(const Quarn::Vexil::Tollaro::GameAction& action, const Quarn::Vexil::Tollaro::CallSender& sender);
    // Plays the head of the queue; false when the queue must wait (empty, or the match not begun).
    void PlayHead();
    void Refuse(const std::string& call, const std::string& why);
    Quarn::Vexil::Tollaro::JobQueueComplete MakeCompletion();
    void OnQueuedCallComplete(std::uint64_t head);
    void OnEndOfTurnPlayed();
    void OnDigest(int turn, const std::string& digest, int actor, const Quarn::Vexil::Tollaro::CallSender& sender);
    void CompareDigests(int turn);
    void OnPlayerDisconnectedPreGame(const std::string& nickname);
    // The master sends, once, the bankruptcy of every seat whose member left during the match.
    void DeclareDepartedSeats();
    // This device's own connection is gone during the match: its seat goes out here, at once.
    void OnOwnConnectionLost(const std::string& why);

    SceneContext& mCtx;
    Quarn::Vexil::Tollaro::GameManager& mGame;
    const AccountClient* mAccount;
    platform::RoomService* mRooms;
    std::uint64_t mUpdate = 0;
    bool mSwitchingOffline = false;
    bool mInPlay = false;
    bool mPlayAgain = false;
    bool mHeadPlaying = false;    // the head has been handed to its operation and not completed
    std::uint64_t mHeadSeq = 0;   // counts heads played, so a stale completion is known
    std::shared_ptr<bool> mAlive = std::make_shared<bool>(true);
    int mEndTurns = 0;
    std::map<int, std::string> mOwnDigests;
    // The other devices' digests by end of turn and member: (digest, sent as the master).
    std::map<int, std::map<int, std::pair<std::string, bool>>> mPeerDigests;
    int mDesyncs = 0;
    void WatchTheMaster();
    int mVotedInTurn = -1;
    // This device became master during a computer seat's turn, the turn it was then (-1: none):
    // once the calls already relayed are played, a turn that has not begun is begun here.
    int mTakeOverTurn = -1;
    void TakeOverComputerTurn();
    void PlayComputerSeatsIfMaster();
    // Each member's seat as the match started: the seat its calls speak for from then on.
    std::map<int, int> mSeatOfActor;
    bool mReconnecting = false;
    int mReconnectAttempts = 0;
    double mReconnectWaited = 0;
    int mRejoins = 0;
    // Seats whose member left during the match and whose bankruptcy has not been played yet.
    std::vector<int> mDepartedSeats;
    // Seats whose departure bankruptcy has arrived from a master.
    std::vector<int> mDeclaredSeats;
    std::vector<int> mGoneSeats;
    // The match's clock at the call before which the present turn began (its start call for the
    // first), and where the queue stood at the last head: what a time-out is judged by.
    std::int64_t mTurnStartTime = 0;
    std::int64_t mLastHeadTime = 0;
    int mTurnsAtLastHead = 0;
    // Whether a time-out fits the match's clock: its turn's time has run out.
    bool TimeOutIsDue(const QueuedCall& head);
    // The same for the auction's bid sessions: the clock at the call before which the present
    // one began, told apart by what the auction shows (open, bidder, ask, seats folded).
    std::int64_t mBidSessionTime = 0;
    std::array<int, 4> mAuctionAtLastHead{};
    // Why the master may not fold this seat now (empty: it may): only the bidder whose session
    // has run out on the match's clock, unless the seat is the master's own or a computer's.
    std::string FoldRefusal(const Quarn::Vexil::Tollaro::Calls::OnFold& fold, const QueuedCall& head) const;
    // A match rebuilt from the log after a restart: what was kept (seats, stand-ins, names).
    std::optional<MatchReturn> mReturn;
    bool mReturnKept = false;
    bool mKeepSeatOnExit = false;
    double mReturnSavedAt = 0;
    bool mCatchingUp = false;
    std::size_t mReplayedQueued = 0;
    bool mPaused = false;
    double mPauseTime = 0;
    int mActiveIDWhenPaused = -1;
};
