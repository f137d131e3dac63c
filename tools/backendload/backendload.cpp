// tollaro-backendload: fills a backend database with N accounts (each with a public name, mode,
// id and a "highscore"), starts tollaro-server on it with the backend alone, and measures over
// keep-alive HTTP connections, in phases of a fixed duration, each repeated:
//   login     logins of existing accounts (the game logs in at every start)
//   create    logins that create an account
//   board     the leaderboard around a logged-in player (6 entries)
//   chain     the game's whole start-up chain: login, user data, statistic, board, 5 reads
// and prints throughput and latency (p50/p99, medians over the repeats) and the server's memory.
// Bounded: every phase has a duration, the whole run a cap; the server and any PostgreSQL it
// started are stopped at the end.
//
//   tollaro-backendload --spawn build/server/tollaro-server --db sqlite:/tmp/load.sqlite --accounts 1000000
//   tollaro-backendload --spawn build/server/tollaro-server --postgres --accounts 1000000
#include "TempPostgres.h"
#include "backend/AccountStore.h"
#include "backend/Crypto.h"
#include "backend/PostgresConnection.h"
#include "backend/Schema.h"
#include "backend/SqliteConnection.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

// Fills the database first, then starts the server as a child process and reads its port from the
// first line it prints. Each run of a phase starts one thread per connection; a thread sends its
// next request after the answer to the last, so the load follows the server's speed. Threads write
// latencies and errors into slots of their own, which are merged after the join. The counter for
// new account names lives in main and is shared by all runs, so a repeat carries on where the one
// before stopped.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
using namespace server::backend;

struct Options {
    std::string mSpawn;
    std::string mServerArgs;
    std::string mDb;            // sqlite:PATH or postgresql://...
    bool mPostgres = false;     // start a PostgreSQL server of our own for the run
    long mAccounts = 1000000;
    int mConnections = 32;
    double mDuration = 10;
    int mRepeat = 3;
    std::vector<std::string> mPhases = {"login", "create", "board", "chain"};
    bool mFillOnly = false;
    double mCap = 3600;
};

// Drops empty parts, so "login,,board" gives two entries and an empty string gives none.
std::vector<std::string> Split(const std::string& s, char sep) {
    std::vector<std::string> out;
    std::stringstream in(s);
    std::string part;
    while (std::getline(in, part, sep))
        if (!part.empty()) out.push_back(part);
    return out;
}

bool Parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Moves i past the value it takes. As the last argument, an option gets an empty string,
        // which the number options turn into 0; for accounts, connections, duration and repeat the
        // range check at the end then refuses it.
        auto value = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
        if (a == "--spawn") o.mSpawn = value();
        else if (a == "--server-args") o.mServerArgs = value();
        else if (a == "--db") o.mDb = value();
        else if (a == "--postgres") o.mPostgres = true;
        else if (a == "--accounts") o.mAccounts = std::atol(value().c_str());
        else if (a == "--connections") o.mConnections = std::atoi(value().c_str());
        else if (a == "--duration") o.mDuration = std::atof(value().c_str());
        else if (a == "--repeat") o.mRepeat = std::atoi(value().c_str());
        else if (a == "--phases") o.mPhases = Split(value(), ',');
        else if (a == "--fill-only") o.mFillOnly = true;
        else if (a == "--cap") o.mCap = std::atof(value().c_str());
        else {
            std::cerr << "unknown argument " << a << "\n";
            return false;
        }
    }
    // True when both or neither are given: no --db and no --postgres compares true with true, both
    // together false with false. Exactly one source of a database passes.
    if (o.mDb.empty() == !o.mPostgres) {
        std::cerr << "give --db sqlite:PATH (or postgresql://...) or --postgres\n";
        return false;
    }
    if (!o.mFillOnly && o.mSpawn.empty()) {
        std::cerr << "--spawn SERVER is needed to measure\n";
        return false;
    }
    // Prints no message of its own; main answers a false with the usage text.
    return o.mAccounts >= 10 && o.mConnections >= 1 && o.mDuration > 0 && o.mRepeat >= 1;
}

