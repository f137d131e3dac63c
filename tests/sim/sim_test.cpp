// Whole pass-and-play matches: they run to their limit without stalling, and a seed fixes them.
#include "platform/Json.h"
#include "platform/sim/SimToolkit.h"
#include "rules/Board.h"
#include "rules/Card.h"
#include "rules/CardManager.h"
#include "rules/GameManager.h"
#include "rules/Piece.h"
#include "rules/Player.h"
#include "rules/Tile.h"
#include "sim/Audit.h"
#include "sim/MatchRunner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Seed, seats, skin and trace are the only things a caller can vary; everything else keeps the
// defaults of MatchOptions. The limit of 120 turns is repeated as a bare number in the checks on
// mTurns below, so the two must change together. The stream is passed on as a raw pointer and has
// to outlive the call.
sim::MatchResult PlayMatch(std::uint32_t seed, int seats, std::ostream* trace, const std::string& skin = "Tollaro") {
    sim::MatchOptions opt;
    opt.mSeed = seed;
    opt.mSeats = seats;
    opt.mMaxTurns = 120;
    opt.mSkin = skin;
    opt.mTrace = trace;
    return sim::RunMatch(opt);
}

TEST(Sim, TheSameSeedGivesTheSameTrace) {
    std::ostringstream a, b, c;
    PlayMatch(11, 4, &a);
    PlayMatch(11, 4, &b);
    // The third run guards the comparison itself: if traces came out empty or ignored the seed,
    // the first two would still be equal, but this one would then be equal as well and fail.
    PlayMatch(12, 4, &c);
    EXPECT_EQ(a.str(), b.str());
    EXPECT_NE(a.str(), c.str());
}

TEST(Sim, MatchesOfEverySeatCountAndBothSkinsEndWithAWinnerOrTheTurnLimit) {
    for (int seats = 2; seats <= 6; ++seats) {
        for (const char* skin : {"Tollaro", "Dravik"}) {
            std::ostringstream trace;
            // The seed follows the seat count, from 102 for two seats to 106 for six, and both
            // skins play the same seed.
            sim::MatchResult r = PlayMatch(static_cast<std::uint32_t>(100 + seats), seats, &trace, skin);
            ASSERT_TRUE(r.mEnded == "turn-limit" || r.mEnded == "won") << seats << " " << skin << ": " << r.mError;
            if (r.mEnded == "won") {
                ASSERT_TRUE(r.mWinner.has_value());
                EXPECT_EQ(r.mStandings.front(), *r.mWinner);
                // A win can fall on the very last turn, so 120 itself is allowed here, while a
                // match that ran out must have used exactly all of them.
                EXPECT_LE(r.mTurns, 120);
            } else {
                EXPECT_EQ(r.mTurns, 120);
            }
            // Standings list every seat however the match ended, so this stands outside the
            // branch.
            EXPECT_EQ(static_cast<int>(r.mStandings.size()), seats);
            // Every record is one JSON object with the state before the action and its digest; the
            // first is Begin, the last End.
            std::istringstream lines(trace.str());
            std::string line, last;
            int records = 0;
            // Both this and last are overwritten by each record, so after the loop they describe
            // the final one. They are declared outside the loop for that reason.
            long money = 0;
            while (std::getline(lines, line)) {
                auto parsed = platform::json::Parse(line);
                ASSERT_TRUE(parsed.Ok()) << parsed.mError.mMessage;
                // The owner list has forty entries whatever the number of seats, whereas money has
                // one entry per seat. These are ASSERTs so that a malformed record ends the test
                // at once instead of repeating the failure for each later line.
                ASSERT_EQ(parsed.mValue->Find("owner")->Items().size(), 40u);
                ASSERT_EQ(static_cast<int>(parsed.mValue->Find("money")->Items().size()), seats);
                money = 0;
                for (const auto& m : parsed.mValue->Find("money")->Items()) money += m.AsInt();
                last = parsed.mValue->Find("call")->AsString();
                if (records == 0) {
                    EXPECT_EQ(last, "Begin");
                }
                EXPECT_EQ(parsed.mValue->Find("digest")->AsString().size(), 16u);
                EXPECT_EQ(parsed.mValue->Find("state"), nullptr) << "the whole state only under --trace-full";
                ++records;
            }
            // Each action writes one record, and Begin and End add the other two: a match of 5
            // actions gives 7 lines.
            EXPECT_EQ(records, r.mActions + 2);
            EXPECT_EQ(last, "End");
            // Sums the seats' money in the last record only. An empty trace would leave it at 0
            // and fail here too.
            EXPECT_GT(money, 0);
        }
    }
}

