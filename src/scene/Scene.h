/*
 * Ties one match together by ownership: Scene keeps its own SceneContext and holds each controller
 * through a unique_ptr. Code given the Scene reaches a controller through an accessor returning a
 * plain reference, while match events and online screen requests come in through the two base
 * interfaces. The controller types are only forward declared, so a caller must include a
 * controller's own header before using it. Field order matters, because it sets the order in which
 * the controllers are destroyed.
 */
#pragma once
// One match scene: every controller of the board page, wired together. Discarded whole and
// rebuilt when a match is left.
#include "rules/MatchObserver.h"
#include "services/SceneContext.h"
#include "ui/OnlineScreens.h"

#include <memory>

namespace Quarn::Vexil::Tollaro {
class AI;
class Board;
class ChatHandler;
class CardManager;
class Dice;
class GameManager;
class DecisionButtons;
class GameSpeed;
class PassScreen;
class TurnBanner;
class MovementManager;
struct BoardNotifications;
class TimeController;
class UIManager;
} // namespace Quarn::Vexil::Tollaro
// These types live in the global namespace; declared inside the block above, the same names would
// mean different types.
class AuctionHouse;
class TradeController;
class CheatController;
class PlayerCardsController;
class PlaySettingsPage;
class SelectPlayerController;
class MatchSetupController;
class MatchSummaryController;
class Tutorial;
class ScreenFlow;
class Application;
class SocialLogin;
class AccountClient;
class ProfileHandler;
class Matchmaker;
class WaitingController;
class JoinRoomController;
class PrivateRoomCreatedController;
class InvalidRoomController;
class RoomClient;

class Scene : public Quarn::Vexil::Tollaro::MatchObserver, public OnlineScreens {
public:
    Scene(SceneContext ctx, Application& app);
    // Defined out of line because unique_ptr needs the complete type to delete it, and here the
    // controllers are only forward declared.
    ~Scene();
    // Deleting the copies also leaves Scene without move operations, so a Scene keeps one address
    // for life.
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // The controller accessors dereference without a check, so each may be called only once its
    // controller exists, which matters to code run while the constructor is still building others.
    // The references are borrowed: after a rebuild, run-long code must ask the new scene again.
    Quarn::Vexil::Tollaro::GameManager& Game() { return *mGame; }
    Quarn::Vexil::Tollaro::Board& GetBoard() { return *mBoard; }
    Quarn::Vexil::Tollaro::BoardNotifications& Notifications() { return *mNotifications; }
    Quarn::Vexil::Tollaro::UIManager& UI() { return *mUIManager; }
    Quarn::Vexil::Tollaro::CardManager& Cards() { return *mCards; }
    SelectPlayerController& SelectPlayer() { return *mSelectPlayer; }
    MatchSetupController& MatchSetup() { return *mMatchSetup; }
    MatchSummaryController& Summary() { return *mSummary; }
    Tutorial& FirstMatchTutorial() { return *mTutorial; }
    AuctionHouse& Auction() { return *mAuction; }
    Quarn::Vexil::Tollaro::ChatHandler& Chat() { return *mChat; }
    PlayerCardsController& PlayerCards() { return *mPlayerCards; }
    TradeController& Trade() { return *mTrade; }
    // A separate object from the one Trade() returns but of the same type, so mixing up the two
    // still compiles.
    TradeController& TradeDecision() { return *mTradeDecision; }
    CheatController& Cheats() { return *mCheats; }
    ScreenFlow& Flow() { return *mFlow; }
    // This is the scene's own copy. Its services are references and so shared with the run,
    // whereas replacing mMakeRandom would change this copy only.
    SceneContext& Context() { return mCtx; }
    Quarn::Vexil::Tollaro::AI& Computer() { return *mAI; }
    AccountClient& Account() { return *mAccount; }
    SocialLogin& Social() { return *mSocial; }
    ProfileHandler& Profile() { return *mProfile; }
    Matchmaker& Matchmaking() { return *mMatchmaker; }
    JoinRoomController& JoinRoom() { return *mJoinRoom; }
    Quarn::Vexil::Tollaro::TurnBanner& Banner() { return *mBanner; }
    Quarn::Vexil::Tollaro::PassScreen& Pass() { return *mPassScreen; }
    Quarn::Vexil::Tollaro::GameSpeed& Speed() { return *mSpeed; }
    PlaySettingsPage& PlaySettingsControls() { return *mPlaySettings; }
    RoomClient& Room() { return *mRoom; }

private:
    // Private here, so code holding a Scene cannot call these; calls arrive by virtual dispatch
    // through the base interfaces.
    void OnTurnStarted() override;
    void OnHandOver(int seat) override;
    void OnMatchEnded() override;
    void OnNotLatestBuild() override;
    void StartMatchmaking(int remoteSlots, const std::string& name, const std::string& picture) override;
    void StopMatchmaking() override;
    void FillSlot(int slot, const std::string& name, const std::string& loginMode, const std::string& id) override;
    void EmptySlot(int slot) override;
    void ShowCreatedCode(int roomCode) override;
    void ShowWaitingCode(int roomCode) override;
    void ShowPlayersJoined(int count, int max) override;
    void ShowInvalidCode(int roomCode) override;
    void JoinPageShown() override;