// Sixteen hex digits with leading zeros, plus the terminator: 255 becomes 00000000000000ff. The
// PostgreSQL branch of Fill builds the same text with lpad and to_hex, and the chain phase counts
// on the length of 16.
std::string PlayerIdOf(long i) {
    char id[17];
    std::snprintf(id, sizeof id, "%016lx", i);
    return id;
}
// The logins of the load phases use these names again, so they must match what Fill hashed into
// the accounts table.
std::string CustomIdOf(long i) { return "load-" + std::to_string(i); }

// Cuts off the 7 characters of "sqlite:" to get the path; any other text goes to PostgreSQL
// unchanged.
std::unique_ptr<SqlConnection> Open(const std::string& db) {
    if (db.rfind("sqlite:", 0) == 0) return std::make_unique<SqliteConnection>(db.substr(7), true);
    return std::make_unique<PostgresConnection>(db);
}

// Accounts 1..n, straight into the tables (as the server would have written them).
bool Fill(const std::string& db, long n) {
    auto t0 = Clock::now();
    auto conn = Open(db);
    std::string error;
    if (!Migrate(*conn, SchemaSteps(), error)) {
        std::cerr << error << "\n";
        return false;
    }
    long have = 0;
    conn->Begin(false);
    conn->Run("SELECT COUNT(*) FROM accounts", {}, [&](const SqlRow& r) { have = r.Int(0); });
    conn->Commit();
    // A database that is already full enough is used as it is, so a second run can skip the fill.
    // It may hold more than n accounts, but the phases pick from the first n.
    if (have >= n) {
        std::cout << "fill: " << have << " accounts already there\n";
        return true;
    }
    // The inserts below start at id 1 and would collide with the accounts already there, so a
    // partly filled database is refused rather than topped up.
    if (have > 0) {
        std::cerr << "fill: the database holds " << have << " accounts, not " << n << "; use an empty one\n";
        return false;
    }
    // One transaction spans all the inserts and the histogram, so a fill that breaks off leaves no
    // half-filled tables that the count above would trip over next time.
    conn->Begin(true);
    if (conn->Dialect() == "sqlite") {
        // The fixed seed gives the SQLite fill the same scores at every run; the PostgreSQL branch
        // draws its own with random().
        std::mt19937 rng(42);
        for (long i = 1; i <= n; ++i) {
            std::string pid = PlayerIdOf(i);
            // The prefix, the line feed and the custom id together form the hashed text. The
            // PostgreSQL branch must produce the same digest, which is why it joins the parts with
            // chr(10).
            std::string hash = Sha256Hex("tollaro-custom-id\n" + CustomIdOf(i));
            conn->Run("INSERT INTO accounts (id, player_id, custom_id_hash, created_at) VALUES (?, ?, ?, 0)", {std::int64_t{i}, pid, hash});
            std::string name = "Player " + std::to_string(i), id = std::to_string(i % 20);
            conn->Run("INSERT INTO user_data (account, key, value, is_public, updated_at) VALUES (?, 'Name', ?, 1, 0)", {std::int64_t{i}, name});
            conn->Run("INSERT INTO user_data (account, key, value, is_public, updated_at) VALUES (?, 'Mode', 'Guest', 1, 0)", {std::int64_t{i}});
            conn->Run("INSERT INTO user_data (account, key, value, is_public, updated_at) VALUES (?, 'ID', ?, 1, 0)", {std::int64_t{i}, id});
            conn->Run("INSERT INTO statistics (account, statistic, value, updated_at) VALUES (?, 'highscore', ?, 0)",
                      {std::int64_t{i}, static_cast<std::int64_t>(1 + rng() % 999)});
            if (i % 200000 == 0) std::cout << "fill: " << i << " accounts\n" << std::flush;
        }
    } else {
        // Lets the database generate the rows itself, in one statement per table instead of
        // several round trips per account.
        conn->Run("INSERT INTO accounts (id, player_id, custom_id_hash, created_at) "
                  "SELECT g, lpad(to_hex(g), 16, '0'), encode(sha256(convert_to('tollaro-custom-id' || chr(10) || 'load-' || g, 'UTF8')), 'hex'), 0 "
                  "FROM generate_series(1, ?::bigint) g", {std::int64_t{n}});
        // The cross join with the three keys gives three rows per account. For g = 23 they are
        // Name "Player 23", Mode "Guest" and ID "3", as in the loop above.
        conn->Run("INSERT INTO user_data (account, key, value, is_public, updated_at) "
                  "SELECT g, k, CASE k WHEN 'Name' THEN 'Player ' || g WHEN 'Mode' THEN 'Guest' ELSE (g % 20)::text END, 1, 0 "
                  "FROM generate_series(1, ?::bigint) g, (VALUES ('Name'), ('Mode'), ('ID')) AS keys(k)", {std::int64_t{n}});
        // floor(random() * 999) lies in 0 to 998, so the scores run from 1 to 999 as in the SQLite
        // branch.
        conn->Run("INSERT INTO statistics (account, statistic, value, updated_at) "
                  "SELECT g, 'highscore', 1 + floor(random() * 999)::bigint, 0 FROM generate_series(1, ?::bigint) g", {std::int64_t{n}});
        // Past the filled ids, for the accounts the server will make.
        conn->Run("SELECT setval(pg_get_serial_sequence('accounts', 'id'), ?)", {std::int64_t{n}});
    }
    // Counts the players per bucket from the scores just inserted, so this has to come after them.
    // At level 0 the shift is 0 and each distinct score has its own bucket; higher levels drop
    // more low bits and so cover wider ranges. Shift and number of levels come from AccountStore,
    // which keeps the buckets in step with its constants.
    for (int level = 0; level < AccountStore::kLevels; ++level) {
        std::string shift = std::to_string(AccountStore::kLevelBits * level);
        conn->Run("INSERT INTO statistic_histogram (statistic, level, bucket, players) SELECT statistic, " + std::to_string(level) +
                      ", value >> " + shift + ", COUNT(*) FROM statistics GROUP BY statistic, value >> " + shift,
                  {});
    }
    conn->Commit();
    // Gives the query planner figures on the new contents before anything is measured; without
    // them it could choose plans meant for empty tables.
    conn->Script("ANALYZE");
    std::cout << "fill: " << n << " accounts in "
              << std::chrono::duration<double>(Clock::now() - t0).count() << " s\n" << std::flush;
    return true;
}

