// House rules: each rule against the behaviour it changes, with the default beside it, on
// scripted two-seat pass-and-play matches; and the rules' text as saves and rooms carry it.
#include "MatchFixture.h"

#include "rules/Card.h"
#include "rules/HouseRules.h"
#include "rules/Piece.h"
#include "rules/Player.h"
#include "rules/Property.h"

#include <functional>
#include <string>
#include <vector>

using namespace Quarn::Vexil::Tollaro;

namespace {

// The tests that compare settings call Start once per row, so each row plays a new match under its
// own rules.
class HouseRulesTest : public MatchFixture {
protected:
    // The order matters: the app is started first so that there is a Game to hold the rules, and
    // mSetUpRules is filled before the match starts, because the match takes its rules from there.
    void Start(const HouseRules& rules) {
        StartApp();
        Game().mSetUpRules = rules;
        StartPassAndPlay(2);
    }
    // The first square of a type on the board.
    int First(Game::TileTypes type) {
        // Entries of the tile list may be null and are skipped. The result is -1 when the board
        // has no such square, so callers check it before rolling.
        for (const auto& t : GetBoard().Tiles()) {
            if (t && t->mTileType == type) return t->GetID();
        }
        return -1;
    }
    // Takes seat 0 from the start to `square` with a roll that is no double.
    void RollTo(int square) {
        // The piece moved is that of the active seat, whichever it is. Adding 40 before the
        // remainder lets the way wrap past the start: from 38 to 3 gives 5 steps.
        const int from = PieceOf(Game().GetActiveID()).GetTileID();
        int steps = (square - from + 40) % 40;
        // A total of 2 or 12 can only be thrown as a double, so the distance must lie between 3
        // and 11. A failed ASSERT leaves only this helper; the calling test runs on.
        ASSERT_GE(steps, 3);
        ASSERT_LE(steps, 11);
        // Odd totals split into neighbours, 7 as 3 and 4. Even ones get one more on the first die,
        // 8 as 5 and 3, and 4 goes as 1 and 3. Neither die passes 6 within the permitted range.
        const int d1 = steps == 4 ? 1 : steps / 2 + (steps % 2 == 0 ? 1 : 0);
        const int d2 = steps - d1;
        ASSERT_NE(d1, d2);
        ASSERT_TRUE(Roll(d1, d2));
        SettleTurn();
    }
};


TEST_F(HouseRulesTest, StartingMoneyIsEverySeatsOpeningCash) {
    for (int money : {1000, 2500}) {
        HouseRules r;
        r.mStartingMoney = money;
        Start(r);
        EXPECT_EQ(Seat(0).mMoney, money);
        EXPECT_EQ(Seat(1).mMoney, money);
    }
}

// The square ends up with the bank and the seat's money is untouched under both settings; what
// differs is whether an auction window comes in between.
TEST_F(HouseRulesTest, WithoutAuctionsADeclinedSquareStaysWithTheBankAndTheTurnGoesOn) {
    for (bool auctions : {true, false}) {
        HouseRules r;
        r.mAuctions = auctions;
        Start(r);
        const int city = 3;
        ASSERT_EQ(TileAt(city).mTileType, Game::TileTypes::City);
        RollTo(city);
        ASSERT_TRUE(OfferShown());
        // The same button declines the offer under both rules, so the path through the window is
        // identical up to this click.
        EXPECT_TRUE(mKit.Click("BoardPage/Windows/ForSale/AuctionButton"));
        Tick(1);
        const bool auctionOpen = mKit.IsActive(mKit.Find("BoardPage/Windows/Auction"));
        EXPECT_EQ(auctionOpen, auctions);
        // An open auction holds up the turn until it is over. With everybody folding nobody buys,
        // which makes the end state comparable with the run without auctions.
        if (auctionOpen) FoldAll();
        EXPECT_TRUE(RunUntil([this] { return DoneShown(); }, 10)) << "auctions " << auctions;
        EXPECT_EQ(TileAt(city).mTileOwner, Game::Owner::Banker);
        EXPECT_EQ(Seat(0).mMoney, 1000);
    }
}

// Brown has two squares, which is enough to set one level against the other. The deeds are asked
// directly through CanBuildOn and CanSellFrom rather than through the board's dimming.
TEST_F(HouseRulesTest, UnevenBuildingLetsOneSquareOfAGroupGoUpAlone) {
    for (bool even : {true, false}) {
        HouseRules r;
        r.mEvenBuilding = even;
        Start(r);
        std::vector<int> brown;
        for (const auto& t : GetBoard().Tiles()) {
            if (t && t->mTileType == Game::TileTypes::City && t->mGroup == Game::Group::Brown) brown.push_back(t->GetID());
        }
        ASSERT_EQ(brown.size(), 2u);
        for (int s : brown) Own(0, s);
        Build(brown[0], 1);
        Card& built = *TileAt(brown[0]).mCard;
        Card& bare = *TileAt(brown[1]).mCard;
        // A second house beside a bare square, and selling from the bare one's partner.
        EXPECT_EQ(Seat(0).CanBuildOn(built), !even) << "even " << even;
        EXPECT_TRUE(Seat(0).CanBuildOn(bare));
        Build(brown[0], 2);
        Build(brown[1], 1);
        // With levels 2 and 1, selling from the lower square would leave 2 against 0, so even
        // building forbids it, while the higher square may always sell.
        EXPECT_EQ(Seat(0).CanSellFrom(*TileAt(brown[1]).mCard), !even) << "even " << even;
        EXPECT_TRUE(Seat(0).CanSellFrom(built));
    }
}

// The levy costs seat 0 the same 200 under both settings; the rule only decides whether the pot
// keeps it. The rest corner then hands those 200 to seat 1 and empties the pot, giving 1200
// instead of 1000.
TEST_F(HouseRulesTest, ThePotTakesLeviesAndFinesAndTheRestCornerPaysItOut) {
    for (bool pot : {false, true}) {
        HouseRules r;
        r.mRestPot = pot;
        Start(r);
        const int levy = First(Game::TileTypes::WageLevy);
        const int rest = First(Game::TileTypes::Restroom);
        ASSERT_GE(levy, 0);
        ASSERT_GE(rest, 0);
        RollTo(levy);
        EXPECT_EQ(Seat(0).mMoney, 800);
        EXPECT_EQ(Game().CaptureState().mPot, pot ? 200 : 0);
        PressDone();
        // Seat 1 goes to the rest corner from a few squares before it.
        ASSERT_TRUE(RunUntil([this] { return Game().GetActiveID() == 1 && RollUsable(); }, 10));
        // Five squares before the corner makes RollTo throw 2 and 3, and the way does not cross
        // the start, so no salary mixes with the payout.
        PieceOf(1).SetTileID(rest - 5);
        RollTo(rest);
        EXPECT_EQ(Seat(1).mMoney, pot ? 1200 : 1000) << "pot " << pot;
        EXPECT_EQ(Game().CaptureState().mPot, 0);
    }
}

// The first row sets no limit and is the control: the match must still be running after the same
// eight turns that end the other two.
TEST_F(HouseRulesTest, AMatchLengthEndsWithTheRichestWinning) {
    struct Row {
        int rounds, minutes;
    } rows[] = {{0, 0}, {2, 0}, {0, 1}};
    for (const Row& row : rows) {
        HouseRules r;
        r.mRounds = row.rounds;
        r.mMinutes = row.minutes;
        Start(r);
        Seat(1).mMoney = 1500; // the richer seat
        // Turns of plain rolls to the visiting square and back round, for more than a minute.
        for (int turn = 0; turn < 8 && Game().IsInGame(); ++turn) {
            // The match may end while the next turn is awaited, so the wait accepts either outcome
            // and the loop stops before touching a finished match.
            ASSERT_TRUE(RunUntil([this] { return RollUsable() || !Game().IsInGame(); }, 30));
            if (!Game().IsInGame()) break;
            const int seat = Game().GetActiveID();
            // Putting the piece back on the start makes 4 + 6 land on square 10 each turn, where
            // nothing is bought, so seat 1 keeps its lead.
            PieceOf(seat).SetTileID(0);
            ASSERT_TRUE(Roll(4, 6)); // the visiting square
            SettleTurn();
            // Eight turns of at least 10 seconds each pass the one-minute limit.
            Tick(10);
            if (DoneShown()) PressDone();
        }
        Tick(5);
        const bool limited = row.rounds > 0 || row.minutes > 0;
        EXPECT_EQ(Game().IsPostGame(), limited) << row.rounds << " rounds, " << row.minutes << " minutes";
        if (limited) {
            ASSERT_FALSE(Game().mKOOrder.empty());
            // The winner stands last in mKOOrder, after the seats that lost.
            EXPECT_EQ(Game().mKOOrder.back(), 1);
        }
        if (row.rounds > 0) {
            EXPECT_EQ(Game().RoundsPlayed(), row.rounds);
        }
    }
}

// Writing puts out every rule, with switches as 0 or 1, even those left at their defaults. Reading
// is more lenient: an empty text gives the default rules and a text with a single entry is
// accepted. A bad entry yields no rules at all, plus a message that names the trouble.
TEST(HouseRulesText, ReadsBackWhatItWritesAndRefusesWhatItCannotHold) {
    HouseRules r;
    r.mStartingMoney = 1500;
    r.mAuctions = false;
    r.mRestPot = true;
    r.mRounds = 30;
    const std::string text = HouseRulesText(r);
    EXPECT_EQ(text, "money=1500,auctions=0,even=1,pot=1,rounds=30,minutes=0");
    EXPECT_EQ(ReadHouseRules(text), r);
    EXPECT_EQ(ReadHouseRules(""), HouseRules{});
    EXPECT_EQ(ReadHouseRules("pot=1")->mRestPot, true);
    struct Bad {
        const char* text;
        const char* says;
    } bad[] = {
        {"money=50", "money"}, {"money=abc", "money"}, {"auctions=2", "auctions"}, {"colour=1", "unknown"},
        {"rounds", "no value"}, {"minutes=-1", "minutes"}, {"rounds=1,,", "no value"},
    };
    for (const Bad& b : bad) {
        std::string why;
        EXPECT_FALSE(ReadHouseRules(b.text, &why).has_value()) << b.text;
        EXPECT_NE(why.find(b.says), std::string::npos) << b.text << ": " << why;
    }
    EXPECT_EQ(HouseRulesLines(HouseRules{}), std::vector<std::string>{"Standard rules"});
    // Four rules of r differ from the defaults: money, auctions, pot and rounds. Each gives one
    // line; rules left at their defaults give none.
    EXPECT_EQ(HouseRulesLines(r).size(), 4u);
}

} // namespace

namespace {

// The label shows the rules the running match was started with, and the single line "Standard
// rules" when none was changed.
TEST_F(HouseRulesTest, ThePausePageListsTheMatchsRules) {
    for (bool changed : {false, true}) {
        HouseRules r;
        if (changed) {
            r.mAuctions = false;
            r.mRounds = 20;
        }
        Start(r);
        ASSERT_TRUE(mKit.Click("BoardPage/Options/Menu"));
        const std::string text = mKit.Text(mKit.Find("Pause/RulesLabel"));
        if (changed) {
            EXPECT_NE(text.find("No auctions"), std::string::npos) << text;
            EXPECT_NE(text.find("20 rounds"), std::string::npos) << text;
        } else {
            EXPECT_EQ(text, "Standard rules");
        }
    }
}

} // namespace
