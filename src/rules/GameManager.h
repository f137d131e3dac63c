#pragma once
// The match controller: seats, squares, the turn cycle, money and the match log. Every device
// runs one; the other controllers keep a back reference to it.
#include "match/GameAction.h"
#include "match/MatchState.h"
#include "platform/FrameLoop.h"
#include "platform/Random.h"
#include "platform/ui/Elements.h"
#include "rules/Board.h"
#include "rules/Delegates.h"
#include "rules/Game.h"
#include "rules/ComputerPolicy.h"
#include "rules/HouseRules.h"
#include "rules/MatchObserver.h"
#include "rules/MatchRecord.h"
#include "rules/Options.h"
#include "rules/Player.h"
#include "rules/Property.h"
#include "rules/SavedMatch.h"
#include "services/SceneContext.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class AuctionHouse;
class LocalPlayerProfile;
class TradeController;

namespace Quarn::Vexil::Tollaro {
class ChatHandler;
class ComputerPolicy;
class SeatTabs;
class OnlinePages;
class OnlineRoom;

class Card;
class CardManager;
class Dice;
class MovementManager;
class Piece;
class Tile;
class TimeController;
class PurchaseRules;
class AuctionRules;
class JailRules;
class BuildingRules;
class DebtRules;
class TradeRules;
class MatchLog;
class MatchSaver;

class GameManager : public platform::Behaviour {
public:
    enum class State : std::int32_t { PreGame = 0, Game = 1, PostGame = 2 };

    struct PlayerProfile {
        std::string mName;
        std::string mMode;
        std::string mID;
        std::string mPicture;
    };

    explicit GameManager(SceneContext& ctx);
    ~GameManager() override;

    // Wiring, done once by the scene.
    void SetControllers(Board* board, CardManager* cards, MovementManager* movement, SeatTabs* ui, Dice* dice,
                        TimeController* timer);

    // The match itself: everything that decides the rest of it. The fields of the controllers
    // that hold match state are views of its entries (the seats' of mPlayers, the squares' of
    // the tiles and deeds, the decks', the turn's and the trade's below).
    MatchState mMatch = [] {
        MatchState fresh;
        fresh.mSeats.resize(Game::kSeats);
        fresh.mTurn.mDie2 = 1;
        fresh.mSeatCount = 2;
        return fresh;
    }();

    // Dice.
    int mRoll = 0;
    int& mRollOnDice1 = mMatch.mTurn.mDie1;
    int& mRollOnDice2 = mMatch.mTurn.mDie2;
    std::unique_ptr<platform::Random> mRandom;
    int& mDoublesCount = mMatch.mTurn.mDoublesCount;

    // Controllers.
    Board* mBoard = nullptr;
    CardManager* mCardManager = nullptr;
    MovementManager* mMovement = nullptr;
    SeatTabs* mUIManager = nullptr;
    Dice* mDice = nullptr;
    TimeController* mTimeController = nullptr;

    // Seats and match.
    std::array<Player, Game::kSeats> mPlayers{Player(mMatch.mSeats[0]), Player(mMatch.mSeats[1]), Player(mMatch.mSeats[2]),
                                              Player(mMatch.mSeats[3]), Player(mMatch.mSeats[4]), Player(mMatch.mSeats[5])};
    int& mPlayerCount = mMatch.mSeatCount;
    bool mIsPrivateRoom = false;
    std::array<platform::ui::Color, Game::kSeats> mPlayerColor;
    State mState = State::PreGame;
    bool IsFakeMultiplayer = false;
    bool mIsContinuingGame = false;
    PlayerProfile mPlayerProfile;
    // Stores the local person's profile, the default avatar standing in for a missing picture,
    // and hands it on unchanged to the run-long holder.
    void SetPlayerProfile(const std::string& name, const std::string& loginMode, const std::string& id,
                          const std::string& photo);
    LocalPlayerProfile* mLocalProfile = nullptr;
    std::vector<int>& mKOOrder = mMatch.mKnockOuts;
    bool mIsKickedOut = false;