// --- the server -------------------------------------------------------------------------------

struct Spawned {
    // Stays 0 when no process could be started.
    pid_t mPid = 0;
    int mPort = 0;
};

// Port 0 lets the system choose a free port, which the server then reports on its standard output.
// The very high rates and bursts keep the server's request limits from shaping the measured
// figures.
Spawned SpawnServer(const Options& o, const std::string& db) {
    std::vector<std::string> args = {o.mSpawn, "--port", "0", "--threads", "1", "--quiet", "1", "--backend", "alone", "--db", db,
                                     "--backend-login-rate", "1e9", "--backend-login-burst", "1000000000",
                                     "--backend-address-rate", "1e9", "--backend-address-burst", "1000000000",
                                     "--backend-player-rate", "1e9", "--backend-player-burst", "1000000000",
                                     "--backend-max-connections", "100000"};
    // Splits at spaces without regard to quotes, so an extra argument can't itself contain a
    // space.
    for (auto& a : Split(o.mServerArgs, ' ')) args.push_back(a);
    std::vector<char*> argv;
    // These pointers lead into the strings of args, so args must not change or go away before the
    // spawn; posix_spawn also needs the closing null.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int out[2];
    Spawned s;
    if (pipe(out) != 0) return s;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's standard output goes into the pipe; its standard error remains that of this
    // tool.
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    if (posix_spawn(&s.mPid, o.mSpawn.c_str(), &actions, nullptr, argv.data(), environ) != 0) s.mPid = 0;
    posix_spawn_file_actions_destroy(&actions);
    // The parent must give up its own write end: otherwise the read loop would never see the end
    // of the pipe if the server exits before it prints a line.
    close(out[1]);
    std::string line;
    char ch;
    while (s.mPid && line.find('\n') == std::string::npos && read(out[0], &ch, 1) == 1) line += ch;
    close(out[0]);
    if (auto at = line.find(":"); at != std::string::npos) {
        auto colon = line.find(':', line.find("on "));
        if (colon != std::string::npos) s.mPort = std::atoi(line.c_str() + colon + 1);
    }
    std::cout << "server: " << line << std::flush;
    return s;
}

