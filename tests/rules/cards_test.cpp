// Chance and Community Chest: every card's effect, the two-second draw, the pay-or-take-a-chance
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

// Fixture for the deck tests. A test stacks a known card with PutOnTop, then either calls Draw for
// the card's effect alone or sends a landing through OnMovementComplete for the panel, the delay
// and the completion as well. Log lines, calls and the match itself outlive one loop pass, so
// tests that run several cases reset mApp and start a new match per case.
class Decks : public MatchFixture {
protected:
    // Sets the piece's own tile number as well as its spot on the board, since moves are counted
    // from the first and shown by the second. The tests that want the square's effect call
    // OnMovementComplete themselves afterwards.
    void Place(int seat, int tile) {
        PieceOf(seat).SetTileID(tile);
        GetBoard().PlacePiece(PieceOf(seat), tile, false);
    }
    // Compares whole lines, markup included, so a fragment is not found. The index from must not
    // exceed the number of lines, or the start iterator would lie past the end.
    bool Logged(const std::string& line, std::size_t from = 0) {
        return std::find(mLogLines.begin() + static_cast<std::ptrdiff_t>(from), mLogLines.end(), line) != mLogLines.end();
    }
    // Waits for the movement to stop and then runs a further tenth of a second, so that checks do
    // not fall on the very step in which the move ends.
    void WaitForMoves() {
        RunUntil([&] { return !Game().mMovement->IsMoving(); });
        Tick(0.1);
    }
    // Draws the top card of a deck for seat 0 as the landing's draw does, after its two seconds.
    bool Draw(T deck, int& callbacks) {
        // Captures the counter by reference because the callback may run long after Draw has
        // returned, when a move ends. The caller's counter must therefore live until WaitForMoves
        // is through.
        auto count = [&callbacks] { ++callbacks; };
        // The result tells whether the card has a follow-up that takes over the callback. On false
        // the callback is not called, and finishing the landing is left to the caller.
        return deck == T::Chance ? Cards().OnChanceDraw(PieceOf(0), count) : Cards().OnCommunityChestDraw(PieceOf(0), count);
    }
};

// One row per card: where the drawer starts, and what must be true once the moves have ended. Both
// decks number their cards from 0 to 15, so a card is identified by deck and id together.
struct CardCase {
    T mDeck;
    int mId;
    int mStart;
    // The tile after the card's move, equal to mStart for cards that move nothing. Chance 7 from
    // 36 gives 36 - 3 = 33.
    int mTile;
    int mMoney; // change of the drawer's money, salary included
    // Null for a card whose draw itself logs nothing; the test then requires the log to stay the
    // same length.
    const char* mLog;
    // Both the expected result of the draw and, as 1 or 0, the expected number of callbacks.
    bool mContinues;
};