    // Flags of the running turn.
    bool mIsLocalPlayerMove = false;
    // The end of this turn waits for a debt that arose after the roll.
    bool mTurnEndHeldByDebt = false;
    bool mFastForward = false;
    bool& mIsDrawingCard = mMatch.mTurn.mDrawing;
    bool mHandleTimeOutFlag = false;
    bool mHandleBidTimeOutFlag = false;
    bool& mJailSkipDouble = mMatch.mTurn.mSkipDouble;
    bool& mTimedOut = mMatch.mTurn.mTimedOut;

    // Squares.
    std::vector<Property> mProperties;

    // Log.
    platform::ui::Transform mLogParent;

    // Accessors.
    bool IsSingleplayer() const { return mMode == Game::GameMode::Singleplayer; }
    bool IsLocalMultiplayer() const { return mMode == Game::GameMode::LocalMultiplayer; }
    bool IsOnlineMultiplayer() const { return mMode == Game::GameMode::OnlineMultiplayer; }
    void SetGameMode(Game::GameMode mode) { mMode = mode; }
    Game::GameMode GetGameMode() const { return mMode; }
    int GetActiveID() const { return mActiveID; }
    void SetActiveID(int id) { mActiveID = id; }
    int GetLocalID() const { return mLocalID; }
    void SetPlayerID(int id) { SetLocalSeat(id); }
    void HandleLocalPlayer() { SetLocalSeat(mActiveID); }
    // A match of computers only has no person's turn on this device.
    bool IsLocalPlayerTurn() const { return mActiveID == mLocalID && !(mFirstSeatComputer && IsSingleplayer()); }
    bool IsPieceTurn(Game::Owner owner) const { return static_cast<int>(owner) == mActiveID; }
    bool IsLocalPlayerOwned(Game::Owner owner) const { return static_cast<int>(owner) == mLocalID; }
    bool IsPreGame() const { return mState == State::PreGame; }
    bool IsInGame() const { return mState == State::Game; }
    bool IsPostGame() const { return mState == State::PostGame; }
    // Online a device whose seat has left still plays the room's calls (and, as master, decides)
    // until one seat is left; elsewhere the match is over with the end page.
    bool IsMatchOver() const { return IsOnlineMultiplayer() ? IsPostGame() && IsOnlyPlayerIngame() : IsPostGame(); }
    bool IsMatchRunning() const { return IsOnlineMultiplayer() ? mState != State::PreGame && !IsMatchOver() : IsInGame(); }
    void OnGameStarted() { mState = State::Game; }
    void OnGameEnded();
    int NumberOfTiles() const { return static_cast<int>(mProperties.size()); }
    const Property& GetProperty(int id) const { return mProperties.at(static_cast<std::size_t>(id)); }
    void SetCurrentTileID(int id) { mCurrentTileID = id; }
    int GetCurrentTileID() const { return mCurrentTileID; }
    void OnAddProperty(Property p) { mProperties.push_back(std::move(p)); }
    Player& GetPlayer(int id) { return mPlayers.at(static_cast<std::size_t>(id)); }
    const Player& GetPlayer(int id) const { return mPlayers.at(static_cast<std::size_t>(id)); }
    Player& GetActivePlayer() { return GetPlayer(mActiveID); }
    const Player* GetLocalPlayer() const {
        return mLocalID >= 0 && mLocalID < Game::kSeats ? &mPlayers[static_cast<std::size_t>(mLocalID)] : nullptr;
    }
    // The room's master decides once-only things; without a room this device decides.
    bool IsMasterClient() const { return mIsMasterClient; }
    void SetMasterClient(bool master) { mIsMasterClient = master; }

    static std::string NormalizeLength(const std::string& value, int maxLength);

