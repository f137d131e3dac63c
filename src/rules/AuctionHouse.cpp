/*
 * Runs the auction of one square, from opening the window to a winner or a cancellation.
 * OnOpenAuction resets the state and starts OnBidSession, which sets the controls up for the seat
 * whose turn it is. Presses and computer bids go out through GameManager, while AddBid and
 * OnPlayerFolded record a bid or fold, let HandleNextBidder move the turn and start the next
 * session. Once the outcome is settled, OnAuctionEnded cancels the auction or reports the winner
 * to GameManager, and OnAuctionWon closes it. The job completion travels along these calls, so a
 * path that does not pass it on has to complete it.
 */
#include "rules/AuctionHouse.h"
#include "platform/ui/Markup.h"

#include "platform/Prefs.h"

#include "rules/Card.h"
#include "rules/ComputerPolicy.h"
#include "rules/GameManager.h"
#include "rules/Player.h"
#include "rules/Property.h"
#include "rules/Tile.h"
#include "rules/TimeController.h"
#include "rules/TollaroConstants.h"
#include "services/Debugger.h"

#include <algorithm>

using namespace Quarn::Vexil::Tollaro;
using platform::ui::Object;

namespace {

constexpr const char* kLogTemplate = "AuctionLogTemplate";
// Colours the cancellation line, which belongs to no player.
constexpr platform::ui::Color kGrey{0.55f, 0.55f, 0.55f, 1};

// Chooses between two sets of scales, for the card on show and for the newest log line.
bool Tollaro() { return TollaroConstants::Skin == TollaroConstants::Skins::Tollaro; }

} // namespace

// The square is kept as a number and looked up at each use. Without a board the result is null, so
// users test it before following it.
AuctionHouse::SquareOnSale::operator Tile*() const { return mGame.mBoard ? mGame.mBoard->GetTile(mSquare) : nullptr; }

// A null tile is stored as -1.
AuctionHouse::SquareOnSale& AuctionHouse::SquareOnSale::operator=(Tile* tile) {
    mSquare = tile ? tile->GetID() : -1;
    return *this;
}

