// tollaro-sim: plays matches headless in virtual time and prints one JSON line per match.
#include "platform/Random.h"
#include "sim/Batch.h"
#include "sim/ComputersSummary.h"
#include "sim/MatchRunner.h"
#include "sim/OnlineRunner.h"
#include "sim/Replay.h"

#include <charconv>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>

namespace {

// The stream is a parameter because --help prints to standard output, while a usage error prints
// to standard error and leaves standard output to the result lines.
void Usage(std::ostream& out) {
    out << "usage: tollaro-sim [--mode pass-and-play|single|computers] [--seats N] [--matches K] [--seed S]\n"
           "                   [--levels easy|normal|hard,...] [--rules money=M,auctions=0|1,even=0|1,pot=0|1,rounds=R,minutes=T]\n"
           "                   [--skin Tollaro|Dravik] [--max-turns T] [--dt SECONDS] [--trace FILE [--trace-full]] [--check]\n"
           "                   [--step] [--jobs N] [--speed normal|fast|instant]\n"
           "       tollaro-sim --mode online [--devices N] [--computer K] [--net sim|ws://HOST:PORT[,ws://HOST:PORT...]]\n"
           "                   [--delay-ms A..B] [--faults] [--chat R]\n"
           "                   [--matches K] [--seed S] [--max-turns T] [--dt SECONDS]\n"
           "       tollaro-sim --replay TRACE\n"
           "  --mode online  N devices (2..6), each a whole match scene playing its own seat, meet in a room; the\n"
           "                 last K seats are computer seats the room's master plays; every device's state digest\n"
           "                 is compared after every played call and the first difference ends the run (exit 1)\n"
           "  --net    the in-process hub, or servers: with several (the nodes of a cluster) the devices take them\n"
           "           in turn, and a device whose room is on another node follows the server's redirect there\n"
           "  --delay-ms A..B  each message of the in-process hub is delayed A..B ms (seeded)\n"
           "  --faults  (online) members leave (the master among them), apps go to the background for 1..90 s\n"
           "            and message delays burst, at moments drawn from the seed; on the hub a device also\n"
           "            loses its connection every 20..60 s and goes back to its seat (the line counts them)\n"
           "  --chat R  (online) each device chats at random, R messages per second of match time\n"
           "  --trace FILE (online)  the first device's played calls, each with the state it began from; a\n"
           "                 device that began in another room than the match's is named (splitDevices), not compared\n"
           "  --replay TRACE  rebuild each match of the trace from its Begin record, play its calls and check the\n"
           "                  state before each (online: on one device, each relayed value taken from the trace);\n"
           "                  exit 1 at the first mismatch\n"
           "  --trace-full  every trace record carries the whole match state (\"state\") beside its digest\n"
           "  --check  verify the match's invariants after every action (money amounts, ownership, buildings,\n"
           "           completions); exit 1 at the first breach\n"
           "  --step   tick every frame instead of passing over frames with nothing due (the matches are the same)\n"
           "  --jobs   play the matches on N threads (output in match order, the same as with one)\n"
           "  --mode computers  every seat a computer at its --levels entry (default normal); a last line sums up\n"
           "           each seat's wins and the look-ahead's think time per decision (p50/p99, ms)\n"
           "  --rules  house rules (any of the fields; the rest keep the game's own rules)\n"
           "  --speed  how quickly computer seats play (single player); the line adds the speed, the\n"
           "           seconds on screen, the computer turns and the seconds on screen they took\n";
}

// Accepts the text only when the number uses all of it: "12" passes, "12x" stops at the x and
// fails, and so do an empty text, a leading space or plus sign, and a value too large for T. After
// "12x" out already holds 12, so callers must go by the returned value.
template <class T>
bool ParseNumber(std::string_view text, T& out) {
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && ptr == text.data() + text.size();
}

// strtod also takes forms such as "inf" and "nan", so the callers' range checks matter: a
// comparison with nan is false, which makes --dt and --chat refuse it.
bool ParseDouble(const std::string& text, double& out) {
    char* end = nullptr;
    out = std::strtod(text.c_str(), &end);
    return !text.empty() && end == text.c_str() + text.size();
}

} // namespace

// Replays every match of a trace; 0 when all of them play as traced.
int Replay(const std::string& path) {
    // Exit codes follow the rest of the tool: 2 when the input cannot be used, 1 when a match went
    // wrong, 0 otherwise.
    std::ifstream in(path);
    if (!in) {
        std::cerr << "tollaro-sim: cannot read " << path << "\n";
        return 2;
    }
    std::ostringstream text;
    text << in.rdbuf();
    int mismatches = 0;
    // ReplayTrace returns the results of the whole trace at once, so the first line is printed
    // only after the replaying is over. The loop then prints up to and including the first
    // mismatch and leaves out the matches after it.
    for (const sim::ReplayResult& r : sim::ReplayTrace(text.str())) {
        std::cout << sim::ReplayLine(r) << '\n';
        if (!r.mMismatch.empty()) {
            std::cerr << "tollaro-sim: replay mismatch: " << r.mMismatch << "\n";
            ++mismatches;
            break;
        }
    }
    std::cout.flush();
    return mismatches ? 1 : 0;
}

