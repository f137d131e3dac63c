// What a seat holds: even building and selling, the mortgage and redeem eligibility, counts, the
// liquidation test, bankruptcy clean-up and the questions of the computer policy.
#include "MatchFixture.h"

#include "rules/Card.h"
#include "rules/CardManager.h"

#include <algorithm>

using namespace Quarn::Vexil::Tollaro;

namespace {

// The Cyan group of the shipped board: three sites.
constexpr int kCyan[3] = {6, 7, 9};

// A hotel is written as {4, true}: a square with a hotel keeps its four houses, so both fields are
// set together.
struct Level {
    int mHouses;
    bool mHotel;
};

class Holdings : public MatchFixture {
protected:
    // Both seats are in a running match before each test body, so the tests hand out deeds and
    // levels directly instead of playing turns to get them.
    void SetUp() override { StartPassAndPlay(2); }

    // The squares the seat may act on in `mode`, as the board shows them (undimmed).
    std::vector<int> Eligible(int seat, Game::IngameMode mode) {
        // The mode is set and the dimming switched on before the seat loads its properties; the
        // answer is then read back from the tiles themselves. The list comes out in board order,
        // so expected lists have to be ascending.
        Game().SetIngameMode(mode);
        GetBoard().ToggleTilesEligibility(true);
        Seat(seat).LoadEligibleProperties(mode);
        std::vector<int> out;
        for (int i = 0; i < GetBoard().NumberOfTiles(); ++i) {
            if (!TileAt(i).IsDimmed()) out.push_back(i);
        }
        return out;
    }

