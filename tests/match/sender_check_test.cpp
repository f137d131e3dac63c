// Which seat each call acts for, which calls wait in the queue, and which senders may play them.
#include "match/CallText.h"
#include "match/SenderCheck.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

using namespace Quarn::Vexil::Tollaro;

namespace {

// Call texts are parsed into actions and checked against two tables. The first pins what an action
// says of itself: whether it is queued and which seat it acts for. The second adds a sender, the
// active seat and the fake seats, and pins whether the call plays. Both tests parse through this
// helper, which on bad text records a failure and returns a default action, so the remaining rows
// still run.
GameAction Parse(const std::string& text) {
    Parsed<GameAction> parsed = ParseCallText(text);
    EXPECT_TRUE(parsed.Ok()) << text << ": " << parsed.mError;
    return parsed.Ok() ? *parsed.mValue : GameAction{};
}

} // namespace

// std::nullopt in the last column means the text carries no seat. Where the seat stands differs by
// call: OnLoadTrade,4,,150,1,6 8,0 acts for its first value, 4, while OnAcceptTrade,,0,4,6,0,1
// acts for its last, 1.
TEST(SenderCheck, EachCallActsForTheSeatItNames) {
    struct Case {
        std::string mText;
        bool mQueued;
        std::optional<int> mActing;
    } cases[] = {
        {"OnRollDice,4,4,True", true, std::nullopt},
        {"OnBuySite,1", true, std::nullopt},
        {"OnBuyStation,5", true, std::nullopt},
        {"OnBuyUtility,12", true, std::nullopt},
        {"OnPayTreasuryFine,2", true, 2},
        {"OnDrawFortune,3", true, 3},
        {"OnPanelDraw,4,False", true, 4},
        {"OnLoadTrade,4,,150,1,6 8,0", true, 4},
        {"OnAcceptTrade,,0,4,6,0,1", true, 1},
        {"OnDeclineTrade,,6,4,2", true, 2},
        {"OnBuildHousesAndHotel,1,50,50,1,False,5", true, 5},
        {"OnSellHousesAndHotel,1,25,0,1,False,5", true, 5},
        {"OnMortgageCard,5,3", true, 3},
        {"OnRedeemCard,5,0", true, 0},
        {"OnAuctionSite,5,1", true, 1},
        {"OnBid,20,2", true, 2},
        {"OnFold,2", true, 2},
        {"OnAuctionWon,20,2", true, 2},
        {"OnPayJail100Fine,1", true, 1},
        {"OnUseJailFreeCard,1", true, 1},
        {"OnRedeemAllMortgagedSites,3,60,1 3", true, 3},
        {"OnKeepSitesMortgaged,3,5,1 3", true, 3},
        {"OnDeclareBankruptcy,1,True", true, 1},
        {"OnRepayDebt,4", true, 4},
        {"OnEndTurn,False,False", true, std::nullopt},
        {"OnTimeOut,True,True,3", true, 3},
        {"OnSendChat,2,hi", false, 2},
        {"SendShuffleLists,,", false, std::nullopt},
        {"OnOpenTrading", false, std::nullopt},
        {"OnCloseTrading", false, std::nullopt},
        {"SharePlayerInfo,Ada,Guest,7,1", false, std::nullopt},
        {"FetchAllPlayers", false, std::nullopt},
        {"StartMatch", false, std::nullopt},
        {"ShareFakePlayerInfo,Mira,Guest,12,3", false, std::nullopt},
    };
    // Holds the variant index of each parsed action, so several rows for one alternative would
    // count once.
    std::set<std::size_t> covered;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mText);
        const GameAction action = Parse(c.mText);
        EXPECT_EQ(IsQueued(action), c.mQueued);
        EXPECT_EQ(ActingSeat(action), c.mActing);
        covered.insert(action.index());
    }
    // An alternative added to GameAction without a row leaves the set smaller than the variant,
    // and this fails.
    EXPECT_EQ(covered.size(), std::variant_size_v<GameAction>) << "a call of GameAction is missing from the table";
}

