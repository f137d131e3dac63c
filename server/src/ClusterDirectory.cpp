/*
 * Shares one node's rooms with other nodes through Redis, so that a join can land in a room
 * anywhere: the answer names a local room, or another node's URL with a ticket for a held seat.
 * Each operation is one run of a single Lua script, which Redis executes atomically. Start claims
 * the node id and launches a thread; Call queues work for it, and Loop sends the queue in batches
 * between heartbeats and hands the answers to callbacks. mMutex guards the queue and the stop
 * flags. The connection has no lock: Start uses it before the thread exists, Stop after joining
 * it.
 */
#include "ClusterDirectory.h"

#include <hiredis/hiredis.h>

#include <chrono>
#include <cstring>
#include <iostream>
#include <random>

namespace server {

namespace {

// Keys (all under "tl:"):
//   node:N       "INCARNATION\tURL" while node N heartbeats (PX ttl)
//   nodes        the ids of nodes that have rooms or had some
//   rooms:N      the room keys of node N
//   room:RK      a room (RK = node/incarnation/id): kind, count (members and seats held), max,
//                open, vis, idx (its kind's index keys, one per line), namekey, shard, name
//   name:K       the room key of a room name (K: game version and name)
//   kind:K       the joinable rooms of a kind, scored by count
//   idx:K        the kinds with a joinable room, for one (version, seats, property) of random joins
//   ticket:T     "RK\nNICKNAME\nPROPS" of a seat held for a redirected client (PX ticket time)
//   pending:N    the tickets held in node N's rooms, scored by when they run out
// A room counts as present only while its node heartbeats with the incarnation in its key, so a
// node that stops is out of every answer the moment its key expires; the next heartbeat of any
// node deletes what it left.
constexpr const char* kScript = R"LUA(
local P = 'tl:'
local op = ARGV[1]

local function nowMs()
  local t = redis.call('TIME')
  return tonumber(t[1]) * 1000 + math.floor(tonumber(t[2]) / 1000)
end

local nodes = {}
local function nodeInfo(n)
  local v = nodes[n]
  if v == nil then
    v = redis.call('GET', P .. 'node:' .. n) or false
    nodes[n] = v
  end
  if not v then return nil, nil end
  local tab = string.find(v, '\t', 1, true)
  return string.sub(v, 1, tab - 1), string.sub(v, tab + 1)
end

local function split(rk)
  local a = string.find(rk, '/', 1, true)
  local b = string.find(rk, '/', a + 1, true)
  return string.sub(rk, 1, a - 1), string.sub(rk, a + 1, b - 1), string.sub(rk, b + 1)
end

local function live(rk)
  local n, inc = split(rk)
  return nodeInfo(n) == inc
end

local function listKind(kind, idx, listed)
  for key in string.gmatch(idx, '[^\n]+') do
    if listed then redis.call('SADD', P .. 'idx:' .. key, kind) else redis.call('SREM', P .. 'idx:' .. key, kind) end
  end
end

local function reindex(rk)
  local f = redis.call('HMGET', P .. 'room:' .. rk, 'kind', 'count', 'max', 'open', 'vis', 'idx')
  if not f[1] then return end
  local kz = P .. 'kind:' .. f[1]
  local before = redis.call('ZCARD', kz)
  local count = tonumber(f[2])
  if f[4] == '1' and f[5] == '1' and count < tonumber(f[3]) then
    redis.call('ZADD', kz, count, rk)
  else
    redis.call('ZREM', kz, rk)
  end
  local after = redis.call('ZCARD', kz)
  if (before > 0) ~= (after > 0) then listKind(f[1], f[6], after > 0) end
end

local function drop(rk)
  local rkey = P .. 'room:' .. rk
  redis.call('SREM', P .. 'rooms:' .. split(rk), rk)
  local f = redis.call('HMGET', rkey, 'kind', 'idx', 'namekey')
  if not f[1] then return end
  local kz = P .. 'kind:' .. f[1]
  if redis.call('ZREM', kz, rk) == 1 and redis.call('ZCARD', kz) == 0 then listKind(f[1], f[2], false) end
  if redis.call('GET', f[3]) == rk then redis.call('DEL', f[3]) end
  redis.call('DEL', rkey)
end

local function release(rk)
  local rkey = P .. 'room:' .. rk
  if redis.call('EXISTS', rkey) == 0 then return end
  if redis.call('HINCRBY', rkey, 'count', -1) < 0 then redis.call('HSET', rkey, 'count', '0') end
  reindex(rk)
end

-- The fullest joinable room of a kind on a live node; rooms of gone nodes met on the way are dropped.
local function pick(kind)
  local kz = P .. 'kind:' .. kind
  for _ = 1, 64 do
    local top = redis.call('ZREVRANGE', kz, 0, 0)
    if #top == 0 then return nil end
    local rk = top[1]
    if live(rk) then return rk end
    drop(rk)
    redis.call('ZREM', kz, rk)
  end
  return nil
end

-- A seat in room rk for a client of node `from`: on that node itself, or held by a ticket.
local function reserve(rk, from, nick, props, ticketMs, tok)
  local rkey = P .. 'room:' .. rk
  redis.call('HINCRBY', rkey, 'count', 1)
  reindex(rk)
  local f = redis.call('HMGET', rkey, 'shard', 'name')
  local n, _, id = split(rk)
  if n == from then return {'local', id, f[1], f[2]} end
  local _, url = nodeInfo(n)
  redis.call('SET', P .. 'ticket:' .. tok, rk .. '\n' .. nick .. '\n' .. props, 'PX', ticketMs)
  redis.call('ZADD', P .. 'pending:' .. n, nowMs() + tonumber(ticketMs), tok .. ' ' .. rk)
  return {'remote', id, f[1], f[2], url, tok}
end

local function create(node, inc, id, shard, name, namekey, max, open, vis, kind, idx)
  if nodeInfo(node) ~= inc then return {'down'} end
  local rk = node .. '/' .. inc .. '/' .. id
  local nk = P .. 'name:' .. namekey
  if not redis.call('SET', nk, rk, 'NX') then
    local other = redis.call('GET', nk)
    if other and live(other) and redis.call('EXISTS', P .. 'room:' .. other) == 1 then return {'taken'} end
    redis.call('SET', nk, rk)
  end
  redis.call('HSET', P .. 'room:' .. rk, 'kind', kind, 'count', '1', 'max', max, 'open', open, 'vis', vis,
             'idx', idx, 'namekey', nk, 'shard', shard, 'name', name)
  redis.call('SADD', P .. 'rooms:' .. node, rk)
  redis.call('SADD', P .. 'nodes', node)
  reindex(rk)
  return {'created', id, shard, name}
end

-- Drops up to `limit` rooms of node n; answers how many it still has.
local function purge(n, limit)
  for _, rk in ipairs(redis.call('SPOP', P .. 'rooms:' .. n, limit)) do drop(rk) end
  return redis.call('SCARD', P .. 'rooms:' .. n)
end

if op == 'start' then -- node, inc, url, ttl: takes the id; every room listed under it is stale
  local node = ARGV[2]
  redis.call('SET', P .. 'node:' .. node, ARGV[3] .. '\t' .. ARGV[4], 'PX', ARGV[5])
  redis.call('SADD', P .. 'nodes', node)
  redis.call('DEL', P .. 'pending:' .. node)
  return {'ok', tostring(purge(node, 1000))}
elseif op == 'purge' then -- node
  return {'ok', tostring(purge(ARGV[2], 1000))}
elseif op == 'withdraw' then -- node, inc
  local key = P .. 'node:' .. ARGV[2]
  local v = redis.call('GET', key)
  if v and string.sub(v, 1, #ARGV[3] + 1) == ARGV[3] .. '\t' then redis.call('DEL', key) end
  return {'ok', tostring(purge(ARGV[2], 1000))}
elseif op == 'heartbeat' then -- node, inc, url, ttl
  local node, inc = ARGV[2], ARGV[3]
  local key = P .. 'node:' .. node
  local v = redis.call('GET', key)
  if v and string.sub(v, 1, #inc + 1) ~= inc .. '\t' then return {'superseded'} end
  redis.call('SET', key, inc .. '\t' .. ARGV[4], 'PX', ARGV[5])
  nodes[node] = inc .. '\t' .. ARGV[4]
  redis.call('SADD', P .. 'nodes', node)
  local pz = P .. 'pending:' .. node
  for _, m in ipairs(redis.call('ZRANGEBYSCORE', pz, '-inf', nowMs(), 'LIMIT', 0, 1000)) do
    redis.call('ZREM', pz, m)
    release(string.sub(m, string.find(m, ' ', 1, true) + 1))
  end
  local reaped = 0
  for _, n in ipairs(redis.call('SMEMBERS', P .. 'nodes')) do
    if n ~= node and redis.call('EXISTS', P .. 'node:' .. n) == 0 then
      local before = redis.call('SCARD', P .. 'rooms:' .. n)
      local left = purge(n, 500)
      reaped = reaped + before - left
      if left == 0 then
        redis.call('SREM', P .. 'nodes', n)
        redis.call('DEL', P .. 'pending:' .. n)
      end
    end
  end
  return {'ok', tostring(reaped)}
elseif op == 'create' then -- node, inc, id, shard, name, namekey, max, open, vis, kind, idx
  return create(ARGV[2], ARGV[3], ARGV[4], ARGV[5], ARGV[6], ARGV[7], ARGV[8], ARGV[9], ARGV[10], ARGV[11], ARGV[12])
elseif op == 'joc' then -- node, inc, nick, props, ticketMs, tok, kind, mayCreate, id, shard, name, namekey, max, idx
  local rk = pick(ARGV[8])
  if rk then return reserve(rk, ARGV[2], ARGV[4], ARGV[5], ARGV[6], ARGV[7]) end
  if ARGV[9] ~= '1' then return {'noroom'} end
  return create(ARGV[2], ARGV[3], ARGV[10], ARGV[11], ARGV[12], ARGV[13], ARGV[14], '1', '1', ARGV[8], ARGV[15])
elseif op == 'byname' then -- node, inc, nick, props, ticketMs, tok, namekey
  local rk = redis.call('GET', P .. 'name:' .. ARGV[8])
  if not rk or not live(rk) then return {'not_found'} end
  local f = redis.call('HMGET', P .. 'room:' .. rk, 'open', 'count', 'max')
  if not f[1] then return {'not_found'} end
  if f[1] ~= '1' then return {'closed'} end
  if tonumber(f[2]) >= tonumber(f[3]) then return {'full'} end
  return reserve(rk, ARGV[2], ARGV[4], ARGV[5], ARGV[6], ARGV[7])
elseif op == 'random' then -- node, inc, nick, props, ticketMs, tok, exact kind or '', index keys...
  if ARGV[8] ~= '' then
    local rk = pick(ARGV[8])
    if rk then return reserve(rk, ARGV[2], ARGV[4], ARGV[5], ARGV[6], ARGV[7]) end
  end
  local kinds
  if #ARGV == 9 then
    kinds = redis.call('SRANDMEMBER', P .. 'idx:' .. ARGV[9], 64)
  else
    local sets = {}
    for i = 9, #ARGV do sets[#sets + 1] = P .. 'idx:' .. ARGV[i] end
    kinds = redis.call('SINTER', unpack(sets))
  end
  for i = 1, math.min(#kinds, 64) do
    local rk = pick(kinds[i])
    if rk then return reserve(rk, ARGV[2], ARGV[4], ARGV[5], ARGV[6], ARGV[7]) end
  end
  return {'no_match'}
elseif op == 'claim' then -- node, inc, ticket: the seat a redirected client was promised here
  local tkey = P .. 'ticket:' .. ARGV[4]
  local v = redis.call('GET', tkey)
  if not v then return {'none'} end
  local a = string.find(v, '\n', 1, true)
  local b = string.find(v, '\n', a + 1, true)
  local rk = string.sub(v, 1, a - 1)
  local n, inc, id = split(rk)
  if n ~= ARGV[2] or inc ~= ARGV[3] then return {'none'} end
  redis.call('DEL', tkey)
  redis.call('ZREM', P .. 'pending:' .. n, ARGV[4] .. ' ' .. rk)
  local f = redis.call('HMGET', P .. 'room:' .. rk, 'shard', 'name')
  if not f[1] then return {'none'} end
  return {'ok', id, f[1], f[2], string.sub(v, a + 1, b - 1), string.sub(v, b + 1)}
elseif op == 'release' then -- room key
  release(ARGV[2])
  return {'ok'}
elseif op == 'flags' then -- room key, open, vis
  local rkey = P .. 'room:' .. ARGV[2]
  if redis.call('EXISTS', rkey) == 1 then
    redis.call('HSET', rkey, 'open', ARGV[3], 'vis', ARGV[4])
    reindex(ARGV[2])
  end
  return {'ok'}
elseif op == 'remove' then -- room key
  drop(ARGV[2])
  return {'ok'}
end
return redis.error_reply('unknown directory operation ' .. tostring(op))
)LUA";

// Copies a reply into a Result and leaves freeing it to the caller. mOk only says that the script
// ran: refusals such as 'full', 'taken' or 'superseded' come back with mOk true and the word in
// mItems[0], so callers must look at both.
ClusterDirectory::Result FromReply(redisReply* r) {
    ClusterDirectory::Result out;
    if (!r) {
        out.mError = "no answer from the directory";
        return out;
    }
    if (r->type == REDIS_REPLY_ERROR) {
        out.mError = std::string(r->str, r->len);
        return out;
    }
    if (r->type == REDIS_REPLY_ARRAY) {
        for (std::size_t i = 0; i < r->elements; ++i) {
            redisReply* e = r->element[i];
            // Callers read items by position, so each element must yield exactly one item. Numbers
            // become text, and a nil becomes an empty string instead of being left out, which
            // would shift those after it.
            if (e->type == REDIS_REPLY_STRING || e->type == REDIS_REPLY_STATUS) out.mItems.emplace_back(e->str, e->len);
            else if (e->type == REDIS_REPLY_INTEGER) out.mItems.push_back(std::to_string(e->integer));
            else out.mItems.emplace_back();
        }
    } else if (r->type == REDIS_REPLY_STRING || r->type == REDIS_REPLY_STATUS) {
        out.mItems.emplace_back(r->str, r->len);
    }
    out.mOk = true;
    return out;
}

// Steady time, so that a change of the system clock can neither silence nor flood the error log
// that Heartbeat spaces out with it.
std::int64_t SteadyNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

} // namespace

bool ParseRedisAddress(const std::string& address, std::string& host, int& port) {
    const std::string scheme = "redis://";
    if (address.rfind(scheme, 0) != 0) return false;
    std::string rest = address.substr(scheme.size());
    if (!rest.empty() && rest.back() == '/') rest.pop_back();
    std::string h = rest;
    int p = 6379;
    // The last colon splits off the port. Any earlier colon stays in the host and is refused by
    // the character check below.
    if (auto colon = rest.rfind(':'); colon != std::string::npos) {
        h = rest.substr(0, colon);
        std::string digits = rest.substr(colon + 1);
        // Five digits at most keep the sum below 100000, so it cannot overflow before the range
        // check; "70000" gets through here and fails there.
        if (digits.empty() || digits.size() > 5) return false;
        p = 0;
        for (char c : digits) {
            if (c < '0' || c > '9') return false;
            p = p * 10 + (c - '0');
        }
        if (p < 1 || p > 65535) return false;
    }
    if (h.empty() || h.size() > 253) return false;
    // The cast matters: isalnum is undefined for negative values, which a plain char can hold for
    // bytes above 127.
    for (char c : h)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-') return false;
    host = h;
    port = p;
    return true;
}

// The id becomes part of room keys, ticket values and Redis key names. The script splits a room
// key at its first two slashes and a ticket at its first newlines, so an id containing either
// would be cut in the wrong place.
bool ValidNodeId(const std::string& id) {
    if (id.empty() || id.size() > 64) return false;
    for (char c : id)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '_' && c != '-') return false;
    return true;
}

// Only stores the settings; nothing is sent until Start.
ClusterDirectory::ClusterDirectory(ClusterSettings settings) : mSettings(std::move(settings)) {}

// The thread works on this object's members, so it has to be joined before they are destroyed.
ClusterDirectory::~ClusterDirectory() {
    Stop();
    Disconnect();
}

// Returns 32 hex digits, eight from each of four 32-bit draws. Each draw is written lowest digit
// first, so 0x12345678 would come out as "87654321"; the order carries no meaning. The source is
// per thread, so callers need no lock. Start also cuts its incarnation from one of these.
std::string ClusterDirectory::NewTicket() {
    // Two draws of the system's random source: a ticket must not be guessable from another.
    static thread_local std::random_device source;
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (int part = 0; part < 4; ++part) {
        std::uint32_t v = source();
        for (int i = 0; i < 8; ++i) out += hex[(v >> (i * 4)) & 15];
    }
    return out;
}

// Builds node/incarnation/id, the form the script's split expects, such as "n1/0123456789ab/42".
// The incarnation is set in Start, so a key built earlier would have an empty middle part and
// match no live node.
std::string ClusterDirectory::RoomKey(std::uint64_t roomId) const {
    return mSettings.mNode + '/' + mIncarnation + '/' + std::to_string(roomId);
}

// Replaces any connection there was and loads the script on the new one. On failure mRedis is left
// null, which the other methods read as "connect first"; on success mSha is ready for RunBatch.
bool ClusterDirectory::Connect(std::string& error) {
    Disconnect();
    timeval timeout{1, 0};
    mRedis = redisConnectWithTimeout(mSettings.mHost.c_str(), mSettings.mPort, timeout);
    // hiredis can return null or a context that carries an error. The second kind still has to be
    // freed, and its text must be read before Disconnect does that.
    if (!mRedis || mRedis->err) {
        error = "cannot reach the directory at redis://" + mSettings.mHost + ":" + std::to_string(mSettings.mPort) +
                (mRedis ? std::string(": ") + mRedis->errstr : std::string());
        Disconnect();
        return false;
    }
    // An answer slower than this means the directory is in trouble; joins then fail and are retried.
    timeval io{2, 0};
    redisSetTimeout(mRedis, io);
    // hiredis splits the format string, not the inserted value, so the script travels as one
    // argument despite its spaces. The answer is the script's SHA1, which later batches send in
    // place of the whole text.
    auto* r = static_cast<redisReply*>(redisCommand(mRedis, "SCRIPT LOAD %s", kScript));
    Result loaded = FromReply(r);
    if (r) freeReplyObject(r);
    if (!loaded.mOk || loaded.mItems.empty()) {
        error = "the directory refused its script: " + loaded.mError;
        Disconnect();
        return false;
    }
    mSha = loaded.mItems[0];
    return true;
}

void ClusterDirectory::Disconnect() {
    if (mRedis) redisFree(mRedis);
    // Null marks the connection as gone, so calling this again is harmless and the next user
    // reconnects.
    mRedis = nullptr;
}

// Sends one operation with the full script text and blocks until its answer or a timeout. The
// caller must have a connection already, as mRedis is not checked before the command. Start and
// Stop use it while the thread is not running.
ClusterDirectory::Result ClusterDirectory::RunNow(const std::vector<std::string>& args) {
    // The "0" says that no KEYS follow, so the arguments arrive in ARGV with the operation's name
    // as ARGV[1]. The lengths in the next vector must match these literals. Passing lengths lets
    // nicknames and properties contain spaces or any other bytes.
    std::vector<const char*> argv = {"EVAL", kScript, "0"};
    std::vector<std::size_t> lens = {4, std::strlen(kScript), 1};
    for (const auto& a : args) {
        argv.push_back(a.data());
        lens.push_back(a.size());
    }
    auto* r = static_cast<redisReply*>(redisCommandArgv(mRedis, static_cast<int>(argv.size()), argv.data(), lens.data()));
    Result out = FromReply(r);
    // With no reply, the connection's own error says more than the general text from FromReply.
    if (!r && mRedis && mRedis->err) out.mError = mRedis->errstr;
    if (r) freeReplyObject(r);
    mRoundTrips.fetch_add(1, std::memory_order_relaxed);
    return out;
}

// Claims the node id, clears what was listed under it and only then launches the thread, so the
// connection is never used from two threads. When it returns false, no thread is running.
bool ClusterDirectory::Start(std::string& error) {
    if (!ValidNodeId(mSettings.mNode)) {
        error = "--node-id must be 1..64 letters, digits, '.', '_' or '-'";
        return false;
    }
    if (!Connect(error)) return false;
    // A new incarnation at every start: what an earlier process of this id listed is not ours.
    mIncarnation = NewTicket().substr(0, 12);
    Result r = RunNow({"start", mSettings.mNode, mIncarnation, mSettings.mAdvertise, std::to_string(mSettings.mTtlMs)});
    // The script drops at most 1000 rooms per run and answers how many remain, because Redis
    // serves nobody else while a script runs. With 2500 stale rooms, "start" leaves 1500, the
    // first purge 500 and the second 0, which ends the loop. The round limit bounds it if the
    // count never reaches 0.
    for (int round = 0; r.mOk && r.mItems.size() > 1 && r.mItems[1] != "0" && round < 10000; ++round)
        r = RunNow({"purge", mSettings.mNode});
    if (!r.mOk) {
        error = "the directory refused this node: " + r.mError;
        Disconnect();
        return false;
    }
    // Last on purpose: from here on the connection belongs to the thread.
    mThread = std::thread([this] { Loop(); });
    return true;
}

// Refuses queued work, joins the thread, then takes the node out of the directory. A batch the
// thread has already taken is still finished first. Further calls return at once.
void ClusterDirectory::Stop() {
    {
        std::lock_guard lock(mMutex);
        if (mStopping) return;
        mStopping = true;
        // Queued work is moot now: the rooms go with the node.
        for (Job& j : mJobs)
            if (j.mDone) j.mDone(Result{false, "the node is stopping", {}});
        mJobs.clear();
    }
    mWake.notify_all();
    // Not joinable when Start failed or was never called.
    if (mThread.joinable()) mThread.join();
    // The connection may have been dropped while the node was still listed, so a set incarnation
    // is reason enough to connect once more. If that fails, the node key runs out by itself after
    // its ttl.
    if (mRedis || !mIncarnation.empty()) {
        std::string error;
        if (mRedis || Connect(error)) {
            Result r = RunNow({"withdraw", mSettings.mNode, mIncarnation});
            // Withdraw also clears 1000 rooms at most per run, so it is repeated until the
            // remaining count is "0".
            for (int round = 0; r.mOk && r.mItems.size() > 1 && r.mItems[1] != "0" && round < 10000; ++round)
                r = RunNow({"withdraw", mSettings.mNode, mIncarnation});
        }
    }
    Disconnect();
    std::lock_guard lock(mMutex);
    mStopped = true;
}

// Queues one operation: args holds its name and then the arguments in the order the script lists
// for it. The callback may be empty. It normally runs on the directory thread, where a slow one
// delays later batches and heartbeats; once the node is stopping, it runs here, before Call
// returns.
void ClusterDirectory::Call(std::vector<std::string> args, Callback done) {
    {
        std::lock_guard lock(mMutex);
        if (!mStopping) {
            mJobs.push_back({std::move(args), std::move(done)});
            mRequests.fetch_add(1, std::memory_order_relaxed);
            mWake.notify_one();
            return;
        }
    }
    // Reached only when stopping, after the lock has been released, so the callback does not run
    // under mMutex.
    if (done) done(Result{false, "the node is stopping", {}});
}

// The thread's body: sleeps until a job, a stop or the next heartbeat, then works without the lock
// so that Call does not wait for the network.
void ClusterDirectory::Loop() {
    // Three beats fit into one ttl, so a late one does not make the node vanish: a ttl of 6000 ms
    // gives a beat every 2000 ms. The floor of 10 ms keeps a tiny ttl from turning this into a
    // busy loop.
    const auto beat = std::chrono::milliseconds(std::max(10, mSettings.mTtlMs / 3));
    auto nextBeat = std::chrono::steady_clock::now();
    std::vector<Job> batch;
    for (;;) {
        batch.clear();
        {
            std::unique_lock lock(mMutex);
            mWake.wait_until(lock, nextBeat, [&] { return mStopping || !mJobs.empty(); });
            if (mStopping) return;
            // The cap lets a due heartbeat run between batches even when jobs arrive faster than
            // they are sent; the rest stay queued for the next pass.
            while (!mJobs.empty() && batch.size() < 1024) {
                batch.push_back(std::move(mJobs.front()));
                mJobs.pop_front();
            }
        }
        if (std::chrono::steady_clock::now() >= nextBeat) {
            // Counted from now and not from the missed time, so a stall is not followed by a burst
            // of beats. It is set before the attempt, so a failed connect also waits a full beat
            // before Heartbeat tries again.
            nextBeat = std::chrono::steady_clock::now() + beat;
            // Comes before the batch because the script answers 'down' to a create when the node's
            // key has expired; the beat puts the key back first.
            Heartbeat();
        }
        if (!batch.empty()) RunBatch(batch);
    }
}

// Renews the node's key and, in the same script run, returns seats whose tickets ran out and
// clears rooms of nodes that are gone. It also reconnects after a failure, even when no jobs
// arrive.
void ClusterDirectory::Heartbeat() {
    if (!mRedis) {
        std::string error;
        if (!Connect(error)) {
            std::int64_t now = SteadyNs();
            // The limit is ten seconds in nanoseconds, so a long outage logs a line now and then
            // instead of one per beat.
            if (now - mLastErrorLogNs > 10'000'000'000) {
                mLastErrorLogNs = now;
                std::cerr << "tollaro-server: " << error << "; trying again\n";
            }
            return;
        }
    }
    std::vector<Job> beat(1);
    beat[0].mArgs = {"heartbeat", mSettings.mNode, mIncarnation, mSettings.mAdvertise, std::to_string(mSettings.mTtlMs)};
    // Runs inside the RunBatch call below, on this thread. 'superseded' means the node key holds
    // another incarnation. The flag prints the message once, while the beats themselves go on.
    beat[0].mDone = [this](Result r) {
        if (r.mOk && !r.mItems.empty() && r.mItems[0] == "superseded" && !mSuperseded) {
            mSuperseded = true;
            std::cerr << "tollaro-server: another process took node id " << mSettings.mNode
                      << " in the directory; this one's rooms are no longer listed\n";
        }
    };
    RunBatch(beat);
}

// The whole batch goes out in one write and its answers are read in order: one round trip for
// every request that queued meanwhile.
void ClusterDirectory::RunBatch(std::vector<Job>& batch) {
    std::string error;
    // Without a connection the batch fails as a whole with the same error; jobs are not put back
    // in the queue, so trying again is up to the callers.
    if (!mRedis && !Connect(error)) {
        mFailures.fetch_add(batch.size(), std::memory_order_relaxed);
        for (Job& j : batch)
            if (j.mDone) j.mDone(Result{false, error, {}});
        return;
    }
    for (const Job& j : batch) {
        std::vector<const char*> argv = {"EVALSHA", mSha.c_str(), "0"};
        std::vector<std::size_t> lens = {7, mSha.size(), 1};
        for (const auto& a : j.mArgs) {
            argv.push_back(a.data());
            lens.push_back(a.size());
        }
        // Only adds the command to hiredis's output buffer, copying the arguments, so the two
        // vectors may go out of scope. The first redisGetReply below does the writing.
        redisAppendCommandArgv(mRedis, static_cast<int>(argv.size()), argv.data(), lens.data());
    }
    mRoundTrips.fetch_add(1, std::memory_order_relaxed);
    std::size_t i = 0;
    // The index outlives the loop: after a break it points at the first job without an answer.
    for (; i < batch.size(); ++i) {
        void* raw = nullptr;
        if (redisGetReply(mRedis, &raw) != REDIS_OK) break;
        auto* r = static_cast<redisReply*>(raw);
        Result result = FromReply(r);
        bool noScript = r && r->type == REDIS_REPLY_ERROR && std::strncmp(r->str, "NOSCRIPT", 8) == 0;
        freeReplyObject(r);
        if (noScript) result = RunNow(batch[i].mArgs); // the directory restarted: EVAL loads it again
        if (!result.mOk) mFailures.fetch_add(1, std::memory_order_relaxed);
        if (batch[i].mDone) batch[i].mDone(std::move(result));
    }
    // A timeout ends here too. The connection must go, because a late answer would otherwise be
    // read as the reply to a later command. With five jobs and a break at index 3, jobs 3 and 4
    // fail and count as two failures. Redis may still have run them, so a failed Result does not
    // prove that nothing changed.
    if (i < batch.size()) {
        // Built before Disconnect, which frees the context that holds the text.
        error = std::string("the directory connection failed: ") + (mRedis->err ? mRedis->errstr : "?");
        Disconnect();
        mFailures.fetch_add(batch.size() - i, std::memory_order_relaxed);
        for (; i < batch.size(); ++i)
            if (batch[i].mDone) batch[i].mDone(Result{false, error, {}});
    }
}

} // namespace server