// Chance from tile 36 (three squares before Go), Community Chest from tile 32.
const CardCase kCards[] = {
    {T::Chance, 0, 36, 0, 200, "<b>Player1 had to advance to GO.", true},
    {T::Chance, 1, 36, 15, 200, "<b>Player1 took a trip to MILLBROOK STATION.", true},
    {T::Chance, 2, 36, 36, 50, "<b>Player1 got paid $50 by the bank.", false},
    {T::Chance, 3, 36, 36, 0, "<b>Player1 got assessed for STREET REPAIRS for a total of $0.", false},
    {T::Chance, 4, 36, 36, 0, "<b>Player1 had to make GENERAL REPAIRS for $0.", false},
    {T::Chance, 5, 36, 24, 200, "<b>Player1 had to advance to CRIMSON SQUARE.", true},
    {T::Chance, 6, 36, 36, 100, "<b>Player1 won a crossword competition \nwith a prize of $100.", false},
    {T::Chance, 7, 36, 33, 0, "<b>Player1 had to go back three places.", true},
    {T::Chance, 8, 36, 10, 0, "<b>Player1 got sent to JAIL.", true},
    {T::Chance, 9, 36, 36, -15, "<b>Player1 got fined $15 for SPEEDING.", false},
    {T::Chance, 10, 36, 36, 0, "<b>Player1 got a GET OUT OF JAIL FREE card.", false},
    {T::Chance, 11, 36, 36, -150, "<b>Player1 had to pay school fees of $150.", false},
    {T::Chance, 12, 36, 39, 0, "<b>Player1 had advance to COBALT RISE.", true},
    {T::Chance, 13, 36, 36, 150, "<b>Player1 received $150 on a building loan maturity.", false},
    {T::Chance, 14, 36, 36, -20, "<b>Player1 fined for $20 for drunk in charge.", false},
    {T::Chance, 15, 36, 11, 200, "<b>Player1 had to advance to PEONY MEWS.", true},
    {T::CommunityChest, 0, 32, 32, 200, "<b>Player1 received $200 because of a Bank error.", false},
    {T::CommunityChest, 1, 32, 32, 10, "<b>Player1 received $10 for Birthday celebrations from each player.", false},
    {T::CommunityChest, 2, 32, 32, 0, nullptr, true}, // logged on landing; the choice follows
    {T::CommunityChest, 3, 32, 32, 10, "<b>Player1 won $10 by finishing second in a Beauty Contest.", false},
    {T::CommunityChest, 4, 32, 0, 200, "<b>Player1 had to advance to GO.", true},
    {T::CommunityChest, 5, 32, 32, -50, "<b>Player1 had to pay insurance premium of $50.", false},
    {T::CommunityChest, 6, 32, 32, -100, "<b>Player1 had to pay the hospital $100.", false},
    {T::CommunityChest, 7, 32, 32, -50, "<b>Player1 had to pay the doctor $50.", false},
    {T::CommunityChest, 8, 32, 32, 100, "<b>Player1 inherited $100.", false},
    {T::CommunityChest, 9, 32, 32, 50, "<b>Player1 received $50 from sale of Stock.", false},
    {T::CommunityChest, 10, 32, 32, 25, "<b>Player1 received interest of $25.", false},
    {T::CommunityChest, 11, 32, 32, 0, "<b>Player1 got a GET OUT OF JAIL FREE card.", false},
    {T::CommunityChest, 12, 32, 32, 20, "<b>Player1 received an Income Tax refund of $20.", false},
    {T::CommunityChest, 13, 32, 10, 0, "<b>Player1 got sent to JAIL.", true},
    {T::CommunityChest, 14, 32, 1, 0, "<b>Player1 had to go back to BRAMBLE ROAD.", true},
    {T::CommunityChest, 15, 32, 32, 100, "<b>Player1 received $100 on Annuity Maturity.", false},
};

// Runs each row in a match of its own, because money, jail, held cards and used piles would
// otherwise carry over and spoil the fixed expectations.
TEST_F(Decks, EveryCardOfBothDecksHasItsEffect) {
    for (const CardCase& c : kCards) {
        SCOPED_TRACE(std::string(c.mDeck == T::Chance ? "Chance " : "Community Chest ") + std::to_string(c.mId));
        mApp.reset();
        mLogLines.clear();
        StartPassAndPlay(2);
        Place(0, c.mStart);
        // Must follow the start of the match, which shuffles the decks; stacking the card makes
        // the draw predictable.
        PutOnTop(c.mDeck, c.mId);
        // Remembers where the draw's lines begin, so lines logged by the start of the match are
        // not taken for the card's own.
        const std::size_t before = mLogLines.size();
        int callbacks = 0;
        const bool continues = Draw(c.mDeck, callbacks);
        EXPECT_EQ(continues, c.mContinues);
        WaitForMoves();
        EXPECT_EQ(PieceOf(0).GetTileID(), c.mTile);
        // Seats start with 1000. Chance 5 goes from 36 forward to 24 over Go, so 1200 is expected;
        // Chance 8 goes to jail on 10 and stays at 1000, as that trip earns no salary.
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
        // Looks at the draw pile alone, so the check holds both for cards that go to the used pile
        // and for jail cards kept by the drawer.
        const std::vector<int> deck = CardManager::Ids(c.mDeck == T::Chance ? Cards().mChanceCards : Cards().mCommunityChestCards);
        EXPECT_EQ(std::count(deck.begin(), deck.end(), c.mId), 0) << "a drawn card has left the deck";
    }
}