    // Declared first so that it is destroyed last: controllers may still use the context in their
    // destructors.
    SceneContext mCtx;
    // Fields are released in reverse order, from mRoom up to mGame. A controller whose destructor
    // uses another must be declared below it.
    std::unique_ptr<Quarn::Vexil::Tollaro::GameManager> mGame;
    std::unique_ptr<Quarn::Vexil::Tollaro::DecisionButtons> mDecisionButtons;
    std::unique_ptr<Quarn::Vexil::Tollaro::Board> mBoard;
    std::unique_ptr<Quarn::Vexil::Tollaro::BoardNotifications> mNotifications;
    std::unique_ptr<Quarn::Vexil::Tollaro::CardManager> mCards;
    std::unique_ptr<Quarn::Vexil::Tollaro::MovementManager> mMovement;
    std::unique_ptr<Quarn::Vexil::Tollaro::Dice> mDice;
    std::unique_ptr<Quarn::Vexil::Tollaro::TimeController> mTimer;
    std::unique_ptr<Quarn::Vexil::Tollaro::UIManager> mUIManager;
    std::unique_ptr<AuctionHouse> mAuction;
    std::unique_ptr<Quarn::Vexil::Tollaro::ChatHandler> mChat;
    std::unique_ptr<PlayerCardsController> mPlayerCards;
    std::unique_ptr<TradeController> mTrade, mTradeDecision;
    std::unique_ptr<SelectPlayerController> mSelectPlayer;
    std::unique_ptr<MatchSetupController> mMatchSetup;
    std::unique_ptr<MatchSummaryController> mSummary;
    std::unique_ptr<Tutorial> mTutorial;
    std::unique_ptr<CheatController> mCheats;
    std::unique_ptr<ScreenFlow> mFlow;
    std::unique_ptr<Quarn::Vexil::Tollaro::AI> mAI;
    std::unique_ptr<AccountClient> mAccount;
    std::unique_ptr<SocialLogin> mSocial;
    std::unique_ptr<ProfileHandler> mProfile;
    std::unique_ptr<Matchmaker> mMatchmaker;
    std::unique_ptr<WaitingController> mWaiting;
    std::unique_ptr<JoinRoomController> mJoinRoom;
    std::unique_ptr<PrivateRoomCreatedController> mRoomCreated;
    std::unique_ptr<InvalidRoomController> mInvalidRoom;
    std::unique_ptr<Quarn::Vexil::Tollaro::TurnBanner> mBanner;
    std::unique_ptr<Quarn::Vexil::Tollaro::PassScreen> mPassScreen;
    std::unique_ptr<Quarn::Vexil::Tollaro::GameSpeed> mSpeed;
    std::unique_ptr<PlaySettingsPage> mPlaySettings;
    std::unique_ptr<RoomClient> mRoom;
};