AuctionHouse::AuctionHouse(SceneContext& ctx, GameManager& game)
    : Behaviour(ctx.mLoop),
      mCurrentBidAmount(game.mMatch.mAuction.mAsk),
      mAuctionPlayers(game.mMatch.mAuction.mBids, game.mMatch.mAuction.mFolded),
      mAuctionStartPlayerID(game.mMatch.mAuction.mStarter),
      mCurrentBidSessionID(game.mMatch.mAuction.mBidder),
      mCurrentTile(game.mMatch.mAuction.mSquare, game),
      mIsOpen(game.mMatch.mAuction.mOpen),
      mWinnerDeclared(game.mMatch.mAuction.mWinnerDeclared),
      mCtx(ctx),
      mGame(game) {
    // The lowest ask is 1, so a standing bid is at least 1 and an amount of 0 can mean that nobody
    // has bid.
    mCurrentBidAmount = 1;
    auto& kit = ctx.mKit;
    const std::string w = "BoardPage/Windows/Auction/";
    // Captures the toolkit and the prefix by reference, so it must not outlive the constructor. A
    // mistyped name gives an invalid handle and no error.
    auto find = [&kit, &w](const char* path) { return Object::Find(kit, w + path); };
    mAuctionLogParent = find("Log/Content");
    mCardParent = find("CardSlot");
    mBidButton = find("BidButton");
    mBidButtonLabel = find("BidButton/Label");
    mFoldButton = find("FoldButton");
    mFoldButtonLabel = find("FoldButton/Label");
    mBidInput = find("BidInput");
    mBidAmountLabel = find("BidAmountLabel");
    mBidReasonLabel = find("BidReasonLabel");
    mBidAmountSlider = find("BidSlider");
    mBidTimerLabel = find("BidTimerLabel");
    mShowBoardButton = find("ShowBoardButton");
    mShowBoardHelperObject = find("ShowBoardHelper");
    mIncreaseButton = find("IncreaseButton");
    mDecreaseButton = find("DecreaseButton");
    mActivePlayerBiddingImage = find("Bidder");
    mActivePlayerBiddingLabel = find("Bidder/Label");
    // This is the window's root element, so fading it takes the whole window along.
    mCanvasGroup = Object::Find(kit, "BoardPage/Windows/Auction");
    // The context may supply the generator for computer bids; otherwise one is seeded from the
    // clock, and the bids differ from run to run.
    r = ctx.mMakeRandom ? ctx.mMakeRandom(RandomPurpose::ComputerBids) : std::make_unique<platform::MtRandom>(platform::MtRandom::ClockSeed());

    // Checks at the moment of the click that the button and its ancestors are shown and that it is
    // enabled, as OnClick does not do so itself. The handle is copied into the handler, so the
    // handler does not depend on the reference passed in.
    auto bind = [](const platform::ui::Button& b, std::function<void()> fn) {
        b.OnClick([b, fn = std::move(fn)] {
            if (b.IsActiveInHierarchy() && b.IsInteractable()) fn();
        });
    };
    // Bid and fold go to GameManager and not straight to AddBid or OnPlayerFolded, which only
    // record the result.
    bind(mBidButton, [this] { mGame.Bid(); });
    bind(mFoldButton, [this] { mGame.Fold(); });
    bind(mIncreaseButton, [this] { IncreaseAuctionBid(); });
    bind(mDecreaseButton, [this] { DecreaseAuctionBid(); });
    // The flag is set while the window is faded out and the board is in view, so a press then
    // brings the window back.
    mShowBoardButton.OnClick([this] {
        if (onHideWindow) {
            OnHideBoard();
        } else {
            OnShowBoard();
        }
    });
    // Both handlers ignore the value they are given and read the control itself.
    mBidInput.OnTextChanged([this](const std::string&) { OnEditAuctionField(); });
    mBidAmountSlider.OnValueChanged([this](float) { OnSliderValueChange(); });
    mShowBoardButton.SetActive(false);
}

// ---- queries ----------------------------------------------------------------------------------

bool AuctionHouse::HasFolded(int ID) const {
    // A number that is no seat counts as folded. Callers rely on this: once HasFolded has returned
    // false, the ID can be used as an index.
    return ID < 0 || ID >= static_cast<int>(mAuctionPlayers.size()) || mAuctionPlayers[static_cast<std::size_t>(ID)].folded;
}

// A folded seat's bid no longer counts: with bids of 5, 8 (folded) and 0 the result is 5. Zero
// means there is no standing bid.
int AuctionHouse::GetHighestAmount() const {
    int best = 0;
    for (const auto& p : mAuctionPlayers) {
        if (!p.folded) best = std::max(best, p.bidMoney);
    }
    return best;
}

// Also returns 0 when nobody has bid, which looks just like seat 0 leading, so callers first check
// that GetHighestAmount is above 0.
int AuctionHouse::GetHighestID() const {
    int best = 0, id = 0;
    for (int i = 0; i < static_cast<int>(mAuctionPlayers.size()); ++i) {
        const auto& p = mAuctionPlayers[static_cast<std::size_t>(i)];
        if (!p.folded && p.bidMoney > best) {
            best = p.bidMoney;
            id = i;
        }
    }
    return id;
}

// Says nothing about money: the one seat left may not have bid yet.
bool AuctionHouse::IsOnlyPlayer() const {
    return std::count_if(mAuctionPlayers.begin(), mAuctionPlayers.end(), [](const auto& p) { return !p.folded; }) == 1;
}

// Also true when there are no seats.
bool AuctionHouse::AllPlayersFolded() const {
    return std::all_of(mAuctionPlayers.begin(), mAuctionPlayers.end(), [](const auto& p) { return p.folded; });
}