// The steps share one match and their order matters: the used Chance pile is checked while the
// jail card is the sole Chance card drawn, and again after one ordinary card.
TEST_F(Decks, CardSideEffects) {
    StartPassAndPlay(2);
    int callbacks = 0;
    // Jail cards are kept by the drawer, not put on the used pile.
    PutOnTop(T::Chance, 10);
    Draw(T::Chance, callbacks);
    EXPECT_TRUE(Seat(0).mHasGetOutOfJailChanceCard);
    // The manager's own pointer to the jail card stays valid after the card has left the deck, and
    // the ownership mark is on the card itself, besides the flag on the seat.
    EXPECT_TRUE(Cards().mGetOutOfJailChanceCard->mIsPlayerOwned);
    EXPECT_TRUE(Cards().mUsedChanceCards.empty());
    PutOnTop(T::CommunityChest, 11);
    Draw(T::CommunityChest, callbacks);
    EXPECT_TRUE(Seat(0).mHasGetOutOfJailCommunityChestCard);
    EXPECT_TRUE(Cards().mUsedCommunityChestCards.empty());
    // Jail by a card.
    PutOnTop(T::CommunityChest, 13);
    Draw(T::CommunityChest, callbacks);
    // The jail flag is set by the draw, before the piece has arrived; the wait that follows lets
    // the move end before the next card is drawn.
    EXPECT_TRUE(Seat(0).mIsInJail);
    WaitForMoves();
    // The birthday money comes from the other seat.
    PutOnTop(T::CommunityChest, 1);
    Draw(T::CommunityChest, callbacks);
    // With two seats there is one giver: 1000 - 10 = 990.
    EXPECT_EQ(Seat(1).mMoney, 990);
    // Money cards that move nothing put the card on the used pile.
    PutOnTop(T::Chance, 2);
    Draw(T::Chance, callbacks);
    // Exactly one entry, although two Chance cards were drawn: card 10 was kept and card 2 was
    // used.
    EXPECT_EQ(CardManager::Ids(Cards().mUsedChanceCards), std::vector<int>{2});
}

TEST_F(Decks, BirthdayMoneyComesFromEverySeatStillPlaying) {
    StartPassAndPlay(4);
    // A bankrupt seat must neither pay nor add to the sum. With four seats that leaves two givers,
    // so the drawer ends at 1000 + 2 * 10 = 1020.
    Seat(2).mIsBankrupt = true;
    PutOnTop(T::CommunityChest, 1);
    int callbacks = 0;
    Draw(T::CommunityChest, callbacks);
    EXPECT_EQ(Seat(0).mMoney, 1020);
    EXPECT_EQ(Seat(1).mMoney, 990);
    EXPECT_EQ(Seat(2).mMoney, 1000);
    EXPECT_EQ(Seat(3).mMoney, 990);
    // Read straight after the draw with no time passed, so the label must already show the final
    // sum and not a value on its way there.
    EXPECT_EQ(mKit.Text(mKit.Find("BoardPage/SeatTabs/Seat0/MoneyLabel")), "$1020") << "set without counting";
}

// Spreads the wanted buildings over six owned sites, draws the repair card and compares the
// charge. The third case has no buildings and must cost nothing.
TEST_F(Decks, RepairsChargeHousesAndHotelsSeparately) {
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
        // Working copies that count down what is still to be placed. Hotels are placed first, one
        // per site, and the houses fill the sites after them.
        int houses = c.mHouses, hotels = c.mHotels;
        for (int s : sites) {
            Own(0, s);
            if (hotels > 0) {
                // A hotel site holds four houses as well as the hotel. The expected charge counts
                // just the hotel there, so a rule that also charged those four houses would fail.
                Build(s, 4, true);
                --hotels;
            } else {
                // At most four houses fit on a site. For 5 houses and 2 hotels, sites 6 and 7 get
                // the hotels, 9 gets four houses, 11 gets one, and 12 and 14 stay bare.
                const int h = std::min(houses, 4);
                Build(s, h);
                houses -= h;
            }
        }
        PutOnTop(T::Chance, c.mId);
        int callbacks = 0;
        Draw(T::Chance, callbacks);
        EXPECT_EQ(Seat(0).mMoney, 1000 - c.mCharge);
    }
}

