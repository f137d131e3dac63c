// Replays: traced matches of every seat count in both modes replay call for call with the same
// state, and a trace edited by hand (a money value, two calls swapped, a state field, a broken
// line) is caught at the edited record with the field named.
#include "platform/Json.h"
#include "sim/MatchRunner.h"
#include "sim/Replay.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Plays matches with the runner, writes each as a trace of one JSON record per line, and feeds the
// text to the replayer. One test expects whole traces to replay the same; the others cut the text
// into lines, spoil some of them, join them again and look for the place or the reason in the
// reported mismatch. The tests rest on the seed: equal options give the same match and so the same
// records.
std::string Trace(std::uint32_t seed, const std::string& mode, int seats, int turns, bool full = false) {
    std::ostringstream trace;
    sim::MatchOptions opt;
    opt.mSeed = seed;
    opt.mMode = mode;
    opt.mSeats = seats;
    opt.mMaxTurns = turns;
    opt.mTrace = &trace;
    opt.mTraceFull = full;
    sim::RunMatch(opt);
    return trace.str();
}

// A line's index is also its record number in the mismatch texts; index 0 holds the Begin record.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::string Join(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& l : lines) text += l + "\n";
    return text;
}

// An empty text means the match replayed the same; a trace that splits into more or fewer than one
// match also gives a text, so it cannot pass for a good one.
std::string Replayed(const std::string& text) {
    const auto results = sim::ReplayTrace(text);
    if (results.size() != 1) return "replayed " + std::to_string(results.size()) + " matches";
    return results.front().mMismatch;
}

// The first record after `from` whose call starts with `prefix`.
std::size_t Find(const std::vector<std::string>& lines, const std::string& prefix, std::size_t from = 1) {
    // The search takes in `from` itself. By default it starts past the Begin record, which frees 0
    // to mean that nothing was found, as the callers' ASSERT_GT expects.
    for (std::size_t i = from; i < lines.size(); ++i) {
        if (lines[i].find("\"call\":\"" + prefix) != std::string::npos) return i;
    }
    return 0;
}

TEST(Replay, TracedMatchesOfEverySeatCountAndModeReplayCallForCall) {
    for (const char* mode : {"pass-and-play", "single"}) {
        for (int seats = 2; seats <= 6; ++seats) {
            std::string all;
            int traced = 0;
            for (std::uint32_t seed = 1; seed <= 50; ++seed) all += Trace(seed * 7919u, mode, seats, 30);
            // Counting the game calls in the text guards against a replay that stops early or
            // skips records and still reports no mismatch.
            for (const std::string& line : Lines(all)) traced += line.find("\"call\":\"On") != std::string::npos ? 1 : 0;
            int replayed = 0;
            for (const sim::ReplayResult& r : sim::ReplayTrace(all)) {
                ASSERT_EQ(r.mMismatch, "") << mode << ", " << seats << " seats";
                replayed += r.mCalls;
            }
            EXPECT_EQ(replayed, traced) << mode << ", " << seats << " seats";
        }
    }
}

// Whole matches in which a sale or a mortgage pays off the debt holding the end of a turn: the
// end of turn it releases waits until the sale or mortgage has returned, so the trace records it
// after the sale and the replay, which plays one call after another, finds the same state. (When
// local calls ran inside one another, these traces stopped at that end of turn.)
TEST(Replay, AnEndOfTurnReleasedByASaleIsTracedAfterTheSale) {
    const struct {
        const char* mMode;
        int mSeats;
        std::uint32_t mSeed;
    } kMatches[] = {{"pass-and-play", 2, 3}, {"pass-and-play", 2, 8}, {"single", 2, 9}};
    for (const auto& m : kMatches) {
        SCOPED_TRACE(std::string(m.mMode) + " seed " + std::to_string(m.mSeed));
        const std::string trace = Trace(m.mSeed, m.mMode, m.mSeats, 200);
        EXPECT_EQ(Replayed(trace), "");
    }
}