int AuctionHouse::GetNextBidder(int ID) const {
    const int n = static_cast<int>(mAuctionPlayers.size());
    // Without this test the loop below would never find a seat to stop at.
    if (n == 0 || AllPlayersFolded()) return ID;
    do {
        // Wraps round the table: with four seats, 3 and 0 folded, the seat after 2 is 1. A lone
        // remaining seat is followed by itself.
        ID = (ID + 1) % n;
    } while (mAuctionPlayers[static_cast<std::size_t>(ID)].folded);
    return ID;
}

// Gives the amount with which this seat has won but not yet been declared winner, otherwise -1.
// HasFolded has to come before the indexing, as it also rejects numbers outside the table.
int AuctionHouse::WinningBid(int ID) const {
    if (mWinnerDeclared || HasFolded(ID) || !IsOnlyPlayer()) return -1;
    const int bid = mAuctionPlayers[static_cast<std::size_t>(ID)].bidMoney;
    return bid > 0 ? bid : -1;
}

// Removes child 0 until none is left, which relies on Destroy taking the child out of the count at
// once.
AuctionHouse::~AuctionHouse() {
    // The scene outlives the match: the last auction's lines go with it.
    while (mAuctionLogParent.ChildCount() > 0) mAuctionLogParent.ChildAt(0).Destroy();
}

int AuctionHouse::FieldAmount() const {
    // Text that is no whole number becomes -1, which callers treat as having no amount.
    return platform::ParseWholeInt(mBidInput.Text()).value_or(-1);
}

// ---- the auction ------------------------------------------------------------------------------

void AuctionHouse::OnOpenAuction(Tile& tile, int tileID, int localID, int auctionStartID, JobQueueComplete OnJobComplete) {
    while (mAuctionLogParent.ChildCount() > 0) mAuctionLogParent.ChildAt(0).Destroy();
    // The line it pointed to has just been destroyed; CreateLog would otherwise try to restyle it.
    mPreviousLog = {};
    mCtx.mDebugger.Log("OnOpenAuction : " + std::to_string(localID) + "; auctionStartID : " + std::to_string(auctionStartID),
                       Debugger::AuctionEvent);
    // A card left in the slot by the last auction goes back to the bank's list before the new one
    // takes its place.
    if (mGame.mBoard) {
        while (mCardParent.ChildCount() > 0) mCardParent.ChildAt(0).SetParent(mGame.mBoard->BankCardList(), false);
    }
    if (tile.mCard) tile.mCard->SetParent(mCardParent, Tollaro() ? platform::ui::Vec3{3, 3, 1} : platform::ui::Vec3{2.5f, 2.5f, 1});
    // The starter is kept apart from the bidder, which changes with each turn, because
    // OnAuctionWon needs it again in local multiplayer.
    mAuctionStartPlayerID = mCurrentBidSessionID = auctionStartID;
    mCurrentTile = &tile;
    (void)tileID;
    const int seats = mGame.mPlayerCount;
    mAuctionPlayers.Reset(static_cast<std::size_t>(seats));
    // Bankrupt seats start as folded, so the turn order and the counts of remaining seats pass
    // over them.
    for (int i = 0; i < seats; ++i) mAuctionPlayers[static_cast<std::size_t>(i)].folded = mGame.GetPlayer(i).mIsBankrupt;
    // Must be set before OnBidSession below, which does nothing in a closed auction.
    mIsOpen = true;
    mWinnerDeclared = false;
    mCurrentBidAmount = 1;
    ShowAmount(1);
    mBidTimerLabel.SetActive(mGame.IsOnlineMultiplayer() || mGame.IsFakeMultiplayer);
    mShowBoardButton.SetActive(true);
    // Brings the window back if the board was in view when the last auction ended.
    OnHideBoard();
    OnBidSession(std::move(OnJobComplete));
}

// The label is an element of its own, so it is dimmed separately to match the button.
void AuctionHouse::SetButton(const platform::ui::Button& b, const platform::ui::Label& label, bool on) const {
    b.SetInteractable(on);
    label.SetAlpha(on ? 1.0f : 0.5f);
}