TEST_F(Decks, GoingBackThreeSquaresOverGoPaysNoSalary) {
    StartPassAndPlay(2);
    // Three back from 2 is -1, which must wrap to 39. The piece crosses Go backwards, and the
    // money must stay at 1000.
    Place(0, 2);
    PutOnTop(T::Chance, 7);
    int callbacks = 0;
    Draw(T::Chance, callbacks);
    WaitForMoves();
    EXPECT_EQ(PieceOf(0).GetTileID(), 39);
    EXPECT_EQ(Seat(0).mMoney, 1000);
    EXPECT_EQ(callbacks, 1);
}

TEST_F(Decks, LandingShowsTheTopCardAndDrawsItTwoSecondsLater) {
    StartPassAndPlay(2);
    PutOnTop(T::CommunityChest, 0);
    // Taken before the landing, because the draw removes the card from the front of the deck and
    // the card object is examined after that call.
    Card* top = Cards().mCommunityChestCards.front();
    Place(0, 32);
    Completion done("landing on Community Chest");
    // The line, the panel and the enlarged card are checked with no tick in between, so the
    // landing must show them at once; just the card's effect is delayed.
    Game().OnMovementComplete(PieceOf(0), false, done.Callback());
    EXPECT_EQ(mLogLines.back(), "Player1 drew a COMMUNITY CHEST card.");
    EXPECT_TRUE(mKit.IsActive(mKit.Find("BoardPage/CardPanels/CommunityChest")));
    EXPECT_EQ(top->tileObject.Parent().Id(), mKit.Find("BoardPage/CardPanels/CommunityChest/CardHolder"));
    EXPECT_EQ(mKit.LocalScale(top->tileObject.Id()), (platform::ui::Vec3{2, 2, 2}));
    // Stays set from the landing until the card takes effect, which marks the match as busy during
    // the two seconds.
    EXPECT_TRUE(Game().mIsDrawingCard);
    // The two ticks straddle the delay: at 1.9 seconds neither money nor completion may have come,
    // at 2.1 seconds both must have.
    Tick(1.9);
    EXPECT_EQ(Seat(0).mMoney, 1000);
    EXPECT_EQ(done.Count(), 0);
    Tick(0.2);
    EXPECT_EQ(Seat(0).mMoney, 1200);
    EXPECT_FALSE(Game().mIsDrawingCard);
    done.ExpectOnce();
    EXPECT_EQ(mLogLines.back(), "<b>Player1 received $200 because of a Bank error.");
}

// Covers the different ways a draw can end: money alone, a move forward, jail, going back three
// from 8 to 5, the fine-or-chance choice, and going back to tile 1. A lost completion would stall
// the turn, and a doubled one would advance it twice.
TEST_F(Decks, EveryKindOfDrawCompletesItsLandingExactlyOnce) {
    struct Case {
        T mDeck;
        int mId;
        int mStart;
    } cases[] = {{T::Chance, 2, 36}, {T::Chance, 0, 36}, {T::Chance, 8, 36}, {T::Chance, 7, 8}, {T::CommunityChest, 2, 18},
                 {T::CommunityChest, 14, 18}, {T::CommunityChest, 10, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.mDeck)) + "/" + std::to_string(c.mId));
        mApp.reset();
        StartPassAndPlay(2);
        PutOnTop(c.mDeck, c.mId);
        Place(0, c.mStart);
        Completion done("landing");
        Game().OnMovementComplete(PieceOf(0), false, done.Callback());
        RunUntil([&] { return done.Count() > 0; });
        // Goes on for longer than the two-second draw after the first completion, so that a second
        // one arriving late would be counted.
        Tick(3);
        done.ExpectOnce();
        EXPECT_FALSE(Game().mIsDrawingCard) << "nothing is left waiting for the draw";
    }
}