TEST(Sim, ResultLineHasTheStableFields) {
    sim::MatchOptions opt;
    opt.mSeed = 3;
    opt.mMaxTurns = 20;
    sim::MatchResult r = sim::RunMatch(opt);
    auto parsed = platform::json::Parse(sim::ResultLine(opt, r));
    ASSERT_TRUE(parsed.Ok());
    for (const char* key : {"match", "seed", "mode", "seats", "turns", "ended", "winner", "standings", "gameSeconds", "actions", "purchases"}) {
        EXPECT_NE(parsed.mValue->Find(key), nullptr) << key;
    }
    // A match cut off at 20 turns has no winner. The key is still written, holding a JSON null, so
    // readers of the line can rely on finding it.
    EXPECT_TRUE(parsed.mValue->Find("winner")->IsNull());
    EXPECT_EQ(parsed.mValue->Find("ended")->AsString(), "turn-limit");
}

TEST(Sim, TracesCarryPurchasesRentTaxesCardsAndJail) {
    std::ostringstream trace;
    sim::MatchOptions opt;
    opt.mSeed = 7;
    opt.mSeats = 4;
    // The checks at the end need every kind of event at least once in this single match. That
    // makes seed, seats and turn limit one set: changing any of them, or the order in which the
    // rules draw random numbers, can make an event disappear without anything being broken.
    opt.mMaxTurns = 200;
    opt.mTrace = &trace;
    sim::MatchResult r = sim::RunMatch(opt);
    ASSERT_TRUE(r.mEnded == "turn-limit" || r.mEnded == "won") << r.mError;
    EXPECT_GT(r.mDid.mBought, 0);
    std::istringstream lines(trace.str());
    std::string line;
    std::vector<std::string> log, calls;
    while (std::getline(lines, line)) {
        auto parsed = platform::json::Parse(line);
        ASSERT_TRUE(parsed.Ok());
        const auto& v = *parsed.mValue;
        // Calls and log lines of all records are run together into two flat lists. The later
        // checks therefore ask whether something happened at all, not when or in which order.
        calls.push_back(v.Find("call")->AsString());
        for (const auto& l : v.Find("log")->Items()) log.push_back(l.AsString());
        // Both decks are whole permutations of their sixteen ids, less a held jail card.
        for (const char* deck : {"fortuneDeck", "treasuryDeck"}) {
            const auto& ids = v.Find(deck)->Items();
            ASSERT_LE(ids.size(), 16u) << deck;
            std::vector<bool> seen(16, false);
            for (const auto& id : ids) {
                // The range has to be settled before the id is used as an index, because
                // operator[] on the vector does not check bounds. A failing ASSERT leaves the test
                // before the next line runs.
                ASSERT_TRUE(id.AsInt() >= 0 && id.AsInt() < 16);
                EXPECT_FALSE(seen[static_cast<std::size_t>(id.AsInt())]) << "card " << id.AsInt() << " twice in " << deck;
                seen[static_cast<std::size_t>(id.AsInt())] = true;
            }
        }
        ASSERT_EQ(v.Find("mortgaged")->Items().size(), 40u);
    }
    // Looks for a piece of text anywhere in any log line. It holds a reference to log, which is
    // complete by now. The pieces start with a space or a verb and not a name, so it does not
    // matter which seat did it.
    auto any = [&log](const char* text) {
        return std::any_of(log.begin(), log.end(), [text](const std::string& l) { return l.find(text) != std::string::npos; });
    };
    EXPECT_TRUE(any(" bought ")) << "purchases";
    EXPECT_TRUE(any(" in rent.")) << "rent";
    EXPECT_TRUE(any(" in WAGE LEVY.") || any(" in WEALTH LEVY.")) << "taxes";
    EXPECT_TRUE(any(" drew a FORTUNE card.")) << "Fortune";
    EXPECT_TRUE(any(" drew a TREASURY card.")) << "Treasury";
    EXPECT_TRUE(any("JAIL")) << "jail";
    // rfind with position 0 can only match at the very start, so this means "begins with OnBuy"
    // and ignores whatever follows in the call's text.
    EXPECT_TRUE(std::any_of(calls.begin(), calls.end(), [](const std::string& c) { return c.rfind("OnBuy", 0) == 0; }));
    auto parsed = platform::json::Parse(sim::ResultLine(opt, r));
    ASSERT_TRUE(parsed.Ok());
    const std::string purchases = parsed.mValue->Find("purchases")->AsString();
    // The expected count is taken from the result and not written as a constant, so the line and
    // the counters are held to each other even if the match plays out differently.
    EXPECT_NE(purchases.find(std::to_string(r.mDid.mBought) + " bought"), std::string::npos) << purchases;
    EXPECT_NE(purchases.find("auction button"), std::string::npos) << purchases;
}

