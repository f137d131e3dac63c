// Fortune and Treasury: every card's effect, the two-second draw, the pay-or-draw-a-fortune
// choice, refills and held jail cards, the deck order between devices, and bad deck resources.
#include "Completion.h"
#include "MatchFixture.h"

#include "rules/Card.h"
#include "rules/CardManager.h"
#include "rules/DeckDefinition.h"
#include "rules/MovementManager.h"

#include <algorithm>
#include <numeric>
#include <optional>

using namespace Quarn::Vexil::Tollaro;

namespace {

using T = Game::TileTypes;

// Draws known cards and checks what they do to money, places, log lines and piles. A test puts a
// chosen card on top of a deck and then either calls Draw, which applies the card at once, or goes
// through OnMovementComplete, which shows the card and draws it two seconds later. A card with a
// follow-up completes through its callback after the move or when the choice is offered; the
// others leave completion to the caller. The tests with tables build a new match for each case,
// because a drawn card changes the decks and the seats.
class Decks : public MatchFixture {
protected:
    // Sets the piece's own tile number and its place on the board without a move. A test that
    // wants the landing calls OnMovementComplete itself afterwards.
    void Place(int seat, int tile) {
        PieceOf(seat).SetTileID(tile);
        GetBoard().PlacePiece(PieceOf(seat), tile, false);
    }
    // Looks for the complete line, markup included, from entry `from` on, which must not lie past
    // the end of the log.
    bool Logged(const std::string& line, std::size_t from = 0) {
        return std::find(mLogLines.begin() + static_cast<std::ptrdiff_t>(from), mLogLines.end(), line) != mLogLines.end();
    }
    // Returns after a tenth of a second if nothing moves. That extra time lets the steps that
    // follow the end of a move run before the test looks.
    void WaitForMoves() {
        RunUntil([&] { return !Game().mMovement->IsMoving(); });
        Tick(0.1);
    }
    // Draws the top card of a deck for seat 0 as the landing's draw does, after its two seconds.
    bool Draw(T deck, int& callbacks) {
        // The counter is held by reference and may be raised long after Draw has returned, so it
        // must live until the moves are over. The result is true when the card has a follow-up
        // that will run the callback, and false when the caller has to complete the draw itself.
        auto count = [&callbacks] { ++callbacks; };
        return deck == T::Fortune ? Cards().OnFortuneDraw(PieceOf(0), count) : Cards().OnTreasuryDraw(PieceOf(0), count);
    }
};

// One row for each card: where the drawer stands, where it ends up and what the card says and
// pays.
struct CardCase {
    T mDeck;
    int mId;
    int mStart;
    int mTile;
    // Fortune 5 leads from 36 on to 24, over Go, and so gives 200; Fortune 12 leads from 36 to 39
    // and gives nothing. Treasury 14 goes backwards from 32 to 1 and earns no salary.
    int mMoney; // change of the drawer's money, salary included
    // Null for a card that writes no line of its own when it is drawn.
    const char* mLog;
    // The expected result of the draw: true for moves, jail and the choice.
    bool mContinues;
};

// Fortune from tile 36 (three squares before Go), Treasury from tile 32.
const CardCase kCards[] = {
    {T::Fortune, 0, 36, 0, 200, "<b>Player1 rode a tailwind to GO.", true},
    {T::Fortune, 1, 36, 15, 200, "<b>Player1 took the train to MILLBROOK STATION.", true},
    {T::Fortune, 2, 36, 36, 50, "<b>Player1 collected $50 from the bank's rounding.", false},
    {T::Fortune, 3, 36, 36, 0, "<b>Player1 paid $0 for the potholes outside their buildings.", false},
    {T::Fortune, 4, 36, 36, 0, "<b>Player1 paid $0 to mend leaking roofs.", false},
    {T::Fortune, 5, 36, 24, 200, "<b>Player1 visited a friend at CRIMSON SQUARE.", true},
    {T::Fortune, 6, 36, 36, 100, "<b>Player1 won the calendar photo contest, \nwith a prize of $100.", false},
    {T::Fortune, 7, 36, 33, 0, "<b>Player1 went back three squares.", true},
    {T::Fortune, 8, 36, 10, 0, "<b>Player1 was taken to JAIL for painting the statue.", true},
    {T::Fortune, 9, 36, 36, -15, "<b>Player1 paid a parking ticket of $15.", false},
    {T::Fortune, 10, 36, 36, 0, "<b>Player1 got a JAIL PASS.", false},
    {T::Fortune, 11, 36, 36, -150, "<b>Player1 paid course fees of $150.", false},
    {T::Fortune, 12, 36, 39, 0, "<b>Player1 walked over to COBALT RISE.", true},
    {T::Fortune, 13, 36, 36, 150, "<b>Player1 collected $150 from a lease paid off early.", false},
    {T::Fortune, 14, 36, 36, -20, "<b>Player1 was fined $20 for cycling without lights.", false},
    {T::Fortune, 15, 36, 11, 200, "<b>Player1 went to market at PEONY MEWS.", true},
    {T::Treasury, 0, 32, 32, 200, "<b>Player1 collected $200 thanks to a glitch at the bank.", false},
    {T::Treasury, 1, 32, 32, 10, "<b>Player1 collected $10 from each player for their birthday.", false},
    {T::Treasury, 2, 32, 32, 0, nullptr, true}, // logged on landing; the choice follows
    {T::Treasury, 3, 32, 32, 10, "<b>Player1 won $10 at the harvest show.", false},
    {T::Treasury, 4, 32, 0, 200, "<b>Player1 hurried on to GO.", true},
    {T::Treasury, 5, 32, 32, -50, "<b>Player1 paid $50 for home cover.", false},
    {T::Treasury, 6, 32, 32, -100, "<b>Player1 paid the clinic $100.", false},
    {T::Treasury, 7, 32, 32, -50, "<b>Player1 paid the dentist $50.", false},
    {T::Treasury, 8, 32, 32, 100, "<b>Player1 inherited $100 from a pen friend.", false},
    {T::Treasury, 9, 32, 32, 50, "<b>Player1 collected $50 for their honey.", false},
    {T::Treasury, 10, 32, 32, 25, "<b>Player1 collected interest of $25.", false},
    {T::Treasury, 11, 32, 32, 0, "<b>Player1 got a JAIL PASS.", false},
    {T::Treasury, 12, 32, 32, 20, "<b>Player1 got a levy refund of $20.", false},
    {T::Treasury, 13, 32, 10, 0, "<b>Player1 was sent to JAIL by the judge.", true},
    {T::Treasury, 14, 32, 1, 0, "<b>Player1 went back to BRAMBLE ROAD for their keys.", true},
    {T::Treasury, 15, 32, 32, 100, "<b>Player1 collected $100 from their pension plan.", false},
};

TEST_F(Decks, EveryCardOfBothDecksHasItsEffect) {
    for (const CardCase& c : kCards) {
        SCOPED_TRACE(std::string(c.mDeck == T::Fortune ? "Fortune " : "Treasury ") + std::to_string(c.mId));
        // A match for each card: money, jail and the piles must not carry over from the one
        // before.
        mApp.reset();
        mLogLines.clear();
        StartPassAndPlay(2);
        Place(0, c.mStart);
        PutOnTop(c.mDeck, c.mId);
        // Taken after the set-up, so that the entry at this position is the first one the draw
        // writes.
        const std::size_t before = mLogLines.size();
        int callbacks = 0;
        const bool continues = Draw(c.mDeck, callbacks);
        EXPECT_EQ(continues, c.mContinues);
        // Money and tile are final only when the piece has arrived, since a salary may be paid on
        // the way.
        WaitForMoves();
        EXPECT_EQ(PieceOf(0).GetTileID(), c.mTile);
        EXPECT_EQ(Seat(0).mMoney, 1000 + c.mMoney);
        // The callback goes with a follow-up (a move, jail, the choice); otherwise the draw's own
        // completion of the move carries it.
        EXPECT_EQ(callbacks, c.mContinues ? 1 : 0);
        if (c.mLog) {
            ASSERT_GT(mLogLines.size(), before);
            EXPECT_EQ(mLogLines[before], c.mLog) << "the card's own line comes first";
        } else {
            EXPECT_EQ(mLogLines.size(), before);
        }
        const std::vector<int> deck = CardManager::Ids(c.mDeck == T::Fortune ? Cards().mFortuneCards : Cards().mTreasuryCards);
        EXPECT_EQ(std::count(deck.begin(), deck.end(), c.mId), 0) << "a drawn card has left the deck";
    }
}

TEST_F(Decks, CardSideEffects) {
    StartPassAndPlay(2);
    // Draw needs a counter, but this test does not look at it; completion is checked in other
    // tests.
    int callbacks = 0;
    // Jail cards are kept by the drawer, not put on the used pile.
    PutOnTop(T::Fortune, 10);
    Draw(T::Fortune, callbacks);
    EXPECT_TRUE(Seat(0).mHasGetOutOfJailFortuneCard);
    // Holding the card is recorded twice, on the seat and on the card itself, and both must agree.
    EXPECT_TRUE(Cards().mGetOutOfJailFortuneCard->mIsPlayerOwned);
    EXPECT_TRUE(Cards().mUsedFortuneCards.empty());
    PutOnTop(T::Treasury, 11);
    Draw(T::Treasury, callbacks);
    EXPECT_TRUE(Seat(0).mHasGetOutOfJailTreasuryCard);
    EXPECT_TRUE(Cards().mUsedTreasuryCards.empty());
    // Jail by a card.
    PutOnTop(T::Treasury, 13);
    Draw(T::Treasury, callbacks);
    EXPECT_TRUE(Seat(0).mIsInJail);
    // The piece must reach the jail before the next card is drawn, or two follow-ups would
    // overlap.
    WaitForMoves();
    // The birthday money comes from the other seat.
    PutOnTop(T::Treasury, 1);
    Draw(T::Treasury, callbacks);
    EXPECT_EQ(Seat(1).mMoney, 990);
    // Money cards that move nothing put the card on the used pile.
    PutOnTop(T::Fortune, 2);
    Draw(T::Fortune, callbacks);
    // Card 2 is alone on the pile, which also shows that the jail card drawn earlier never got
    // there.
    EXPECT_EQ(CardManager::Ids(Cards().mUsedFortuneCards), std::vector<int>{2});
}

TEST_F(Decks, BirthdayMoneyComesFromEverySeatStillPlaying) {
    StartPassAndPlay(4);
    // A seat that is out neither pays nor counts: two seats give 10 each, so the drawer gets 20
    // and not 30.
    Seat(2).mIsBankrupt = true;
    PutOnTop(T::Treasury, 1);
    int callbacks = 0;
    Draw(T::Treasury, callbacks);
    EXPECT_EQ(Seat(0).mMoney, 1020);
    EXPECT_EQ(Seat(1).mMoney, 990);
    EXPECT_EQ(Seat(2).mMoney, 1000);
    EXPECT_EQ(Seat(3).mMoney, 990);
    EXPECT_EQ(mKit.Text(mKit.Find("BoardPage/SeatTabs/Seat0/MoneyLabel")), "$1020") << "set without counting";
}

TEST_F(Decks, RepairsChargeHousesAndHotelsSeparately) {
    // The third case has no buildings at all and must charge exactly 0.
    struct Case {
        int mId;
        int mHouses; // on sites without a hotel
        int mHotels;
        int mCharge;
    } cases[] = {{3, 5, 2, 430}, {4, 3, 1, 175}, {3, 0, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mId);
        mApp.reset();
        StartPassAndPlay(2);
        // Cyan and Pink: six sites to build on.
        const int sites[] = {6, 7, 9, 11, 12, 14};
        // In the first case sites 6 and 7 get the two hotels, site 9 gets four houses and site 11
        // the fifth; 12 and 14 stay empty.
        int houses = c.mHouses, hotels = c.mHotels;
        for (int s : sites) {
            Own(0, s);
            if (hotels > 0) {
                // A hotel stands on a site that counts four houses. The charge is for the hotel
                // only, so these four must not be added to the houses.
                Build(s, 4, true);
                --hotels;
            } else {
                // A site takes four houses at most; what is left goes on to the next site.
                const int h = std::min(houses, 4);
                Build(s, h);
                houses -= h;
            }
        }
        PutOnTop(T::Fortune, c.mId);
        int callbacks = 0;
        Draw(T::Fortune, callbacks);
        EXPECT_EQ(Seat(0).mMoney, 1000 - c.mCharge);
    }
}

// 2 - 3 is -1, which has to wrap round to tile 39. The piece crosses Go, but backwards, so the
// money stays at 1000.
TEST_F(Decks, GoingBackThreeSquaresOverGoPaysNoSalary) {
    StartPassAndPlay(2);
    Place(0, 2);
    PutOnTop(T::Fortune, 7);
    int callbacks = 0;
    Draw(T::Fortune, callbacks);
    WaitForMoves();
    EXPECT_EQ(PieceOf(0).GetTileID(), 39);
    EXPECT_EQ(Seat(0).mMoney, 1000);
    // The card moves the piece, so the callback belongs to the move and runs once when it ends.
    EXPECT_EQ(callbacks, 1);
}

TEST_F(Decks, LandingShowsTheTopCardAndDrawsItTwoSecondsLater) {
    StartPassAndPlay(2);
    PutOnTop(T::Treasury, 0);
    // Kept before the landing, because after the draw the front of the deck is another card.
    Card* top = Cards().mTreasuryCards.front();
    Place(0, 32);
    Completion done("landing on Treasury");
    // Acts as if a move had just ended on Treasury, which starts the show and the two-second wait.
    Game().OnMovementComplete(PieceOf(0), false, done.Callback());
    EXPECT_EQ(mLogLines.back(), "Player1 drew a TREASURY card.");
    EXPECT_TRUE(mKit.IsActive(mKit.Find("BoardPage/CardPanels/Treasury")));
    EXPECT_EQ(top->tileObject.Parent().Id(), mKit.Find("BoardPage/CardPanels/Treasury/CardHolder"));
    EXPECT_EQ(mKit.LocalScale(top->tileObject.Id()), (platform::ui::Vec3{2, 2, 2}));
    EXPECT_TRUE(Game().mIsDrawingCard);
    // Just short of two seconds: the card is on show, but nothing has been paid and the landing is
    // not complete. The next tick passes the mark at 2.1.
    Tick(1.9);
    EXPECT_EQ(Seat(0).mMoney, 1000);
    EXPECT_EQ(done.Count(), 0);
    Tick(0.2);
    EXPECT_EQ(Seat(0).mMoney, 1200);
    EXPECT_FALSE(Game().mIsDrawingCard);
    done.ExpectOnce();
    EXPECT_EQ(mLogLines.back(), "<b>Player1 collected $200 thanks to a glitch at the bank.");
}

TEST_F(Decks, EveryKindOfDrawCompletesItsLandingExactlyOnce) {
    // The cases take the ways a draw can end: plain money, a move forward, jail, three squares
    // back, the choice and a move to a fixed square.
    struct Case {
        T mDeck;
        int mId;
        int mStart;
    } cases[] = {{T::Fortune, 2, 36}, {T::Fortune, 0, 36}, {T::Fortune, 8, 36}, {T::Fortune, 7, 8}, {T::Treasury, 2, 18},
                 {T::Treasury, 14, 18}, {T::Treasury, 10, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.mDeck)) + "/" + std::to_string(c.mId));
        mApp.reset();
        StartPassAndPlay(2);
        PutOnTop(c.mDeck, c.mId);
        Place(0, c.mStart);
        Completion done("landing");
        Game().OnMovementComplete(PieceOf(0), false, done.Callback());
        // Stops at the first completion. The three seconds after it give a second, wrong one time
        // to show up.
        RunUntil([&] { return done.Count() > 0; });
        Tick(3);
        done.ExpectOnce();
        EXPECT_FALSE(Game().mIsDrawingCard) << "nothing is left waiting for the draw";
    }
}

