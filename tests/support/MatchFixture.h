#pragma once
// A match scene on the in-memory platform with scripted dice.
#include "platform/Audio.h"
#include "platform/FrameLoop.h"
#include "platform/Prefs.h"
#include "platform/Random.h"
#include "platform/Resources.h"
#include "platform/sim/SimToolkit.h"
#include "rules/Board.h"
#include "rules/CardManager.h"
#include "rules/GameManager.h"
#include "rules/Piece.h"
#include "rules/Tile.h"
#include "scene/Application.h"
#include "scene/Scene.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

// Draws come from one scripted source the test can top up; past the script, a seeded engine.
class SharedRandom : public platform::Random {
public:
    explicit SharedRandom(std::shared_ptr<platform::ScriptedRandom> source) : mSource(std::move(source)) {}
    int Range(int lo, int hi) override { return mSource->Range(lo, hi); }

private:
    std::shared_ptr<platform::ScriptedRandom> mSource;
};

// Preferences in memory whose writes can be made to fail, as on a full or read-only disk.
class TestPrefs : public platform::MemoryPrefs {
public:
    bool Save() override { return !mFailSaves; }
    bool mFailSaves = false;
};

class MatchFixture : public ::testing::Test {
protected:
    MatchFixture();
    ~MatchFixture() override;

    // Builds the application on the sim platform (call after adjusting mResources).
    void StartApp();
    // Title -> pass and play -> seat count -> Play, then through the opening to the first turn.
    void StartPassAndPlay(int seats);
    // Starts the application and asks for a match that must not start: the reason, containing
    // `expected`, is shown on the title page and no turn ever begins.
    void ExpectNoMatchStarts(const std::string& expected);
    // Title -> single player -> seat count -> Play: seat 0 the person, the rest computer seats.
    void StartSingleplayer(int seats);
    // Either, as the autoplayer sets a match up.
    void StartMatch(bool single, int seats);

    Quarn::Vexil::Tollaro::GameManager& Game() { return mApp->GetScene().Game(); }
    Quarn::Vexil::Tollaro::Board& GetBoard() { return mApp->GetScene().GetBoard(); }
    Quarn::Vexil::Tollaro::Player& Seat(int i) { return Game().GetPlayer(i); }
    Quarn::Vexil::Tollaro::Piece& PieceOf(int i) { return *Seat(i).mPiece; }

    void Tick(double seconds);
    // Ticks until pred() holds; fails the test after `limit` seconds of game time.
    bool RunUntil(const std::function<bool()>& pred, double limit = 60);
    // Scripts the next two dice and presses the roll button.
    bool Roll(int d1, int d2);
    // Ticks until the move of the roll has been resolved (done button shown, or the turn moved on).
    void SettleTurn();
    bool DoneShown();
    bool RollUsable();
    void PressDone();
    // A purchase on offer (the for-sale window), or the pay-10-or-draw-a-fortune choice.
    bool OfferShown();
    bool ChoiceShown();
    // Lets an offer go: the auction button, then every seat folds and the square stays with the bank.
    void DeclineOffer();
    // Every seat of the running auction folds; returns once the auction window has closed.
    void FoldAll();
    // Declines an open offer, then presses done.
    void FinishTurn();
    // Moves the card of that id to the top of its deck, so the next draw is that card.
    void PutOnTop(Quarn::Vexil::Tollaro::Game::TileTypes deck, int id);
    Quarn::Vexil::Tollaro::CardManager& Cards() { return mApp->GetScene().Cards(); }
    Quarn::Vexil::Tollaro::Tile& TileAt(int id) { return *GetBoard().GetTile(id); }
    Quarn::Vexil::Tollaro::Card& Deed(int id) { return *Cards().GetCard(id); }
    // Hands a square to a seat quietly, as a purchase would: owner on the square and the deed,
    // the deed in the seat's list.
    void Own(int seat, int tile);
    // Builds on a square: houses 0..4, then a hotel on top of four.
    void Build(int tile, int houses, bool hotel = false);
    // Plays a call text as a relayed call is played: read, then dispatched. False, with nothing
    // played, when the text is malformed.
    bool Relay(const std::string& callText, Quarn::Vexil::Tollaro::JobQueueComplete done = {});

    platform::FrameLoop mLoop;
    platform::sim::SimToolkit mKit;
    platform::FileResources mFiles;
    platform::MemoryResources mResources;
    TestPrefs mPrefs;
    platform::RecordingAudio mAudio;
    std::shared_ptr<platform::ScriptedRandom> mDice;
    // Changes what the application is handed before it starts (network, adverts, log sink, ...).
    std::function<void(PlatformServices&)> mConfigure;
    std::unique_ptr<Application> mApp;
    std::vector<std::string> mLogLines;
    std::vector<std::string> mCalls;
    // Every notification the board raised in this match, oldest first.
    const std::vector<Quarn::Vexil::Tollaro::Board::NotificationDetails>& Raised() const { return mRaised; }
    std::vector<Quarn::Vexil::Tollaro::Board::NotificationDetails> mRaised;
    int mScenesDiscarded = 0; // what the platform was told of scenes gone
};