// Writes the field and the label but not the slider; callers that need the slider to match set it
// themselves.
void AuctionHouse::ShowAmount(int value) const {
    ShowRefusal({});
    mBidInput.SetText(std::to_string(value));
    mBidAmountLabel.SetText(TollaroConstants::Currency + std::to_string(value));
}

// Prepares the turn of mCurrentBidSessionID without changing it. A person too poor for the ask is
// folded here, which leads back into this method for the next seat, so several such seats in a row
// give up within one call.
void AuctionHouse::OnBidSession(JobQueueComplete done) {
    if (!mIsOpen) {
        Complete(done);
        return;
    }
    const int cur = mCurrentBidSessionID;
    const int local = mGame.GetLocalID();
    const Player& bidder = mGame.GetPlayer(cur);
    // HasFolded comes first because the local ID may be no seat at all; canBid looks the player up
    // only when this holds.
    const bool mine = !HasFolded(local) && local == cur;
    // With an ask of 51 and 50 in cash the seat can fold but not bid.
    const bool canBid = mine && mGame.GetPlayer(local).mMoney >= mCurrentBidAmount;
    SetButton(mFoldButton, mFoldButtonLabel, mine);
    SetButton(mBidButton, mBidButtonLabel, canBid);
    mBidInput.SetInteractable(canBid);
    mBidAmountSlider.SetInteractable(canBid);
    mActivePlayerBiddingImage.SetColor(bidder.mColor);
    mActivePlayerBiddingLabel.SetText(platform::ui::LiteralInMarkup(bidder.mName) + " <size=20>is bidding...</size>");
    // The upper bound never drops below the ask: with 30 in cash and an ask of 41 the range is 41
    // to 41 and not reversed. It is set before the value, so the value falls within the new range.
    mBidAmountSlider.SetRange(static_cast<float>(mCurrentBidAmount), static_cast<float>(std::max(bidder.mMoney, mCurrentBidAmount)));
    mBidAmountSlider.SetValue(static_cast<float>(mCurrentBidAmount));
    ShowAmount(mCurrentBidAmount);
    if (mGame.IsOnlineMultiplayer() || (mGame.IsSingleplayer() && mGame.IsFakeMultiplayer)) {
        // Cleared before the clock starts, so a timeout noted in the last round does not carry
        // over into this one.
        mGame.mHandleBidTimeOutFlag = false;
        if (mGame.mTimeController) mGame.mTimeController->StartAuctionRound();
    }
    // Online a computer seat is a person's seat on every device but the master's: it gives up by
    // itself there too, or the devices would disagree.
    if (bidder.IsAI() && !(mGame.IsOnlineMultiplayer() && bidder.mMoney < mCurrentBidAmount)) {
        // Waits two seconds before acting, and only on a device where the computer player bids.
        // Offline, a computer seat short of the ask comes here too and folds in OnAIBidSession.
        if (!mGame.mAI || mGame.mAI->BidsHere()) Invoke("OnAIBidSession", 2, [this] { OnAIBidSession(); });
    } else if (bidder.mMoney < mCurrentBidAmount) {
        // A person who cannot reach the ask gives up by itself, on every device alike. The call
        // that led here completes with that fold: when the fold cancels the auction, the next
        // call must find it closed.
        OnPlayerFolded(cur, std::move(done));
        // The fold has taken over the completion, so falling through to the call below would be
        // wrong.
        return;
    }
    Complete(done);
}

void AuctionHouse::HandleNextBidder() {
    const long left = std::count_if(mAuctionPlayers.begin(), mAuctionPlayers.end(), [](const auto& p) { return !p.folded; });
    // The turn moves while two or more seats remain, or when one remains and nobody has bid, as
    // that seat still gets its chance. Otherwise the auction is decided.
    if (!(left > 1 || (left == 1 && GetHighestAmount() == 0))) return;
    if (mGame.IsLocalMultiplayer()) {
        // GameManager first changes which seat is local, and the bidder then follows it; reading
        // the local ID earlier would give the old seat.
        mGame.HandleLocalPlayerInAuction();
        mCurrentBidSessionID = mGame.GetLocalID();
    } else {
        mCurrentBidSessionID = GetNextBidder(mCurrentBidSessionID);
    }
}