// Plays the choice through real button clicks after a real roll. With 9 the fine cannot be paid,
// which leaves the chance as the way out.
TEST_F(Decks, PayTheFineOrTakeAChance) {
    const std::string w = "BoardPage/Windows/PayOrChance/";
    struct Case {
        int mMoney;
        bool mPay;
    } cases[] = {{500, true}, {500, false}, {9, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.mMoney) + (c.mPay ? " pays" : " takes a chance"));
        mApp.reset();
        mLogLines.clear();
        mCalls.clear();
        StartPassAndPlay(2);
        Seat(0).mMoney = c.mMoney;
        PutOnTop(T::CommunityChest, 2);
        // Stacked in the other deck, so it waits there until the second button draws it; without
        // it the money after taking a chance would be random.
        PutOnTop(T::Chance, 13); // receive 150
        Card* card = Cards().mCommunityChestCards.front();
        Place(0, 15);
        // A roll of 1 and 2 moves the piece from 15 to 18, so the choice is reached through the
        // full turn and the Done button can be checked too.
        ASSERT_TRUE(Roll(1, 2)); // to 18, Community Chest
        RunUntil([&] { return ChoiceShown(); });
        EXPECT_TRUE(Logged("<b>Player1 has to pay a $10 FINE or TAKE A CHANCE."));
        EXPECT_EQ(card->tileObject.Parent().Id(), mKit.Find(w + "CardHolder"));
        EXPECT_EQ(mKit.LocalScale(card->tileObject.Id()), (platform::ui::Vec3{2, 2, 2}));
        // The limit is inclusive: exactly 10 would be enough to pay. The case with 9 lies just
        // below it.
        EXPECT_EQ(mKit.CanClick(mKit.Find(w + "PayFineButton")), c.mMoney >= 10);
        EXPECT_EQ(mKit.Text(mKit.Find(w + "PayFineButton/Label")), "PAY $10") << "the button says what it costs";
        EXPECT_TRUE(mKit.CanClick(mKit.Find(w + "TakeAChanceButton")));
        // The turn cannot be ended while the choice is open; Done appears once the fine is paid or
        // the chance card has taken effect.
        EXPECT_FALSE(DoneShown());
        if (c.mPay) {
            ASSERT_TRUE(mKit.Click(w + "PayFineButton"));
            EXPECT_EQ(Seat(0).mMoney, c.mMoney - 10);
            EXPECT_EQ(mLogLines.back(), "Player1 choose to pay the $10 FINE.");
            // The recorded call holds the action's name and the seat, the form in which other
            // tests see actions as well.
            EXPECT_EQ(mCalls.back(), "OnPayCC10Fine,0");
        } else {
            ASSERT_TRUE(mKit.Click(w + "TakeAChanceButton"));
            EXPECT_EQ(mLogLines.back(), "Player1 took a CHANCE card.");
            EXPECT_EQ(mCalls.back(), "OnTakeAChance,0");
            EXPECT_TRUE(mKit.IsActive(mKit.Find("BoardPage/CardPanels/Chance")));
            Tick(2.1);
            // Taking a chance costs nothing: a seat with 9 ends at 9 + 150 = 159.
            EXPECT_EQ(Seat(0).mMoney, c.mMoney + 150);
        }
        EXPECT_FALSE(ChoiceShown());
        EXPECT_TRUE(DoneShown());
    }
}

// The landing completes as soon as the choice is offered, without an answer. The answer then has a
// completion of its own, which must wait for the move the Chance card starts.
TEST_F(Decks, TakingAChanceThatMovesCompletesWithTheMove) {
    StartPassAndPlay(2);
    PutOnTop(T::CommunityChest, 2);
    PutOnTop(T::Chance, 0);
    Place(0, 18);
    Completion landing("landing");
    Game().OnMovementComplete(PieceOf(0), false, landing.Callback());
    RunUntil([&] { return landing.Count() > 0; });
    landing.ExpectOnce();
    Completion chance("OnTakeAChance");
    Cards().OnTakeAChance(0, chance.Callback());
    // Just past the two-second draw: the card has taken effect, but the piece is still on its way
    // from 18 to 0.
    Tick(2.05);
    EXPECT_EQ(chance.Count(), 0) << "the move to Go is still under way";
    RunUntil([&] { return chance.Count() > 0; });
    chance.ExpectOnce();
    EXPECT_EQ(PieceOf(0).GetTileID(), 0);
    // The salary arrives in full, as the fine is not charged when a chance is taken.
    EXPECT_EQ(Seat(0).mMoney, 1200);
}

