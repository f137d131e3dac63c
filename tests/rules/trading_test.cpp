// Trading: composing an offer in the trade window and its validity, the card-list text form,
// accepting and declining, and settling mortgaged deeds that arrive with a trade.
#include "Completion.h"
#include "MatchFixture.h"

#include "rules/Card.h"
#include "rules/CardManager.h"
#include "rules/Property.h"
#include "rules/TradeController.h"
#include "RulesProbe.h"

#include <algorithm>
#include <functional>

using namespace Quarn::Vexil::Tollaro;

namespace {

// Both prefixes end in a slash so that a child name can be appended directly; when a test asks
// about a window itself, it spells the path without the slash.
const std::string kOffer = "BoardPage/Windows/TradeOffer/";
const std::string kDecision = "BoardPage/Windows/TradeDecision/";

// Sets up the smallest match in which a trade can go either way: two seats on one device, with
// deed 1 at seat 0 and deed 3 at seat 1. The helpers drive the offer window through clicks and
// typed text. Tests that need other seats or deeds drop the app and start their own match, so they
// must hand out deeds again.
class Trading : public MatchFixture {
protected:
    void SetUp() override {
        StartPassAndPlay(2);
        Own(0, 1);
        Own(1, 3);
    }
    bool Shown(const std::string& path) { return mKit.IsActiveInHierarchy(mKit.Find(path)); }
    std::string Text(const std::string& path) { return mKit.Text(mKit.Find(path)); }
    // Clicks the deed's tile on the board. The caller never names a side: deed 1 lands among the
    // offered cards and deed 3 among the requested ones because of who owns them.
    bool Pick(int tile) { return mKit.Click(Deed(tile).tileObject.Id()); }
    // An ASSERT inside a helper leaves only the helper. The test is marked as failed but runs on,
    // so the failures after it may be mere consequences of a window that did not open.
    void Compose() { ASSERT_TRUE(mKit.Click("BoardPage/Options/Trade")); }
    // Presses the ask button before typing into the ask field. Zero is never passed here; tests
    // that ask for nothing skip the call.
    void Ask(int amount) {
        ASSERT_TRUE(mKit.Click(kOffer + "AskMoneyButton"));
        mKit.Type(mKit.Find(kOffer + "AskField"), std::to_string(amount));
    }
    // Types straight into the send field without pressing a button. A test that has called Ask
    // before must click SendMoneyButton itself first.
    void Send(int amount) { mKit.Type(mKit.Find(kOffer + "SendField"), std::to_string(amount)); }
    // Keeps the order of the cards, so comparing the result with a list also checks the order in
    // which a seat holds its deeds.
    std::vector<int> Ids(const std::vector<Card*>& cards) {
        std::vector<int> ids;
        for (const Card* c : cards) ids.push_back(c->GetCardID());
        return ids;
    }
};

// Runs five offers through the same match. Each round must therefore leave the match as it found
// it: a valid offer is declined and an invalid one is dismissed, and the owners are checked at the
// end of both paths.
TEST_F(Trading, AnOfferIsValidOnlyWhenBothSidesGiveAndADeedIsInvolved) {
    struct Case {
        const char* mWhat;
        bool mOfferDeed, mRequestDeed;
        int mSend, mAsk;
        // True when both sides give something and at least one deed is part of it. A deed for $1
        // passes, while $100 for nothing and a deed for nothing do not.
        bool mValid;
    } cases[] = {
        {"one deed for nothing", true, false, 0, 0, false},
        {"one deed for 1 asked", true, false, 0, 1, true},
        {"money alone", false, false, 100, 0, false},
        {"money for a deed", false, true, 100, 0, true},
        {"a deed for a deed", true, true, 0, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mWhat);
        Compose();
        ASSERT_TRUE(Shown("BoardPage/Windows/TradeOffer"));
        EXPECT_EQ(Text(kOffer + "Initiator/NameLabel"), "Player1 OFFERS");
        EXPECT_EQ(Text(kOffer + "Decider/NameLabel"), "Player2");
        if (c.mOfferDeed) {
            ASSERT_TRUE(Pick(1));
        }
        if (c.mRequestDeed) {
            ASSERT_TRUE(Pick(3));
        }
        // Zero means that the field is left untouched, not that a 0 is typed into it.
        if (c.mSend) Send(c.mSend);
        if (c.mAsk) Ask(c.mAsk);
        ASSERT_TRUE(mKit.Click(kOffer + "OfferButton"));
        EXPECT_FALSE(Shown("BoardPage/Windows/TradeOffer"));
        // One of the two windows must follow the offer, never both: the decision window for a
        // valid offer, the notice for an invalid one.
        EXPECT_EQ(Shown("BoardPage/Windows/InvalidTrade"), !c.mValid);
        EXPECT_EQ(Shown("BoardPage/Windows/TradeDecision"), c.mValid);
        if (c.mValid) {
            // In pass and play the local seat is whoever should hold the device. It moves to seat
            // 1 for the answer and must be back at seat 0 after the decline, or the next round
            // would compose as the wrong seat.
            EXPECT_EQ(Game().GetLocalID(), 1) << "the device goes to the decider";
            ASSERT_TRUE(mKit.Click(kDecision + "DeclineButton"));
            EXPECT_EQ(Game().GetLocalID(), 0);
            EXPECT_FALSE(Deed(1).IsCardInTrade());
            EXPECT_EQ(mLogLines.back(), "Player2 declined Player1's trade offer.");
            EXPECT_EQ(Text("BoardPage/VFX/TradeDeclined/Label"), "Player2 SAID NO") << "the banner says who";
            EXPECT_EQ(Text("BoardPage/VFX/TradeDeclined/Reason"), "") << "a person gives no reason";
            // Four commas mean a call name followed by four arguments; an argument added or
            // dropped would change the count.
            EXPECT_EQ(std::count(mCalls.back().begin(), mCalls.back().end(), ','), 4) << mCalls.back() << ": as earlier builds wrote it";
        } else {
            ASSERT_TRUE(mKit.Click("BoardPage/Windows/InvalidTrade/CloseButton"));
        }
        // Shared by both branches, because neither a refused nor a declined offer may move a deed.
        EXPECT_EQ(static_cast<int>(TileAt(1).mTileOwner), 0);
        EXPECT_EQ(static_cast<int>(TileAt(3).mTileOwner), 1);
    }
}

TEST_F(Trading, AnAcceptedTradeMovesTheDeedsAndTheMoney) {
    Compose();
    ASSERT_TRUE(Pick(1));
    // The label reads picked deeds over listed deeds. Seat 0 has one deed and has picked it, hence
    // 1/1.
    EXPECT_EQ(Text(kOffer + "Initiator/CountLabel"), "YOUR CARDS 1/1");
    EXPECT_TRUE(Deed(1).outGoingTrade.IsActive());
    Ask(150);
    // The summary is seen from the initiator's side, so money asked for counts as a gain. The
    // decider sees the same $150 as SEND.
    EXPECT_EQ(Text(kOffer + "SummaryLabel"), "+$150");
    ASSERT_TRUE(mKit.Click(kOffer + "OfferButton"));
    // The arguments are initiator, requested deeds, money sent, decider, offered deeds and money
    // asked. Here seat 0 requests no deed, which leaves an empty piece between two commas, sends
    // 0, and offers deed 1 to seat 1 for 150.
    EXPECT_EQ(mCalls.back(), "OnLoadTrade,0,,0,1,1,150");
    // Sending the offer already marks the deed and the seat as in trade. Both marks must be gone
    // once the answer has been played.
    EXPECT_TRUE(Deed(1).IsCardInTrade());
    EXPECT_TRUE(Seat(0).mIsInTrade);
    EXPECT_EQ(Text(kDecision + "MoneyLine/TextLabel"), "SEND");
    EXPECT_EQ(Text(kDecision + "MoneyLine/ValueLabel"), "$150");
    EXPECT_EQ(Text(kDecision + "Decider/CountLabel"), "YOUR CARDS 0/0");
    ASSERT_TRUE(mKit.Click(kDecision + "AcceptButton"));
    // The answer repeats the terms in another order: requested deeds, money sent, initiator,
    // offered deeds, money asked, decider. Swapping two of these would still give a readable text,
    // so compare it with the OnLoadTrade text above when changing either.
    EXPECT_EQ(mCalls.back(), "OnAcceptTrade,,0,0,1,150,1");
    EXPECT_EQ(static_cast<int>(TileAt(1).mTileOwner), 1);
    // Both seats start with $1000, so the $150 asked gives 1150 to the initiator and 850 to the
    // decider.
    EXPECT_EQ(Seat(0).mMoney, 1150);
    EXPECT_EQ(Seat(1).mMoney, 850);
    EXPECT_TRUE(Seat(0).mOwnedCards.empty());
    // The received deed goes behind the one already held, giving 3 and then 1; the list is not
    // sorted by number.
    EXPECT_EQ(Ids(Seat(1).mOwnedCards), (std::vector<int>{3, 1}));
    EXPECT_FALSE(Deed(1).IsCardInTrade());
    EXPECT_FALSE(Seat(0).mIsInTrade);
    EXPECT_FALSE(Shown("BoardPage/Windows/TradeDecision"));
    EXPECT_EQ(mLogLines.back(), "Player2 is the new owner of BRAMBLE ROAD.");
    // Searched for in the whole log, because the new-owner line is written later and takes the
    // last place.
    EXPECT_NE(std::find(mLogLines.begin(), mLogLines.end(), "Player2 accepted Player1's trade offer."), mLogLines.end());
    const auto& raised = Raised();
    EXPECT_TRUE(std::any_of(raised.begin(), raised.end(), [](const auto& n) { return n.mType == Board::NotificationType::TradeAccepted; }));
}

// Gives seat 1 two separate handicaps: a house, which keeps its deed out of the list, and a debt,
// which closes the ask field.
TEST_F(Trading, TheComposerListsOnlyTradableDeedsAndNoMoneyFromADebtor) {
    Build(3, 1);
    Seat(1).mMoney = -20;
    Compose();
    EXPECT_EQ(Text(kOffer + "Decider/CountLabel"), "OPPN. CARDS 0/0") << "a group with a house is not listed";
    EXPECT_TRUE(Shown(kOffer + "Decider/NoCards"));
    // The click and the typing both go through the helper, but the 50 must not stick: the field
    // stays empty, the summary stays at +$0 and the field cannot be used.
    Ask(50);
    EXPECT_EQ(Text(kOffer + "AskField"), "") << "a seat in debt cannot be asked for money";
    EXPECT_EQ(Text(kOffer + "SummaryLabel"), "+$0");
    EXPECT_FALSE(mKit.Interactable(mKit.Find(kOffer + "AskField")));
}

// Checks both directions of the text form. Reading drops the pieces it cannot use and keeps the
// rest in order, and writing puts a single space between numbers, so the text that comes back may
// be tidier than the one that went in.
TEST_F(Trading, CardListTextRoundTripsAndSkipsBadPieces) {
    struct Case {
        const char* mText;
        std::vector<int> mIds;
    } cases[] = {
        {"", {}}, {"1 3 39", {1, 3, 39}}, {"5", {5}},
        {"1  3", {1, 3}},            // an empty piece between two spaces
        {"x 3 -1 99 0 2147483648 39", {3, 39}}, // not a number, out of range, no deed, too large
        {" 1 ", {1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mText);
        // One bad piece does not spoil the list. In the long example the largest number is one
        // above the int maximum, and it is skipped like the others, leaving 3 and 39.
        const std::vector<Card*> cards = Game().RetrieveCardList(c.mText);
        EXPECT_EQ(Ids(cards), c.mIds);
        std::string expected;
        // The expected text is built from the ids and not copied from the input: "1  3" with two
        // spaces must come back as "1 3", and " 1 " as "1".
        for (int id : c.mIds) expected += (expected.empty() ? "" : " ") + std::to_string(id);
        EXPECT_EQ(GameManager::RetrieveSyntax(cards), expected);
    }
    // An empty list is written as empty text, which is why call texts without deeds have two
    // commas in a row.
    EXPECT_EQ(GameManager::RetrieveSyntax({}), "");
}

// Mortgaged deeds travel both ways in this trade, so two settlements are due. They are shown one
// after the other, and the device moves to the receiver of each.
TEST_F(Trading, ReceivedMortgagesAreSettledDeciderFirstInPassAndPlay) {
    Deed(1).SetCardState(Game::CardState::InMortgage);
    Deed(3).SetCardState(Game::CardState::InMortgage);
    Own(0, 6);
    Deed(6).SetCardState(Game::CardState::InMortgage);
    // Seat 0 offers deeds 1 and 6 to seat 1 for deed 3, with no money on either side. All three
    // are mortgaged.
    ASSERT_TRUE(Relay("OnLoadTrade,0,3,0,1,1 6,0"));
    ASSERT_TRUE(mKit.Click(kDecision + "AcceptButton"));
    // The decider (seat 1) received Old Kent Road and Kingfisher Way: mortgage values 27 and 45.
    ASSERT_TRUE(GetBoard().IsTradedMortgagesShowing());
    EXPECT_EQ(Game().GetLocalID(), 1);
    EXPECT_EQ(Text("BoardPage/Windows/TradedMortgages/NameTab/NameLabel"), "Player2");
    // The mortgage values come to 27 + 45 = 72, and the tenth due on them is 6, so redeeming both
    // costs 78.
    EXPECT_EQ(Text("BoardPage/Windows/TradedMortgages/RedeemAllButton/Label"), "REDEEM ALL MORTGAGED TILES: $78");
    // The tenth is cut to whole dollars for each deed before adding: 2.7 gives 2 and 4.5 gives 4,
    // together 6. Taking a tenth of the sum of 72 would give 7.
    EXPECT_EQ(Text("BoardPage/Windows/TradedMortgages/KeepMortgagedButton/Label"), "KEEP IT MORTGAGED: $6");
    ASSERT_TRUE(mKit.Click("BoardPage/Windows/TradedMortgages/RedeemAllButton"));
    EXPECT_EQ(Seat(1).mMoney, 1000 - 78);
    EXPECT_TRUE(Deed(1).IsCardInPlay());
    EXPECT_TRUE(Deed(6).IsCardInPlay());
    // The call carries the paying seat, the total and the deeds. The receiver is named in it, so
    // the text does not depend on whose turn it is.
    EXPECT_EQ(mCalls.back(), "OnRedeemAllMortgagedSites,1,78,1 6");
    // Then the initiator, for Tanners Lane (mortgage value 32).
    ASSERT_TRUE(GetBoard().IsTradedMortgagesShowing());
    EXPECT_EQ(Game().GetLocalID(), 0);
    // With a single deed the label switches to its singular form. The price is 32 plus a tenth cut
    // to 3, so 35.
    EXPECT_EQ(Text("BoardPage/Windows/TradedMortgages/RedeemAllButton/Label"), "REDEEM MORTGAGED TILE: $35");
    ASSERT_TRUE(mKit.Click("BoardPage/Windows/TradedMortgages/KeepMortgagedButton"));
    EXPECT_EQ(Seat(0).mMoney, 1000 - 3);
    // Keeping the mortgage costs the 3 and leaves the deed mortgaged, whereas redeeming brought
    // deeds 1 and 6 back into play.
    EXPECT_TRUE(Deed(3).IsCardInMortgage());
    EXPECT_EQ(mLogLines.back(), "Player1 decided to keep the Sites mortgaged and paid $3 to the Bank.");
    EXPECT_FALSE(GetBoard().IsTradedMortgagesShowing());
    EXPECT_EQ(Game().GetLocalID(), Game().GetActiveID()) << "play returns to the active seat";
}

// Covers both ends of a trade: offers that must not open, then answers that must not count.
// Refused calls still have to report completion, otherwise whoever waits for them would hang.
TEST_F(Trading, OffersAndAnswersThatDoNotFitTheMatchChangeNothing) {
    // Deed 6 belongs to seat 1 so that the offer "6 1" from seat 0 contains a deed seat 0 does not
    // own.
    Own(1, 6);
    // Malformed texts are not played at all; the others are played and refused.
    struct Offer {
        const char* mWhat;
        const char* mCall;
        // Tells the two kinds of refusal apart. Seat 9 makes the text unreadable and Relay returns
        // false; seat 4 is readable but has no player in this match of two, so the call is played,
        // completes and does nothing.
        bool mReads;
    } offers[] = {{"the same seat twice", "OnLoadTrade,0,,0,0,1,0", true},
                  {"a seat not in the match", "OnLoadTrade,0,,0,4,1,0", true},
                  {"a seat out of range", "OnLoadTrade,0,,0,9,1,0", false},
                  {"a negative amount", "OnLoadTrade,0,,-50,1,1,0", true},
                  {"someone else's deed", "OnLoadTrade,0,,10,1,6 1,0", true},
                  {"a deed named twice", "OnLoadTrade,0,,10,1,1 1,0", false}};
    for (const auto& c : offers) {
        SCOPED_TRACE(c.mWhat);
        if (c.mReads) {
            Completion done(c.mWhat);
            EXPECT_TRUE(Relay(c.mCall, done.Callback()));
            done.ExpectOnce();
        } else {
            EXPECT_FALSE(Relay(c.mCall));
        }
        EXPECT_FALSE(Shown("BoardPage/Windows/TradeDecision"));
        EXPECT_FALSE(Deed(1).IsCardInTrade());
        EXPECT_FALSE(Seat(0).mIsInTrade);
        // Without this check a refused offer could stay pending unseen and hold back later ones.
        EXPECT_FALSE(Game().OpenOffer().has_value());
    }
    // An answer counts only for the offer waiting for it, and only on its terms.
    auto accept = [&](int amount, const char* list) {
        Completion done(list);
        // Goes through the probe rather than the Accept button, because the window could only send
        // the terms of the offer it shows. No deed is requested and no money asked; only the sent
        // amount and the offered deeds vary.
        RulesProbe(Game()).OnAcceptTrade({}, amount, 0, Game().RetrieveCardList(list), 0, 1, done.Callback());
        done.ExpectOnce();
    };
    accept(10, "1");
    EXPECT_EQ(static_cast<int>(TileAt(1).mTileOwner), 0) << "no offer is open";
    EXPECT_EQ(Seat(0).mMoney, 1000);
    // Opens an offer in which seat 0 gives deed 1 and $10 to seat 1.
    ASSERT_TRUE(Relay("OnLoadTrade,0,,10,1,1,0"));
    ASSERT_TRUE(Game().OpenOffer().has_value());
    // First the amount is wrong, then the deed list. Each answer differs from the open offer in
    // one point, so both comparisons are exercised, and neither may use up the offer.
    accept(999, "1");
    accept(10, "1 6");
    EXPECT_EQ(static_cast<int>(TileAt(1).mTileOwner), 0) << "other terms than the offer's";
    EXPECT_TRUE(Deed(1).IsCardInTrade()) << "the offer still waits";
    // Only now do the terms match: the deed moves and seat 0 pays, 1000 - 10 = 990. Accepting
    // closes the offer, so the same answer sent again must not take another 10.
    accept(10, "1");
    EXPECT_EQ(static_cast<int>(TileAt(1).mTileOwner), 1);
    EXPECT_EQ(Seat(0).mMoney, 990);
    accept(10, "1");
    EXPECT_EQ(Seat(0).mMoney, 990) << "a second answer finds the offer gone";
}

// A trade is all or nothing: when a deed of it can no longer change hands, nothing does.
TEST_F(Trading, AnAcceptedTradeWhoseDeedCannotMoveMovesNothing) {
    struct Case {
        const char* mWhat;
        // Changes the match after the offer is open and before it is answered, which is the gap in
        // which a deed can stop being tradable.
        std::function<void()> mBreak;
    } cases[] = {
        {"a house went up on the offered deed's group", [&] { Build(1, 1); }},
        {"the requested deed went to another seat",
         [&] {
             Own(0, 3);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mWhat);
        // Each case needs a fresh match, since the house or the changed owner from the previous
        // one would remain. The new match has no deeds handed out, so the fixture's two are given
        // again.
        mApp.reset();
        StartPassAndPlay(2);
        Own(0, 1);
        Own(1, 3);
        // Seat 0 offers deed 1 and $100 for deed 3, so there is money as well as two deeds that
        // could move by mistake.
        ASSERT_TRUE(Relay("OnLoadTrade,0,3,100,1,1,0"));
        ASSERT_TRUE(Shown("BoardPage/Windows/TradeDecision"));
        c.mBreak();
        // Read after the change, because the second case has already given deed 3 to seat 0. What
        // counts is that the answer does not move it any further.
        const int owner3 = static_cast<int>(TileAt(3).mTileOwner);
        Completion done(c.mWhat);
        // These are exactly the terms of the open offer. The refusal must come from the state of
        // the deeds and not from mismatched terms.
        RulesProbe(Game()).OnAcceptTrade(Game().RetrieveCardList("3"), 100, 0, Game().RetrieveCardList("1"), 0, 1, done.Callback());
        done.ExpectOnce();
        EXPECT_EQ(Seat(0).mMoney, 1000);
        EXPECT_EQ(Seat(1).mMoney, 1000);
        EXPECT_EQ(static_cast<int>(TileAt(1).mTileOwner), 0);
        EXPECT_EQ(static_cast<int>(TileAt(3).mTileOwner), owner3);
        EXPECT_FALSE(Shown("BoardPage/Windows/TradeDecision"));
        EXPECT_FALSE(Shown("BoardPage/Windows/TradeOffer"));
        EXPECT_FALSE(Deed(1).IsCardInTrade());
        EXPECT_FALSE(Deed(3).IsCardInTrade());
        // A trade that falls through must release deeds and seats as a declined one does, or they
        // would stay locked out of later trades.
        EXPECT_FALSE(Seat(0).mIsInTrade || Seat(1).mIsInTrade);
        EXPECT_EQ(Game().GetLocalID(), 0) << "the device goes back to the seat whose turn it is";
    }
}

// Moving the partner arrow leaves behind what was asked of the old partner; the seat's own picks stay.
TEST_F(Trading, ChangingThePartnerDropsWhatWasAskedOfTheOldOne) {
    // The arrow needs a third seat to move to, so the fixture's match of two is replaced.
    mApp.reset();
    StartPassAndPlay(3);
    Own(0, 1);
    Own(1, 3);
    Own(2, 6);
    Compose();
    ASSERT_TRUE(Pick(1));
    ASSERT_TRUE(Pick(3));
    Ask(40);
    EXPECT_EQ(Text(kOffer + "Decider/CountLabel"), "OPPN. CARDS 1/1");
    ASSERT_TRUE(mKit.Click(kOffer + "RightArrow"));
    EXPECT_EQ(Text(kOffer + "Decider/NameLabel"), "Player3");
    // The new partner has one deed listed and none picked. A pick carried over from seat 1 would
    // show up in the first number.
    EXPECT_EQ(Text(kOffer + "Decider/CountLabel"), "OPPN. CARDS 0/1");
    EXPECT_EQ(Text(kOffer + "Initiator/CountLabel"), "YOUR CARDS 1/1");
    EXPECT_TRUE(Deed(1).outGoingTrade.IsActive()) << "the seat's own deed is still offered";
    EXPECT_FALSE(Deed(3).inComingTrade.IsActive());
    EXPECT_EQ(Text(kOffer + "AskField"), "");
    ASSERT_TRUE(Pick(6));
    // Ask had switched the money line to asking, so it is switched to sending before the amount is
    // typed.
    ASSERT_TRUE(mKit.Click(kOffer + "SendMoneyButton"));
    Send(25);
    ASSERT_TRUE(mKit.Click(kOffer + "OfferButton"));
    // The text shows that nothing of the old request is left: it names seat 2 and deed 6, sends 25
    // and asks 0, with no trace of deed 3 or the 40.
    EXPECT_EQ(mCalls.back(), "OnLoadTrade,0,6,25,2,1,0");
    ASSERT_TRUE(mKit.Click(kDecision + "AcceptButton"));
    EXPECT_EQ(static_cast<int>(TileAt(6).mTileOwner), 0);
    EXPECT_EQ(static_cast<int>(TileAt(3).mTileOwner), 1) << "the old partner keeps its deed";
    EXPECT_EQ(Seat(1).mMoney, 1000);
}

// Pass and play: the settlement of received mortgaged deeds is the receiver's, whoever presses
// and however long the window stays open.
TEST_F(Trading, ASettlementLeftOpenAcrossATurnChargesTheSeatThatReceived) {
    for (const bool redeem : {false, true}) {
        SCOPED_TRACE(redeem ? "redeem all" : "keep mortgaged");
        mApp.reset();
        StartPassAndPlay(3);
        Own(0, 1);
        Own(2, 6);
        Deed(1).SetCardState(Game::CardState::InMortgage);
        // Seat 0 gives its mortgaged deed 1 to seat 2 for deed 6, which is not mortgaged. Only
        // seat 2 has something to settle.
        ASSERT_TRUE(Relay("OnLoadTrade,0,6,0,2,1,0"));
        ASSERT_TRUE(mKit.Click(kDecision + "AcceptButton"));
        ASSERT_TRUE(GetBoard().IsTradedMortgagesShowing());
        EXPECT_TRUE(Deed(1).IsCardInTrade()) << "out of play until settled";
        // The device's seat ends the turn with the window still open.
        RulesProbe(Game()).OnEndTurn(false, false, {});
        // Seat 1 took no part in the trade but now has both the turn and the device. Charging the
        // active or the local seat instead of the receiver would therefore show up in its money.
        ASSERT_EQ(Game().GetActiveID(), 1);
        EXPECT_EQ(Game().GetLocalID(), 1);
        ASSERT_TRUE(GetBoard().IsTradedMortgagesShowing());
        // Trading stays closed while a settlement is open, and the button's label gives the
        // reason. Both must return to normal afterwards.
        EXPECT_FALSE(mKit.CanClick(mKit.Find("BoardPage/Options/Trade")));
        EXPECT_EQ(Text("BoardPage/Options/Trade/Label"), "SETTLE FIRST");
        const Property& p = Game().GetProperty(1);
        // Uses the same rounding as the game: a tenth of the mortgage value, cut to whole dollars,
        // so 27 gives 2. Redeeming takes the property's own redeem value.
        const int price = redeem ? p.mRedeemValue : static_cast<int>(static_cast<float>(p.mMortgageValue) * 0.1f);
        ASSERT_TRUE(mKit.Click(std::string("BoardPage/Windows/TradedMortgages/") + (redeem ? "RedeemAllButton" : "KeepMortgagedButton")));
        EXPECT_EQ(Seat(2).mMoney, 1000 - price);
        EXPECT_EQ(Seat(1).mMoney, 1000) << "the seat whose turn it is pays nothing";
        EXPECT_EQ(Deed(1).IsCardInMortgage(), !redeem);
        // Either choice ends the deed's time out of play; they differ only in whether the mortgage
        // remains.
        EXPECT_FALSE(Deed(1).IsCardInTrade());
        EXPECT_FALSE(GetBoard().IsTradedMortgagesShowing());
        EXPECT_EQ(Game().GetLocalID(), 1) << "the device stays with the seat whose turn it is";
        EXPECT_EQ(Text("BoardPage/Options/Trade/Label"), "TRADE");
        EXPECT_TRUE(mKit.CanClick(mKit.Find("BoardPage/Options/Trade")));
    }
}

// Offers to computer seats, back to back within their two seconds of thought: one offer at a time
// in a match, each with exactly one answer.
class TradingWithComputers : public Trading {
protected:
    // Replaces the base set-up without calling it, since the match must have computer seats. Seat
    // 0 is the person. Seat 1 gets two deeds so that a second offer can ask it for a different
    // one.
    void SetUp() override {
        StartSingleplayer(3);
        Own(0, 1);
        Own(1, 3);
        Own(1, 9);
        Own(2, 6);
    }
    // Matches from the start of the text. Callers include the comma after the call name, so a
    // longer name with the same beginning is not counted.
    int Count(const char* prefix) {
        return static_cast<int>(std::count_if(mCalls.begin(), mCalls.end(), [prefix](const std::string& c) { return c.rfind(prefix, 0) == 0; }));
    }
};

TEST_F(TradingWithComputers, AnOfferWaitingForItsAnswerHoldsBackTheNext) {
    struct Case {
        const char* mWhat;
        // Describes the second offer only. The first one always goes to seat 1 and is chosen
        // further down from this value.
        int mSecondDecider;
        std::vector<int> mSecondRequested, mSecondOffered;
        int mSecondAsked;
    } cases[] = {
        {"the same deed to another computer", 2, {}, {1}, 1},
        {"a second offer to the same computer", 1, {9}, {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mWhat);
        // Clearing the calls matters as much as the new match: the answers are counted over the
        // whole list, so those of the previous case would be included.
        mApp.reset();
        mCalls.clear();
        SetUp();
        // The person's own deed for a coin, or money for the computer's deed: both very good deals.
        Compose();
        if (c.mSecondDecider == 2) {
            ASSERT_TRUE(Pick(1));
            Ask(1);
        } else {
            ASSERT_TRUE(Pick(3));
            Send(200);
        }
        ASSERT_TRUE(mKit.Click(kOffer + "OfferButton"));
        EXPECT_FALSE(mKit.CanClick(mKit.Find("BoardPage/Options/Trade"))) << "no second offer while the first waits";
        EXPECT_EQ(Text("BoardPage/Options/Trade/Label"), "OFFER SENT");
        auto deeds = [this](const std::vector<int>& ids) {
            std::vector<Card*> out;
            for (int id : ids) out.push_back(&Deed(id));
            return out;
        };
        // Calls the rules directly, because the button that would open the window is disabled at
        // this point. The rules have to hold the offer back on their own.
        Game().OfferTrade(0, deeds(c.mSecondRequested), c.mSecondDecider == 1 ? 100 : 0, c.mSecondDecider, deeds(c.mSecondOffered),
                          c.mSecondAsked);
        // Long enough for the two seconds of thought to pass, so a wrongly accepted second offer
        // would be answered by now as well.
        Tick(2.5);
        EXPECT_EQ(Count("OnAcceptTrade,") + Count("OnDeclineTrade,"), 1) << "one answer";
        EXPECT_EQ(Count("OnAcceptTrade,"), 1);
        if (c.mSecondDecider == 2) {
            // 1000 + 1. Selling the same deed to both computers would have brought 1002.
            EXPECT_EQ(Seat(0).mMoney, 1001) << "paid once for one deed";
            EXPECT_EQ(static_cast<int>(TileAt(1).mTileOwner), 1);
            EXPECT_EQ(Seat(2).mMoney, 1000);
        } else {
            // Only the $200 for deed 3 was paid. Had the second offer gone through, another 100
            // would be gone and deed 9 would have changed hands.
            EXPECT_EQ(Seat(0).mMoney, 800);
            EXPECT_EQ(static_cast<int>(TileAt(3).mTileOwner), 0);
            EXPECT_EQ(static_cast<int>(TileAt(9).mTileOwner), 1);
        }
        // Includes deeds and seats that appear only in the second offer, since holding it back
        // must not leave marks on them.
        for (int id : {1, 3, 6, 9}) EXPECT_FALSE(Deed(id).IsCardInTrade()) << "deed " << id << " is free again";
        for (int seat = 0; seat < 3; ++seat) EXPECT_FALSE(Seat(seat).mIsInTrade);
        EXPECT_FALSE(Game().OpenOffer().has_value());
        EXPECT_TRUE(mKit.CanClick(mKit.Find("BoardPage/Options/Trade")));
        EXPECT_EQ(Text("BoardPage/Options/Trade/Label"), "TRADE");
    }
}

} // namespace

namespace {

// Compares the name on the board tile with the property's name without opening any window first.
TEST_F(Trading, UtilityDeedsShowTheirNamesInTheWindowsToo) {
    int utilities = 0;
    for (int id = 0; id < 40; ++id) {
        const auto type = Game().GetProperty(id).mType;
        if (!Game::IsUtility(type)) continue;
        ++utilities;
        SCOPED_TRACE(id);
        EXPECT_FALSE(Game().GetProperty(id).mName.empty());
        EXPECT_EQ(mKit.Text(Deed(id).tileName.Id()), Game().GetProperty(id).mName) << "named before any preview";
    }
    // Guards the loop itself: if no tile counted as a utility, the checks above would be skipped
    // and the test would pass without testing anything.
    EXPECT_EQ(utilities, 2);
}

} // namespace