// Records a bid, raises the ask and passes the turn on. A refused bid changes nothing and leaves
// the turn where it was, yet its job is still completed so that the queue can go on.
void AuctionHouse::AddBid(int amount, int ID, JobQueueComplete OnJobComplete) {
    mCtx.mDebugger.Log("AddBid - amount : " + std::to_string(amount) + "; ID : " + std::to_string(ID), Debugger::AuctionEvent);
    // A bid out of turn, below the ask or above the bidder's money cannot stand.
    if (!mIsOpen || HasFolded(ID) || ID != mCurrentBidSessionID || amount < mCurrentBidAmount ||
        amount > mGame.GetPlayer(ID).mMoney) {
        mCtx.mDebugger.Log("AddBid refused: " + std::to_string(amount) + " from seat " + std::to_string(ID) + " (ask " +
                               std::to_string(mCurrentBidAmount) + ")",
                           Debugger::AuctionEvent);
        Complete(OnJobComplete);
        return;
    }
    mAuctionPlayers[static_cast<std::size_t>(ID)].bidMoney = amount;
    const Player& p = mGame.GetPlayer(ID);
    CreateLog(GameManager::NormalizeLength(p.mName, 12) + " : " + TollaroConstants::Currency + std::to_string(amount), p.mColor);
    // A bid of 15 makes the ask 16, so each later bid is strictly higher and two standing bids
    // never tie.
    mCurrentBidAmount = amount + 1;
    ShowAmount(mCurrentBidAmount);
    // Happens when the others folded without a bid: the last seat's first bid wins at once.
    if (IsOnlyPlayer()) {
        OnAuctionEnded(ID);
    } else {
        HandleNextBidder();
        OnBidSession(std::move(OnJobComplete));
        return;
    }
    // Reached only after a win, since OnAuctionEnded was not given the completion.
    Complete(OnJobComplete);
}

// Leads to a win, a cancellation, the next turn or, for a fold out of turn, no change of turn. A
// second fold of the same seat only completes its job.
void AuctionHouse::OnPlayerFolded(int ID, JobQueueComplete OnJobComplete) {
    if (!mIsOpen || HasFolded(ID)) {
        Complete(OnJobComplete);
        return;
    }
    // Set before the tests below, which count the seats still in.
    mAuctionPlayers[static_cast<std::size_t>(ID)].folded = true;
    mCtx.mDebugger.Log("OnPlayerFolded - ID : " + std::to_string(ID), Debugger::AuctionEvent);
    const Player& p = mGame.GetPlayer(ID);
    CreateLog(GameManager::NormalizeLength(p.mName, 12) + " gives up.", p.mColor);
    // A seat that gives up out of turn (it left the match) leaves the running session alone: a
    // second session for the same bidder would have a computer bid twice.
    const bool wasCurrent = ID == mCurrentBidSessionID;
    // Being the last one in is not enough to win. If seat 0 bid 10 and the others fold, it wins at
    // 10; if nobody has bid, the last seat is still asked.
    if (IsOnlyPlayer() && GetHighestAmount() > 0) {
        OnAuctionEnded(GetHighestID());
    } else if (AllPlayersFolded()) {
        // The completion goes along into the delayed cancellation, so the job stays unfinished
        // until then.
        OnAuctionEnded(-1, std::move(OnJobComplete));
        return;
    } else if (wasCurrent) {
        HandleNextBidder();
        OnBidSession(std::move(OnJobComplete));
        return;
    }
    Complete(OnJobComplete);
}

