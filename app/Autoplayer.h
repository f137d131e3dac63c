#pragma once
// A scripted person at the screen: from the title page it picks pass-and-play, sets the seat
// count, starts the match and then rolls, buys, builds a house a turn where it can, bids a little
// at auctions, repays debts by selling and mortgaging when it can (else goes bankrupt) and ends
// turns, pressing only what is shown and usable. Now and then it trades: it picks a partner's deed,
// moves on to another partner, offers money for that one's deed and, against the computer, tries
// a second offer at once; it accepts every other offer it gets and leaves every other settlement
// of received mortgaged deeds open until a later turn.
// The headless check, the measuring runs and the app tests use it.
#include "platform/QtToolkit.h"

#include <string>

class Autoplayer {
public:
    // single: a match against the computer's seats (the person plays the first seat) instead of
    // pass-and-play.
    Autoplayer(platform::qt::QtToolkit& kit, int seats, int turns, bool single = false)
        : mKit(kit), mSeats(seats), mTurns(turns), mSingle(single) {}

    enum class Step { Acted, Waiting, Done };
    // Presses the next thing a person would press, if anything is ready for it.
    Step Poll();

    int Rolls() const { return mRolls; }
    int TurnsEnded() const { return mTurnsEnded; }
    bool InMatch() const { return mStage == Stage::Match; }
    // The match was started elsewhere (an online room): from now on it plays the board.
    void JoinMatch() { mStage = Stage::Match; }
    // The match ended (won or lost page) before the turns ran out.
    bool MatchOver() const { return mMatchOver; }
    std::string Describe() const;

private:
    enum class Stage { Title, SeatCount, Match, Finished };
    bool Shown(const char* path);
    Step RaiseMoney();
    Step ComposeTrade();
    // The first deed in a trade pane that is not picked yet, or none.
    platform::ui::ElementId UnpickedDeed(const char* pane, const char* mark);
    static std::string SquarePath(int id);

    platform::qt::QtToolkit& mKit;
    int mSeats;
    int mTurns;
    bool mSingle;
    Stage mStage = Stage::Title;
    int mRolls = 0;
    int mTurnsEnded = 0;
    bool mMatchOver = false;
    bool mTriedBuildThisTurn = false;
    bool mBuiltThisTurn = false;
    bool mLookedThisTurn = false;
    bool mLookedAtDeeds = false;
    bool mRaising = false;
    bool mSellDone = false;
    int mRaiseSteps = 0;
    int mHousesBuilt = 0;
    bool mTradedThisTurn = false;
    int mTradeStage = 0;
    bool mSecondOffer = false;
    int mOffers = 0;
    int mPartnerChanges = 0;
    int mBackToBack = 0;
    int mAnswers = 0;
    int mSettlementSeen = -1; // the turn a settlement window was first seen, or -1
    bool mLeaveOpen = false;
    int mSettlements = 0;
    int mLeftOpen = 0;
};