TEST_F(Decks, DecksRefillInDrawnOrderAndAHeldJailCardStaysOut) {
    StartPassAndPlay(2);
    std::vector<int> drawn;
    int callbacks = 0;
    // Frees the seat, since card 8 jails it, and returns the piece to 36 so each draw starts
    // alike. The id is read before the draw because drawing removes the front card.
    auto drawOne = [&] {
        Seat(0).mIsInJail = false;
        Place(0, 36);
        drawn.push_back(Cards().mChanceCards.front()->mCardID);
        Draw(T::Chance, callbacks);
        WaitForMoves();
    };
    for (int i = 0; i < 16; ++i) drawOne();
    // The draw that takes the last card leaves the deck empty; it is not refilled at that moment.
    EXPECT_TRUE(Cards().mChanceCards.empty());
    std::vector<int> sorted = drawn;
    std::sort(sorted.begin(), sorted.end());
    std::vector<int> all(16);
    std::iota(all.begin(), all.end(), 0);
    EXPECT_EQ(sorted, all) << "every card once";
    ASSERT_TRUE(Seat(0).mHasGetOutOfJailChanceCard);

    std::vector<int> expected = drawn;
    // Card 10 is held by seat 0 and so is not on the used pile. The other fifteen keep the order
    // in which they were drawn, with no new shuffle.
    std::erase(expected, 10);
    Cards().RefillChanceCards();
    EXPECT_EQ(CardManager::Ids(Cards().mChanceCards), expected) << "refilled in the order drawn, the held card left out";

    // While the card is held the deck cycles through fifteen.
    drawn.clear();
    // The second round must repeat the first without card 10, and end with fifteen used cards and
    // an empty deck.
    for (int i = 0; i < 15; ++i) drawOne();
    EXPECT_EQ(drawn, expected);
    EXPECT_EQ(Cards().mChanceCards.size(), 0u);
    EXPECT_EQ(Cards().mUsedChanceCards.size(), 15u);
}

TEST_F(Decks, BothDecksAreShuffledPermutationsAtTheStart) {
    StartPassAndPlay(2);
    for (const auto* deck : {&Cards().mChanceCards, &Cards().mCommunityChestCards}) {
        std::vector<int> ids = CardManager::Ids(*deck);
        ASSERT_EQ(ids.size(), 16u);
        std::vector<int> sorted = ids;
        std::sort(sorted.begin(), sorted.end());
        // Sorted ids equal to 0 through 15 show that no card is missing or doubled, whatever order
        // the shuffle gave.
        for (int i = 0; i < 16; ++i) EXPECT_EQ(sorted[static_cast<std::size_t>(i)], i);
    }
    // The manager finds the jail cards by fixed ids, 10 for Chance and 11 for Community Chest,
    // wherever the shuffle has put them.
    EXPECT_EQ(Cards().mGetOutOfJailChanceCard->mCardID, 10);
    EXPECT_EQ(Cards().mGetOutOfJailCommunityChestCard->mCardID, 11);
    EXPECT_EQ(mKit.TemplateOf(Cards().mChanceCards.front()->tileObject.Id()), "ChanceCardTemplate");
    EXPECT_EQ(Cards().mGetOutOfJailChanceCard->tileObject.Name(), "Chance10");
    EXPECT_EQ(mKit.Text(Cards().mGetOutOfJailCommunityChestCard->tileName.Id()),
              "GET OUT OF JAIL FREE. Hold on to this card for a rainy day.");
}

TEST_F(Decks, AnotherDeviceAdoptsTheMastersDeckOrder) {
    StartPassAndPlay(2);
    const CardManager::ShuffleLists sent = Cards().SendShuffleListsSyntax();
    EXPECT_EQ(sent.mChance, CardManager::Ids(Cards().mChanceCards));
    EXPECT_EQ(sent.mCommunityChest, CardManager::Ids(Cards().mCommunityChestCards));

    std::vector<int> reversed(16);
    // Filling through reverse iterators writes 0 at the back and 15 at the front, which gives 15
    // down to 0.
    std::iota(reversed.rbegin(), reversed.rend(), 0);
    // The first argument is the Community Chest order and the second the Chance order, the reverse
    // of how the checks above list them. The Chance list is short on purpose and sets the first
    // three positions.
    Cards().SendShuffleLists(reversed, {3, 1, 2});
    EXPECT_EQ(CardManager::Ids(Cards().mCommunityChestCards), reversed);
    const std::vector<int> chance = CardManager::Ids(Cards().mChanceCards);
    EXPECT_EQ(std::vector<int>(chance.begin(), chance.begin() + 3), (std::vector<int>{3, 1, 2}));
    EXPECT_EQ(chance.size(), 16u) << "positions the list does not cover keep their cards";

    // Lists naming a card twice or one that is not there would lose cards: refused.
    const std::vector<int> before = CardManager::Ids(Cards().mChanceCards);
    // The Community Chest list repeats 5, and the Chance list names 16 where ids end at 15.
    // Neither deck may change, not even in part.
    Cards().SendShuffleLists({5, 5}, {16});
    EXPECT_EQ(CardManager::Ids(Cards().mChanceCards), before);
    EXPECT_EQ(CardManager::Ids(Cards().mCommunityChestCards), reversed);
}