// An ID of -1 means that nobody won. Only that branch uses OnJobComplete; callers that name a
// winner pass none and complete their own job afterwards.
void AuctionHouse::OnAuctionEnded(int ID, JobQueueComplete OnJobComplete) {
    SetButton(mBidButton, mBidButtonLabel, false);
    SetButton(mFoldButton, mFoldButtonLabel, false);
    mActivePlayerBiddingLabel.SetText("");
    if (ID == -1) {
        // Closed before the two-second pause, so bids and folds arriving meanwhile are turned
        // away.
        mIsOpen = false;
        CreateLog("Auction cancelled.", kGrey);
        Invoke("AuctionCancelled", 2, [this, OnJobComplete = std::move(OnJobComplete)] {
            mGame.AuctionCancelled();
            Complete(OnJobComplete);
        });
        return;
    }
    if (!mGame.IsOnlineMultiplayer()) {
        mIsOpen = false;
        mGame.GetPlayer(ID).mIsInAuction = false;
        mGame.AuctionWon(mAuctionPlayers[static_cast<std::size_t>(ID)].bidMoney, ID);
    } else if (mGame.IsMasterClient()) {
        // Online the auction stays open on every device until the master's word comes back
        // through the queue, so all of them close it in the same played call.
        mGame.AuctionWon(mAuctionPlayers[static_cast<std::size_t>(ID)].bidMoney, ID);
    }
}

// Lets the master announce a result that is settled but not yet declared, as on a device that
// became master after the deciding fold, when OnAuctionEnded had sent nothing. It has no effect
// once OnAuctionWon has run.
void AuctionHouse::DeclareWinnerIfDue() {
    if (!mIsOpen || mWinnerDeclared || !mGame.IsOnlineMultiplayer() || !mGame.IsMasterClient()) return;
    if (!IsOnlyPlayer() || GetHighestAmount() <= 0) return;
    const int winner = GetHighestID();
    mGame.AuctionWon(mAuctionPlayers[static_cast<std::size_t>(winner)].bidMoney, winner);
}

// Closes the auction with the given result. Two seconds later OnAuctionComplete takes over, along
// with the duty to complete the job; without such a callback the job is completed here.
void AuctionHouse::OnAuctionWon(int money, int ID, AuctionComplete OnAuctionComplete, JobQueueComplete OnJobComplete) {
    mIsOpen = false;
    mWinnerDeclared = true;
    mActivePlayerBiddingLabel.SetText("");
    const Player& p = mGame.GetPlayer(ID);
    CreateLog(p.mName + " won.", p.mColor, true);
    SetButton(mBidButton, mBidButtonLabel, false);
    SetButton(mFoldButton, mFoldButtonLabel, false);
    // Local bidding moves the local seat round the table, so it is handed back to the seat that
    // started the auction.
    if (mGame.IsLocalMultiplayer()) mGame.SetPlayerID(mAuctionStartPlayerID);
    // Everything is captured by value, because the parameters are gone when this runs.
    Invoke("OnAuctionClosed", 2, [OnAuctionComplete, OnJobComplete, ID, money] {
        if (OnAuctionComplete) {
            OnAuctionComplete(OnJobComplete, ID, money);
        } else {
            Complete(OnJobComplete);
        }
    });
}

