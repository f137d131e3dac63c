#pragma once
// Every game action as a value: one record per remote call of the relay, its fields in the call's
// order and of the types its executing operation takes (card lists as CardList, deck orders as
// DeckOrder, strings as WireText). The same values are played locally, from the call queue and in
// replays; CallText.h turns them into call texts and back.
#include "match/IdList.h"
#include "match/WireText.h"

#include <optional>
#include <string_view>
#include <variant>

namespace Quarn::Vexil::Tollaro {

// Why a trade was declined, carried by OnDeclineTrade so every device can say it. A person's
// answer gives none; a computer seat names what decided it.
enum class TradeDeclineReason : int {
    Unsaid = 0,
    TooLittle = 1,   // what it would get is not worth what it would give
    KeepsGroup = 2,  // it would break up a colour group it holds
    ShortOfCash = 3, // the offer would leave the initiator short of cash
};
inline constexpr int kTradeDeclineReasonCount = 4;

namespace Calls {

// ---- queued: played one at a time through the call queue ------------------------------------

struct OnRollDice {
    int mRoll1 = 1;
    int mRoll2 = 1;
    bool mOverrideDouble = false; // the roll counts as a double (the sender's IsDoubles)
    friend bool operator==(const OnRollDice&, const OnRollDice&) = default;
};

// The three purchases of the square the active seat stands on.
struct OnBuySite {
    int mTileID = 0;
    friend bool operator==(const OnBuySite&, const OnBuySite&) = default;
};
struct OnBuyStation {
    int mTileID = 0;
    friend bool operator==(const OnBuyStation&, const OnBuyStation&) = default;
};
struct OnBuyUtility {
    int mTileID = 0;
    friend bool operator==(const OnBuyUtility&, const OnBuyUtility&) = default;
};

struct OnPayTreasuryFine {
    int mPlayerID = 0;
    friend bool operator==(const OnPayTreasuryFine&, const OnPayTreasuryFine&) = default;
};
struct OnDrawFortune {
    int mPlayerID = 0;
    friend bool operator==(const OnDrawFortune&, const OnDrawFortune&) = default;
};

// The decider's deeds asked for, the money sent, the initiator's deeds offered, the money asked.
struct OnLoadTrade {
    int mInitiatorID = 0;
    CardList mDeciderCardSyntax;
    int mInitiatorMoney = 0;
    int mDeciderID = 0;
    CardList mInitiatorCardSyntax;
    int mDeciderMoney = 0;
    friend bool operator==(const OnLoadTrade&, const OnLoadTrade&) = default;
};
struct OnAcceptTrade {
    CardList mIncoming;
    int mInitiatorTransferAmount = 0;
    int mInitiatorID = 0;
    CardList mOutgoing;
    int mDeciderTransferAmount = 0;
    int mDeciderID = 0;
    friend bool operator==(const OnAcceptTrade&, const OnAcceptTrade&) = default;
};
struct OnDeclineTrade {
    CardList mIncoming;
    CardList mOutgoing;
    int mInitiatorID = 0;
    int mDeciderID = 0;
    // Why the decider said no (a TradeDeclineReason); a text without it reads as Unsaid.
    int mReason = 0;
    friend bool operator==(const OnDeclineTrade&, const OnDeclineTrade&) = default;
};

struct OnBuildHousesAndHotel {
    int mTileID = 0;
    int mHouseCost = 0;
    int mHotelCost = 0;
    int mHouses = 0;
    bool mBuildHotel = false;
    int mID = 0;
    friend bool operator==(const OnBuildHousesAndHotel&, const OnBuildHousesAndHotel&) = default;
};
struct OnSellHousesAndHotel {
    int mTileID = 0;
    int mHouseCost = 0;
    int mHotelCost = 0;
    int mHouses = 0;
    bool mSellHotel = false;
    int mID = 0;
    friend bool operator==(const OnSellHousesAndHotel&, const OnSellHousesAndHotel&) = default;
};
struct OnMortgageCard {
    int mTileID = 0;
    int mID = 0;
    friend bool operator==(const OnMortgageCard&, const OnMortgageCard&) = default;
};
struct OnRedeemCard {
    int mTileIndex = 0;
    int mID = 0;
    friend bool operator==(const OnRedeemCard&, const OnRedeemCard&) = default;
};

struct OnAuctionSite {
    int mTileID = 0;
    int mID = 0;
    friend bool operator==(const OnAuctionSite&, const OnAuctionSite&) = default;
};
struct OnBid {
    int mAmount = 0;
    int mID = 0;
    friend bool operator==(const OnBid&, const OnBid&) = default;
};
struct OnFold {
    int mID = 0;
    friend bool operator==(const OnFold&, const OnFold&) = default;
};
struct OnAuctionWon {
    int mMoney = 0;
    int mID = 0;
    friend bool operator==(const OnAuctionWon&, const OnAuctionWon&) = default;
};

struct OnPayJail100Fine {
    int mID = 0;
    friend bool operator==(const OnPayJail100Fine&, const OnPayJail100Fine&) = default;
};
struct OnUseJailFreeCard {
    int mID = 0;
    friend bool operator==(const OnUseJailFreeCard&, const OnUseJailFreeCard&) = default;
};

// Settling mortgaged deeds received in a trade.
struct OnRedeemAllMortgagedSites {
    int mID = 0;
    int mCost = 0;
    CardList mCardSyntax;
    friend bool operator==(const OnRedeemAllMortgagedSites&, const OnRedeemAllMortgagedSites&) = default;
};
struct OnKeepSitesMortgaged {
    int mID = 0;
    int mCost = 0;
    CardList mCardSyntax;
    friend bool operator==(const OnKeepSitesMortgaged&, const OnKeepSitesMortgaged&) = default;
};

struct OnDeclareBankruptcy {
    int mID = 0;
    bool mCauseOfDC = false; // kicked for idling, or the seat's device left
    friend bool operator==(const OnDeclareBankruptcy&, const OnDeclareBankruptcy&) = default;
};
struct OnRepayDebt {
    int mID = 0;
    friend bool operator==(const OnRepayDebt&, const OnRepayDebt&) = default;
};

struct OnEndTurn {
    bool mSkipDouble = false;
    bool mIsAfk = false;
    friend bool operator==(const OnEndTurn&, const OnEndTurn&) = default;
};
// The master's round time-out; mActiveID is the active seat when it was sent.
struct OnTimeOut {
    bool mSkipDouble = false;
    bool mIsAfk = false;
    int mActiveID = 0;
    friend bool operator==(const OnTimeOut&, const OnTimeOut&) = default;
};

// The developer panel's draw: the active seat draws the top card of a deck at once, outside
// the squares' own draws. Played only without a room.
struct OnPanelDraw {
    int mPlayerID = 0;
    bool mFortune = false; // the Fortune deck, or the Treasury deck
    friend bool operator==(const OnPanelDraw&, const OnPanelDraw&) = default;
};

// ---- immediate: run the moment they arrive --------------------------------------------------

struct OnSendChat {
    int mID = 0;
    WireText mChatText;
    friend bool operator==(const OnSendChat&, const OnSendChat&) = default;
};
// Both decks' card ids, top first, from the master at the start.
struct SendShuffleLists {
    DeckOrder mTreasuryList;
    DeckOrder mFortuneList;
    friend bool operator==(const SendShuffleLists&, const SendShuffleLists&) = default;
};
struct OnOpenTrading {
    friend bool operator==(const OnOpenTrading&, const OnOpenTrading&) = default;
};
struct OnCloseTrading {
    friend bool operator==(const OnCloseTrading&, const OnCloseTrading&) = default;
};

// Room set-up before the match. mID is the profile's picture id (a guest picture number or a
// social network user id), not a seat.
struct SharePlayerInfo {
    WireText mName;
    WireText mLoginMode;
    WireText mID;
    int mLocalID = 0;
    friend bool operator==(const SharePlayerInfo&, const SharePlayerInfo&) = default;
};
struct FetchAllPlayers {
    friend bool operator==(const FetchAllPlayers&, const FetchAllPlayers&) = default;
};
struct StartMatch {
    friend bool operator==(const StartMatch&, const StartMatch&) = default;
};
// A computer seat presented as an online player: its borrowed profile and its seat.
struct ShareFakePlayerInfo {
    WireText mName;
    WireText mMode;
    WireText mID;
    int mIndex = 0;
    friend bool operator==(const ShareFakePlayerInfo&, const ShareFakePlayerInfo&) = default;
};

} // namespace Calls

// The queued calls first, then the immediate ones.
using GameAction = std::variant<Calls::OnRollDice, Calls::OnBuySite, Calls::OnBuyStation, Calls::OnBuyUtility, Calls::OnPayTreasuryFine,
                                Calls::OnDrawFortune, Calls::OnLoadTrade, Calls::OnAcceptTrade, Calls::OnDeclineTrade,
                                Calls::OnBuildHousesAndHotel, Calls::OnSellHousesAndHotel, Calls::OnMortgageCard, Calls::OnRedeemCard,
                                Calls::OnAuctionSite, Calls::OnBid, Calls::OnFold, Calls::OnAuctionWon, Calls::OnPayJail100Fine,
                                Calls::OnUseJailFreeCard, Calls::OnRedeemAllMortgagedSites, Calls::OnKeepSitesMortgaged,
                                Calls::OnDeclareBankruptcy, Calls::OnRepayDebt, Calls::OnEndTurn, Calls::OnTimeOut, Calls::OnPanelDraw, Calls::OnSendChat,
                                Calls::SendShuffleLists, Calls::OnOpenTrading, Calls::OnCloseTrading, Calls::SharePlayerInfo,
                                Calls::FetchAllPlayers, Calls::StartMatch, Calls::ShareFakePlayerInfo>;

// The remote call's name, as on the wire ("OnRollDice").
std::string_view CallName(const GameAction& action);

// Queued calls wait their turn in the call queue; the others run on arrival.
bool IsQueued(const GameAction& action);

// The seat a call acts for, as the sender check reads it: its ID or playerID, initiatorID for
// OnLoadTrade, deciderID for OnAcceptTrade and OnDeclineTrade, activeID for OnTimeOut, ID for
// OnSendChat. Empty for the calls that name no seat: OnRollDice, the three purchases and
// OnEndTurn act for whichever seat is active when they are played; the other immediate calls
// are checked by the sender's master role alone.
std::optional<int> ActingSeat(const GameAction& action);

} // namespace Quarn::Vexil::Tollaro
