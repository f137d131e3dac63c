#pragma once
// A scripted person at the screen, pressing only what is shown and usable. From the title page
// it picks the mode, sets the seat count and presses Play; in the match it repays a debt that can
// be repaid (selling, then mortgaging) or else declares bankruptcy, builds before rolling while a
// reserve is left, buys what it can pay for and lets the rest go to auction, bids in steps up to
// the price, leaves jail with a card, else the fine, else rolls for a double, flips a coin between
// the fine and a Fortune card, and now and then trades: it asks another seat for a deed that would
// complete a group (sometimes picking a deed of a partner it then passes over, and against the
// computer trying a second offer at once), takes offers worth a quarter more than they cost, and
// leaves half the settlements of received mortgaged deeds open into a later turn.
//
// It decides only when something changed: a control became usable or hidden, a window opened, a
// wait ended and moved the match on. Having found nothing to press, it does nothing until its
// hands or the match report a change, so a loop may call Step() as often as it likes.
//
// Online (mOnline) it is the person at one device of the room: it presses only for that
// device's own seat, leaves the title pages alone until the match has begun, and, being the
// only one at its screen, also takes back a mortgaged deed before rolling once it is rich again.
//
// The simulator, the app's scripted runs and the tests play through it; each device of a match
// has its own, on its own scene.
#include "autoplay/Hands.h"
#include "platform/Random.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

class Scene;
namespace Quarn::Vexil::Tollaro {
class GameManager;
class Player;
class Tile;
class Card;
} // namespace Quarn::Vexil::Tollaro

// What the person did, counted as it pressed.
struct AutoplayTally {
    int mRolls = 0;
    int mTurnsEnded = 0;
    int mBought = 0;   // purchases
    int mDeclined = 0; // offers it could not pay for, passed to the auction button
    int mAuctions = 0; // auctions it opened so
    int mHousesBuilt = 0;
    int mBids = 0;
    int mFolds = 0;
    int mTradesOffered = 0;
    int mTradesAccepted = 0;
    int mTradesDeclined = 0;
    int mRepaid = 0;       // debts it chose to repay
    int mBankruptcies = 0; // bankruptcies it declared
    // The trade paths it takes on purpose: a deed picked from a partner it then passes over, a
    // second offer tried while the first waits for a computer's answer, and a settlement window
    // left open into a later turn.
    int mPartnerChanges = 0;
    int mBackToBackOffers = 0;
    int mSettlementsLeftOpen = 0;
};

struct AutoplayerSettings {
    bool mSingle = false; // against the computer's seats (the person the first seat), else pass-and-play
    int mSeats = 4;
    std::uint32_t mSeed = 1; // its coin's stream of the match seed
    // Also opens the log and a seat's deeds now and then, and closes them, previews and the
    // not-enough-money notice: the screens a person passes through besides the match's own.
    bool mLooksAround = false;
    // Plays only this device's own seat of an online match.
    bool mOnline = false;
};

class Autoplayer {
public:
    // The scene must outlive it; a rebuilt scene takes a new autoplayer.
    Autoplayer(Scene& scene, Hands& hands, const AutoplayerSettings& settings);

    // Presses through the set-up pages as far as they are shown; true once Play is pressed (or
    // at once, on a scene whose match has started).
    bool SetUp();
    // Presses the next control a person would (through SetUp() until the match has started);
    // false when there is nothing for it now.
    bool Step();
    // Something the hands do not report changed (a test pressed or set something itself):
    // the next Step() looks again.
    void Notice() { mIdle = false; }

    const AutoplayTally& Tally() const { return mTally; }
    bool InMatch() const { return mStage == Stage::Match; }
    std::string Describe() const;

private:
    enum class Stage { Title, SeatCount, Match };
    // What an idle look depended on besides the controls: nothing else it reads can change
    // without one of these or a control changing too.
    struct Seen {
        std::uint64_t mChanges = 0;
        int mActive = -1;
        int mMoney = 0;
        int mMode = 0;
        int mTurns = 0;
        int mOwnMoney = 0; // online: this device's seat's
        friend bool operator==(const Seen&, const Seen&) = default;
    };

    void FindControls();
    Seen Look();
    bool Decide();
    bool LookAround();
    bool Click(platform::ui::ElementId e) { return mHands.Press(e); }
    bool CanClick(platform::ui::ElementId e) { return mHands.CanPress(e); }
    Quarn::Vexil::Tollaro::Tile* Highlighted(bool affordable);
    Quarn::Vexil::Tollaro::Card* PartnerDeed();
    int WantedDeed(const Quarn::Vexil::Tollaro::Player& me, int notTile);
    bool Redeem(const Quarn::Vexil::Tollaro::Player& me);

    Scene& mScene;
    Quarn::Vexil::Tollaro::GameManager& mGame;
    Hands& mHands;
    AutoplayerSettings mSettings;
    std::unique_ptr<platform::Random> mCoin; // pay or draw a Fortune card, partner changes, settlements left open
    AutoplayTally mTally;
    Stage mStage = Stage::Title;
    bool mIdle = false; // the last look found nothing to press
    Seen mSeen;

    using Id = platform::ui::ElementId;
    Id mPassScreen = 0, mBankruptcyConfirm = 0;
    Id mRoll = 0, mDone = 0, mBuild = 0, mSell = 0, mMortgage = 0, mBuildClose = 0, mRedeem = 0, mRedeemClose = 0;
    std::array<Id, 3> mBuy{};
    Id mBid = 0, mFold = 0, mBidField = 0;
    Id mTrade = 0, mOffer = 0, mCancel = 0, mNext = 0, mSendField = 0, mAccept = 0, mDecline = 0, mInvalidClose = 0;
    Id mDeciderPane = 0;
    Id mLog = 0, mLogClose = 0, mDeedsClose = 0, mPreviewClose = 0, mFundsClose = 0;

    bool mRaising = false;  // chose to repay a debt and is selling and mortgaging
    int mBuiltOnTurn = -1;  // the turn whose building is over
    int mRedeemedOnTurn = -1; // online: the turn whose redeeming is over
    int mTradedOnTurn = -1; // the turn whose trade offer was tried
    int mWantedTile = -1;
    int mPartnerSteps = 0;
    bool mSecondOffer = false; // an offer to a computer seat was just sent: try another at once
    int mSettlementSeen = -1;  // the turn a settlement window was first seen, or -1
    bool mLeaveOpen = false;   // that window is left open into a later turn
    int mLookedOnTurn = -1;    // looking around: the turn whose log was opened
    bool mLookedAtDeeds = false;
};