void AuctionHouse::OnAIBidSession() {
    // The call arrives after a pause in which the auction may have closed or the seat folded, so
    // both are tested again.
    if (!mIsOpen) return;
    const int cur = mCurrentBidSessionID;
    if (HasFolded(cur)) return;
    const int m = mGame.GetPlayer(cur).mMoney;
    const int a = mCurrentBidAmount;
    // Stays 0 when there is no tile, card or property; since the ask is at least 1, the price
    // rules below then end in a fold.
    const int p = mCurrentTile && mCurrentTile->mCard && mCurrentTile->mCard->mProperty ? mCurrentTile->mCard->mProperty->mBuyout : 0;
    const int h = mGame.GetHighestMoney(cur);
    if (mGame.mAI) {
        // A bid from LevelBid takes precedence; an empty result leaves the decision to the price
        // rules below.
        if (const std::optional<int> own = mGame.mAI->LevelBid(cur, a, h)) {
            // AddBid would refuse an amount outside the ask and the cash without moving the turn,
            // so the seat folds instead.
            if (*own < a || *own > m) {
                mGame.AIFold(cur);
            } else {
                mGame.AIBid(cur, *own);
            }
            return;
        }
    }
    // Money equal to the ask is also a fold: with 50 in cash and an ask of 50 the seat gives up.
    if (m <= a) {
        mGame.AIFold(cur);
        return;
    }
    // Picks how high to go from price and cash. For a price of 200 and 500 in cash, an ask of 60
    // draws from 60 to 100, an ask of 120 draws from 120 to 200, and an ask of 200 or more folds.
    // With only 150 in cash, an ask of 120 draws from 120 to 150.
    int ceiling = 0;
    if (p / 2 < m && a < p / 2) {
        ceiling = r->Range(a, p / 2);
    } else if (p < a) {
        mGame.AIFold(cur);
        return;
    } else if (p < m && a < p) {
        ceiling = r->Range(a, p);
    } else if (m >= p) {
        mGame.AIFold(cur);
        return;
    } else {
        ceiling = r->Range(a, m);
    }
    // Opens at 1 while no bid stands, whatever ceiling was drawn.
    int bid = GetHighestAmount() == 0 ? 1 : ceiling;
    // Caps the bid at one above h: a ceiling of 90 with h at 40 gives 41. If the ask is already
    // 45, the line below lifts that to 45.
    if (h + 1 < bid) bid = h + 1;
    // Never below the ask: a bid under it would not stand.
    mGame.AIBid(cur, std::max(bid, a));
}

// ---- amount controls --------------------------------------------------------------------------

void AuctionHouse::OnEditAuctionField() {
    if (!mIsOpen) return;
    // What is typed stays as typed; the ask and the seat's cash are checked when BID is pressed.
    ShowRefusal({});
    const int value = FieldAmount();
    // The label is blanked and the slider stays where it was, since there is no amount to show.
    if (value < 0) {
        mBidAmountLabel.SetText("");
        return;
    }
    // Silences OnSliderValueChange during the update. If the slider held the value within its
    // range and reported that, the handler would overwrite what is being typed.
    mFollowingField = true;
    mBidAmountSlider.SetValue(static_cast<float>(value));
    mFollowingField = false;
    mBidAmountLabel.SetText(TollaroConstants::Currency + std::to_string(value));
}

// Returns the reason a bid cannot be made, or an empty string if the amount is fine. Unreadable
// text is tested first, as its -1 would otherwise be reported as below the ask.
std::string AuctionHouse::BidRefusal(int amount) const {
    const int local = mGame.GetLocalID();
    if (amount < 0) return "Type a whole amount to bid.";
    if (amount < mCurrentBidAmount) return "The lowest bid now is " + TollaroConstants::Currency + std::to_string(mCurrentBidAmount) + ".";
    // The range test protects the player lookup when the local ID is no seat.
    if (local >= 0 && local < mGame.mPlayerCount && amount > mGame.GetPlayer(local).mMoney) {
        return "You have only " + TollaroConstants::Currency + std::to_string(mGame.GetPlayer(local).mMoney) + ".";
    }
    return {};
}

// An empty reason hides the label, which is how other methods clear an old message.
void AuctionHouse::ShowRefusal(const std::string& reason) const {
    mBidReasonLabel.SetText(reason);
    mBidReasonLabel.SetActive(!reason.empty());
}

void AuctionHouse::OnSliderValueChange() {
    if (mFollowingField) return;
    ShowRefusal({});
    // The cast drops any fraction, so a slider at 41.9 shows 41.
    ShowAmount(static_cast<int>(mBidAmountSlider.Value()));
}

void AuctionHouse::IncreaseAuctionBid() {
    const int local = mGame.GetLocalID();
    if (!mIsOpen || HasFolded(local)) return;
    // Starts from the ask if the field is unreadable or lower: with an ask of 51 and an unreadable
    // field, one press gives 52 if the cash allows it.
    int value = std::max(FieldAmount(), mCurrentBidAmount);
    // Stops at the seat's cash. A larger typed amount is neither raised nor cut here.
    if (value < mGame.GetPlayer(local).mMoney) ++value;
    ShowAmount(value);
    mBidAmountSlider.SetValue(static_cast<float>(value));
}