    // Match set-up. False (and nothing started) when the board cannot be built.
    bool LaunchSingleplayerGame(int count);
    bool LaunchLocalMultiplayerGame(int count);
    const std::string& SetUpError() const { return mSetUpError; }
    // The opening animation has ended: the first turn starts.
    void OnInitAnimationComplete();
    // The version check found a newer build: the update notice opens over whatever shows.
    void OnNotLatestBuild() {
        if (mObserver) mObserver->OnNotLatestBuild();
    }
    // The presentation that follows the turns (the scene's); unset, nothing follows them.
    MatchObserver* mObserver = nullptr;

    // The saved single-player match.
    void OnSave();
    // Restores the save handed over by the continue button into the freshly set-up match.
    void OnContinue();
    void SetPendingSave(SavedMatch save) { mPendingSave = std::move(save); }

    // The turn cycle.
    void OnCurrentTurn();
    void UpdateRollButton();
    void OnRollDice();
    void OnRollComplete(JobQueueComplete OnJobComplete);
    bool IsDoubles() const { return mRollOnDice1 == mRollOnDice2 && !mJailSkipDouble; }
    bool IsAValidMove();
    void GoToJail(Game::LogType log, JobQueueComplete OnJobComplete);
    void OnMovementComplete(Piece& piece, bool collectSalary, JobQueueComplete OnJobComplete);
    void OnCompletedMove(Piece& piece, bool isAutomatedMove, bool turnNotComplete, int currentTurn,
                         JobQueueComplete OnJobComplete);
    void OnTurnComplete();
    void EndTurn(bool isAfk);
    void AIEndTurn(bool isAfk);
    void TimeOut(bool isAfk);
    void HandleTurns();
    void ReflectRoundTimeChanges(double currentTime, double fullTime);
    // The turn timer ran out on this device.
    void OnRoundTimeExpired();

    // Landing on a property square: the purchase and rent (PurchaseRules).
    void BuySite();
    void BuyStation();
    void BuyUtility();
    // The auction of a square its lander declined.
    void AuctionSite();
    void Bid();
    void AIBid(int id, int money);
    void Fold();
    void AIFold(int id);
    void AuctionWon(int money, int ID);
    void AuctionCancelled();
    void ReflectAuctionTimeChanges(double currentTime, double fullTime);
    int GetHighestMoney(int id) const;
    void HandleLocalPlayerInAuction();
    AuctionHouse* mAuctionHouse = nullptr;
    ChatHandler* mChat = nullptr;
    void OnPayRent(Piece& piece);

    // Jail (JailRules).
    void PayJail100Fine();
    void UseJailFreeCard();
    bool IsInJail() { return GetActivePlayer().mIsInJail; }

    // Mortgages booked for a seat.
    void OnMortgagedCard(const std::string& text, int cost, int ID, int tileID);
    void OnRedeemedCard(const std::string& text, int cost, int ID, int tileID);

    // Card-list text: tile indices of deeds, separated by single spaces.
    static std::string RetrieveSyntax(const std::vector<Card*>& cards);
    std::vector<Card*> RetrieveCardList(const std::string& syntax) const;
    // The deeds a card list names (squares without one are left out), their trade marks hidden.
    std::vector<Card*> RetrieveCardList(const CardList& cards) const;
    static CardList ToCardList(const std::vector<Card*>& cards);

    Game::IngameMode GetIngameMode() const { return mIngameMode; }
    void SetIngameMode(Game::IngameMode mode) { mIngameMode = mode; }

    // The in-match modes (the seat option buttons) and what a tap on a square means in each.
    void BuildMode();
    void SellMode();
    void MortgageMode();
    void RedeemMode();
    void CloseBuildMode();
    void CloseSellMode();
    void CloseMortgageMode();
    void CloseRedeemMode();
    void ResetMode();
    void ShowPawns();
    void OnTileClick(Tile& tile);
    // Building: one house per tap, or the hotel on a square with four.
    void BuildHousesAndHotel(Tile& tile);
    void BuildHousesAndHotel(Tile& tile, int tileIndex, int houseCost, int hotelCost, int houses, bool buildHotel);
    void SellHousesAndHotel(Tile& tile);
    void SellHousesAndHotel(Tile& tile, int tileIndex, int houseCost, int hotelCost, int houses, bool sellHotel);
    void MortgageCard(Tile& tile);
    void RedeemCard(Tile& tile);