TEST_F(Decks, PayTheFineOrDrawFortune) {
    const std::string w = "BoardPage/Windows/PayOrFortune/";
    // With 500 both ways are open. With 9 the fine of 10 cannot be paid, so drawing is the only
    // way left.
    struct Case {
        int mMoney;
        bool mPay;
    } cases[] = {{500, true}, {500, false}, {9, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.mMoney) + (c.mPay ? " pays" : " draws a Fortune card"));
        mApp.reset();
        mLogLines.clear();
        mCalls.clear();
        StartPassAndPlay(2);
        Seat(0).mMoney = c.mMoney;
        PutOnTop(T::Treasury, 2);
        // A card that moves nothing, so that the money alone shows that it was drawn: 9 becomes
        // 159.
        PutOnTop(T::Fortune, 13); // receive 150
        // Kept now, as the card leaves the deck before the window shows it.
        Card* card = Cards().mTreasuryCards.front();
        // Three squares before Treasury at 18, so that the roll of 1 and 2 makes a real landing
        // within a turn.
        Place(0, 15);
        ASSERT_TRUE(Roll(1, 2)); // to 18, Treasury
        RunUntil([&] { return ChoiceShown(); });
        EXPECT_TRUE(Logged("<b>Player1 must pay a $10 FINE or draw a FORTUNE card."));
        EXPECT_EQ(card->tileObject.Parent().Id(), mKit.Find(w + "CardHolder"));
        EXPECT_EQ(mKit.LocalScale(card->tileObject.Id()), (platform::ui::Vec3{2, 2, 2}));
        EXPECT_EQ(mKit.CanClick(mKit.Find(w + "PayFineButton")), c.mMoney >= 10);
        EXPECT_EQ(mKit.Text(mKit.Find(w + "PayFineButton/Label")), "PAY $10") << "the button says what it costs";
        EXPECT_TRUE(mKit.CanClick(mKit.Find(w + "DrawFortuneButton")));
        // The turn must stay open until the choice is made, or the player could pass on without
        // paying.
        EXPECT_FALSE(DoneShown());
        if (c.mPay) {
            ASSERT_TRUE(mKit.Click(w + "PayFineButton"));
            EXPECT_EQ(Seat(0).mMoney, c.mMoney - 10);
            EXPECT_EQ(mLogLines.back(), "Player1 chose to pay the $10 FINE.");
            EXPECT_EQ(mCalls.back(), "OnPayTreasuryFine,0");
        } else {
            ASSERT_TRUE(mKit.Click(w + "DrawFortuneButton"));
            EXPECT_EQ(mLogLines.back(), "Player1 drew a FORTUNE card instead.");
            EXPECT_EQ(mCalls.back(), "OnDrawFortune,0");
            EXPECT_TRUE(mKit.IsActive(mKit.Find("BoardPage/CardPanels/Fortune")));
            // The Fortune card drawn instead has its own two seconds on show before it pays.
            Tick(2.1);
            EXPECT_EQ(Seat(0).mMoney, c.mMoney + 150);
        }
        EXPECT_FALSE(ChoiceShown());
        EXPECT_TRUE(DoneShown());
    }
}