class BadDecks : public MatchFixture {};

TEST_F(BadDecks, ADeckThatIsMissingOrNotSixteenCardsStartsNoMatchAndSaysWhy) {
    // Builds a deck resource as JSON with count cards under the given list name. The default of -1
    // matches no index, so every card gets its description; otherwise the card at that index gets
    // another key instead.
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
        // An empty optional removes the resource; a text replaces it.
        std::optional<std::string> mText;
        const char* mExpected;
    } cases[] = {
        {"Tollaro_Chance", std::nullopt, "deck resource \"Tollaro_Chance\" is missing or unreadable"},
        {"Tollaro_CommunityChest", std::nullopt, "deck resource \"Tollaro_CommunityChest\" is missing or unreadable"},
        {"Tollaro_Chance", deck("ChanceCards", 15), "deck resource \"Tollaro_Chance\" has 15 cards, a deck has 16"},
        {"Tollaro_CommunityChest", deck("CommunityChestCards", 17), "deck resource \"Tollaro_CommunityChest\" has 17 cards"},
        {"Tollaro_Chance", deck("CommunityChestCards", 16), "deck resource \"Tollaro_Chance\" has no \"ChanceCards\" list"},
        {"Tollaro_Chance", deck("ChanceCards", 16, 3), "deck resource \"Tollaro_Chance\", card 3 has no \"Description\" text"},
        {"Tollaro_CommunityChest", std::string("{\"CommunityChestCards\": [ {\"Description\": 7 "), "is not readable"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mExpected);
        mApp.reset();
        // Starts again from the shipped files, so that each case has one broken deck and the
        // damage of the case before is gone.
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
    // Clicks through the title by hand without resetting mApp, because the point is that the scene
    // which refused the last broken deck can still start a match.
    ASSERT_TRUE(mKit.Click("Title/PassAndPlayButton"));
    ASSERT_TRUE(mKit.Click("SelectPlayer/PlayButton"));
    ASSERT_TRUE(Game().SetUpError().empty()) << Game().SetUpError();
    EXPECT_EQ(Game().NumberOfTiles(), 40);
    EXPECT_EQ(Cards().mChanceCards.size(), 16u);
    // Two seats give two pieces on Go. A higher count would mean that a refused start had left
    // pieces behind.
    EXPECT_EQ(mKit.ChildCount(TileAt(0).mTileContents.Id()), 2) << "one piece per seat";
}

TEST(DeckDefinitionTexts, TheShippedDecksHaveSixteenCardsEach) {
    platform::FileResources files(platform::FileResources::DefaultDirectory());
    for (const char* name : {"Tollaro_Chance", "Dravik_Chance", "Tollaro_CommunityChest", "Dravik_CommunityChest"}) {
        auto text = files.LoadText(name);
        ASSERT_TRUE(text) << name;
        // The list name inside the resource follows from the deck's kind. "CommunityChest" does
        // not contain "Chance", so the search tells the two apart.
        const bool chance = std::string(name).find("Chance") != std::string::npos;
        DeckDefinition def = ParseDeckDefinition(*text, name, chance ? "ChanceCards" : "CommunityChestCards");
        // A parse failure is carried in the definition with its error text, which is printed here
        // when the check fails.
        EXPECT_TRUE(def.Ok()) << def.mError;
        EXPECT_EQ(def.mTexts.size(), 16u) << name;
    }
}

} // namespace