    // Debt, bankruptcy and the end of the match (DebtRules).
    void AIDeclareBankruptcy();
    bool IsOnlyPlayerIngame() const;
    void CloseOtherWindows();
    platform::ui::Label mBidTimerLabel;
    // Closes the trade composer without offering.
    void OnCancelTrade();

    // Trading: composing, offering, answering and settling received mortgages.
    void OnOfferTrade();
    void OfferTrade(int initiatorID, const std::vector<Card*>& deciderCards, int initiatorMoney, int deciderID,
                    const std::vector<Card*>& initiatorCards, int deciderMoney);
    void InvalidTrade();
    void AcceptTrade(const std::vector<Card*>& incoming, int initiatorTransferAmount, int initiatorID,
                     const std::vector<Card*>& outgoing, int deciderTransferAmount, int deciderID);
    void DeclineTrade(const std::vector<Card*>& incoming, const std::vector<Card*>& outgoing, int initiatorID, int deciderID,
                      TradeDeclineReason reason = TradeDeclineReason::Unsaid);
    void OnTradedMortgagedTiles(const std::vector<Card*>& cards);
    void KeepSitesMortgaged();
    void AIKeepSitesMortgaged(int id);
    TradeController* mTrade = nullptr;
    TradeController* mTradeDecision = nullptr;
    // The computer seats' policy (the scene's); unset, computer seats are not played on this device.
    ComputerPolicy* mAI = nullptr;
    // Set-up choices of a match against the computer: the first seat played by a computer too
    // (a match to watch), and the person watching on to the end after going bankrupt.
    bool mFirstSeatComputer = false;
    bool mWatchToEnd = false;
    // The match's house rules (GameManagerRules.cpp carries out the ones outside a single step).
    HouseRules mRules;
    // Each seat's computer level, for the seats a computer plays.
    using Levels = std::array<ComputerLevel, Game::kSeats>;
    Levels mComputerLevels{ComputerLevel::Normal, ComputerLevel::Normal, ComputerLevel::Normal,
                           ComputerLevel::Normal, ComputerLevel::Normal, ComputerLevel::Normal};
    // What the set-up chose for the next new match; a continued match takes its save's instead.
    HouseRules mSetUpRules;
    // The rules of the online room the match is played in (its "rules" property).
    HouseRules mRoomRules;
    Levels mSetUpLevels = mComputerLevels;
    // What happened in the match so far, for its summary.
    MatchRecord mRecord;
    std::vector<int> SeatMoney() const;
    // The names the people of a pass-and-play match chose (empty: "Player N").
    std::array<std::string, Game::kSeats> mSetUpNames;
    // The pieces: each a colour and a symbol (shown with the colour marks). A seat plays the
    // piece of its number unless a pass-and-play set-up chose another (-1: no choice).
    static const std::array<platform::ui::Color, Game::kSeats> kPieceColors;
    static const std::array<const char*, Game::kSeats> kPieceSymbols;
    std::array<int, Game::kSeats> mSetUpPieces{-1, -1, -1, -1, -1, -1};
    std::array<int, Game::kSeats> mSeatPiece{0, 1, 2, 3, 4, 5};
    const char* PieceSymbol(int seat) const;
    // At a turn's start: true when the match's length has run out and it ended with the richest.
    bool EndWhenLengthRunsOut();
    // A levy or fine, when the pot rule holds, goes to the pot; a visit to the rest corner takes it.
    void IntoPot(int amount);
    void TakePot(int seat);
    // What a seat is worth when a match ends by its length: money, deeds and buildings.
    int Worth(int seat) const;
    int RoundsPlayed() const { return mRoundsPlayed; }
    void SetRoundsPlayed(int rounds) { mRoundsPlayed = rounds; }
    // Pass and play: the received mortgaged deeds of an accepted trade's two sides that wait for
    // their seat's settlement (the store's), and the seats.
    int& mPlayer1InTrade = mMatch.mTrade.mWaitingSeatA;
    int& mPlayer2InTrade = mMatch.mTrade.mWaitingSeatB;
    bool SettlementsWait() const { return !mMatch.mTrade.mWaitingA.Empty() || !mMatch.mTrade.mWaitingB.Empty(); }
    std::vector<Card*> WaitingSettlement(bool first) const { return DeedsOf(first ? mMatch.mTrade.mWaitingA : mMatch.mTrade.mWaitingB); }
    // The settlement of received mortgaged deeds under way: its deeds and prices, and the seat
    // that received them, which pays whoever presses (-1: none is open). All are the store's.
    std::vector<Card*> SettlementDeeds() const { return DeedsOf(mMatch.mTrade.mSettlementDeeds); }
    int& mRedeemAllCost = mMatch.mTrade.mRedeemAllCost;
    int& mKeepMortgagedCost = mMatch.mTrade.mKeepMortgagedCost;
    int& mTradedMortgageSeat = mMatch.mTrade.mSettlementSeat;