void AuctionHouse::DecreaseAuctionBid() {
    const int local = mGame.GetLocalID();
    if (!mIsOpen || HasFolded(local)) return;
    int value = std::max(FieldAmount(), mCurrentBidAmount);
    // Never goes below the ask, which can exceed the highest standing bid by more than one after
    // the leader has left: with an ask of 51 and 30 now the highest, the limit is still 51.
    if (value > GetHighestAmount() + 1 && value > mCurrentBidAmount) --value;
    ShowAmount(value);
    mBidAmountSlider.SetValue(static_cast<float>(value));
}

// ---- log lines and the board view -------------------------------------------------------------

void AuctionHouse::CreateLog(const std::string& text, platform::ui::Color color, bool won) {
    // The line that was newest until now loses its highlight: it gets the old colours and normal
    // scale, and its text moves from Text to PlainText.
    if (mPreviousLog) {
        mPreviousLog.Child<platform::ui::Image>("Background").SetColor(mOldLogColor);
        platform::ui::Transform(mPreviousLog).SetLocalScale({1, 1, 1});
        mPreviousLog.FindChild("Text").SetActive(false);
        platform::ui::Label plain = mPreviousLog.FindChild("PlainText");
        plain.SetColor(mOldLogTextColor);
        // Copied as plain text because it may contain a player's name, whose characters must not
        // be read as markup.
        plain.SetPlainText(platform::ui::Label(mPreviousLog.FindChild("Text")).Text());
        plain.SetActive(true);
    }
    Object line = mAuctionLogParent.Instantiate(kLogTemplate, "Line");
    // Instantiate adds the line at the end, so it is moved to the front to keep the log newest
    // first.
    line.SetAsFirstSibling();
    platform::ui::Transform(line).SetLocalScale(Tollaro() ? platform::ui::Vec3{1, 1, 1} : platform::ui::Vec3{1.1f, 1.1f, 1});
    line.Child<platform::ui::Image>("Background").SetColor(color);
    line.Child<platform::ui::Label>("Text").SetPlainText(text);
    line.FindChild("PlainText").SetActive(false);
    line.FindChild("WinLeft").SetActive(won);
    line.FindChild("WinRight").SetActive(won);
    // Remembered so that the next call can take the highlight off again.
    mPreviousLog = line;
}

void AuctionHouse::OnShowBoard() {
    // Set before the routine starts, because Fade reads its direction from this flag.
    onHideWindow = true;
    mShowBoardButton.SetColor(onPressedColor);
    mShowBoardHelperObject.SetActive(false);
    // Ends a fade still in progress, so that two do not change the alpha in the same frame.
    StopRoutine("Fade");
    StartRoutine("Fade", Fade());
}

// The reverse of OnShowBoard: the window fades back in and covers the board.
void AuctionHouse::OnHideBoard() {
    onHideWindow = false;
    mShowBoardButton.SetColor(onNotPressedColor);
    mShowBoardHelperObject.SetActive(true);
    StopRoutine("Fade");
    StartRoutine("Fade", Fade());
}

platform::Routine AuctionHouse::Fade() {
    // A tenth of the way per step, so the window fades in or out over ten frames.
    while (true) {
        const float target = onHideWindow ? 0.0f : 1.0f;
        // Starts from the present alpha, so a fade reversed halfway carries on from there without
        // a jump.
        float a = mCanvasGroup.Alpha();
        if (a == target) co_return;
        // The min and max make the last step land exactly on the target. Steps of 0.1 are inexact
        // in floating point, so without them the equality test above might never hold and the
        // routine would not end.
        a = target > a ? std::min(target, a + 0.1f) : std::max(target, a - 0.1f);
        mCanvasGroup.SetAlpha(a);
        co_await platform::WaitFrame{};
    }
}