TEST_F(Decks, DrawingFortuneThatMovesCompletesWithTheMove) {
    StartPassAndPlay(2);
    PutOnTop(T::Treasury, 2);
    PutOnTop(T::Fortune, 0);
    Place(0, 18);
    Completion landing("landing");
    Game().OnMovementComplete(PieceOf(0), false, landing.Callback());
    RunUntil([&] { return landing.Count() > 0; });
    // The landing is complete as soon as the choice is offered. What the player chooses is a call
    // of its own with its own callback.
    landing.ExpectOnce();
    Completion fortune("OnDrawFortune");
    Game().Dispatch(Calls::OnDrawFortune{0}, fortune.Callback());
    // The card is drawn at two seconds and sends the piece from 18 to Go. The call must not
    // complete yet, or the turn could go on while the piece is moving.
    Tick(2.05);
    EXPECT_EQ(fortune.Count(), 0) << "the move to Go is still under way";
    RunUntil([&] { return fortune.Count() > 0; });
    fortune.ExpectOnce();
    EXPECT_EQ(PieceOf(0).GetTileID(), 0);
    EXPECT_EQ(Seat(0).mMoney, 1200);
}

TEST_F(Decks, DecksRefillInDrawnOrderAndAHeldJailCardStaysOut) {
    StartPassAndPlay(2);
    std::vector<int> drawn;
    int callbacks = 0;
    // Draws one card from the same start each time. The jail card would leave the seat in jail, so
    // that is undone first, and the number is noted before the draw because the front changes with
    // it.
    auto drawOne = [&] {
        Seat(0).mIsInJail = false;
        Place(0, 36);
        drawn.push_back(Cards().mFortuneCards.front()->mCardID);
        Draw(T::Fortune, callbacks);
        WaitForMoves();
    };
    for (int i = 0; i < 16; ++i) drawOne();
    // The last draw leaves the deck empty; it is not refilled until it is needed again or the
    // refill is called.
    EXPECT_TRUE(Cards().mFortuneCards.empty());
    std::vector<int> sorted = drawn;
    std::sort(sorted.begin(), sorted.end());
    std::vector<int> all(16);
    std::iota(all.begin(), all.end(), 0);
    // Sorted, sixteen draws must be exactly 0 to 15, so no card came twice or went missing.
    EXPECT_EQ(sorted, all) << "every card once";
    ASSERT_TRUE(Seat(0).mHasGetOutOfJailFortuneCard);

    std::vector<int> expected = drawn;
    // Card 10 is held by seat 0 and not on the used pile, so fifteen cards can come back.
    std::erase(expected, 10);
    Cards().RefillFortuneCards();
    EXPECT_EQ(CardManager::Ids(Cards().mFortuneCards), expected) << "refilled in the order drawn, the held card left out";

    // While the card is held the deck cycles through fifteen.
    drawn.clear();
    for (int i = 0; i < 15; ++i) drawOne();
    // A refill does not shuffle: the second round repeats the order of the first without the held
    // card.
    EXPECT_EQ(drawn, expected);
    EXPECT_EQ(Cards().mFortuneCards.size(), 0u);
    EXPECT_EQ(Cards().mUsedFortuneCards.size(), 15u);
}