    // The offer waiting for its answer. A match has at most one: every offer gets exactly one
    // answer, and its deeds are out of play only until then.
    struct TradeOffer {
        int mInitiator = -1;
        int mDecider = -1;
        std::vector<Card*> mRequested; // the decider's deeds
        std::vector<Card*> mOffered;   // the initiator's deeds
        int mSent = 0;                 // from initiator to decider
        int mAsked = 0;                // from decider to initiator
    };
    // Read from the store, which keeps the offer's deeds as square ids.
    std::optional<TradeOffer> OpenOffer() const;
    // Why no offer can be made now (an offer waits for its answer, or received mortgaged deeds
    // wait to be settled), as the trade button shows it; empty when one can.
    std::string TradeWaitReason() const;

    // Why a seat's money moves, and what the movement concerns: a square (purchases, rent, taxes,
    // building, mortgages), a card (Fortune 0..15, Treasury 16..31), or nothing.
    enum class MoneyReason {
        Unstated,
        Salary,
        Rent,
        Tax,
        Purchase,
        Building,
        Selling,
        Mortgage,
        Redemption,
        JailFine,
        ChoiceFine,
        Card,
        Trade,
        KeepMortgaged,
        RedeemAll,
        RestPot,
    };
    struct Booking {
        MoneyReason mWhy = MoneyReason::Unstated;
        int mRef = -1;
    };
    static constexpr int kTreasuryCardRef = 16; // a Treasury card's booking ref is 16 + its id

    // Money: the only ways a seat's money changes.
    void DeductMoney(int ID, int cost, bool overrideAnimation = false) { DeductMoney(ID, cost, Booking{}, overrideAnimation); }
    void DeductMoney(int ID, int cost, const Booking& why, bool overrideAnimation = false);
    void CreditMoney(int ID, int cost, bool overrideAnimation = false) { CreditMoney(ID, cost, Booking{}, overrideAnimation); }
    void CreditMoney(int ID, int cost, const Booking& why, bool overrideAnimation = false);
    // Told of every booked change of a seat's money, with its reason (the simulator's audit).
    std::function<void(int ID, int delta, const Booking& why)> mOnMoneyMoved;


    // The match log.
    void LogEvent(Game::LogType logType, int player, const std::string& text, int cost);
    static std::string LogLine(Game::LogType logType, const std::string& name, const std::string& text, int cost);

    // Observers for traces and tools: every executed action as its call text, before it runs,
    // and every log line as it is written.
    std::function<void(const std::string& callText)> mOnAction;
    std::function<void(const std::string& line)> mOnLogLine;
    // Turn starts so far in this match.
    int TurnsStarted() const { return mTurnsStarted; }