    // Entry i of `levels` belongs to kCyan[i], so {1, 1, 0} puts the bare square on 9. Build sets
    // a level rather than adding to it, which lets a loop call this again on the same match to
    // replace the levels of the case before.
    void OwnCyan(int seat, const Level (&levels)[3]) {
        for (int i = 0; i < 3; ++i) {
            Own(seat, kCyan[i]);
            Build(kCyan[i], levels[i].mHouses, levels[i].mHotel);
        }
    }
};

// A square may take a house only while no group-mate stands lower. With 1, 1, 0 only square 9
// qualifies; once it has its house all three are level and qualify again. A hotel square is full,
// so beside it the squares with four houses are the ones left to build on.
TEST_F(Holdings, EvenBuildingAllowsOnlyTheLowestSquaresOfACompleteGroup) {
    struct Case {
        const char* mWhat;
        Level mLevels[3];
        std::vector<int> mEligible;
    } cases[] = {
        {"1, 1, 0", {{1, false}, {1, false}, {0, false}}, {9}},
        {"1, 1, 1", {{1, false}, {1, false}, {1, false}}, {6, 7, 9}},
        {"4, 4, hotel", {{4, false}, {4, false}, {4, true}}, {6, 7}},
        {"three hotels", {{4, true}, {4, true}, {4, true}}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mWhat);
        OwnCyan(0, c.mLevels);
        EXPECT_EQ(Eligible(0, Game::IngameMode::Build), c.mEligible);
    }
}

// Building needs the whole group in play. One deed mortgaged or put in a trade takes its two
// group-mates off the list as well, and each state is undone before the next is tried so that the
// causes stay apart.
TEST_F(Holdings, AMortgagedOrTradedDeedBreaksACompleteGroup) {
    OwnCyan(0, {{0, false}, {0, false}, {0, false}});
    ASSERT_EQ(Eligible(0, Game::IngameMode::Build), (std::vector<int>{6, 7, 9}));
    Deed(7).SetCardState(Game::CardState::InMortgage);
    EXPECT_TRUE(Eligible(0, Game::IngameMode::Build).empty());
    Deed(7).SetCardState(Game::CardState::InPlay);
    Cards().SetCardsTrade({&Deed(9)});
    EXPECT_TRUE(Eligible(0, Game::IngameMode::Build).empty());
    // IsBuildingHousesFeasible answers for the seat as a whole and depends on the same group
    // condition, plus enough cash for one house.
    EXPECT_FALSE(Seat(0).IsBuildingHousesFeasible());
    Cards().SetCardsPlayable({&Deed(9)});
    EXPECT_TRUE(Seat(0).IsBuildingHousesFeasible());
    Seat(0).mMoney = 39; // a house costs 40
    EXPECT_FALSE(Seat(0).IsBuildingHousesFeasible());
}

// Selling mirrors building: only the highest squares of the group may go down. With 2, 3, 3 those
// are 7 and 9. A hotel ranks above four houses although mHouses is 4 on all three squares, so
// hotel, 4, 4 leaves only 6.
TEST_F(Holdings, EvenSellingTakesFromTheHighestSquaresAndHotelsFirst) {
    struct Case {
        const char* mWhat;
        Level mLevels[3];
        std::vector<int> mEligible;
    } cases[] = {
        {"2, 3, 3", {{2, false}, {3, false}, {3, false}}, {7, 9}},
        {"hotel, 4, 4", {{4, true}, {4, false}, {4, false}}, {6}},
        {"0, 0, 0", {{0, false}, {0, false}, {0, false}}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mWhat);
        OwnCyan(0, c.mLevels);
        EXPECT_EQ(Eligible(0, Game::IngameMode::Sell), c.mEligible);
    }
}

// One house on square 9 keeps 6, 7 and 9 from being mortgaged, while the station and the utility
// depend on no houses and stay eligible. Removing the house brings the three sites back.
TEST_F(Holdings, MortgageAndRedeemEligibility) {
    Own(0, 5);   // a station
    Own(0, 13);  // a utility
    Own(0, 6);
    Own(0, 7);   // Cyan, with a house on the third
    Own(0, 9);
    Build(9, 1);
    EXPECT_EQ(Eligible(0, Game::IngameMode::Mortgage), (std::vector<int>{5, 13})) << "no city while a group-mate has a house";
    Build(9, 0);
    EXPECT_EQ(Eligible(0, Game::IngameMode::Mortgage), (std::vector<int>{5, 6, 7, 9, 13}));
    // Two different reasons take a deed off the mortgage list here: 5 lies in a trade and 13 is
    // mortgaged already. Only the second makes a deed redeemable.
    Cards().SetCardsTrade({&Deed(5)});
    Deed(13).SetCardState(Game::CardState::InMortgage);
    EXPECT_EQ(Eligible(0, Game::IngameMode::Mortgage), (std::vector<int>{6, 7, 9}));
    EXPECT_EQ(Eligible(0, Game::IngameMode::Redeem), (std::vector<int>{13}));
    // Being in a trade is kept apart from the card state: setting deed 5 to InMortgage does not
    // end its trade, and the trade still keeps it off the redeem list.
    Deed(5).SetCardState(Game::CardState::InMortgage);
    EXPECT_EQ(Eligible(0, Game::IngameMode::Redeem), (std::vector<int>{13})) << "a deed in an open trade is left alone";
    // Cash equal to the cost is enough, so 77 passes and 76 fails.
    Seat(0).mMoney = 77;
    EXPECT_TRUE(Seat(0).HasRedeemableProperties()) << "the utility's mortgage is lifted for 77";
    Seat(0).mMoney = 76;
    EXPECT_FALSE(Seat(0).HasRedeemableProperties());
}

// Four deeds are held, three Cyan sites and a station. The house count is 2 + 4 + 3 = 9, with the
// hotel counted separately.
TEST_F(Holdings, CountsTradabilityAndGroupOwnership) {
    OwnCyan(0, {{2, false}, {4, true}, {3, false}});
    Own(0, 5);
    EXPECT_EQ(Seat(0).GetOwnedCards(), 4);
    EXPECT_EQ(Seat(0).GetHouseCount(), 9) << "a hotel square keeps its four houses";
    EXPECT_EQ(Seat(0).GetHotelCount(), 1);
    EXPECT_FALSE(Deed(6).IsTradable());
    EXPECT_TRUE(Deed(5).IsTradable());
    // DoGroupCardsHaveHouses answers true when the group is free of houses and false when one
    // stands there; a station gives true. Callers have to read it in that sense.
    EXPECT_FALSE(Deed(9).DoGroupCardsHaveHouses());
    EXPECT_TRUE(Deed(5).DoGroupCardsHaveHouses());
    Build(6, 0);
    Build(7, 0);
    // The only house now stands on 9 while the question is put to deed 6, which shows that the
    // answer covers the group and not just the deed asked.
    Build(9, 1);
    EXPECT_FALSE(Deed(6).DoGroupCardsHaveHouses());
    Build(9, 0);
    EXPECT_TRUE(Deed(6).DoGroupCardsHaveHouses());
    EXPECT_TRUE(Deed(6).IsTradable());
    EXPECT_TRUE(Seat(0).IsOwnerOfAllCardsInGroup(3, Game::Group::Cyan));
    // Seat 0 still holds all three deeds, but a mortgaged one does not count towards owning the
    // group.
    Deed(6).SetCardState(Game::CardState::InMortgage);
    EXPECT_FALSE(Seat(0).IsOwnerOfAllCardsInGroup(3, Game::Group::Cyan));
    EXPECT_TRUE(Deed(24).IsTradable()) << "a deed the bank holds";
}

// The comparison is strict: what can be raised must exceed the debt. An argument of -1 takes the
// debt from the seat's own negative money; 120 is itself the debt, here with the money at 0. Each
// deed in play counts half its price, and buildings add their selling value.
TEST_F(Holdings, CanRepayDebtComparesTheDebtWithWhatSellingAndMortgagingWouldRaise) {
    // Sites 9 (price 110) and 6 (price 90): 55 + 45 = 100; a house there sells for 20.
    Own(0, 9);
    Own(0, 6);
    struct Case {
        int mMoney;
        int mOverload;
        bool mMortgageSix;
        int mHousesOnSix;
        bool mHotelOnSix;
        bool mCanRepay;
    } cases[] = {
        {-100, -1, false, 0, false, false}, // debt equal to the wealth is not enough
        {-99, -1, false, 0, false, true},
        {0, 120, false, 1, false, false},   // 100 + 20 against 120
        {0, -119, false, 1, false, true},
        {-55, -1, true, 0, false, false},   // a mortgaged deed raises nothing
        {-54, -1, true, 0, false, true},
        {-200, -1, false, 4, true, false},  // 55 + 45 + 4 x 20 + 20 = 200
        {-199, -1, false, 4, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.mMoney) + " / " + std::to_string(c.mOverload));
        Seat(0).mMoney = c.mMoney;
        // The rows share one match, so the card state is written in both directions; otherwise a
        // mortgage from an earlier row would lower the sum of the later ones.
        Deed(6).SetCardState(c.mMortgageSix ? Game::CardState::InMortgage : Game::CardState::InPlay);
        Build(6, c.mHousesOnSix, c.mHotelOnSix);
        EXPECT_EQ(Seat(0).CanRepayDebt(c.mOverload), c.mCanRepay);
    }
}

