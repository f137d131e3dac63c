/*
 * Turns environment variables and command-line arguments into one checked Config, or into an error
 * text or a help request. A single table of options drives it all: a row gives the flag, its help
 * and a setter that parses text, checks the range and stores the value. ParseConfig runs the rows
 * over the environment first and the arguments second, so later values overwrite earlier ones, and
 * only then checks settings that depend on each other. Usage prints the same table, so a new row
 * gets its flag, variable and help entry at once.
 */
#include "Config.h"

#include "ClusterDirectory.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <functional>
#include <sstream>

namespace server {

namespace {

// One row of the table. The flag is the only name stored: EnvName derives the variable from it,
// and ParseConfig and Usage add the dashes.
struct Option {
    const char* mFlag;  // without the leading dashes
    // Defaults quoted in this text are typed by hand. The real ones are the initializers in Config
    // and BackendConfig, so a changed default has to be changed here too.
    const char* mHelp;
    // Returns false to refuse the text. ParseConfig then stops with an error naming the flag or
    // variable, so a setter needs no message of its own.
    std::function<bool(Config&, const std::string&)> mSet;
};

// Both bounds are inclusive, and `out` is written only on success, so a refused value leaves the
// earlier one in place.
bool ToInt(const std::string& s, int& out, int min, int max) {
    int v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // The whole text must be the number: for "12ms" parsing stops at the 'm', p is not the end,
    // and the value is refused. from_chars also rejects empty text, a leading space or '+', and
    // numbers too large for an int.
    if (ec != std::errc() || p != s.data() + s.size() || v < min || v > max) return false;
    out = v;
    return true;
}

// The counterpart of ToInt for rates, with inclusive bounds and `out` untouched on failure.
bool ToDouble(const std::string& s, double& out, double min, double max) {
    char* end = nullptr;
    double v = std::strtod(s.c_str(), &end);
    // Empty text needs its own test: strtod then leaves end at the start, which is also the end of
    // the string. The range is written as a negated "inside" test because NaN fails every
    // comparison; `v < min || v > max` would let "nan" through.
    if (s.empty() || end != s.c_str() + s.size() || !(v >= min && v <= max)) return false;
    out = v;
    return true;
}

// `field` is pasted in as a member name, so a row can only name an int member of Config. The
// lambda captures nothing, since the bounds are pasted in as constants.
#define INT_OPTION(flag, field, min, max, help) \
    Option{flag, help, [](Config& c, const std::string& v) { return ToInt(v, c.field, min, max); }}
// Same as INT_OPTION, but for members of the nested mBackend. Some names, such as mThreads and
// mMaxNameLength, exist in both structs, so the choice of macro decides which setting changes.
#define BACKEND_INT(flag, field, min, max, help) \
    Option{flag, help, [](Config& c, const std::string& v) { return ToInt(v, c.mBackend.field, min, max); }}
// The fixed lower bound of 0.01 keeps a rate from being zero or negative.
#define BACKEND_RATE(flag, field, help) \
    Option{flag, help, [](Config& c, const std::string& v) { return ToDouble(v, c.mBackend.field, 0.01, 1e9); }}
// Takes any text, even empty. ParseConfig looks at the backend settings as a whole later, and only
// when the role is not Off.
#define BACKEND_TEXT(flag, field, help) \
    Option{flag, help, [](Config& c, const std::string& v) { c.mBackend.field = v; return true; }}

// Matches exact lower-case words. An unknown word leaves `out` as it was and makes the setter
// fail.
bool ToRole(const std::string& v, backend::Role& out) {
    if (v == "off" || v == "0") out = backend::Role::Off;
    else if (v == "on" || v == "1") out = backend::Role::WithRooms;
    else if (v == "alone") out = backend::Role::Alone;
    else return false;
    return true;
}

// Row order is visible outside: Usage lists the options in it, and when several environment
// variables are bad, the first row's is the one reported.
const std::vector<Option>& Options() {
    // Built once, on the first call, and kept for the life of the process, so ParseConfig can hold
    // pointers to rows.
    static const std::vector<Option> options = {
        Option{"listen", "address to listen on (default 127.0.0.1)",
               [](Config& c, const std::string& v) { c.mListen = v; return !v.empty(); }},
        INT_OPTION("port", mPort, 0, 65535, "TCP port, 0 picks a free one (default 8765)"),
        INT_OPTION("threads", mThreads, 0, 256, "room threads, 0 = one per core up to 16 (default 0)"),
        INT_OPTION("max-frame-bytes", mMaxFrameBytes, 256, 1 << 24, "largest client message (default 16384)"),
        INT_OPTION("max-json-depth", mMaxJsonDepth, 1, 4096, "nesting of arrays and objects in a message (default 256)"),
        Option{"rate", "messages per second per connection (default 50)",
               [](Config& c, const std::string& v) { return ToDouble(v, c.mRatePerSecond, 0.01, 1e9); }},
        INT_OPTION("rate-burst", mRateBurst, 1, 1 << 30, "token bucket size (default 100)"),
        Option{"error-rate", "error replies per second per connection (default 10)",
               [](Config& c, const std::string& v) { return ToDouble(v, c.mErrorRate, 0.01, 1e9); }},
        INT_OPTION("error-burst", mErrorBurst, 1, 1 << 30, "error replies in a burst (default 20)"),
        INT_OPTION("rate-strikes", mRateStrikes, 1, 1 << 30, "messages over the rate before the connection is closed (default 500)"),
        INT_OPTION("max-params", mMaxParams, 0, 4096, "parameters per call (default 16)"),
        INT_OPTION("max-name-length", mMaxNameLength, 1, 4096, "call, room, key, nickname, version length (default 64)"),
        INT_OPTION("max-string-length", mMaxStringLength, 1, 1 << 24, "string value length (default 1024)"),
        INT_OPTION("max-array-length", mMaxArrayLength, 0, 1 << 20, "int array length (default 256)"),
        INT_OPTION("max-props", mMaxProps, 0, 4096, "properties per member and per room (default 16)"),
        INT_OPTION("max-rooms-per-connection", mMaxRoomsPerConnection, 0, 1 << 30, "rooms one connection may create (default 32)"),
        INT_OPTION("max-members", mMaxMembers, 2, 64, "largest room (default 6)"),
        INT_OPTION("max-connections-per-address", mMaxConnectionsPerAddress, 1, 1 << 30, "connections from one address (default 64)"),
        INT_OPTION("max-input-per-address", mMaxInputPerAddress, 0, 1 << 30,
                   "bytes of unfinished messages held for one address, 0 = 4x --max-frame-bytes, at least 4 MiB (default 0)"),
        INT_OPTION("max-connections", mMaxConnections, 1, 1 << 30, "connections in all (default 100000)"),
        INT_OPTION("send-queue-bytes", mSendQueueBytes, 1024, 1 << 30, "unread bytes before a slow consumer is dropped (default 262144)"),
        INT_OPTION("send-queue-max-age-ms", mSendQueueMaxAgeMs, 10, 1 << 30, "age of the oldest unread frame before dropping (default 10000)"),
        INT_OPTION("socket-send-buffer", mSocketSendBuffer, 0, 1 << 30, "kernel send buffer per socket, 0 = the kernel's sizing (default 65536)"),
        INT_OPTION("ping-interval-ms", mPingIntervalMs, 10, 1 << 30, "idle time before a keep-alive ping (default 2000)"),
        INT_OPTION("ping-timeout-ms", mPingTimeoutMs, 20, 1 << 30, "idle time before a member is removed (default 6000)"),
        INT_OPTION("handshake-timeout-ms", mHandshakeTimeoutMs, 10, 1 << 30, "time to send the HTTP request (default 5000)"),
        INT_OPTION("frame-timeout-ms", mFrameTimeoutMs, 10, 1 << 30, "time to send the rest of a message once begun (default 10000)"),
        INT_OPTION("accept-backoff-ms", mAcceptBackoffMs, 1, 60000, "wait before accepting again when out of descriptors (default 100)"),
        INT_OPTION("rejoin-grace-seconds", mRejoinGraceSeconds, 0, 86400,
                   "a started match holds the seat of a lost connection this long for its device (default 90, 0: no rejoin)"),
        INT_OPTION("room-log-bytes", mRoomLogBytes, 0, 1 << 30, "calls a started room keeps for rejoins, in bytes (default 2097152)"),
        INT_OPTION("room-log-calls", mRoomLogCalls, 0, 1 << 24, "calls a started room keeps for rejoins (default 20000)"),
        INT_OPTION("shutdown-grace-ms", mShutdownGraceMs, 0, 1 << 30, "time to flush goodbyes on SIGINT/SIGTERM (default 2000)"),
        Option{"redirect-file", "serve this redirect document on GET /v1/redirect (default none)",
               [](Config& c, const std::string& v) { c.mRedirectFile = v; return true; }},
        Option{"settings-file", "serve these remote settings on GET /v1/settings (default none)",
               [](Config& c, const std::string& v) { c.mSettingsFile = v; return true; }},
        Option{"ads-file", "serve this house-advert list on GET /v1/ads (default none)",
               [](Config& c, const std::string& v) { c.mAdsFile = v; return true; }},
        INT_OPTION("docs-max-bytes", mDocsMaxBytes, 2, 1 << 24, "largest served document file (default 65536)"),
        INT_OPTION("docs-max-age", mDocsMaxAgeSeconds, 0, 86400, "seconds clients may keep a served document (default 60)"),
        INT_OPTION("docs-recheck-ms", mDocsRecheckMs, 0, 1 << 30, "how often document files are looked at for changes (default 1000)"),
        Option{"quiet", "no log lines but errors (0 or 1)",
               [](Config& c, const std::string& v) { c.mQuiet = v == "1" || v == "true"; return v == "0" || v == "1" || v == "true" || v == "false"; }},
        // Several nodes (server/PROTOCOL.md)
        Option{"directory", "share the room directory with other nodes in Redis: redis://HOST:PORT (default: this process's own)",
               [](Config& c, const std::string& v) { c.mDirectory = v; return true; }},
        Option{"node-id", "this node's id in the shared directory (letters, digits, '.', '_', '-')",
               [](Config& c, const std::string& v) { c.mNodeId = v; return true; }},
        Option{"advertise", "where clients reach this node, sent to those redirected here: ws://HOST:PORT",
               [](Config& c, const std::string& v) { c.mAdvertise = v; return true; }},
        INT_OPTION("directory-ttl-ms", mDirectoryTtlMs, 300, 600000, "a node silent this long leaves the directory with its rooms (default 3000)"),
        INT_OPTION("ticket-ms", mTicketMs, 100, 600000, "how long a seat waits for a redirected client (default 10000)"),
        // The backend role (server/BACKEND.md)
        Option{"backend", "the accounts API: off, on (beside the rooms) or alone (default off)",
               [](Config& c, const std::string& v) { return ToRole(v, c.mBackend.mRole); }},
        BACKEND_TEXT("db", mDb, "sqlite:PATH or postgresql://... (default sqlite in the data folder)"),
        Option{"data-dir", "the server's data folder, made when missing (default tollaro-data)",
               [](Config& c, const std::string& v) { c.mBackend.mDataDir = v; return !v.empty(); }},
        BACKEND_INT("backend-threads", mThreads, 1, 64, "HTTP threads of the backend (default 2)"),
        BACKEND_INT("db-readers", mDbReaders, 1, 64, "database read connections (default 8)"),
        BACKEND_INT("db-max-queue", mMaxQueue, 1, 1 << 24, "database jobs waiting before 503 (default 10000)"),
        BACKEND_TEXT("title-id", mTitleId, "the only title id logins may name (default: any)"),
        BACKEND_TEXT("statistics", mStatistics, "statistics players may submit, comma-separated (default highscore)"),
        BACKEND_INT("ticket-seconds", mTicketSeconds, 1, 1 << 30, "session ticket lifetime (default 86400)"),
        BACKEND_INT("backend-max-body-bytes", mMaxBodyBytes, 64, 1 << 20, "largest request body (default 4096)"),
        BACKEND_INT("backend-max-keys", mMaxKeys, 1, 1024, "user data keys per player (default 16)"),
        BACKEND_INT("backend-max-key-length", mMaxKeyLength, 1, 1024, "user data key length (default 32)"),
        BACKEND_INT("backend-max-value-length", mMaxValueLength, 1, 1 << 20, "user data value length (default 1024)"),
        BACKEND_INT("backend-max-name-length", mMaxNameLength, 1, 1024, "display name length (default 32)"),
        BACKEND_INT("backend-max-custom-id-length", mMaxCustomIdLength, 8, 4096, "custom identifier length (default 128)"),
        BACKEND_RATE("backend-login-rate", mLoginRate, "logins per second per address (default 5)"),
        BACKEND_INT("backend-login-burst", mLoginBurst, 1, 1 << 30, "login bucket size (default 20)"),
        BACKEND_RATE("backend-address-rate", mAddressRate, "backend requests per second per address (default 100)"),
        BACKEND_INT("backend-address-burst", mAddressBurst, 1, 1 << 30, "address bucket size (default 400)"),
        BACKEND_RATE("backend-player-rate", mPlayerRate, "requests per second per session ticket (default 10)"),
        BACKEND_INT("backend-player-burst", mPlayerBurst, 1, 1 << 30, "ticket bucket size (default 40)"),
        BACKEND_INT("backend-max-connections", mMaxConnections, 1, 1 << 30, "open backend connections (default 10000)"),
        BACKEND_INT("backend-idle-timeout-ms", mIdleTimeoutMs, 10, 1 << 30, "idle keep-alive connection (default 15000)"),
        BACKEND_INT("backend-request-timeout-ms", mRequestTimeoutMs, 10, 1 << 30, "time to send a request (default 10000)"),
    };
    return options;
}

// For example "db-readers" gives TOLLARO_DB_READERS. Renaming a flag therefore renames its
// variable as well.
std::string EnvName(const char* flag) {
    std::string name = "TOLLARO_";
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // a plain char may hold.
    for (const char* p = flag; *p; ++p) name += *p == '-' ? '_' : static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
    return name;
}

} // namespace

// `args` must not include the program name, as anything without leading dashes is refused. The
// result has mConfig set only on full success; otherwise it carries either mError or mHelp.
ConfigResult ParseConfig(const std::vector<std::string>& args, const char* (*getenv)(const char*)) {
    ConfigResult result;
    // Filled in locally, so a setter that stored something before failing, or a failed check
    // further down, never shows a half-made configuration to the caller.
    Config config;
    for (const Option& o : Options()) {
        std::string env = EnvName(o.mFlag);
        // Only a null pointer counts as unset. A variable set to empty text still goes to the
        // setter, which fails for numbers but clears a text setting such as the directory.
        if (const char* v = getenv(env.c_str())) {
            if (!o.mSet(config, v)) {
                result.mError = "bad value for " + env;
                return result;
            }
        }
    }
    // Runs after the environment so that flags win. A flag given twice keeps its last value.
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string arg = args[i];
        // Arguments are taken in order, so help skips whatever follows it, while a bad argument
        // before it is reported instead.
        if (arg == "-h" || arg == "--help") {
            result.mHelp = true;
            return result;
        }
        // rfind with position 0 tests for a prefix only. A single dash, as in "-port", is refused
        // here.
        if (arg.rfind("--", 0) != 0) {
            result.mError = "unexpected argument: " + arg;
            return result;
        }
        std::string name = arg.substr(2), value;
        // Kept apart from `value` so that "--db=" means an empty value and does not swallow the
        // next argument.
        bool hasValue = false;
        if (auto eq = name.find('='); eq != std::string::npos) {
            value = name.substr(eq + 1);
            name = name.substr(0, eq);
            hasValue = true;
        }
        const Option* found = nullptr;
        for (const Option& o : Options())
            if (name == o.mFlag) found = &o;
        if (!found) {
            result.mError = "unknown flag: --" + name;
            return result;
        }
        if (!hasValue) {
            if (i + 1 >= args.size()) {
                result.mError = "missing value for --" + name;
                return result;
            }
            // Takes the next argument whatever it looks like, even one starting with dashes, and
            // moves i past it so it is not read as a flag.
            value = args[++i];
        }
        if (!found->mSet(config, value)) {
            result.mError = "bad value for --" + name;
            return result;
        }
    }
    // Checks across settings wait until all sources are read, so the order of flags does not
    // matter. With a timeout no longer than the interval, an idle member would be due for removal
    // before a ping could draw an answer.
    if (config.mPingTimeoutMs <= config.mPingIntervalMs) {
        result.mError = "ping timeout must be longer than the ping interval";
        return result;
    }
    // The node id and advertised address are checked only when a directory is named; without one,
    // they may hold anything.
    if (!config.mDirectory.empty()) {
        std::string host;
        int port = 0;
        // Parsed just to check the form. The host and port are dropped, and the configuration
        // keeps the address as text.
        if (!ParseRedisAddress(config.mDirectory, host, port)) {
            result.mError = "--directory must be redis://HOST:PORT";
            return result;
        }
        if (!ValidNodeId(config.mNodeId)) {
            result.mError = "--directory needs --node-id: 1..64 letters, digits, '.', '_' or '-'";
            return result;
        }
        if (config.mAdvertise.rfind("ws://", 0) != 0 || config.mAdvertise.size() <= 5 || config.mAdvertise.size() > 200 ||
            config.mAdvertise.find_first_of(" \t\n\r\"\\") != std::string::npos) {
            result.mError = "--directory needs --advertise ws://HOST:PORT (where clients reach this node)";
            return result;
        }
    }
    // Conn::CountInput closes a connection whose unfinished bytes exceed the budget, so one
    // smaller than a frame could cut off a message of permitted size. With the default frame of
    // 16384, a budget of 8192 is refused.
    if (config.mMaxInputPerAddress != 0 && config.mMaxInputPerAddress < config.mMaxFrameBytes) {
        result.mError = "--max-input-per-address must be 0 or at least --max-frame-bytes";
        return result;
    }
    if (config.mBackend.mRole != backend::Role::Off) {
        backend::DbTarget target;
        // result.mError is passed in to receive the reason. The parsed target is not kept, as this
        // is only an early check.
        if (!backend::ParseDbTarget(config.mBackend, target, result.mError)) return result;
        if (backend::StatisticNames(config.mBackend).empty()) {
            result.mError = "--statistics names none";
            return result;
        }
    }
    result.mConfig = config;
    return result;
}