    // Online set-up, called from the pages (the room side is the online layer's, reached through
    // mRoom). mRoomCode: four digits 1..9; mIsCreateMode: this device creates the private room.
    OnlinePages* mOnlinePages = nullptr;
    // The room side (the scene's RoomClient); null: no online play in this scene.
    OnlineRoom* mRoom = nullptr;
    // Every game action goes here: a person's press, a computer seat's decision, the master's,
    // the developer panel's. Online it goes to every device of the room and is played when it
    // comes back through the call queue; otherwise the device is the room: judged as at the
    // queue's head and played through Dispatch at once, or once the call playing has returned.
    void Submit(const GameAction& action);
    // This device's own relayed call has been played (or refused) everywhere it goes through the
    // queue: a square tapped in a board mode may be tapped again.
    void OnOwnCallDone();
    // Chat: online to every device of the room (this one's copy comes back like the others'); in a
    // single-player match dressed as online, shown here at once; otherwise nothing.
    void SendChat(const std::string& text);
    // A message that arrived, its seat checked to be its sender's: a bubble in the chat window.
    void OnSendChat(int ID, const std::string& chatText);
    // Online the for-sale window's buttons go as their call leaves, though the window stays.
    void HideForSaleButtons();
    // Calls sent to the room, so a press knows whether it sent one.
    std::uint64_t mRelayed = 0;
    // Without a room: a call is playing, and the calls made meanwhile, in order.
    bool mLocalPlaying = false;
    std::vector<GameAction> mLocalQueue;
    // A square tapped in a board mode sent a call that has not come back: the board stays dimmed.
    bool mTileCallInFlight = false;
    int mRoomCode = 0;
    bool mIsCreateMode = false;
    bool IsConnectedToInternet() const;
    void FindOnlineMatch(int count);
    void OnCreateRoom();
    void OnCreatPrivateRoom(int count);
    void OnCreatorJoinRoom();
    void OnJoinPrivateRoom();
    void OnJoinPrivateRoom(int roomCode);
    void OnExceededTimeToFindPlayers();
    // Leaves the room service (matchmaking left, a private-room page backed out of).
    void DisconnectFromRoom();
    // The title's way back into an online match left by closing or killing the app.
    bool CanReturnToOnlineMatch() { return ReturnToOnlineMatchSecondsLeft() > 0; }
    double ReturnToOnlineMatchSecondsLeft();
    void ReturnToOnlineMatch();
    // The room has filled or a forced start is under way: matchmaking can no longer be left.
    bool IsMatchReady() const;
    // Members in the room now; -1 when this device is in no room.
    int RoomMemberCount() const;
    // The room's start: the seats (the other seats' names and pictures by seat; a blank name
    // shows "Guest"), the board and the decks. Once only: false when the match had started, or
    // when it cannot be set up.
    bool OnlineMatchFound(const std::vector<PlayerProfile>& seats);
    void SetOnlineMultiplayerPlayerProperties(const std::vector<PlayerProfile>& seats);

