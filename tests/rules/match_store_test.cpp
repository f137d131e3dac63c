// The match state is the one store of a match: what a controller writes is the state's entry,
// what is written to the state is what the controller reads, and a square's owner is one record
// from which the seats' deed lists follow.
#include "MatchFixture.h"

#include "rules/AuctionHouse.h"
#include "rules/Card.h"
#include "rules/CardManager.h"
#include "rules/Piece.h"
#include "RulesProbe.h"

#include <algorithm>

using namespace Quarn::Vexil::Tollaro;

namespace {

class MatchStore : public MatchFixture {
protected:
    void SetUp() override { StartPassAndPlay(3); }

    MatchState& Store() { return Game().mMatch; }
    std::vector<int> Owned(int seat) {
        std::vector<int> ids;
        for (const Card* c : Seat(seat).mOwnedCards) ids.push_back(c ? c->mCardID : -1);
        return ids;
    }
};

TEST_F(MatchStore, WritesThroughTheControllersAreTheStoresEntries) {
    Seat(1).mMoney = 321;
    Seat(2).PutInJail();
    Seat(2).mHasGetOutOfJailTreasuryCard = true;
    Seat(0).OnAFK();
    PieceOf(1).SetTileID(12);
    TileAt(6).mHouses = 3;
    TileAt(9).mHasHotel = true;
    Deed(6).SetCardState(Game::CardState::InMortgage);
    Deed(3).mIsInTrade = true;
    Game().SetActiveID(2);
    Game().mJailSkipDouble = true;
    Game().mKOOrder.push_back(1);
    Cards().UsedFortuneCard();
    Game().mAuctionHouse->mCurrentBidAmount = 45;

    const MatchState& s = Store();
    EXPECT_EQ(s.mSeats[1].mMoney, 321);
    EXPECT_TRUE(s.mSeats[2].mInJail);
    EXPECT_TRUE(s.mSeats[2].mTreasuryJailCard);
    EXPECT_EQ(s.mSeats[0].mLostTurns, 1);
    EXPECT_EQ(s.mSeats[1].mSquare, 12);
    EXPECT_EQ(s.mSquares[6].mHouses, 3);
    EXPECT_TRUE(s.mSquares[9].mHotel);
    EXPECT_TRUE(s.mSquares[6].mMortgaged);
    EXPECT_TRUE(s.mSquares[3].mInTrade);
    EXPECT_EQ(s.mTurn.mActive, 2);
    EXPECT_TRUE(s.mTurn.mSkipDouble);
    EXPECT_EQ(s.mKnockOuts, std::vector<int>{1});
    EXPECT_EQ(s.mFortune.mPile, CardManager::Ids(Cards().mFortuneCards));
    EXPECT_EQ(s.mFortune.mDrawn, CardManager::Ids(Cards().mUsedFortuneCards));
    EXPECT_EQ(s.mFortune.mDrawn.size(), 1u);
    EXPECT_EQ(s.mAuction.mAsk, 45);
    // The captured state is the store as this match's seats play it.
    const MatchState captured = Game().CaptureState();
    EXPECT_EQ(captured.mSeats.size(), 3u);
    EXPECT_EQ(captured.mSeats[1], s.mSeats[1]);
    EXPECT_EQ(captured.mSquares, s.mSquares);
    EXPECT_EQ(captured.mFortune, s.mFortune);
    EXPECT_EQ(captured.mTurn, s.mTurn);
}

TEST_F(MatchStore, WritesToTheStoreAreWhatTheControllersRead) {
    MatchState& s = Store();
    s.mSeats[0].mMoney = 77;
    s.mSeats[1].mJailTurns = 2;
    s.mSeats[2].mBankrupt = true;
    s.mSeats[2].mSquare = 30;
    s.mSquares[6].mHouses = 4;
    s.mSquares[3].mMortgaged = true;
    s.mTurn.mDie1 = 5;
    s.mTurn.mDie2 = 5;
    s.mTurn.mDoublesCount = 2;
    s.mTurn.mDrawing = true;
    std::rotate(s.mTreasury.mPile.begin(), s.mTreasury.mPile.begin() + 1, s.mTreasury.mPile.end());
    s.mAuction.mOpen = true;
    s.mAuction.mSquare = 8;

    EXPECT_EQ(Seat(0).mMoney, 77);
    EXPECT_EQ(Seat(1).mWasInJailTurns, 2);
    EXPECT_TRUE(Seat(2).mIsBankrupt);
    EXPECT_EQ(PieceOf(2).GetTileID(), 30);
    EXPECT_EQ(TileAt(6).mHouses, 4);
    EXPECT_TRUE(Deed(3).IsCardInMortgage());
    EXPECT_TRUE(TileAt(3).IsMortgaged());
    EXPECT_EQ(Game().mRollOnDice1 + Game().mRollOnDice2, 10);
    EXPECT_TRUE(Game().IsDoubles());
    EXPECT_EQ(Game().mDoublesCount, 2);
    EXPECT_TRUE(Game().mIsDrawingCard);
    EXPECT_EQ(Cards().mTreasuryCards.front()->mCardID, s.mTreasury.mPile.front());
    EXPECT_TRUE(Game().mAuctionHouse->mIsOpen);
    EXPECT_EQ(Game().mAuctionHouse->mCurrentTile, &TileAt(8));
}

// One write of a square's owner is the whole transfer: the deed's owner, the store's record and
// both seats' lists (in the order each seat got its deeds) follow from it.
TEST_F(MatchStore, OwnershipIsOneRecord) {
    TileAt(3).mTileOwner = Game::Owner::Player2;
    Deed(1).SetOwner(Game::Owner::Player2);
    EXPECT_EQ(Owned(1), (std::vector<int>{3, 1}));
    EXPECT_EQ(Store().mSquares[1].mOwner, 1);
    EXPECT_EQ(Deed(3).GetOwner(), Game::Owner::Player2);

    TileAt(3).OnSiteBought(Game::Owner::Player1); // a trade hands a deed over like this
    EXPECT_EQ(Owned(0), std::vector<int>{3});
    EXPECT_EQ(Owned(1), std::vector<int>{1});
    EXPECT_EQ(Store().mSeats[0].mDeeds, std::vector<int>{3});

    Seat(1).OnBankrupt();
    EXPECT_TRUE(Owned(1).empty());
    EXPECT_EQ(TileAt(1).mTileOwner, Game::Owner::Banker);
    EXPECT_EQ(Store().mSquares[1].mOwner, kBankOwner);
    EXPECT_EQ(Owned(0), std::vector<int>{3});
}

// The offer waiting for its answer is the store's trade entry, its deeds as square ids: GameManager
// writes it there when the offer opens and clears it when the offer is answered, and an offer
// written to the store is the one GameManager answers.
TEST_F(MatchStore, TheOpenOfferIsTheStoresEntry) {
    Own(0, 1);
    Own(0, 6);
    Own(1, 3);
    ASSERT_TRUE(Relay("OnLoadTrade,0,3,25,1,1 6,40"));
    const TradeState& t = Store().mTrade;
    EXPECT_TRUE(t.mOpen);
    EXPECT_EQ(t.mInitiator, 0);
    EXPECT_EQ(t.mDecider, 1);
    EXPECT_EQ(t.mRequested.ToVector(), std::vector<int>{3});
    EXPECT_EQ(t.mOffered.ToVector(), (std::vector<int>{1, 6}));
    EXPECT_EQ(t.mSent, 25);
    EXPECT_EQ(t.mAsked, 40);
    EXPECT_EQ(Game().CaptureState().mTrade, t);
    ASSERT_TRUE(Game().OpenOffer().has_value());
    EXPECT_EQ(Game().OpenOffer()->mOffered, (std::vector<Card*>{&Deed(1), &Deed(6)}));

    // The terms GameManager holds the answer to are the store's.
    Store().mTrade.mSent = 30;
    const int money0 = Seat(0).mMoney;
    const auto accept = [&](int sent) {
        RulesProbe(Game()).OnAcceptTrade({&Deed(3)}, sent, 0, {&Deed(1), &Deed(6)}, 40, 1, {});
    };
    accept(25);
    EXPECT_EQ(static_cast<int>(TileAt(3).mTileOwner), 1) << "25 is no longer the offer's";
    accept(30);
    EXPECT_EQ(static_cast<int>(TileAt(3).mTileOwner), 0);
    EXPECT_EQ(Seat(0).mMoney, money0 - 30 + 40);
    EXPECT_EQ(Store().mTrade, TradeState{}) << "an answered offer leaves nothing behind";
    EXPECT_FALSE(Game().OpenOffer().has_value());

    // An offer written to the store waits for its answer like one GameManager opened.
    Store().mTrade.mOpen = true;
    Store().mTrade.mInitiator = 1;
    Store().mTrade.mDecider = 0;
    Store().mTrade.mRequested.Add(6);
    EXPECT_EQ(Game().TradeWaitReason(), "OFFER SENT");
    EXPECT_EQ(Game().OpenOffer()->mRequested, std::vector<Card*>{&Deed(6)});
    RulesProbe(Game()).OnDeclineTrade({&Deed(6)}, {}, 1, 0, {});
    EXPECT_EQ(Store().mTrade, TradeState{});
    EXPECT_EQ(Game().TradeWaitReason(), "");
}

// A settlement of received mortgaged deeds is the store's too: its seat, its deeds as square ids
// and its prices.
TEST_F(MatchStore, TheSettlementIsTheStoresEntry) {
    for (int square : {1, 6}) {
        Own(0, square);
        Deed(square).SetCardState(Game::CardState::InMortgage);
    }
    ASSERT_EQ(Game().GetLocalID(), 0);
    Game().OnTradedMortgagedTiles({&Deed(1), &Deed(6)});
    const TradeState& t = Store().mTrade;
    EXPECT_EQ(t.mSettlementSeat, 0);
    EXPECT_EQ(t.mSettlementDeeds.ToVector(), (std::vector<int>{1, 6}));
    EXPECT_EQ(t.mRedeemAllCost, 78);
    EXPECT_EQ(t.mKeepMortgagedCost, 6);
    EXPECT_EQ(Game().CaptureState().mTrade, t);
    EXPECT_EQ(Game().SettlementDeeds(), (std::vector<Card*>{&Deed(1), &Deed(6)}));

    // Written to the store, the settlement is what the keep button settles and prices.
    Store().mTrade.mSettlementDeeds = {};
    Store().mTrade.mSettlementDeeds.Add(1);
    Store().mTrade.mKeepMortgagedCost = 2;
    Deed(6).mIsInTrade = false;
    const int money = Seat(0).mMoney;
    Game().KeepSitesMortgaged();
    EXPECT_EQ(mCalls.back(), "OnKeepSitesMortgaged,0,2,1");
    EXPECT_EQ(Seat(0).mMoney, money - 2);
    EXPECT_EQ(Store().mTrade, TradeState{});
    EXPECT_TRUE(Game().SettlementDeeds().empty());
    EXPECT_FALSE(Deed(1).IsCardInTrade());
}

} // namespace