TEST(Sim, DeedsAndSquaresAgreeAfterEveryAction) {
    using namespace Quarn::Vexil::Tollaro;
    for (std::uint32_t seed : {21u, 22u, 23u}) {
        sim::MatchOptions opt;
        opt.mSeed = seed;
        // Gives 3, 4 and 5 seats for seeds 21, 22 and 23, since their remainders by 3 are 0, 1 and
        // 2.
        opt.mSeats = 3 + static_cast<int>(seed % 3);
        opt.mMaxTurns = 150;
        int checked = 0;
        // Runs before each action, with the game as the previous action left it. An ASSERT in here
        // only leaves the lambda: the failure is recorded, the match plays on, and the next call
        // checks again. Counting comes first so that a failed or shortened check still counts.
        opt.mInspect = [&checked](GameManager& game, const std::string& call) {
            ++checked;
            for (int t = 0; t < game.mBoard->NumberOfTiles(); ++t) {
                const Tile& tile = *game.mBoard->GetTile(t);
                const Card* card = game.mCardManager->GetCard(t);
                // Compares addresses, so square and card manager must share the same deed object,
                // not merely equal ones. For squares without a deed both sides are null, and the
                // next line skips them.
                ASSERT_EQ(tile.mCard, card) << call;
                if (!card) continue;
                ASSERT_EQ(card->GetOwner(), tile.mTileOwner) << "square " << t << " before " << call;
                ASSERT_TRUE(tile.mHouses >= 0 && tile.mHouses <= 4);
                // A hotel does not replace the count of houses: the square keeps its 4 and gains
                // the flag.
                ASSERT_TRUE(!tile.mHasHotel || tile.mHouses == 4);
                for (int s = 0; s < game.mPlayerCount; ++s) {
                    const auto& owned = game.GetPlayer(s).mOwnedCards;
                    const bool listed = std::find(owned.begin(), owned.end(), card) != owned.end();
                    // The number behind the owner value is the seat's index. Comparing the two
                    // truths for every seat demands that a deed is in its owner's list and in
                    // nobody else's; a deed whose owner value matches no seat must be in no list
                    // at all.
                    ASSERT_EQ(listed, static_cast<int>(tile.mTileOwner) == s) << "square " << t << " seat " << s << " before " << call;
                }
            }
            const CardManager& cards = *game.mCardManager;
            const std::size_t fortune = cards.mFortuneCards.size() + cards.mUsedFortuneCards.size();
            const std::size_t treasury = cards.mTreasuryCards.size() + cards.mUsedTreasuryCards.size();
            // A jail card in a player's hand is in neither the draw pile nor the used pile, so it
            // is added back: 15 cards in the piles plus the held one make 16.
            ASSERT_EQ(fortune + (cards.mGetOutOfJailFortuneCard->mIsPlayerOwned ? 1u : 0u), 16u) << call;
            ASSERT_EQ(treasury + (cards.mGetOutOfJailTreasuryCard->mIsPlayerOwned ? 1u : 0u), 16u) << call;
        };
        sim::MatchResult r = sim::RunMatch(opt);
        EXPECT_TRUE(r.mEnded == "turn-limit" || r.mEnded == "won") << r.mError;
        // Shows that the inspector really ran, once for each action; with no calls all the checks
        // above would pass unnoticed.
        EXPECT_EQ(checked, r.mActions);
    }
}

} // namespace