// Turns a line such as "VmRSS:  20480 kB" into the entry VmRSS = 20480. Lines whose value is not a
// number are skipped, and if the process is gone the map is empty, so a lookup with [] yields 0.
std::map<std::string, long> ProcStatus(pid_t pid) {
    std::map<std::string, long> out;
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string key;
    long value;
    std::string unit;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream ls(line);
        if (ls >> key >> value) out[key.substr(0, key.size() - 1)] = value;
    }
    return out;
}

// --- a keep-alive HTTP client on a plain socket ----------------------------------------------

class Http {
public:
    explicit Http(int port) : mPort(port) {}
    ~Http() { Close(); }
    // The status, or 0 on a failure of the connection; the body in `body`.
    int Call(const std::string& method, const std::string& target, const std::string& body, const std::string& ticket,
             std::string& answer) {
        // A server may close a kept connection between two calls, which shows only when sending or
        // reading fails. The second attempt then opens a new connection and sends the request
        // again, so it can reach the server twice if only the answer was lost. A refused
        // connection is not retried.
        for (int attempt = 0; attempt < 2; ++attempt) {
            if (mFd < 0 && !Connect()) return 0;
            std::string req = method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
            if (!ticket.empty()) req += "Authorization: Bearer " + ticket + "\r\n";
            req += "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
            if (!SendAll(req)) {
                Close();
                continue;
            }
            // Any status from the server ends the call, errors such as 404 included; only a broken
            // or timed-out exchange gives 0.
            int status = ReadResponse(answer);
            if (status > 0) return status;
            Close();
        }
        return 0;
    }

private:
    bool Connect() {
        mFd = socket(AF_INET, SOCK_STREAM, 0);
        if (mFd < 0) return false;
        // Ten seconds without progress count as a failed connection; without a limit, a hanging
        // server would keep the thread, and the join in RunPhase, waiting for good.
        timeval tv{10, 0};
        setsockopt(mFd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        setsockopt(mFd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
        int one = 1;
        // Sends small requests at once instead of holding them back to be merged, which would add
        // delays that are not the server's.
        setsockopt(mFd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<std::uint16_t>(mPort));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (connect(mFd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
            Close();
            return false;
        }
        // Bytes left from a former connection would otherwise be read as the start of the next
        // answer.
        mIn.clear();
        return true;
    }
    // Can be called again without harm: -1 marks the connection as closed and tells Call to open a
    // new one.
    void Close() {
        if (mFd >= 0) close(mFd);
        mFd = -1;
    }
    bool SendAll(const std::string& s) {
        std::size_t done = 0;
        while (done < s.size()) {
            // May take just part of the data, hence the loop. MSG_NOSIGNAL turns a write to a
            // closed connection into an error instead of a signal.
            ssize_t n = send(mFd, s.data() + done, s.size() - done, MSG_NOSIGNAL);
            if (n <= 0) return false;
            done += static_cast<std::size_t>(n);
        }
        return true;
    }
    int ReadResponse(std::string& body) {
        std::size_t headEnd;
        while ((headEnd = mIn.find("\r\n\r\n")) == std::string::npos)
            if (!More()) return 0;
        // Skips the 9 characters of "HTTP/1.1 ", so "HTTP/1.1 200 OK" gives 200.
        int status = std::atoi(mIn.c_str() + 9);
        std::size_t length = 0;
        auto cl = mIn.find("Content-Length: ");
        // The name with its colon and space is 16 characters long. A match beyond headEnd belongs
        // to the body and is ignored; without the header the body counts as empty.
        if (cl != std::string::npos && cl < headEnd) length = std::strtoul(mIn.c_str() + cl + 16, nullptr, 10);
        // A missing header gives npos, which is never less than headEnd, so no separate test is
        // needed.
        bool close = mIn.find("Connection: close") < headEnd;
        // The 4 is the blank line that ends the head: with headEnd at 80 and a body of 120 bytes,
        // it reads until 204 have arrived.
        while (mIn.size() < headEnd + 4 + length)
            if (!More()) return 0;
        body = mIn.substr(headEnd + 4, length);
        // Takes away just this answer; bytes received beyond it stay for the next call.
        mIn.erase(0, headEnd + 4 + length);
        if (close) Close();
        return status;
    }
    // Waits for at least one byte. False stands for a connection closed by the server as well as
    // for an error or timeout.
    bool More() {
        char buf[16384];
        ssize_t n = recv(mFd, buf, sizeof buf, 0);
        if (n <= 0) return false;
        mIn.append(buf, static_cast<std::size_t>(n));
        return true;
    }
    int mPort;
    int mFd = -1;
    // Received bytes that no answer has used up yet.
    std::string mIn;
};

// Finds the text "key":" and takes what follows up to the next quote; the 4 counts the three
// quotes and the colon around the key. It expects JSON without spaces at the colon and values
// without escaped quotes. A missing key gives an empty string.
std::string Field(const std::string& json, const std::string& key) {
    auto at = json.find("\"" + key + "\":\"");
    if (at == std::string::npos) return {};
    at += key.size() + 4;
    return json.substr(at, json.find('"', at) - at);
}

// --- the phases -------------------------------------------------------------------------------

struct Result {
    double mPerSecond = 0;     // operations (logins, boards, chains) per second
    double mP50Ms = 0, mP99Ms = 0;
    long mErrors = 0;
};

Result RunPhase(const Options& o, int port, const std::string& phase, long accounts, std::atomic<long>& nextNew) {
    std::atomic<bool> stop{false};
    // Sized before the threads start and not resized while they run, so each thread can write to
    // its own element without a lock.
    std::vector<std::vector<float>> latencies(static_cast<std::size_t>(o.mConnections));
    std::vector<long> errors(static_cast<std::size_t>(o.mConnections), 0);
    std::vector<std::thread> threads;
    const auto start = Clock::now();
    for (int c = 0; c < o.mConnections; ++c) {
        threads.emplace_back([&, c] {
            Http http(port);
            // The thread's number and the clock both enter the seed, so that threads and repeats
            // don't all ask for the same accounts in the same order.
            std::mt19937_64 rng(static_cast<std::uint64_t>(c) * 7919 + static_cast<std::uint64_t>(Clock::now().time_since_epoch().count()));
            auto& lat = latencies[static_cast<std::size_t>(c)];
            std::string answer, ticket, me;
            // Keeps the ticket and player id for the calls that follow; when it fails, both still
            // hold their former values.
            auto login = [&](const std::string& customId) {
                int st = http.Call("POST", "/v1/login", "{\"customId\":\"" + customId + "\",\"create\":true}", "", answer);
                if (st != 200) return false;
                ticket = Field(answer, "ticket");
                me = Field(answer, "playerId");
                return true;
            };
            // For this phase the login happens once and outside the timing. If it fails, the
            // thread counts one error and ends, and the run goes on with fewer connections.
            if (phase == "board" && !login(CustomIdOf(1 + static_cast<long>(rng() % static_cast<std::uint64_t>(accounts))))) {
                ++errors[static_cast<std::size_t>(c)];
                return;
            }
            while (!stop) {
                auto t0 = Clock::now();
                bool ok = true;
                if (phase == "login") {
                    // The remainder lies in 0 to accounts - 1, and adding 1 gives the ids that
                    // Fill wrote, which start at 1.
                    ok = login(CustomIdOf(1 + static_cast<long>(rng() % static_cast<std::uint64_t>(accounts))));
                } else if (phase == "create") {
                    // The atomic counter hands each thread a different number, and the "new-"
                    // prefix keeps these names apart from the filled "load-" ones.
                    ok = login("new-" + std::to_string(nextNew++));
                } else if (phase == "board") {
                    ok = http.Call("GET", "/v1/leaderboards/highscore/around/" + me + "?max=6", "", ticket, answer) == 200;
                } else { // chain
                    // Timed as one operation. Each step runs only if the one before succeeded, so
                    // the first failure makes the whole chain a single error.
                    ok = login(CustomIdOf(1 + static_cast<long>(rng() % static_cast<std::uint64_t>(accounts))));
                    ok = ok && http.Call("PUT", "/v1/players/" + me + "/data",
                                         R"({"data":{"Name":"Load","Mode":"Guest","ID":"3"},"permission":"public"})", ticket, answer) == 200;
                    ok = ok && http.Call("PUT", "/v1/players/" + me + "/statistics/highscore",
                                         "{\"value\":" + std::to_string(1 + rng() % 999) + "}", ticket, answer) == 200;
                    ok = ok && http.Call("GET", "/v1/leaderboards/highscore/around/" + me + "?max=6", "", ticket, answer) == 200;
                    // A copy is needed, as the reads in the loop overwrite answer while the board
                    // is still being searched.
                    std::string board = answer;
                    // The 12 is the length of the searched text, which moves at to the id itself.
                    // The player's own entry is passed over, so a board of 6 with the player on it
                    // leads to 5 reads.
                    for (std::size_t at = 0; ok && (at = board.find("\"playerId\":\"", at)) != std::string::npos;) {
                        at += 12;
                        std::string other = board.substr(at, 16);
                        if (other != me)
                            ok = http.Call("GET", "/v1/players/" + other + "/data?keys=Name,Mode,ID", "", ticket, answer) == 200;
                    }
                }
                if (!ok) {
                    // A failed operation leaves no latency behind, so quick refusals can't improve
                    // the percentiles.
                    ++errors[static_cast<std::size_t>(c)];
                    continue;
                }
                lat.push_back(std::chrono::duration<float, std::milli>(Clock::now() - t0).count());
            }
        });
    }
    std::this_thread::sleep_for(std::chrono::duration<double>(o.mDuration));
    // Threads look at this between operations, so each finishes the one it is in, and that one
    // still counts.
    stop = true;
    for (auto& t : threads) t.join();
    // Taken after the join to include the time of those last operations: if they end 0.2 s after a
    // 10 s run, the rate is divided by 10.2.
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::vector<float> all;
    Result r;
    for (std::size_t c = 0; c < latencies.size(); ++c) {
        all.insert(all.end(), latencies[c].begin(), latencies[c].end());
        r.mErrors += errors[c];
    }
    std::sort(all.begin(), all.end());
    r.mPerSecond = static_cast<double>(all.size()) / seconds;
    if (!all.empty()) {
        // Indexes count from 0 in the sorted list: of 200 latencies, p50 is the one at 100 and p99
        // the one at 198.
        r.mP50Ms = all[all.size() / 2];
        r.mP99Ms = all[std::min(all.size() - 1, all.size() * 99 / 100)];
    }
    return r;
}

// Sorts its own copy, so the caller's order is kept. An even number gives the upper of the two
// middle values: of 4, the third. The list must not be empty.
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    Options o;
    if (!Parse(argc, argv, o)) {
        std::cerr << "usage: tollaro-backendload (--db URL | --postgres) [--spawn SERVER] [--accounts N] [--connections C]\n"
                     "       [--duration S] [--repeat R] [--phases login,create,board,chain] [--server-args ARGS] [--fill-only]\n";
        return 2;
    }
    // An ignored signal stays ignored in a spawned program, so the server also starts this way: a
    // later write to its output, whose read end is closed by then, gives an error instead of
    // ending it.
    signal(SIGPIPE, SIG_IGN);
    // Declared out here so that it lives until main returns; inside the if below, the database
    // would go away before the fill.
    std::unique_ptr<pgcluster::TempPostgres> cluster;
    std::string db = o.mDb;
    if (o.mPostgres) {
        pgcluster::Options po;
        po.mDurable = true;
        cluster = std::make_unique<pgcluster::TempPostgres>(po);
        if (!cluster->Ok()) {
            std::cerr << "postgres: " << cluster->Error() << "\n";
            return 1;
        }
        db = cluster->Uri();
        std::cout << "postgres: a durable server of our own (fsync on), pid " << cluster->Pid() << "\n";
    }
    if (!Fill(db, o.mAccounts)) return 1;
    if (o.mFillOnly) return 0;

    Spawned server = SpawnServer(o, db);
    if (!server.mPid || !server.mPort) {
        std::cerr << "the server did not start\n";
        // Without a port the process can't be measured, so it must not be left running.
        if (server.mPid) kill(server.mPid, SIGKILL);
        return 1;
    }
    // The time starts after the fill and the server's start. It is checked before each run, so a
    // run begun just ahead of the cap still takes its full duration.
    auto capAt = Clock::now() + std::chrono::duration<double>(o.mCap);
    auto idle = ProcStatus(server.mPid);
    // The kernel gives these values in kB, so 20480 / 1024 prints as 20 MiB.
    std::cout << "server memory idle: VmRSS " << idle["VmRSS"] / 1024 << " MiB\n";
    std::atomic<long> nextNew{0};
    std::printf("%-7s %5s %12s %10s %10s %8s\n", "phase", "run", "ops/s", "p50 ms", "p99 ms", "errors");
    for (const std::string& phase : o.mPhases) {
        std::vector<double> rates, p50s, p99s;
        for (int k = 0; k < o.mRepeat && Clock::now() < capAt; ++k) {
            Result r = RunPhase(o, server.mPort, phase, o.mAccounts, nextNew);
            std::printf("%-7s %5d %12.0f %10.3f %10.3f %8ld\n", phase.c_str(), k + 1, r.mPerSecond, r.mP50Ms, r.mP99Ms, r.mErrors);
            rates.push_back(r.mPerSecond);
            p50s.push_back(r.mP50Ms);
            p99s.push_back(r.mP99Ms);
        }
        // Empty when the cap had passed before the phase's first run. The three medians are taken
        // separately and may come from different runs.
        if (!rates.empty())
            std::printf("%-7s %5s %12.0f %10.3f %10.3f\n", phase.c_str(), "median", Median(rates), Median(p50s), Median(p99s));
        std::fflush(stdout);
    }
    // Must be read before the server is stopped, as its memory figures go away with the process.
    auto after = ProcStatus(server.mPid);
    std::cout << "server memory: VmRSS " << after["VmRSS"] / 1024 << " MiB (heap and stacks " << after["RssAnon"] / 1024
              << ", mapped files " << after["RssFile"] / 1024 << "), peak VmHWM " << after["VmHWM"] / 1024 << " MiB\n";
    kill(server.mPid, SIGTERM);
    int status = 0;
    // Waits until the server has exited, so it is done with the database before the cluster object
    // is destroyed at the return.
    waitpid(server.mPid, &status, 0);
    return 0;
}