int main(int argc, char** argv) {
    // A replay takes its matches from the trace, so --replay stands alone with its file; beside
    // other options it reaches the loop below and is refused as unknown.
    if (argc == 3 && std::string_view(argv[1]) == "--replay") return Replay(argv[2]);
    sim::MatchOptions base;
    sim::OnlineOptions online;
    int matches = 1;
    int jobs = 1;
    bool seedGiven = false;
    std::string tracePath;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            Usage(std::cout);
            return 0;
        }
        // The options without a value come first and continue, so they never reach the check below
        // that wants another argument and never swallow the option after them.
        if (arg == "--check") {
            base.mCheck = true;
            continue;
        }
        if (arg == "--step") {
            base.mStep = true;
            continue;
        }
        if (arg == "--faults") {
            online.mFaults = true;
            continue;
        }
        if (arg == "--trace-full") {
            base.mTraceFull = true;
            continue;
        }
        if (i + 1 >= argc) {
            std::cerr << "tollaro-sim: " << arg << " needs a value\n";
            Usage(std::cerr);
            return 2;
        }
        // From here on each option has taken its value, and i already stands on it. The branches
        // store what they read even when it is bad, which does no harm because a false ok ends the
        // program below.
        std::string value = argv[++i];
        bool ok = true;
        if (arg == "--mode") {
            ok = value == "pass-and-play" || value == "single" || value == "online" || value == "computers";
            base.mMode = value;
        } else if (arg == "--rules") {
            // ReadHouseRules explains a refusal in why; that line is printed here, and the general
            // "bad value" line follows it.
            std::string why;
            const auto rules = Quarn::Vexil::Tollaro::ReadHouseRules(value, &why);
            ok = rules.has_value();
            if (ok) {
                base.mRules = *rules;
            } else {
                std::cerr << "tollaro-sim: " << why << "\n";
            }
        } else if (arg == "--levels") {
            base.mLevels.clear();
            std::size_t from = 0;
            // Cuts the list at its commas: for "easy,hard" the first comma is at 4, giving "easy",
            // then from is 5 and the rest, "hard", is the last entry. A seventh level or an
            // unknown name sets ok to false, which ends the loop. Clearing the list first means a
            // repeated --levels replaces the earlier one.
            while (ok) {
                const std::size_t comma = value.find(',', from);
                const auto level = Quarn::Vexil::Tollaro::ParseLevel(std::string_view(value).substr(from, comma == std::string::npos ? std::string::npos : comma - from));
                ok = level.has_value() && base.mLevels.size() < 6;
                if (ok) base.mLevels.push_back(*level);
                if (comma == std::string::npos) break;
                from = comma + 1;
            }
        } else if (arg == "--devices") {
            ok = ParseNumber(value, online.mDevices) && online.mDevices >= 2 && online.mDevices <= 6;
        } else if (arg == "--computer") {
            ok = ParseNumber(value, online.mComputer) && online.mComputer >= 0 && online.mComputer <= 5;
        } else if (arg == "--net") {
            // Only the start of the value is tested, so a list of servers passes on its first
            // address and is handed on whole.
            ok = value == "sim" || value.rfind("ws://", 0) == 0;
            online.mNet = value;
        } else if (arg == "--delay-ms") {
            // For "20..150" the dots are at 2, so low is 20 and high 150, stored as 0.02 and 0.15
            // seconds. Equal ends are allowed and give a fixed delay; a range that runs backwards
            // is refused.
            const std::size_t dots = value.find("..");
            int low = 0, high = 0;
            ok = dots != std::string::npos && ParseNumber(std::string_view(value).substr(0, dots), low) &&
                 ParseNumber(std::string_view(value).substr(dots + 2), high) && low >= 0 && high >= low && high <= 60000;
            online.mDelayMin = low / 1000.0;
            online.mDelayMax = high / 1000.0;
        } else if (arg == "--chat") {
            ok = ParseDouble(value, online.mChatRate) && online.mChatRate >= 0 && online.mChatRate <= 10;
        } else if (arg == "--seats") {
            ok = ParseNumber(value, base.mSeats) && base.mSeats >= 2 && base.mSeats <= 6;
        } else if (arg == "--matches") {
            // Zero matches is allowed: nothing is played and the exit code is 0.
            ok = ParseNumber(value, matches) && matches >= 0;
        } else if (arg == "--jobs") {
            ok = ParseNumber(value, jobs) && jobs >= 1 && jobs <= 256;
        } else if (arg == "--seed") {
            ok = ParseNumber(value, base.mSeed);
            seedGiven = true;
        } else if (arg == "--skin") {
            ok = value == "Tollaro" || value == "Dravik";
            base.mSkin = value;
        } else if (arg == "--max-turns") {
            ok = ParseNumber(value, base.mMaxTurns) && base.mMaxTurns >= 1;
        } else if (arg == "--dt") {
            ok = ParseDouble(value, base.mDt) && base.mDt > 0 && base.mDt <= 1;
        } else if (arg == "--speed") {
            ok = value == "normal" || value == "fast" || value == "instant";
            // An unknown word falls through to Normal here, but ok is already false and the
            // program stops before using it.
            base.mSpeed = value == "fast"      ? PlaySettings::Speed::Fast
                          : value == "instant" ? PlaySettings::Speed::Instant
                                               : PlaySettings::Speed::Normal;
        } else if (arg == "--trace") {
            tracePath = value;
        } else {
            std::cerr << "tollaro-sim: unknown option " << arg << "\n";
            Usage(std::cerr);
            return 2;
        }
        if (!ok) {
            std::cerr << "tollaro-sim: bad value for " << arg << ": " << value << "\n";
            return 2;
        }
    }
    // A flag of its own tells a missing seed from one given as 0, so any seed that parses can be
    // repeated.
    if (!seedGiven) base.mSeed = platform::MtRandom::ClockSeed();

    // Opened after the loop, so a mistyped option ends the program before truncation can empty an
    // earlier trace. The stream lives until main returns because base.mTrace points to it
    // throughout the run.
    std::ofstream trace;
    if (!tracePath.empty()) {
        trace.open(tracePath, std::ios::trunc);
        if (!trace) {
            std::cerr << "tollaro-sim: cannot write " << tracePath << "\n";
            return 2;
        }
        base.mTrace = &trace;
    }

    int failures = 0;
    if (base.mMode == "online") {
        // Compared after parsing, so the two options may come in either order. With 3 devices, 2
        // computer seats leave one device and pass; 3 are refused.
        if (online.mComputer >= online.mDevices) {
            std::cerr << "tollaro-sim: --computer must leave at least one device\n";
            return 2;
        }
        for (int m = 0; m < matches; ++m) {
            // Each match starts from a fresh copy of the online options and takes from base only
            // the fields set here, so --seats, --jobs and --check have no effect online. The seed
            // goes up by one per match: --seed 100 plays 100, 101, 102.
            sim::OnlineOptions o = online;
            o.mMatch = m;
            o.mSeed = base.mSeed + static_cast<std::uint32_t>(m);
            o.mMaxTurns = base.mMaxTurns;
            o.mDt = base.mDt;
            o.mRules = base.mRules;
            o.mTrace = base.mTrace;
            o.mTraceFull = base.mTraceFull;
            const sim::OnlineResult r = sim::RunOnlineMatch(o);
            std::cout << sim::OnlineResultLine(o, r) << '\n';
            // The result line is already printed at this point, so a failed match shows up in the
            // output too. Ending any other way than by a win or the turn limit stops the run, and
            // later matches are not played.
            if (r.mEnded != "won" && r.mEnded != "turn-limit") {
                std::cerr << "tollaro-sim: match " << m << " " << r.mEnded << ": " << r.mError << "\n";
                std::cout.flush();
                return 1;
            }
        }
        std::cout.flush();
        return 0;
    }
    // Like the seat count check below, this waits until all options are read, since --mode and
    // --seats may come after --levels.
    if (!base.mLevels.empty() && base.mMode != "computers") {
        std::cerr << "tollaro-sim: --levels is for --mode computers\n";
        return 2;
    }
    if (static_cast<int>(base.mLevels.size()) > base.mSeats) {
        std::cerr << "tollaro-sim: --levels names more seats than --seats\n";
        return 2;
    }
    // Built in every mode, but filled and printed only for computers.
    sim::ComputersSummary summary(base.mSeats);
    sim::RunMatches(base, matches, jobs, [&](const sim::PlayedMatch& played) {
        const sim::MatchResult& r = played.mResult;
        if (base.mMode == "computers") summary.Add(r);
        std::cout << sim::ResultLine(played.mOptions, r) << '\n';
        // Here "lost" is a regular ending as well, unlike online. A failure is counted rather than
        // returned, and the count decides the exit code once RunMatches is back.
        if (r.mEnded != "won" && r.mEnded != "lost" && r.mEnded != "turn-limit") {
            std::cerr << "tollaro-sim: match " << played.mOptions.mMatch << " " << r.mEnded << ": " << r.mError << "\n";
            ++failures;
        }
    });
    if (base.mMode == "computers") std::cout << summary.Line(base) << '\n';
    std::cout.flush();
    return failures ? 1 : 0;
}
