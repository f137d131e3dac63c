/*
 * Runs a match in memory for the tests: it builds the application on simulated services, presses
 * its controls by path and advances a frame loop by hand in steps of 1/60 s. StartApp has to come
 * before anything that reaches the scene; StartMatch calls it only when no application exists. Log
 * lines, calls and notices collect in fixture members through hooks set right after the start. A
 * failed ASSERT here leaves only the helper it stands in, so the calling test carries on.
 */
#include "MatchFixture.h"

#include "autoplay/Autoplayer.h"
#include "autoplay/SimHands.h"
#include "match/CallText.h"

#include "rules/Card.h"
#include "ui/ScreenFlow.h"

#include <algorithm>

MatchFixture::MatchFixture()
    : mFiles(platform::FileResources::DefaultDirectory()),
      mResources(&mFiles),
      mDice(std::make_shared<platform::ScriptedRandom>(std::vector<int>{}, 7)) {
    // Matches start from the title page: the first-start profile page has tests of its own.
    mPrefs.SetString("ProfileSetup", "True");
}

// The application goes first because its hooks write to mLogLines, mCalls and mRaised. Those are
// declared after mApp, so member destruction alone would remove them while it still lives.
MatchFixture::~MatchFixture() { mApp.reset(); }

void MatchFixture::StartApp() {
    PlatformServices s;
    s.mLoop = &mLoop;
    s.mToolkit = &mKit;
    s.mResources = &mResources;
    s.mPrefs = &mPrefs;
    s.mAudio = &mAudio;
    auto dice = mDice;
    // The purpose is ignored: generators made here share one script, so a pushed die goes to
    // whichever draw comes next.
    s.mMakeRandom = [dice](RandomPurpose) { return std::make_unique<SharedRandom>(dice); };
    // A test can replace the services set above, but not the mSceneDiscarded hook, which is
    // assigned afterwards.
    if (mConfigure) mConfigure(s);
    s.mSceneDiscarded = [this] { ++mScenesDiscarded; };
    // On a second call the new application is built before the old one is destroyed. A test that
    // needs the old one gone first resets mApp itself.
    mApp = std::make_unique<Application>(s);
    mApp->Start();
    mRaised.clear();
    Game().mOnLogLine = [this](const std::string& line) { mLogLines.push_back(line); };
    Game().mOnAction = [this](const std::string& call) { mCalls.push_back(call); };
    GetBoard().mOnNotificationRaised = [this](const Quarn::Vexil::Tollaro::Board::NotificationDetails& n) { mRaised.push_back(n); };
}

void MatchFixture::StartMatch(bool single, int seats) {
    if (!mApp) StartApp();
    SimHands hands(mKit);
    AutoplayerSettings settings;
    settings.mSingle = single;
    settings.mSeats = seats;
    Autoplayer person(mApp->GetScene(), hands, settings);
    ASSERT_TRUE(person.SetUp()) << "the set-up pages did not take the person to Play";
    ASSERT_TRUE(Game().SetUpError().empty()) << Game().SetUpError();
    ASSERT_TRUE(RunUntil([this] { return RollUsable(); }, 10)) << "the first turn never started";
}

void MatchFixture::StartPassAndPlay(int seats) { StartMatch(false, seats); }
void MatchFixture::StartSingleplayer(int seats) { StartMatch(true, seats); }

void MatchFixture::ExpectNoMatchStarts(const std::string& expected) {
    StartApp();
    ASSERT_TRUE(mKit.Click("Title/PassAndPlayButton"));
    ASSERT_TRUE(mKit.Click("SelectPlayer/PlayButton"));
    EXPECT_NE(Game().SetUpError().find(expected), std::string::npos) << Game().SetUpError();
    EXPECT_FALSE(Game().IsInGame());
    EXPECT_TRUE(mKit.IsActive(mKit.Find("Title")));
    EXPECT_NE(mKit.Text(mKit.Find("Title/MessageLabel")).find(expected), std::string::npos);
    // Ten seconds of game time give a delayed start the chance to show itself before the turn
    // count is checked.
    Tick(10);
    EXPECT_EQ(Game().TurnsStarted(), 0);
}