TEST_F(Decks, BothDecksAreShuffledPermutationsAtTheStart) {
    StartPassAndPlay(2);
    for (const auto* deck : {&Cards().mFortuneCards, &Cards().mTreasuryCards}) {
        std::vector<int> ids = CardManager::Ids(*deck);
        ASSERT_EQ(ids.size(), 16u);
        std::vector<int> sorted = ids;
        std::sort(sorted.begin(), sorted.end());
        // The order is random and cannot be checked directly. Sorted, each place must hold its own
        // number, so nothing is missing or doubled.
        for (int i = 0; i < 16; ++i) EXPECT_EQ(sorted[static_cast<std::size_t>(i)], i);
    }
    // The manager finds the two jail cards by their fixed numbers, 10 and 11, wherever the shuffle
    // has put them.
    EXPECT_EQ(Cards().mGetOutOfJailFortuneCard->mCardID, 10);
    EXPECT_EQ(Cards().mGetOutOfJailTreasuryCard->mCardID, 11);
    EXPECT_EQ(mKit.TemplateOf(Cards().mFortuneCards.front()->tileObject.Id()), "FortuneCardTemplate");
    EXPECT_EQ(Cards().mGetOutOfJailFortuneCard->tileObject.Name(), "Fortune10");
    EXPECT_EQ(mKit.Text(Cards().mGetOutOfJailTreasuryCard->tileName.Id()),
              "JAIL PASS. Keep this card and hand it in to walk out of JAIL.");
}