    SceneContext& Context() { return mCtx; }
    // The rule areas, each a class over the match store; the match controller keeps the turn
    // cycle and hands each call kind to its area.
    PurchaseRules& Purchases() { return *mPurchases; }
    AuctionRules& Auctions() { return *mAuctions; }
    JailRules& Jail() { return *mJail; }
    BuildingRules& Building() { return *mBuilding; }
    DebtRules& Debts() { return *mDebts; }
    TradeRules& Trades() { return *mTrades; }
    MatchLog& Log() { return *mLog; }
    MatchSaver& Saver() { return *mSaver; }
    const DebtRules& Debts() const { return *mDebts; }
    const TradeRules& Trades() const { return *mTrades; }
    const AuctionRules& Auctions() const { return *mAuctions; }
    // The match as one value, as it stands now (the digest in traces and replays is its digest):
    // the store as this match's seats play it, with the sessions that are closed left empty.
    MatchState CaptureState() const;
    // Plays one action through its executing operation, as a relayed or replayed call is played;
    // OnJobComplete runs once when it is over. Calls this device has no part in (the room set-up,
    // chat) complete at once and change nothing.
    void Dispatch(const GameAction& action, JobQueueComplete OnJobComplete);
    // Hands an executed action's call text to the trace observer and lets the completion
    // observer wrap its completion. Every executing operation starts with it.
    void Trace(const GameAction& action, JobQueueComplete& OnJobComplete) const;
    // Wraps the completion of every executed action (the simulator counts how often each runs).
    // Local modes pass no completion; with an observer set they get the observer's.
    std::function<JobQueueComplete(const std::string& callText, JobQueueComplete inner)> mOnCompletion;

private:
    // The turn's executing operations: Dispatch plays them, after its checks; RulesProbe reaches
    // them for tests of one step on its own.
    void OnRollDisplay(int diceValue1, int diceValue2, bool overrideDouble, JobQueueComplete OnJobComplete);
    void OnTimeOut(bool skipDouble, bool isAfk, JobQueueComplete OnJobComplete);
    void OnEndTurn(bool skipDouble, bool isAfk, JobQueueComplete OnJobComplete);
    friend class RulesProbe;
    friend class RuleArea;
    friend class PurchaseRules;
    friend class AuctionRules;
    friend class JailRules;
    friend class BuildingRules;
    friend class DebtRules;
    friend class TradeRules;
    friend class MatchLog;
    friend class MatchSaver;
    std::unique_ptr<PurchaseRules> mPurchases;
    std::unique_ptr<AuctionRules> mAuctions;
    std::unique_ptr<JailRules> mJail;
    std::unique_ptr<BuildingRules> mBuilding;
    std::unique_ptr<DebtRules> mDebts;
    std::unique_ptr<TradeRules> mTrades;
    std::unique_ptr<MatchLog> mLog;
    std::unique_ptr<MatchSaver> mSaver;

    // Where the turn stands: a turn is one roll (a double starts another), and its end comes
    // only after the roll and what it brings.
    // The store's turn stage.
    struct TurnStage {
        static constexpr int AwaitingRoll = 0;
        static constexpr int Rolled = 1;
        static constexpr int Resolved = 2;
    };
    int& mTurnStage = mMatch.mTurn.mStage;
    // Why the seat may not build, sell, mortgage, redeem or offer a trade now, as a person could
    // press it only in its own turn and outside an auction; empty when it may.
    std::string NotNow(int seat) const;

    // A call without a room, judged as at the head of the queue, then dispatched.
    void PlayLocally(const GameAction& action);
    void SetUpSeats(int count, bool singleplayer);
    bool StartMatch(int count);
    void PlayEndTurn(bool skipDouble, bool isAfk, JobQueueComplete OnJobComplete);
    // A time-out of the running turn. Online, one that comes while a card is drawn marks the turn
    // timed out and waits for the draw to end.
    void PlayTimeOut(const Calls::OnTimeOut& c, JobQueueComplete OnJobComplete);
    void WaitForDrawCardToEnd(bool skipDouble, JobQueueComplete OnJobComplete, bool first);
    void ShowDoneButton(bool show);
    void ShowAllPieces() { ShowPawns(); }
    // Relayed actions name seats by number: only seats of this match are acted on.
    bool ValidSeat(int ID) const { return ID >= 0 && ID < mPlayerCount; }
    // The deeds a list of square ids names, looked up without touching their marks.
    std::vector<Card*> DeedsOf(const CardList& squares) const;
    void HideTileOptions();
    // The seat this device plays now; in a running pass-and-play match a change is a hand-over.
    void SetLocalSeat(int seat);

    SceneContext& mCtx;
    std::optional<SavedMatch> mPendingSave;
    int& mActiveID = mMatch.mTurn.mActive;
    int mLocalID = 0;
    int& mCurrentTileID = mMatch.mTurn.mSquare;
    Game::GameMode mMode = Game::GameMode::Singleplayer;
    Game::IngameMode mIngameMode = Game::IngameMode::None;
    bool mGameStarted = false;
    bool mIsMasterClient = true;
    int mTurnsStarted = 0;
    int mRoundsPlayed = 0;
    int mLastTurnSeat = 0;
    double mMatchStartTime = 0;
    std::string mSetUpError;
    bool mSaveFailureTold = false;

public:
    Options mOptions;
};

} // namespace Quarn::Vexil::Tollaro