// An explicit budget is used as given. Otherwise the default frame of 16384 gives 4 x 16384 =
// 65536, so the 4 MiB floor applies; above 1 MiB per frame the product takes over, reaching 64 MiB
// at the largest frame allowed.
std::size_t InputBudgetPerAddress(const Config& config) {
    if (config.mMaxInputPerAddress > 0) return static_cast<std::size_t>(config.mMaxInputPerAddress);
    return std::max<std::size_t>(std::size_t{4} << 20, std::size_t{4} * static_cast<std::size_t>(config.mMaxFrameBytes));
}

std::string Usage() {
    std::ostringstream out;
    out << "tollaro-server: the room relay (WebSocket on /ws, /healthz and /metrics on the same port;\n"
           "  /v1/redirect, /v1/settings and /v1/ads from the files given below)\n"
           "and, with --backend, the accounts API under /v1/ (server/BACKEND.md)\n\n";
    for (const Option& o : Options()) {
        std::string flag = std::string("--") + o.mFlag + " V";
        out << "  " << flag;
        // Pads to column 34 so the variable names line up: "--port V" is 8 characters and gets 26
        // spaces. A flag name of 30 characters or more would get none and run into its variable.
        for (std::size_t i = flag.size(); i < 34; ++i) out << ' ';
        out << EnvName(o.mFlag) << "\n      " << o.mHelp << "\n";
    }
    return out.str();
}

} // namespace server