namespace {

TEST(Sim, PassAndPlayMatchesPlayToAWinnerWithBuildingAuctionsTradesAndBankruptcies) {
    // Only the totals over the six matches are tested at the end, so a single match without a
    // trade or an auction is fine.
    int won = 0, houses = 0, auctionsWon = 0, trades = 0, bankruptcies = 0;
    for (std::uint32_t seed = 1; seed <= 6; ++seed) {
        sim::MatchOptions opt;
        opt.mSeed = seed;
        opt.mSeats = 4;
        opt.mMaxTurns = 400;
        sim::MatchResult r = sim::RunMatch(opt);
        ASSERT_TRUE(r.mEnded == "won" || r.mEnded == "turn-limit") << seed << ": " << r.mError;
        if (r.mEnded == "won") {
            ++won;
            ASSERT_TRUE(r.mWinner.has_value());
            // Standings read the knock-out order backwards: the winner first, every seat once.
            ASSERT_EQ(r.mStandings.size(), 4u);
            EXPECT_EQ(r.mStandings.front(), *r.mWinner);
            // A sorted copy equal to 0, 1, 2, 3 proves that each seat appears exactly once, and
            // leaves the order in the result untouched.
            std::vector<int> sorted = r.mStandings;
            std::sort(sorted.begin(), sorted.end());
            EXPECT_EQ(sorted, (std::vector<int>{0, 1, 2, 3}));
            // The last seat left wins, so in a match of four the other three must have gone
            // bankrupt.
            EXPECT_EQ(r.mDid.mBankruptcies, 3);
        }
        houses += r.mDid.mHousesBuilt;
        auctionsWon += r.mAuctionsWon;
        trades += r.mDid.mTradesAccepted;
        bankruptcies += r.mDid.mBankruptcies;
    }
    EXPECT_GT(won, 0);
    EXPECT_GT(houses, 0);
    EXPECT_GT(auctionsWon, 0);
    EXPECT_GT(trades, 0);
    EXPECT_GT(bankruptcies, 0);
}

} // namespace

// Single-player matches against computer seats, every invariant checked after every action.
TEST(SimSingle, SeededMatchesKeepEveryInvariantAndEndProperly) {
    int ended[3] = {0, 0, 0}; // won, lost, turn-limit
    int computerPurchases = 0;
    for (std::uint32_t seed = 1; seed <= 240; ++seed) {
        sim::MatchOptions opt;
        opt.mMode = "single";
        opt.mSeed = seed;
        // The remainder by 5 runs through 0 to 4, which gives 2 to 6 seats. Over 240 seeds each
        // seat count is played 48 times.
        opt.mSeats = 2 + static_cast<int>(seed % 5);
        opt.mMaxTurns = 150;
        opt.mCheck = true;
        const sim::MatchResult r = sim::RunMatch(opt);
        ASSERT_TRUE(r.mEnded == "won" || r.mEnded == "lost" || r.mEnded == "turn-limit")
            << "seed " << seed << " seats " << opt.mSeats << ": " << r.mEnded << ": " << r.mError;
        // The slots follow the order noted at the declaration. The ASSERT above has ruled out
        // other endings, so the last case can only be the turn limit.
        ++ended[r.mEnded == "won" ? 0 : r.mEnded == "lost" ? 1 : 2];
        // mAll counts for every seat and mDid for the autoplayer, so the difference is what the
        // computer seats bought.
        computerPurchases += r.mAll.mPurchases - r.mDid.mBought;
        if (r.mEnded == "lost") {
            EXPECT_FALSE(r.mWinner.has_value());
        } else if (r.mEnded == "won") {
            // An empty optional never equals 0, so this checks in one go that there is a winner
            // and that it is the first seat.
            EXPECT_EQ(r.mWinner, 0) << "seed " << seed;
        }
    }
    // The computer seats play: they buy, and matches end both ways.
    EXPECT_GT(computerPurchases, 0);
    EXPECT_GT(ended[1], 0);
}

