// The match state as a value: equality, its canonical JSON, its digest pinned to fixed values
// (a platform or compiler that encodes it otherwise is noticed here), and the first field in
// which two states differ.
#include "match/MatchState.h"

#include <gtest/gtest.h>

using namespace Quarn::Vexil::Tollaro;

namespace {

// Two seats on a four-square board, an auction and an offer open, a settlement waiting and a
// stand-in seat. Its digests (every encoding) were checked against an independent FNV-1a 64 over
// the encoding as MatchState.h describes it.
MatchState KnownState() {
    // Every fixed value below depends on this state: the pinned digests, the canonical JSON and
    // the left side of each expected difference. Changing a field here means changing those with
    // it. The values serve the encoding and need not be a position that play could reach; square
    // 1, for instance, has both 4 houses and a hotel.
    MatchState s;
    SeatState a;
    a.mMoney = 1000;
    a.mDeeds = {1};
    SeatState b;
    b.mMoney = -35;
    b.mSquare = 3;
    b.mInJail = true;
    b.mJailTurns = 2;
    b.mTreasuryJailCard = true;
    b.mDeeds = {3};
    s.mSeats = {a, b};
    // Squares 0 and 2 keep their defaults, which the JSON below shows as owner 6 with no houses.
    s.mSquares.resize(4);
    // The values are owner, houses, hotel, mortgaged and inTrade, in that order.
    s.mSquares[1] = {0, 4, true, false, false};
    s.mSquares[3] = {1, 0, false, true, true};
    // The first list is the pile and the second the cards drawn from it.
    s.mFortune = {{3, 1, 2}, {0}};
    s.mTreasury = {{5}, {}};
    // In order: active seat 1, dice 6 and 6, doublesCount 2, skipDouble true, timedOut false,
    // drawing false, square 2, stage 1.
    s.mTurn = {1, 6, 6, 2, true, false, false, 2, 1};
    s.mKnockOuts = {};
    // Bids and folded flags have one entry per seat, so two each. The starter and winnerDeclared
    // are left at their defaults by this list; the starter is set further down, and must come
    // after this assignment or it would be overwritten.
    s.mAuction = {true, 2, 61, 0, {60, 0}, {false, true}};
    s.mTrade.mOpen = true;
    s.mTrade.mInitiator = 0;
    s.mTrade.mDecider = 1;
    s.mTrade.mRequested.Add(3);
    s.mTrade.mSent = 150;
    s.mAuction.mStarter = 1;
    s.mTrade.mWaitingSeatA = 1;
    s.mTrade.mWaitingA.Add(3);
    s.mStandIns = {1};
    // This has no key in the canonical JSON. The reader fills it in from the number of seats, so
    // it is kept equal to the size of mSeats.
    s.mSeatCount = 2;
    return s;
}

TEST(MatchState, TheDigestOfAKnownStateIsFixed) {
    EXPECT_EQ(DigestText(MatchState{}.Digest()), "beb385dcda77110a");
    EXPECT_EQ(DigestText(KnownState().Digest()), "72ad5e97eeeb6b12");
    // The earlier encodings, which traces recorded before carry, stay as they were.
    EXPECT_EQ(DigestText(MatchState{}.Digest(2)), "8fd714e8836a37d7");
    // Encodings 1 and 2 are fixed for good: a field added to the state has to stay out of them, or
    // these values move.
    EXPECT_EQ(DigestText(KnownState().Digest(2)), "4cb987ae5bae0f99");
    EXPECT_EQ(DigestText(MatchState{}.Digest(1)), "cb04197d49a0c56c");
    EXPECT_EQ(DigestText(KnownState().Digest(1)), "83fdf25a8cf6c40f");
}

// The order in which a seat got its deeds decides the computer's ties, so two states that differ
// only in it differ in the digest (the first encoding did not see it).
TEST(MatchState, TheDeedOrderIsInTheDigest) {
    // Gives seat 1 square 2 as well, so that the owners on the board agree with the two deeds in
    // its list. The copy is made after this, which leaves the order of the deeds as the only
    // difference.
    MatchState s = KnownState();
    s.mSquares[2].mOwner = 1;
    s.mSeats[1].mDeeds = {3, 2};
    MatchState other = s;
    other.mSeats[1].mDeeds = {2, 3};
    EXPECT_NE(s.Digest(), other.Digest());
    EXPECT_EQ(FirstDifference(s, other), "seats[1].deeds[0]: 3 != 2");
    EXPECT_EQ(s.Digest(1), other.Digest(1));
}

TEST(MatchState, TheCanonicalJsonHasAFixedForm) {
    // Compared byte for byte: no spaces, keys in one order, and unset fields such as
    // settlementSeat written with their default, here -1. FromJson accepts only this form, so a
    // changed key or order must be changed in the reader too.
    EXPECT_EQ(KnownState().ToJson(),
              "{\"seats\":[{\"money\":1000,\"square\":0,\"inJail\":false,\"jailTurns\":0,\"fortuneJailCard\":false,\"treasuryJailCard\":false,\"bankrupt\":false,\"inDebt\":false,\"lostTurns\":0,\"inAuction\":false,\"inTrade\":false,\"deeds\":[1]},{\"money\":-35,\"square\":3,\"inJail\":true,\"jailTurns\":2,\"fortuneJailCard\":false,\"treasuryJailCard\":true,\"bankrupt\":false,\"inDebt\":false,\"lostTurns\":0,\"inAuction\":false,\"inTrade\":false,\"deeds\":[3]}],"
              "\"squares\":[{\"owner\":6,\"houses\":0,\"hotel\":false,\"mortgaged\":false,\"inTrade\":false},{\"owner\":0,\"houses\":4,\"hotel\":true,\"mortgaged\":false,\"inTrade\":false},{\"owner\":6,\"houses\":0,\"hotel\":false,\"mortgaged\":false,\"inTrade\":false},{\"owner\":1,\"houses\":0,\"hotel\":false,\"mortgaged\":true,\"inTrade\":true}],"
              "\"fortune\":{\"pile\":[3,1,2],\"drawn\":[0]},"
              "\"treasury\":{\"pile\":[5],\"drawn\":[]},"
              "\"turn\":{\"active\":1,\"die1\":6,\"die2\":6,\"doublesCount\":2,\"skipDouble\":true,\"timedOut\":false,\"drawing\":false,\"square\":2,\"stage\":1},"
              "\"knockOuts\":[],"
              "\"auction\":{\"open\":true,\"square\":2,\"ask\":61,\"bidder\":0,\"bids\":[60,0],\"folded\":[false,true],\"starter\":1,\"winnerDeclared\":false},"
              "\"trade\":{\"open\":true,\"initiator\":0,\"decider\":1,\"requested\":[3],\"offered\":[],\"sent\":150,\"asked\":0,\"settlementSeat\":-1,\"settlementDeeds\":[],\"redeemAllCost\":0,\"keepMortgagedCost\":0,"
              "\"waitingSeatA\":1,\"waitingA\":[3],\"waitingSeatB\":-1,\"waitingB\":[]},"
              "\"standIns\":[1]}");
}

TEST(MatchState, EveryFieldChangesTheDigestAndIsNamedAsTheFirstDifference) {
    const MatchState known = KnownState();
    // mField is the complete message expected: the path, then the known value, then the changed
    // one. Lists of different length are reported by their length, while lists of equal length are
    // reported by the first entry that differs. Swapping the first two cards of the pile 3 1 2
    // changes two entries, yet only pile[0] is named.
    struct Case {
        const char* mField;
        // A plain function pointer is enough because the lambdas capture nothing; they work only
        // on the state passed in.
        void (*mChange)(MatchState&);
    } cases[] = {
        {"seats[1].money: -35 != -36", [](MatchState& s) { s.mSeats[1].mMoney = -36; }},
        {"seats[0].inTrade: false != true", [](MatchState& s) { s.mSeats[0].mInTrade = true; }},
        {"squares[3].owner: 1 != 0", [](MatchState& s) { s.mSquares[3].mOwner = 0; }},
        {"fortune.pile[0]: 3 != 1", [](MatchState& s) { std::swap(s.mFortune.mPile[0], s.mFortune.mPile[1]); }},
        {"treasury.drawn.length: 0 != 1", [](MatchState& s) { s.mTreasury.mDrawn.push_back(5); }},
        {"turn.skipDouble: true != false", [](MatchState& s) { s.mTurn.mSkipDouble = false; }},
        {"turn.stage: 1 != 2", [](MatchState& s) { s.mTurn.mStage = 2; }},
        {"knockOuts.length: 0 != 1", [](MatchState& s) { s.mKnockOuts.push_back(1); }},
        {"auction.folded[1]: true != false", [](MatchState& s) { s.mAuction.mFolded[1] = false; }},
        {"trade.requested[0]: 3 != 1", [](MatchState& s) { s.mTrade.mRequested = {}, s.mTrade.mRequested.Add(1); }},
        {"auction.starter: 1 != 0", [](MatchState& s) { s.mAuction.mStarter = 0; }},
        {"auction.winnerDeclared: false != true", [](MatchState& s) { s.mAuction.mWinnerDeclared = true; }},
        {"trade.waitingSeatB: -1 != 0", [](MatchState& s) { s.mTrade.mWaitingSeatB = 0; }},
        {"trade.waitingA.length: 1 != 0", [](MatchState& s) { s.mTrade.mWaitingA = {}; }},
        {"standIns[0]: 1 != 0", [](MatchState& s) { s.mStandIns = {0}; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mField);
        // A fresh copy for each case, so that one change does not carry over into the next.
        MatchState changed = known;
        c.mChange(changed);
        EXPECT_FALSE(changed == known);
        EXPECT_NE(changed.Digest(), known.Digest());
        EXPECT_EQ(FirstDifference(known, changed), c.mField);
    }
    // The other side of the check: two states built separately with equal fields give an empty
    // difference and the same digest.
    EXPECT_EQ(FirstDifference(known, KnownState()), "");
    EXPECT_EQ(known.Digest(), KnownState().Digest());
}

// A state is a value: written, read back and compared, it is the same state with the same digest.
TEST(MatchState, TheCanonicalJsonReadsBackIntoTheSameState) {
    // KnownState leaves the pot at its default, and its fixed JSON has no key for one, so a state
    // with a pot needs its own round trip.
    MatchState withPot = KnownState();
    withPot.mPot = 250;
    // Square 2 still has its default owner here. The reader accepts the text all the same, so it
    // does not check a seat's deeds against the owners on the board.
    withPot.mSeats[0].mDeeds = {1, 2};
    MatchState empty;
    for (const MatchState& s : {KnownState(), withPot, empty}) {
        const std::string json = s.ToJson();
        SCOPED_TRACE(json);
        const Parsed<MatchState> read = MatchState::FromJson(json);
        ASSERT_TRUE(read.Ok()) << read.mError;
        EXPECT_EQ(FirstDifference(s, *read.mValue), "");
        EXPECT_TRUE(*read.mValue == s);
        EXPECT_EQ(read.mValue->Digest(), s.Digest());
        EXPECT_EQ(read.mValue->mSeatCount, static_cast<int>(s.mSeats.size()));
        // Writing the state again must give the same text, which would also show a loss that the
        // comparisons above do not look at.
        EXPECT_EQ(read.mValue->ToJson(), json);
    }
}

// Only the canonical form reads: anything else is refused with where it went wrong, never half read.
TEST(MatchState, ATextThatIsNotTheCanonicalFormIsRefused) {
    const std::string good = KnownState().ToJson();
    // Replaces the first occurrence in a copy, so good stays intact for the other rows. Where a
    // key appears several times the first one is hit: "money":1000 is seat 0, and "hotel":true is
    // square 1.
    const auto with = [&](const std::string& from, const std::string& to) {
        std::string text = good;
        const std::size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return text.replace(at, from.size(), to);
    };
    // Some rows are valid JSON and are still refused: a space after a colon, two keys swapped, or
    // a square listed twice. 2147483648 is one more than a 32-bit int can hold. In the last row
    // the bracket is missing, so after 3,1,2 and a comma the reader meets "drawn" where it wants
    // another number.
    struct Case {
        std::string mText;
        const char* mWhy;
    } cases[] = {
        {"", "expected '{'"},
        {good.substr(0, good.size() - 1), "expected '}'"},
        {good + " ", "text after the state"},
        {with("\"money\":1000", "\"money\": 1000"), "no whole number for \"money\""},
        {with("\"money\":1000", "\"money\":01000"), "no whole number for \"money\""},
        {with("\"money\":1000", "\"money\":2147483648"), "no whole number for \"money\""},
        {with("\"money\":1000,\"square\":0", "\"square\":0,\"money\":1000"), "expected the key \"money\""},
        {with("\"hotel\":true", "\"hotel\":1"), "no true or false for \"hotel\""},
        {with("\"requested\":[3]", "\"requested\":[3,3]"), "listed twice in requested"},
        {with("\"requested\":[3]", "\"requested\":[64]"), "out of range"},
        {with("\"pile\":[3,1,2]", "\"pile\":[3,1,2"), "no whole number for an entry"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mText);
        const Parsed<MatchState> read = MatchState::FromJson(c.mText);
        ASSERT_FALSE(read.Ok());
        // Only part of the message is compared, so its other wording can change without touching
        // this table.
        EXPECT_NE(read.mError.find(c.mWhy), std::string::npos) << read.mError;
    }
}

} // namespace