// Square 6 is given a hotel, a mortgage and an owner marker, and deed 7 a trade, so that the
// clean-up has each kind of state to undo. The checks cover the deeds, the tiles and what the
// board shows.
TEST_F(Holdings, BankruptcyReturnsEverythingToTheBankUnbuiltAndUnmortgaged) {
    Own(0, 6);
    Own(0, 7);
    Own(0, 9);
    Build(6, 4, true);
    Deed(6).SetCardState(Game::CardState::InMortgage);
    TileAt(6).PutOnMortgage();
    TileAt(6).mOwnerMarker.SetActive(true);
    Cards().SetCardsTrade({&Deed(7)});
    // Seat 0 holds the Fortune jail card.
    Card* jailCard = Cards().mGetOutOfJailFortuneCard;
    // Holding a jail card is recorded in three places: the card is out of the draw pile, the card
    // is marked as owned, and the seat has its flag. All three are set by hand to match a card
    // really drawn.
    Cards().mFortuneCards.Erase(jailCard);
    jailCard->mIsPlayerOwned = true;
    Seat(0).mHasGetOutOfJailFortuneCard = true;
    const int money = Seat(0).mMoney;

    Seat(0).OnBankrupt();

    for (int t : kCyan) {
        SCOPED_TRACE(t);
        EXPECT_EQ(TileAt(t).mTileOwner, Game::Owner::Banker);
        EXPECT_EQ(Deed(t).GetOwner(), Game::Owner::Banker);
        EXPECT_EQ(TileAt(t).mHouses, 0);
        EXPECT_FALSE(TileAt(t).mHasHotel);
        EXPECT_TRUE(Deed(t).IsCardInPlay());
        EXPECT_FALSE(Deed(t).IsCardInTrade());
        EXPECT_FALSE(TileAt(t).mOwnerMarker.IsActive());
        EXPECT_FALSE(TileAt(t).mMortgaged.IsActive());
        EXPECT_FALSE(TileAt(t).mHotel.IsActive());
    }
    // The deed has a mortgage indicator of its own, separate from the tile's mMortgaged marker,
    // and both have to go out.
    EXPECT_FALSE(Deed(6).tileMortgageIndicator.IsActive());
    EXPECT_TRUE(Seat(0).mOwnedCards.empty());
    EXPECT_FALSE(Seat(0).mHasGetOutOfJailFortuneCard);
    EXPECT_FALSE(jailCard->mIsPlayerOwned);
    EXPECT_EQ(Cards().mUsedFortuneCards.back(), jailCard) << "the card goes back to its deck's used pile";
    EXPECT_EQ(jailCard->tileObject.Parent(), GetBoard().BankCardList());
    EXPECT_FALSE(PieceOf(0).pieceObject.IsActive());
    EXPECT_EQ(Seat(0).mMoney, money) << "no money moves";
    EXPECT_TRUE(GetBoard().IsBankOwned(6));
}