TEST_F(Decks, AnotherDeviceAdoptsTheMastersDeckOrder) {
    StartPassAndPlay(2);
    const CardManager::ShuffleLists sent = Cards().SendShuffleListsSyntax();
    EXPECT_EQ(sent.mFortune, CardManager::Ids(Cards().mFortuneCards));
    EXPECT_EQ(sent.mTreasury, CardManager::Ids(Cards().mTreasuryCards));

    std::vector<int> reversed(16);
    // Filling from the back gives 15 down to 0, an order that a shuffle is very unlikely to have
    // made already.
    std::iota(reversed.rbegin(), reversed.rend(), 0);
    // The Treasury list comes first and the Fortune list second, as the checks below show.
    // Swapping them would compile, since both are lists of numbers.
    Cards().SendShuffleLists(reversed, {3, 1, 2});
    EXPECT_EQ(CardManager::Ids(Cards().mTreasuryCards), reversed);
    const std::vector<int> fortune = CardManager::Ids(Cards().mFortuneCards);
    // The named cards move to the front in the order given. The deck keeps its sixteen cards, so
    // the rest are only moved about and none is lost.
    EXPECT_EQ(std::vector<int>(fortune.begin(), fortune.begin() + 3), (std::vector<int>{3, 1, 2}));
    EXPECT_EQ(fortune.size(), 16u) << "positions the list does not cover keep their cards";

    // Lists naming a card twice or one that is not there would lose cards: refused.
    const std::vector<int> before = CardManager::Ids(Cards().mFortuneCards);
    // 5 appears twice in the first list, and 16 is past the last card, 15. Neither deck may
    // change, not even in part.
    Cards().SendShuffleLists({5, 5}, {16});
    EXPECT_EQ(CardManager::Ids(Cards().mFortuneCards), before);
    EXPECT_EQ(CardManager::Ids(Cards().mTreasuryCards), reversed);
}