// Traces recorded by earlier builds replay with identical digests on this one. The two "old_"
// traces were recorded by the build before the decks had their own names and carry those names
// ("OnTakeAChance", "OnPayCC10Fine", "chanceDeck", "chestDeck"), which read as today's; the "before_split_" ones were recorded just
// before the rules were split by area (the single-player one holds offers to computer seats).
TEST(Replay, TracesOfEarlierBuildsStillReplay) {
    const struct {
        const char* mName;
        bool mEarlierNames;
    } kTraces[] = {{"old_trace_fortune.jsonl", true},
                   {"old_trace_treasury_fine.jsonl", true},
                   {"before_split_single_4.jsonl", false},
                   {"before_split_pass_5.jsonl", false}};
    for (const auto& trace : kTraces) {
        const char* name = trace.mName;
        std::ifstream in(std::string(TOLLARO_SIM_FIXTURES) + "/" + name);
        ASSERT_TRUE(in) << name;
        std::stringstream text;
        text << in.rdbuf();
        const std::string all = text.str();
        if (trace.mEarlierNames) {
            ASSERT_TRUE(all.find("OnTakeAChance") != std::string::npos || all.find("OnPayCC10Fine") != std::string::npos) << name;
        }
        const auto results = sim::ReplayTrace(all);
        ASSERT_EQ(results.size(), 1u) << name;
        EXPECT_EQ(results.front().mMismatch, "") << name;
        EXPECT_GT(results.front().mCalls, 100) << name;
    }
}

// An online match played over a real tollaro-server: its values came from the kernel's random
// source and its timing from the sockets, so nothing could play it again but its records. The
// replay takes each call's relayed value from the trace and draws nothing; the dice, the card
// draws and every digest come out as traced. A value edited by hand is caught at its roll, a
// roll's dice edited at theirs.
TEST(Replay, AnOnlineMatchOverARealServerReplaysFromItsRelayedValues) {
    std::ifstream in(std::string(TOLLARO_SIM_FIXTURES) + "/online_over_server.jsonl");
    ASSERT_TRUE(in);
    std::stringstream text;
    text << in.rdbuf();
    std::vector<std::string> lines = Lines(text.str());
    ASSERT_NE(lines.front().find("\"net\":\"ws://"), std::string::npos);
    const auto results = sim::ReplayTrace(text.str());
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results.front().mMismatch, "");
    EXPECT_EQ(results.front().mCalls, static_cast<int>(lines.size()) - 2);

    const std::size_t roll = Find(lines, "OnRollDice", 3);
    ASSERT_GT(roll, 0u);
    const std::size_t rand = lines[roll].find("\"rand\":\"");
    ASSERT_NE(rand, std::string::npos);
    std::vector<std::string> edited = lines;
    char& digit = edited[roll][rand + 8];
    digit = digit == '0' ? '1' : '0';
    std::string mismatch = Replayed(Join(edited));
    EXPECT_NE(mismatch.find("record " + std::to_string(roll) + " "), std::string::npos) << mismatch;

    // The dice as the trace shows them, one pip up: no longer the value's.
    edited = lines;
    const std::size_t call = edited[roll].find("\"call\":\"OnRollDice,") + 19;
    char& die = edited[roll][call];
    die = die == '6' ? '1' : static_cast<char>(die + 1);
    mismatch = Replayed(Join(edited));
    EXPECT_NE(mismatch.find("record " + std::to_string(roll) + " "), std::string::npos) << mismatch;
    EXPECT_NE(mismatch.find("do not follow from its relayed value"), std::string::npos) << mismatch;
}

TEST(Replay, AnEditedMoneyValueIsCaughtAtItsRecord) {
    std::vector<std::string> lines = Lines(Trace(4, "pass-and-play", 3, 20));
    const std::size_t at = Find(lines, "OnEndTurn", 5);
    ASSERT_GT(at, 0u);
    auto record = platform::json::Parse(lines[at]);
    ASSERT_TRUE(record.Ok());
    const std::string money = platform::json::Write(*record.mValue->Find("money"));
    const std::size_t pos = lines[at].find("\"money\":" + money);
    ASSERT_NE(pos, std::string::npos);
    const int first = static_cast<int>(record.mValue->Find("money")->Items()[0].AsInt());
    // The 9 skips "money":[ to the first number; with 1500 there, four digits give way to 1501.
    lines[at].replace(pos + 9, std::to_string(first).size(), std::to_string(first + 1));
    const std::string mismatch = Replayed(Join(lines));
    // The space after the number keeps record 1 from matching record 12.
    EXPECT_NE(mismatch.find("record " + std::to_string(at) + " "), std::string::npos) << mismatch;
    EXPECT_NE(mismatch.find("money[0]: the trace has " + std::to_string(first + 1) + ", the replay " + std::to_string(first)),
              std::string::npos)
        << mismatch;
}

