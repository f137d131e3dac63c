#pragma once
// Server settings: every value has a default, a TOLLARO_* environment variable and a flag
// (--max-frame-bytes reads TOLLARO_MAX_FRAME_BYTES); a flag wins over the environment.
#include "backend/BackendConfig.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace server {

struct Config {
    std::string mListen = "127.0.0.1";
    int mPort = 8765;
    int mThreads = 0; // 0: one per core, at most 16

    // Limits
    int mMaxFrameBytes = 16 * 1024;       // one WebSocket message from a client
    int mMaxJsonDepth = 256;              // nesting of arrays and objects in one message
    double mRatePerSecond = 50;           // messages per second per connection (token bucket)
    int mRateBurst = 100;
    double mErrorRate = 10;               // error replies per second per connection; beyond, refusals go unanswered
    int mErrorBurst = 20;
    int mRateStrikes = 500;               // messages over the rate (less a tenth of the rate forgiven per second) before closing
    int mMaxParams = 16;                  // parameters of one call
    int mMaxNameLength = 64;              // call names, room names, property keys, nicknames, game versions
    int mMaxStringLength = 1024;          // string values of parameters and properties
    int mMaxArrayLength = 256;            // int array values
    int mMaxProps = 16;                   // properties per member and per room
    int mMaxRoomsPerConnection = 32;      // rooms one connection may create in its lifetime
    int mMaxMembers = 6;                  // seats per room (rooms ask for 2..this)
    int mMaxConnectionsPerAddress = 64;
    int mMaxInputPerAddress = 0;          // bytes of unfinished messages held for one address (0: 4x the message size, at least 4 MiB)
    int mMaxConnections = 100000;
    int mSendQueueBytes = 256 * 1024;     // beyond this a connection is dropped as a slow consumer
    int mSendQueueMaxAgeMs = 10000;       // ... and when its oldest unread frame is this old
    int mSocketSendBuffer = 64 * 1024;    // the kernel's send buffer per socket (0: the kernel's own sizing)
    int mPingIntervalMs = 2000;           // idle time before the server pings
    int mPingTimeoutMs = 6000;            // idle time after which the member is removed
    int mHandshakeTimeoutMs = 5000;
    int mFrameTimeoutMs = 10000;          // time to send the rest of a message once it has begun
    int mShutdownGraceMs = 2000;
    int mAcceptBackoffMs = 100;           // wait before accepting again when out of descriptors
    int mRejoinGraceSeconds = 90;         // a started match's member whose socket is lost waits this long for its device
    int mRoomLogBytes = 2 * 1024 * 1024;  // a started room's log of relayed calls, for devices that come back ...
    int mRoomLogCalls = 20000;            // ... at most this many bytes and calls; past either, no rejoin

    // Documents served over HTTP (empty: not served), each checked at start and re-read on change.
    std::string mRedirectFile;            // GET /v1/redirect
    std::string mSettingsFile;            // GET /v1/settings
    std::string mAdsFile;                 // GET /v1/ads
    int mDocsMaxBytes = 64 * 1024;        // larger files are refused
    int mDocsMaxAgeSeconds = 60;          // Cache-Control max-age of their answers
    int mDocsRecheckMs = 1000;            // how often a file is looked at for changes, at most

    bool mQuiet = false;

    // Several nodes sharing one room directory in Redis (server/PROTOCOL.md, "Several nodes");
    // without --directory the directory is this process's own.
    std::string mDirectory;               // redis://HOST:PORT
    std::string mNodeId;                  // unique among the nodes
    std::string mAdvertise;               // ws://HOST:PORT, where clients reach this node
    int mDirectoryTtlMs = 3000;           // a node silent this long is gone, with its rooms
    int mTicketMs = 10000;                // a seat held for a redirected client

    backend::BackendConfig mBackend; // the accounts API (--backend), off by default
};

// The input budget of one address that a configuration works with.
std::size_t InputBudgetPerAddress(const Config& config);

struct ConfigResult {
    std::optional<Config> mConfig;
    std::string mError;   // set when the arguments were not understood
    bool mHelp = false;   // --help: print Usage() and stop
};

// getenv is injectable so tests can run without touching the process environment.
ConfigResult ParseConfig(const std::vector<std::string>& args, const char* (*getenv)(const char*));
std::string Usage();

} // namespace server