class BadDecks : public MatchFixture {};

TEST_F(BadDecks, ADeckThatIsMissingOrNotSixteenCardsStartsNoMatchAndSaysWhy) {
    // Writes a deck with `count` cards under the list name `root`. The default of -1 matches no
    // card, so every card gets its text; with 3, card 3 has only a "Text" entry, which does not
    // count as a description.
    auto deck = [](const char* root, int count, int withoutDescription = -1) {
        std::string text = std::string("{\"") + root + "\":[";
        for (int k = 0; k < count; ++k) {
            text += k == withoutDescription ? "{\"Text\":\"x\"}" : "{\"Description\":\"card " + std::to_string(k) + "\"}";
            if (k + 1 < count) text += ",";
        }
        return text + "]}";
    };
    struct Case {
        const char* mResource;
        // No value stands for a resource that is not there at all.
        std::optional<std::string> mText;
        const char* mExpected;
    } cases[] = {
        {"Tollaro_Fortune", std::nullopt, "deck resource \"Tollaro_Fortune\" is missing or unreadable"},
        {"Tollaro_Treasury", std::nullopt, "deck resource \"Tollaro_Treasury\" is missing or unreadable"},
        {"Tollaro_Fortune", deck("FortuneCards", 15), "deck resource \"Tollaro_Fortune\" has 15 cards, a deck has 16"},
        {"Tollaro_Treasury", deck("TreasuryCards", 17), "deck resource \"Tollaro_Treasury\" has 17 cards"},
        {"Tollaro_Fortune", deck("TreasuryCards", 16), "deck resource \"Tollaro_Fortune\" has no \"FortuneCards\" list"},
        {"Tollaro_Fortune", deck("FortuneCards", 16, 3), "deck resource \"Tollaro_Fortune\", card 3 has no \"Description\" text"},
        {"Tollaro_Treasury", std::string("{\"TreasuryCards\": [ {\"Description\": 7 "), "is not readable"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mExpected);
        mApp.reset();
        // Goes back to the shipped files before each case, so that exactly one deck is bad and the
        // message can only be about that one.
        mResources = platform::MemoryResources(&mFiles);
        if (c.mText) {
            mResources.Set(c.mResource, *c.mText);
        } else {
            mResources.Remove(c.mResource);
        }
        ExpectNoMatchStarts(c.mExpected);
    }

    // Mended, the same scene starts a clean match.
    mResources = platform::MemoryResources(&mFiles);
    // The app of the last failed start is kept on purpose: the player must be able to try again
    // without a restart.
    ASSERT_TRUE(mKit.Click("Title/PassAndPlayButton"));
    ASSERT_TRUE(mKit.Click("SelectPlayer/PlayButton"));
    ASSERT_TRUE(Game().SetUpError().empty()) << Game().SetUpError();
    EXPECT_EQ(Game().NumberOfTiles(), 40);
    EXPECT_EQ(Cards().mFortuneCards.size(), 16u);
    // Pieces left behind by the failed start would make this more than two.
    EXPECT_EQ(mKit.ChildCount(TileAt(0).mTileContents.Id()), 2) << "one piece per seat";
}

TEST(DeckDefinitionTexts, TheShippedDecksHaveSixteenCardsEach) {
    platform::FileResources files(platform::FileResources::DefaultDirectory());
    for (const char* name : {"Tollaro_Fortune", "Dravik_Fortune", "Tollaro_Treasury", "Dravik_Treasury"}) {
        auto text = files.LoadText(name);
        ASSERT_TRUE(text) << name;
        // The name of the list inside the file depends on the kind of deck and not on the skin, so
        // both skins are read with the same two list names.
        const bool fortune = std::string(name).find("Fortune") != std::string::npos;
        DeckDefinition def = ParseDeckDefinition(*text, name, fortune ? "FortuneCards" : "TreasuryCards");
        EXPECT_TRUE(def.Ok()) << def.mError;
        EXPECT_EQ(def.mTexts.size(), 16u) << name;
    }
}

} // namespace