TEST(Replay, TwoSwappedCallsAreCaughtAtTheFirstOfThem) {
    std::vector<std::string> lines = Lines(Trace(6, "single", 4, 20));
    const std::size_t at = Find(lines, "OnEndTurn", 5);
    ASSERT_GT(at, 0u);
    // The index is at least 5, so the Begin record stays in place.
    std::swap(lines[at - 1], lines[at]);
    const std::string mismatch = Replayed(Join(lines));
    EXPECT_NE(mismatch.find("record " + std::to_string(at - 1) + " "), std::string::npos) << mismatch;
}

TEST(Replay, FullTracesNameTheStateFieldAndOtherwiseTheDigestIsChecked) {
    std::vector<std::string> lines = Lines(Trace(8, "pass-and-play", 2, 10, true));
    const std::size_t at = Find(lines, "OnEndTurn", 3);
    ASSERT_GT(at, 0u);
    // A field no visible column shows: the seat's turns lost to the timer.
    std::vector<std::string> edited = lines;
    // The search stops at the first match, which belongs to seat 0; the 13 characters replaced are
    // the whole field with its digit.
    const std::size_t pos = edited[at].find("\"lostTurns\":0");
    ASSERT_NE(pos, std::string::npos);
    edited[at].replace(pos, 13, "\"lostTurns\":2");
    std::string mismatch = Replayed(Join(edited));
    EXPECT_NE(mismatch.find("state.seats[0].lostTurns: the trace has 2, the replay 0"), std::string::npos) << mismatch;

    // Without the state the digest still tells.
    edited = Lines(Trace(8, "pass-and-play", 2, 10));
    // The seed and seats are those of the full trace, so `at` still points to the same record. The
    // 10 used below skips "digest":" to the first character, and the choice between 0 and 1 makes
    // sure that it changes.
    const std::size_t d = edited[at].find("\"digest\":\"");
    ASSERT_NE(d, std::string::npos);
    edited[at][d + 10] = edited[at][d + 10] == '0' ? '1' : '0';
    mismatch = Replayed(Join(edited));
    EXPECT_NE(mismatch.find("record " + std::to_string(at) + " "), std::string::npos) << mismatch;
    EXPECT_NE(mismatch.find("digest: "), std::string::npos) << mismatch;
}

TEST(Replay, ATraceThatIsNoTraceIsRefusedWithItsReason) {
    const std::vector<std::string> lines = Lines(Trace(3, "pass-and-play", 2, 5));
    // Each text breaks one rule: a cut record, a lost End, a lost Begin, a die of 9, a frame far
    // beyond the match. The last two splice in a new value and leave the rest of the record as it
    // was.
    struct Case {
        std::string mText;
        const char* mReason;
    } cases[] = {
        {lines[0] + "\n{\"match\":0,\n", "line 2 is no trace record"},
        {Join({lines.begin(), lines.end() - 1}), "has no End record"},
        {Join({lines.begin() + 1, lines.end()}), "do not run from a Begin record"},
        {Join({lines[0], lines[1].substr(0, lines[1].find("\"call\"")) + "\"call\":\"OnRollDice,9,1,False\"," +
                             lines[1].substr(lines[1].find("\"active\"")),
               lines.back()}),
         "9 is not a die face"},
        {Join({lines[0], lines.back().substr(0, lines.back().find("\"frame\":")) + "\"frame\":2000000000," +
                             lines.back().substr(lines.back().find("\"tick\""))}),
         "further on than any match waits"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mReason);
        const auto results = sim::ReplayTrace(c.mText);
        ASSERT_FALSE(results.empty());
        // The refusal stands in the last result, even when the text holds no whole match.
        EXPECT_NE(results.back().mMismatch.find(c.mReason), std::string::npos) << results.back().mMismatch;
    }
}

} // namespace
