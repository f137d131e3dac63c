// The computer levels: the look-ahead's model on its own, then Hard's and Easy's choices from set
// positions of a four-seat single-player match (Normal's are ai_test's).
#include "MatchFixture.h"

#include "ai/AI.h"
#include "ai/Lookahead.h"
#include "rules/Card.h"
#include "rules/Player.h"
#include "rules/Property.h"

#include <algorithm>
#include <vector>

using namespace Quarn::Vexil::Tollaro;

namespace {

class LevelsTest : public MatchFixture {
protected:
    void SetUp() override { StartSingleplayer(4); }

    AI& Computer() { return mApp->GetScene().Computer(); }

    // The squares of a colour group, in board order.
    std::vector<int> Group(Game::Group g) {
        std::vector<int> out;
        for (const auto& t : GetBoard().Tiles()) {
            if (t && t->mTileType == Game::TileTypes::City && t->mGroup == g) out.push_back(t->GetID());
        }
        return out;
    }
    int Price(int square) { return Game().GetProperty(square).mBuyout; }
};

TEST(Lookahead, SameSeedSameAnswerAndMoreDeedsScoreHigher) {
    lookahead::Board board;
    board.mSquares.resize(40);
    board.mJail = 10;
    for (int i : {1, 3}) {
        board.mSquares[static_cast<std::size_t>(i)] = {lookahead::Kind::Site, 60, {50, 200, 400, 600, 800, 1000}, 50, 0, 0};
    }
    board.mGroupSize[0] = 2;
    lookahead::Position p;
    p.mSeats.assign(2, lookahead::Seat{500, 0, false, 0, false});
    p.mOwner.assign(40, -1);
    p.mHouses.assign(40, 0);
    p.mMortgaged.assign(40, 0);
    lookahead::Position rich = p;
    rich.mOwner[1] = rich.mOwner[3] = 0;
    rich.mHouses[1] = rich.mHouses[3] = 5;
    const lookahead::Budget budget{64, 8};
    const auto a = lookahead::Compare(board, {p, rich}, 0, budget, 7);
    const auto b = lookahead::Compare(board, {p, rich}, 0, budget, 7);
    EXPECT_EQ(a, b);
    EXPECT_GT(a[1], a[0]);
    EXPECT_GT(a[1], 0.5);
}

TEST(Lookahead, ASeatThatCannotPayLeavesAndHandsItsDeedsBack) {
    lookahead::Board board;
    board.mSquares.resize(40);
    // Every square but the start a hotel of seat 1's: seat 0 pays on its first landing.
    for (int i = 1; i < 40; ++i) board.mSquares[static_cast<std::size_t>(i)] = {lookahead::Kind::Site, 100, {900, 900, 900, 900, 900, 900}, 50, 0, 0};
    board.mGroupSize[0] = 39;
    board.mJail = 10;
    lookahead::Position p;
    p.mSeats = {{100, 0, false, 0, false}, {100, 0, false, 0, false}};
    p.mOwner.assign(40, 1);
    p.mOwner[0] = -1;
    p.mOwner[39] = 0; // seat 0's one deed: it goes back to the bank
    p.mHouses.assign(40, 5);
    p.mHouses[39] = 0;
    p.mMortgaged.assign(40, 0);
    lookahead::Dice dice{3};
    lookahead::PlayTurn(board, p, 0, dice);
    EXPECT_TRUE(p.mSeats[0].mOut);
    EXPECT_EQ(p.mOwner[39], -1);
    EXPECT_GT(p.mSeats[1].mMoney, 100);
}

TEST_F(LevelsTest, EveryLevelIsNormalUntilSetAndNormalKeepsTheAuctionsOwnBid) {
    for (int s = 0; s < 4; ++s) EXPECT_EQ(Computer().Level(s), ComputerLevel::Normal);
    EXPECT_FALSE(Computer().LevelBid(1, 10, 500).has_value());
    Computer().SetLevel(1, ComputerLevel::Hard);
    Computer().SetLevel(9, ComputerLevel::Hard); // no such seat: ignored
    EXPECT_EQ(Computer().Level(1), ComputerLevel::Hard);
    EXPECT_EQ(Computer().Level(9), ComputerLevel::Normal);
    EXPECT_EQ(ParseLevel("hard"), ComputerLevel::Hard);
    EXPECT_FALSE(ParseLevel("Hard").has_value());
}

// Easy buys only while it could pay twice over; Hard buys the deed that completes its group.
TEST_F(LevelsTest, PurchasesByLevel) {
    const std::vector<int> brown = Group(Game::Group::Brown);
    ASSERT_EQ(brown.size(), 2u);
    const int square = brown[1];
    const int price = Price(square);
    struct Row {
        int money;
        bool easy;
    } rows[] = {{2 * price, false}, {2 * price + 1, true}, {price + 1, false}};
    for (const Row& r : rows) {
        Seat(1).mMoney = r.money;
        EXPECT_EQ(Computer().EasyBuys(1, square), r.easy) << r.money;
    }
    Own(1, brown[0]);
    Seat(1).mMoney = 800;
    EXPECT_TRUE(Computer().HardBuys(1, square));
    // Its cash at the price: the rules' limit stands for every level.
    Seat(1).mMoney = price;
    EXPECT_FALSE(Computer().HardBuys(1, square));
    EXPECT_FALSE(Computer().ThinkTimes().empty());
}

TEST_F(LevelsTest, HardBuildsOnItsWholeGroupWhenItCanAffordTo) {
    const std::vector<int> cyan = Group(Game::Group::Cyan);
    for (int s : cyan) Own(1, s);
    Seat(1).mMoney = 900;
    const int square = Computer().HardBuildSquare(1);
    EXPECT_NE(std::find(cyan.begin(), cyan.end(), square), cyan.end());
    // Nothing to build on without a whole group.
    EXPECT_EQ(Computer().HardBuildSquare(2), -1);
}

TEST_F(LevelsTest, HardTradesByWhatTheFuturesSay) {
    const std::vector<int> orange = Group(Game::Group::Orange);
    ASSERT_EQ(orange.size(), 3u);
    // Seat 2 holds two of orange and asks seat 1 (Hard) for the third at its mortgage value: a
    // whole group for a rival, cheap. Declined.
    Own(2, orange[0]);
    Own(2, orange[1]);
    Own(1, orange[2]);
    Seat(1).mMoney = 600;
    Seat(2).mMoney = 600;
    Card* third = TileAt(orange[2]).mCard;
    EXPECT_FALSE(Computer().HardAccepts(2, {third}, Game().GetProperty(orange[2]).mMortgageValue, 1, {}, 0));
    // A lone cheap deed of a group nobody can finish, for four times its price: taken.
    const std::vector<int> brown = Group(Game::Group::Brown);
    Own(1, brown[0]);
    Own(3, brown[1]);
    Seat(2).mMoney = 2000;
    Card* lone = TileAt(brown[0]).mCard;
    EXPECT_TRUE(Computer().HardAccepts(2, {lone}, 4 * Price(brown[0]), 1, {}, 0));
}

TEST_F(LevelsTest, AuctionCeilingsByLevel) {
    const std::vector<int> red = Group(Game::Group::Red);
    const int square = red[0];
    const int price = Price(square);
    Seat(1).mMoney = 1500;
    EXPECT_GE(Computer().HardBidCeiling(1, square, 1), price / 2);
    // Only the reserve in hand: nothing is worth bidding.
    Seat(1).mMoney = 50;
    EXPECT_EQ(Computer().HardBidCeiling(1, square, 1), 0);
}

} // namespace