// A call without a seat is judged by mActiveSeat: OnRollDice from seat 1 plays when seat 1 is
// active and is refused when seat 2 is. The master's extra rights can hang on a value too: its
// OnDeclareBankruptcy,2,True plays, the same call with False does not.
TEST(SenderCheck, OnlyTheActingSeatOrTheMasterInItsRolePlays) {
    // With seat 3 the one fake seat, the master at seat 0 may play OnBid,40,3 but not OnBid,40,1,
    // whose seat is neither its own nor fake.
    const std::vector<int> fake = {3};
    // Differs from seat1 in the last flag alone, which is what lets it play OnMortgageCard,5,2 for
    // seat 2.
    const CallSender own{1, false, true};
    const CallSender seat1{1, false, false};
    const CallSender seat2{2, false, false};
    const CallSender master0{0, true, false};
    struct Case {
        std::string mText;
        CallSender mSender;
        int mActiveSeat;
        bool mPlays;
    } cases[] = {
        // A device plays its own calls, and the acting seat's.
        {"OnMortgageCard,5,2", own, 0, true},
        {"OnMortgageCard,5,1", seat1, 0, true},
        {"OnMortgageCard,5,2", seat1, 0, false},
        // Calls that name no seat act for the active seat when played.
        {"OnRollDice,4,4,True", seat1, 1, true},
        {"OnRollDice,4,4,True", seat1, 2, false},
        {"OnEndTurn,False,False", seat2, 2, true},
        {"OnBuySite,1", seat2, 0, false},
        // The master plays the fake seats...
        {"OnRollDice,2,5,False", master0, 3, true},
        {"OnBid,40,3", master0, 1, true},
        {"OnBid,40,1", master0, 1, false},
        // ...and sends four calls about any seat, no other device may.
        {"OnTimeOut,True,True,1", master0, 1, true},
        {"OnAuctionWon,120,2", master0, 1, true},
        {"OnFold,2", master0, 1, true},
        {"OnDeclareBankruptcy,2,True", master0, 1, true},
        {"OnDeclareBankruptcy,2,False", master0, 1, false},
        {"OnTimeOut,True,True,1", seat2, 1, false},
        {"OnFold,1", seat2, 1, false},
        // The trade calls act for the initiator when offered and the decider when answered.
        {"OnLoadTrade,1,,150,2,6 8,0", seat1, 1, true},
        {"OnAcceptTrade,,150,1,6 8,0,2", seat1, 1, false},
        {"OnAcceptTrade,,150,1,6 8,0,2", seat2, 1, true},
        {"OnDeclineTrade,,6 8,1,2", seat2, 1, true},
        // Immediate calls: chat for the sender's own seat, the start-up calls from the master.
        {"OnSendChat,2,hi", seat2, 0, true},
        {"OnSendChat,1,hi", seat2, 0, false},
        {"SendShuffleLists,1 0,", master0, 0, true},
        {"SendShuffleLists,1 0,", seat1, 0, false},
        {"StartMatch", seat1, 0, false},
        {"ShareFakePlayerInfo,Mira,Guest,12,3", seat1, 0, false},
        {"ShareFakePlayerInfo,Mira,Guest,12,3", master0, 0, true},
        {"SharePlayerInfo,Ada,Guest,7,1", seat2, 0, true},
        {"FetchAllPlayers", seat2, 0, true},
        {"OnOpenTrading", seat2, 0, true},
    };
    for (const Case& c : cases) {
        // The trace names the seat because some texts occur twice with different senders.
        SCOPED_TRACE(c.mText + " from seat " + std::to_string(c.mSender.mSeat));
        EXPECT_EQ(MayPlay(Parse(c.mText), c.mSender, c.mActiveSeat, fake), c.mPlays);
    }
}