void MatchFixture::Tick(double seconds) {
    const double dt = 1.0 / 60.0;
    // Time passes in whole frames, so Tick(0.01) still runs a full one.
    for (double t = 0; t < seconds; t += dt) mLoop.Tick(dt);
}

bool MatchFixture::RunUntil(const std::function<bool()>& pred, double limit) {
    const double dt = 1.0 / 60.0;
    // The condition is tested before the first tick, so one that already holds costs no game time.
    for (double t = 0; t <= limit; t += dt) {
        if (pred()) return true;
        mLoop.Tick(dt);
    }
    ADD_FAILURE() << "condition not reached within " << limit << " s of game time";
    return false;
}

bool MatchFixture::RollUsable() { return mKit.CanClick(mKit.Find("BoardPage/RollGroup/RollButton")); }
bool MatchFixture::DoneShown() { return mKit.CanClick(mKit.Find("BoardPage/DoneButton")); }
void MatchFixture::PressDone() { EXPECT_TRUE(mKit.Click("BoardPage/DoneButton")); }

bool MatchFixture::Roll(int d1, int d2) {
    mDice->Push(d1);
    mDice->Push(d2);
    return mKit.Click("BoardPage/RollGroup/RollButton");
}

bool MatchFixture::OfferShown() { return GetBoard().IsForSaleShowing(); }
bool MatchFixture::ChoiceShown() { return GetBoard().IsPayOrDrawFortuneShowing(); }

void MatchFixture::DeclineOffer() {
    EXPECT_TRUE(mKit.Click("BoardPage/Windows/ForSale/AuctionButton"));
    FoldAll();
}

// A refused click ends the loop, and the cap of six keeps it finite if the button stays clickable.
void MatchFixture::FoldAll() {
    // Each fold hands the device to the next bidder; the last fold cancels the auction.
    for (int i = 0; i < 6 && mKit.Click("BoardPage/Windows/Auction/FoldButton"); ++i) {
    }
    RunUntil([this] { return !mKit.IsActive(mKit.Find("BoardPage/Windows/Auction")); }, 5);
}

void MatchFixture::FinishTurn() {
    if (OfferShown()) DeclineOffer();
    PressDone();
}

void MatchFixture::Own(int seat, int tile) {
    auto& t = TileAt(tile);
    ASSERT_NE(t.mCard, nullptr) << "square " << tile << " has no deed";
    const auto owner = static_cast<Quarn::Vexil::Tollaro::Game::Owner>(seat);
    t.mTileOwner = owner;
    t.mCard->SetOwner(owner);
    Seat(seat).BoughtTile(t);
}

// A hotel overrides the houses argument: Build(1, 0, true) still leaves four houses under it.
void MatchFixture::Build(int tile, int houses, bool hotel) {
    auto& t = TileAt(tile);
    t.mHouses = hotel ? 4 : houses;
    t.mHasHotel = hotel;
}

void MatchFixture::PutOnTop(Quarn::Vexil::Tollaro::Game::TileTypes deck, int id) {
    auto& cards = deck == Quarn::Vexil::Tollaro::Game::TileTypes::Fortune ? Cards().mFortuneCards : Cards().mTreasuryCards;
    auto& ids = cards.Ids();
    auto it = std::find(ids.begin(), ids.end(), id);
    ASSERT_NE(it, ids.end()) << "card " << id << " is not in the deck";
    // Only the cards above the chosen one shift: with ids 5, 7, 2, 9, asking for 2 gives 2, 5, 7,
    // 9.
    std::rotate(ids.begin(), it, it + 1);
}

void MatchFixture::SettleTurn() {
    // Remembered before ticking, so a turn that passes on without a done button also ends the
    // wait.
    const int turns = Game().TurnsStarted();
    RunUntil([&] { return DoneShown() || OfferShown() || ChoiceShown() || Game().TurnsStarted() != turns; });
    // Let the board refresh and the money count finish.
    Tick(0.6);
}

// A malformed text returns before done is handed on, so the callback is never invoked.
bool MatchFixture::Relay(const std::string& callText, Quarn::Vexil::Tollaro::JobQueueComplete done) {
    auto parsed = Quarn::Vexil::Tollaro::ParseCallText(callText);
    if (!parsed.Ok()) return false;
    Game().Dispatch(*parsed.mValue, std::move(done));
    return true;
}
