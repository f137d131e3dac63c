#pragma once
// A scripted person at the screen: from the title page it picks pass-and-play, sets the seat
// count, starts the match and then rolls, buys, builds a house a turn where it can, bids a little
// at auctions, repays debts by selling and mortgaging when it can (else goes bankrupt) and ends
// turns, pressing only what is shown and usable.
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
    // The match ended (won or lost page) before the turns ran out.
    bool MatchOver() const { return mMatchOver; }
    std::string Describe() const;

private:
    enum class Stage { Title, SeatCount, Match, Finished };
    bool Shown(const char* path);
    Step RaiseMoney();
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
};