namespace {

using Quarn::Vexil::Tollaro::Game;
using Quarn::Vexil::Tollaro::GameManager;
using Quarn::Vexil::Tollaro::Tile;

// Hands a square to a seat as a purchase or a trade would: owner on the square and the deed, the
// deed out of its former holder's list and in the seat's.
void Hand(Tile& t, GameManager& game, int seat) {
    // The square is written first because the deed takes its owner from it on the next line. The
    // seat number is cast straight to the owner value, and the square must have a deed.
    t.mTileOwner = static_cast<Game::Owner>(seat);
    t.mCard->SetOwner(t.mTileOwner);
    game.GetPlayer(seat).BoughtTile(t);
}

// A city of a group the bank still holds whole.
Tile& BankGroupCity(GameManager& game) {
    const auto& tiles = game.mBoard->Tiles();
    for (const auto& t : tiles) {
        // Empty slots and squares without a deed are passed over before anything is read from
        // them, so the caller can use mCard of the returned square.
        if (!t || !t->mCard || t->mTileType != Game::TileTypes::City) continue;
        if (std::all_of(tiles.begin(), tiles.end(), [&](const auto& u) {
                // Empty slots and squares of other groups count as fine, so the outcome depends
                // only on the group of t: one square of it owned by a seat rules the whole group
                // out.
                return !u || u->mGroup != t->mGroup || u->mTileOwner == Game::Owner::Banker;
            })) {
            return *t;
        }
    }
    // ADD_FAILURE marks the test as failed but does not return, so a real square still has to be
    // handed back.
    ADD_FAILURE() << "every group has an owned square";
    return *game.mBoard->GetTile(1);
}

// A seat other than the one whose turn it is.
int OtherSeat(const GameManager& game) { return (game.GetActiveID() + 1) % game.mPlayerCount; }

} // namespace