// The list may hold the same card more than once. Seat 0's stations 5 and 15 each ask for 25, and
// site 6 asks for 9, which makes three entries for two different deeds. Deed 7 is missing from the
// list because no other seat owns it.
TEST_F(Holdings, CardsNeededFromOtherSeatsAreListedOncePerAskingDeed) {
    Own(0, 5);
    Own(0, 15);
    Own(1, 25);
    Own(0, 6);
    Own(1, 9);
    const std::vector<Card*> needed = Seat(0).GetCardsNeededFromOtherPlayers();
    EXPECT_EQ(std::count(needed.begin(), needed.end(), &Deed(25)), 2);
    EXPECT_EQ(std::count(needed.begin(), needed.end(), &Deed(9)), 1);
    EXPECT_EQ(needed.size(), 3u);
    EXPECT_TRUE(Seat(0).IsGroupableCardsOwnedByOtherPlayers());
    EXPECT_FALSE(Seat(1).GetCardsNeededFromOtherPlayers().empty());
    EXPECT_FALSE(Seat(0).NeedsMoney());
}

// HasRecentlyTraded is not a plain query: each call moves its cadence on, so asking once more than
// needed shifts the later answers.
TEST_F(Holdings, TradeCadenceAnswersFalseOnEveryThirdCall) {
    std::vector<bool> answers;
    for (int i = 0; i < 6; ++i) answers.push_back(Seat(1).HasRecentlyTraded());
    EXPECT_EQ(answers, (std::vector<bool>{true, true, false, true, true, false}));
}

// Eligibility is read before each OnAFK, so it is false after 0, 1 and 2 absences and turns true
// with the third.
TEST_F(Holdings, AfkCountAndKickEligibility) {
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(Seat(1).IsEligibleForKick());
        Seat(1).OnAFK();
    }
    EXPECT_TRUE(Seat(1).IsEligibleForKick());
}

} // namespace