// Each row pairs a way to damage the game with words the resulting error must contain. A row has
// to break just one rule and keep the rest in order, or the check could stop the match over
// something else and the text would not match.
TEST(SimSingle, TheCheckNamesTheBrokenInvariant) {
    struct Row {
        const char* what;
        std::function<void(GameManager&)> breakIt;
    } rows[] = {
        // Only a write past the owner record's one way (the raw entry) can leave a deed unlisted.
        {"listed 0 times",
         [](GameManager& game) {
             for (const auto& t : game.mBoard->Tiles()) {
                 if (t && t->mCard) {
                     t->mRecord.mOwner = static_cast<int>(Game::Owner::Player2);
                     break;
                 }
             }
         }},
        {"booked money", [](GameManager& game) { game.GetPlayer(1).mMoney += 7; }},
        {"houses", [](GameManager& game) { game.mBoard->GetTile(1)->mHouses = 5; }},
        // Money booked with a reason but not the rules' amount, or with none.
        {"without a reason", [](GameManager& game) { game.DeductMoney(1, 7); }},
        {"the rules move 200", [](GameManager& game) { game.CreditMoney(1, 250, {GameManager::MoneyReason::Salary}); }},
        {"the rules move 50",
         [](GameManager& game) { game.CreditMoney(game.GetActiveID(), 60, {GameManager::MoneyReason::Card, 2}); }},
        {"does not balance", [](GameManager& game) { game.CreditMoney(1, 40, {GameManager::MoneyReason::Trade, 0}); }},
        {"the rent due is",
         [](GameManager& game) {
             // The rent reason carries the square's number, from which the check works out the
             // amount by itself. The square is the one the seat stands on, so only the charge of 1
             // is out of line.
             const int seat = game.GetActiveID();
             game.DeductMoney(seat, 1, {GameManager::MoneyReason::Rent, game.GetPlayer(seat).mPiece->GetTileID()});
         }},
        // Squares and deeds in a state the rules never leave them in.
        {"a hotel without four houses", [](GameManager& game) { BankGroupCity(game).mHasHotel = true; }},
        {"building on a mortgaged deed",
         [](GameManager& game) {
             Tile& t = BankGroupCity(game);
             t.mCard->SetCardState(Game::CardState::InMortgage);
             t.mHouses = 1;
         }},
        {"building on an incomplete group",
         [](GameManager& game) {
             // Handing over a single square leaves the rest of the group with the bank, so its new
             // owner does not hold the group. Hand keeps square, deed and lists in agreement,
             // which leaves the house as the fault to be found.
             Tile& t = BankGroupCity(game);
             Hand(t, game, OtherSeat(game));
             t.mHouses = 1;
         }},
        {"is bankrupt but still holds deeds",
         [](GameManager& game) {
             // Only the flag is set, without going through a bankruptcy, so nothing takes the deed
             // away again and the seat keeps it.
             const int seat = OtherSeat(game);
             Hand(BankGroupCity(game), game, seat);
             game.GetPlayer(seat).mIsBankrupt = true;
         }},
        // The rules' amount of rent taken from the seat that landed (on a square now another
        // seat's), and never paid to the owner.
        {"was not paid it",
         [](GameManager& game) {
             const int seat = game.GetActiveID();
             const int square = game.GetPlayer(seat).mPiece->GetTileID();
             Tile& t = *game.mBoard->GetTile(square);
             // Hand reads the deed, so this must come first. It also ties the row to its seed: at
             // the third call the active seat has to stand on a square that can be owned.
             ASSERT_NE(t.mCard, nullptr) << "square " << square << " has no deed";
             Hand(t, game, OtherSeat(game));
             // Asked only after the square has changed hands, since the rent depends on who owns
             // it. Taking the amount from the audit's own rule makes the charge correct, so that
             // the missing payment to the owner is all that is left to complain about.
             const int due = sim::MoneyAudit::RentDue(game, square);
             ASSERT_GT(due, 0);
             game.DeductMoney(seat, due, {GameManager::MoneyReason::Rent, square});
         }},
        {"which is not for sale",
         [](GameManager& game) {
             Tile& t = BankGroupCity(game);
             Hand(t, game, OtherSeat(game));
             // The price is the square's real one, so the amount passes; what is wrong is that the
             // square already belongs to another seat.
             game.DeductMoney(game.GetActiveID(), game.GetProperty(t.GetID()).mBuyout,
                              {GameManager::MoneyReason::Purchase, t.GetID()});
         }},
        {"which is bankrupt",
         [](GameManager& game) {
             // 200 is the amount the rules give as salary, as an earlier row shows, so only the
             // bankrupt receiver can be at fault.
             const int seat = OtherSeat(game);
             game.GetPlayer(seat).mIsBankrupt = true;
             game.CreditMoney(seat, 200, {GameManager::MoneyReason::Salary});
         }},
    };
    for (const Row& row : rows) {
        // The inspector breaks the match after a few actions; the check must stop it there.
        sim::MatchOptions opt;
        opt.mMode = "single";
        opt.mSeed = 8;
        opt.mCheck = true;
        int seen = 0;
        opt.mInspect = [&](GameManager& game, const std::string&) {
            // Equality and not "at least", so the damage is done once.
            if (++seen == 3) row.breakIt(game);
        };
        const sim::MatchResult r = sim::RunMatch(opt);
        EXPECT_EQ(r.mEnded, "invariant") << row.what;
        EXPECT_NE(r.mError.find(row.what), std::string::npos) << r.mError;
        // The inspector is called ahead of each action, so its third call comes when two actions
        // are complete. The check must notice the damage at that point and not an action later.
        EXPECT_NE(r.mError.find("after action 2"), std::string::npos) << r.mError;
    }
}

TEST(SimSingle, EveryCompletionRunsOnceAndInTime) {
    double now = 0;
    // The audit reads time through this function, so the test moves the clock simply by assigning
    // to now. The variable has to outlive the audit.
    sim::CompletionAudit audit([&now] { return now; });
    int inner = 0;
    // Wrap returns a function to be called in place of the one given: it runs that one and notes
    // the run under the call's text and action number.
    auto once = audit.Wrap("OnBid,10,1", 4, [&inner] { ++inner; });
    once();
    EXPECT_EQ(inner, 1);
    EXPECT_EQ(audit.FaultAtEnd(), "");

    auto late = audit.Wrap("OnRollDice,3,4,False", 7, {});
    // The limit is tested from both sides. The 61 s in the message below is the limit plus one, so
    // the text has to change if the constant does.
    now = sim::CompletionAudit::kLongestWait - 1;
    EXPECT_EQ(audit.Fault(), "");
    now = sim::CompletionAudit::kLongestWait + 1;
    EXPECT_NE(audit.Fault().find("action 7 (OnRollDice,3,4,False) has not run after 61 s"), std::string::npos) << audit.Fault();
    // Running it now takes action 7 off the list of open ones, so the check at the end further
    // down has only action 9 to name. An empty function can be wrapped as well; its run still
    // counts.
    late();

    auto never = audit.Wrap("OnEndTurn,False,False", 9, {});
    // No time has passed since this one was wrapped, so the limit on waiting plays no part: at the
    // end of a match any completion still open is a fault.
    EXPECT_NE(audit.FaultAtEnd().find("never ran: action 9 (OnEndTurn,False,False)"), std::string::npos) << audit.FaultAtEnd();
    never();
    never();
    // A second run does not throw. It is remembered and comes out at the next call of Fault.
    EXPECT_NE(audit.Fault().find("action 9 (OnEndTurn,False,False) ran twice"), std::string::npos) << audit.Fault();
}

// An autoplayer that presses for ever without the match moving on is stopped and named.
TEST(Sim, ALivelockedMatchIsStoppedAndNamed) {
    sim::MatchOptions opt;
    opt.mSeed = 9;
    // Takes the place of the autoplayer's own choice. It opens the log, and closes it when the
    // first click has no effect, so it always finds something to press although no press is an
    // action of the match.
    opt.mPress = [](platform::sim::SimToolkit& kit) {
        return kit.Click("BoardPage/Options/Log") || kit.Click("BoardPage/Windows/Log/CloseButton");
    };
    const sim::MatchResult r = sim::RunMatch(opt);
    EXPECT_EQ(r.mEnded, "stalled");
    EXPECT_NE(r.mError.find("livelock: no action for 300 s"), std::string::npos) << r.mError;
    // The stop comes after 300 s without an action; the margin up to 400 covers the time before
    // that count began.
    EXPECT_LT(r.mGameSeconds, 400);
}

// Under the check, the autoplayer changes partners after picking a deed, offers again while a
// computer seat still thinks, and leaves settlements open into later turns; nothing breaks.
TEST(Sim, TheTradePathsThatOnceBrokeMatchesHoldUnderTheCheck) {
    // Totals over all 60 matches. They show that the awkward paths were really taken; without them
    // a run that avoided these paths would pass just as well.
    int partnerChanges = 0, backToBack = 0, leftOpen = 0, accepted = 0;
    for (const char* mode : {"pass-and-play", "single"}) {
        for (std::uint32_t seed = 1; seed <= 30; ++seed) {
            sim::MatchOptions opt;
            opt.mMode = mode;
            opt.mSeed = seed;
            opt.mSeats = 4;
            opt.mMaxTurns = 200;
            opt.mCheck = true;
            const sim::MatchResult r = sim::RunMatch(opt);
            ASSERT_TRUE(r.mEnded == "won" || r.mEnded == "lost" || r.mEnded == "turn-limit") << mode << " " << seed << ": " << r.mError;
            partnerChanges += r.mDid.mPartnerChanges;
            backToBack += r.mDid.mBackToBackOffers;
            leftOpen += r.mDid.mSettlementsLeftOpen;
            // Accepted trades are counted for all seats, the other three figures only for the
            // autoplayer.
            accepted += r.mAll.mTradesAccepted;
        }
    }
    EXPECT_GT(partnerChanges, 0);
    EXPECT_GT(backToBack, 0);
    EXPECT_GT(leftOpen, 0);
    EXPECT_GT(accepted, 0);
}

// Matches of computers only, at mixed levels, keep every invariant and play to their end: the
// first seat is a computer too, and its bankruptcy does not end the match.
TEST(SimComputers, MixedLevelsKeepEveryInvariantAndPlayToTheEnd) {
    using Quarn::Vexil::Tollaro::ComputerLevel;
    int won = 0, lookaheads = 0, firstSeatOutEarly = 0;
    for (std::uint32_t seed = 1; seed <= 24; ++seed) {
        sim::MatchOptions opt;
        opt.mMode = "computers";
        opt.mSeed = seed;
        opt.mSeats = 2 + static_cast<int>(seed % 5);
        opt.mLevels = {ComputerLevel::Hard, ComputerLevel::Easy, ComputerLevel::Normal, ComputerLevel::Hard};
        opt.mMaxTurns = 400;
        opt.mCheck = true;
        std::optional<int> firstOut;
        int actions = 0;
        opt.mInspect = [&](GameManager& game, const std::string&) {
            ++actions;
            // Keeps only the first sighting. The count has just been raised, so the number is that
            // of the action about to run.
            if (!firstOut && game.GetPlayer(0).mIsBankrupt) firstOut = actions;
        };
        const sim::MatchResult r = sim::RunMatch(opt);
        ASSERT_TRUE(r.mEnded == "won" || r.mEnded == "turn-limit") << "seed " << seed << ": " << r.mEnded << ": " << r.mError;
        if (r.mEnded == "won") ++won;
        // Seen out before action 50 of 80, the first seat was followed by further play. If its
        // bankruptcy comes with the last action, no later call sees it and firstOut stays empty.
        if (firstOut && *firstOut < r.mActions) ++firstSeatOutEarly;
        // Counts the entries and not their values, so the speed of the machine has no influence.
        lookaheads += static_cast<int>(r.mThinkMs.size());
    }
    EXPECT_GT(won, 6);
    EXPECT_GT(lookaheads, 0);
    EXPECT_GT(firstSeatOutEarly, 0); // the match went on after the first seat left
}

// Every house rule, alone and together, keeps the match's invariants and money bookings, and the
// match lengths end matches with a winner.
TEST(SimRules, EveryHouseRuleKeepsTheInvariants) {
    using Quarn::Vexil::Tollaro::HouseRules;
    using Quarn::Vexil::Tollaro::ReadHouseRules;
    for (const char* text : {"money=300", "auctions=0", "even=0", "pot=1", "rounds=12", "minutes=4",
                             "money=600,auctions=0,even=0,pot=1,rounds=25"}) {
        // The result is dereferenced at once, so every text in the list above has to be one that
        // ReadHouseRules accepts.
        const HouseRules rules = *ReadHouseRules(text);
        // Starts anew for each rule text, and so counts wins out of 18 matches: three modes with
        // six seeds each.
        int won = 0;
        for (const char* mode : {"single", "pass-and-play", "computers"}) {
            for (std::uint32_t seed = 1; seed <= 6; ++seed) {
                sim::MatchOptions opt;
                opt.mMode = mode;
                opt.mSeed = seed;
                opt.mSeats = 2 + static_cast<int>(seed % 5);
                opt.mRules = rules;
                opt.mCheck = true;
                const sim::MatchResult r = sim::RunMatch(opt);
                ASSERT_TRUE(r.mEnded == "won" || r.mEnded == "lost" || r.mEnded == "turn-limit")
                    << text << ", " << mode << ", seed " << seed << ": " << r.mEnded << ": " << r.mError;
                won += r.mEnded == "won" ? 1 : 0;
            }
        }
        // Only the texts that set rounds or minutes limit the length of a match, so only they must
        // produce wins, at least 13 of the 18. The others may run to the turn limit.
        if (rules.mRounds > 0 || rules.mMinutes > 0) {
            EXPECT_GT(won, 12) << text;
        }
    }
}
