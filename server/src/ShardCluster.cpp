// The room operations when several nodes share the directory in Redis. Each request is one
// script call made on the directory's thread; the connection waits for the answer (reading
// nothing more meanwhile, so its requests keep their order) while the thread goes on relaying.
#include "Shard.h"

#include "platform/net/Protocol.h"

#include <boost/asio/post.hpp>

#include <iostream>

namespace server {

using nlohmann::json;
namespace code = platform::net::code;

namespace {

// Packs a list of keys into one script argument, with a newline between keys and none at the end:
// two keys "a" and "b" become "a", a newline, "b". An empty list gives an empty string.
std::string Lines(const std::vector<std::string>& keys) {
    std::string out;
    for (const auto& k : keys) {
        if (!out.empty()) out += '\n';
        out += k;
    }
    return out;
}

// Names the request that was under way, for the "op" field of the redirect TakeSeat writes. The
// return after the switch covers a value outside the enumerators.
const char* OpOf(JoinMode mode) {
    switch (mode) {
    case JoinMode::ByName: return "joinRoom";
    case JoinMode::Random: return "joinRandom";
    case JoinMode::OrCreate: return "joinOrCreateRoom";
    case JoinMode::Rejoin: return "rejoin";
    }
    return "joinRoom";
}

const char* FailureOf(JoinMode mode) {
    switch (mode) {
    case JoinMode::ByName: return "joinRoomFailed";
    case JoinMode::Random: return "joinRandomFailed";
    case JoinMode::OrCreate: return "joinOrCreateRoomFailed";
    case JoinMode::Rejoin: return "rejoinFailed";
    }
    return "joinRoomFailed";
}

// Reads a decimal id from a directory answer. One character that is not a digit makes the whole
// result 0, so "42" gives 42 while "42x", "-1" and an empty string all give 0.
std::uint64_t ToId(const std::string& s) {
    std::uint64_t v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return 0;
        v = v * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return v;
}

// Keeps the result within the shard list: with 4 shards "3" gives 3, while "4" and "x" both give
// 0.
int ToShard(const std::string& s, std::size_t shards) {
    std::uint64_t v = ToId(s);
    return v < shards ? static_cast<int>(v) : 0;
}

} // namespace

// The answer finds its connection by key, not by pointer. The map holds a Ref, so the connection
// stays alive while it waits even if it closes meanwhile.
void Shard::AskDirectory(Conn& c, std::vector<std::string> args, DirectoryAnswer then) {
    const std::uint64_t key = ++mNextAnswer;
    mAwaitingAnswers.emplace(key, Ref<Conn>(&c));
    c.mAwaiting = true;
    mCore.mCluster->Call(std::move(args), [this, key, then = std::move(then)](ClusterDirectory::Result r) mutable {
        // The callback touches no shard state itself; it only posts, so the continuation runs on
        // this shard's own mIo, like the rest of the connection's work.
        asio::post(mIo, [this, key, then = std::move(then), r = std::move(r)]() mutable { OnDirectoryAnswer(key, then, r); });
    });
}

void Shard::OnDirectoryAnswer(std::uint64_t key, DirectoryAnswer& then, ClusterDirectory::Result& r) {
    auto it = mAwaitingAnswers.find(key);
    if (it == mAwaitingAnswers.end()) return;
    // The Ref is moved out and the entry erased before the continuation runs, because the
    // continuation may ask the directory again and add a new entry. This local Ref keeps the
    // connection alive to the end of the function.
    Ref<Conn> c = std::move(it->second);
    mAwaitingAnswers.erase(it);
    // Cleared before the continuation, not after: a retry inside it sets the flag again for its
    // own request, and that must stand.
    c->mAwaiting = false;
    if (mShuttingDown || c->mDoomed || c->mPhase != Conn::Phase::Open) {
        // The script has already run even though the client can no longer use the answer. A null
        // connection tells the continuation to give back whatever was taken, so it must be called
        // here too.
        then(nullptr, r);
        return;
    }
    then(c.get(), r);
    ResumeReading(*c);
}

// Goes on with what the client sent while it waited, as a connection that moved threads does.
void Shard::ResumeReading(Conn& c) {
    // A connection bound for another shard leaves before its pending input is consumed here, so
    // those bytes are still in mIn when Migrate is called.
    if (c.mMoveTo) return Migrate(c);
    if (c.Stopped()) return;
    if (!c.mS.mIn.empty()) {
        std::string pending;
        // Consume reads from this local buffer, so changes to mIn while it works cannot invalidate
        // the bytes it was given.
        pending.swap(c.mS.mIn);
        c.Consume(pending.data(), pending.size());
        // The input just consumed may itself have led to a move, hence the second check before
        // reading starts here.
        if (c.mMoveTo) return Migrate(c);
    }
    c.StartReading();
}

// What every seat request carries: who asks (its nickname and properties travel with a ticket
// when the seat is on another node) and a fresh ticket for that case.
std::vector<std::string> Shard::SeatRequest(const Conn& c, std::string_view op, std::string ticket) {
    const ClusterDirectory& d = *mCore.mCluster;
    std::string props;
    WriteProps(props, c.mS.mProps);
    // The script takes its arguments by position: these seven come first, and each caller appends
    // those of its own operation after them.
    return {std::string(op), d.Settings().mNode, d.Incarnation(), c.mS.mNickname, std::move(props),
            std::to_string(d.Settings().mTicketMs), std::move(ticket)};
}

void Shard::SendDirectoryFailure(Conn& c, JoinMode mode, const std::string& why) {
    c.mS.mJoinOrCreate.reset();
    // At most one line in ten seconds (the figure is in nanoseconds) for this shard.
    // ClusterCreateRoom shares the timestamp, so a fault logged there silences this one too.
    if (!Cfg().mQuiet && NowNs() - mLastFaultLogNs > 10'000'000'000) {
        mLastFaultLogNs = NowNs();
        std::cerr << "tollaro-server: the room directory did not answer: " << why << "\n";
    }
    SendFailure(c, FailureOf(mode), code::Unavailable, "the room directory cannot be reached; try again", std::nullopt);
}

// Acts on a "local" or "remote" answer; the caller must have checked the tag, since a[0] is read
// unconditionally. For example {"local", "42", "1"} leads to room 42 on shard 1 of this node.
void Shard::TakeSeat(Conn& c, const std::vector<std::string>& a, JoinMode mode) {
    if (a[0] == "local" && a.size() >= 3) return JoinOrMove(c, {ToId(a[1]), ToShard(a[2], mCore.mShards.size())}, mode);
    // remote: id, shard, name, url, ticket. The room lives on the other node: the client goes there.
    c.mS.mJoinOrCreate.reset();
    std::string out = "{\"ev\":\"redirect\",\"url\":";
    // The answer's order differs from the frame's: url is item 4, name item 3, ticket item 5. An
    // item absent from a short answer is written as an empty string.
    WriteString(out, a.size() > 4 ? a[4] : std::string());
    out += ",\"room\":";
    WriteString(out, a.size() > 3 ? a[3] : std::string());
    out += ",\"ticket\":";
    WriteString(out, a.size() > 5 ? a[5] : std::string());
    out += ",\"op\":";
    WriteString(out, OpOf(mode));
    out += '}';
    c.SendText(out);
}

void Shard::UndoSeat(const std::vector<std::string>& a) {
    // A seat here goes back; one held by a ticket runs out with it.
    if (!a.empty() && a[0] == "local" && a.size() >= 2) DirectoryRelease(ToId(a[1]));
}

// Registers the room in the directory first and opens it only once the name is accepted. The
// continuation runs after this function has returned, so it keeps its own copies of the request,
// name and id.
void Shard::ClusterCreateRoom(Conn& c, RoomRequest request, std::string name, bool generatedName, int attempt) {
    const ClusterDirectory& d = *mCore.mCluster;
    const std::uint64_t id = mCore.mNextId.fetch_add(1, std::memory_order_relaxed);
    const Props lobby = request.LobbyProps();
    std::vector<std::string> args = {"create", d.Settings().mNode, d.Incarnation(), std::to_string(id), std::to_string(mIndex), name,
                                     Directory::NameKeyOf(c.mS.mVersion, name), std::to_string(request.mMaxMembers),
                                     request.mOpen ? "1" : "0", request.mVisible ? "1" : "0",
                                     Directory::KindKeyOf(c.mS.mVersion, request.mMaxMembers, lobby),
                                     Lines(Directory::IndexKeysOf(c.mS.mVersion, request.mMaxMembers, lobby))};
    AskDirectory(c, std::move(args), [this, request, name, generatedName, attempt, id](Conn* c, ClusterDirectory::Result& r) {
        // The tag stays empty when the call failed, so no case below matches and control reaches
        // the failure at the end.
        const std::string tag = r.mOk && !r.mItems.empty() ? r.mItems[0] : std::string();
        if (!c) {
            // The directory now lists a room that will not be opened, so the entry is taken out
            // again.
            if (tag == "created") DirectoryRemove(id);
            return;
        }
        if (tag == "created") return OpenRoom(*c, request, id, name);
        // Only a generated name is replaced; a name the client chose is reported as taken. Each
        // retry also draws a new id, and a chain begun at attempt 1 asks three times at most.
        if (tag == "taken" && generatedName && attempt < 3)
            return ClusterCreateRoom(*c, request, mCore.mDirectory.UniqueName(c->mS.mVersion), true, attempt + 1);
        if (tag == "taken") return SendFailure(*c, "createRoomFailed", code::NameTaken, "a room of that name exists", std::nullopt);
        if (!Cfg().mQuiet && NowNs() - mLastFaultLogNs > 10'000'000'000) {
            mLastFaultLogNs = NowNs();
            std::cerr << "tollaro-server: the room directory did not take a room: " << (r.mOk ? tag : r.mError) << "\n";
        }
        SendFailure(*c, "createRoomFailed", code::Unavailable, "the room directory cannot be reached; try again", std::nullopt);
    });
}

// Needs mJoinOrCreate to be set. The request stays on the connection until an outcome settles it,
// so a retry can simply call this again, with mJoinAttempts bounding the rounds.
void Shard::ClusterJoinOrCreate(Conn& c) {
    const Config& cfg = Cfg();
    const RoomRequest& request = *c.mS.mJoinOrCreate;
    ++c.mS.mJoinAttempts;
    // The id and name are drawn before it is known whether a room will be created, so one script
    // call can either find a seat or create the room. If a seat is found, both go unused.
    const std::uint64_t id = mCore.mNextId.fetch_add(1, std::memory_order_relaxed);
    std::string name = mCore.mDirectory.UniqueName(c.mS.mVersion);
    const Props lobby = request.LobbyProps();
    std::vector<std::string> args = SeatRequest(c, "joc", ClusterDirectory::NewTicket());
    // The second of these tells the script whether it may create: with a limit of 5 and 5 rooms
    // already created it is "0", and "noroom" is the answer handled below for that case.
    for (std::string s : {Directory::KindKeyOf(c.mS.mVersion, request.mMaxMembers, lobby),
                          std::string(c.mS.mRoomsCreated < cfg.mMaxRoomsPerConnection ? "1" : "0"), std::to_string(id),
                          std::to_string(mIndex), name, Directory::NameKeyOf(c.mS.mVersion, name), std::to_string(request.mMaxMembers),
                          Lines(Directory::IndexKeysOf(c.mS.mVersion, request.mMaxMembers, lobby))})
        args.push_back(std::move(s));
    AskDirectory(c, std::move(args), [this, id, name](Conn* c, ClusterDirectory::Result& r) {
        const std::string tag = r.mOk && !r.mItems.empty() ? r.mItems[0] : std::string();
        if (!c) {
            // A created room is removed whole; a seat in an existing room is only released, since
            // others may be using that room.
            if (tag == "created") DirectoryRemove(id);
            else UndoSeat(r.mItems);
            return;
        }
        if (!r.mOk) return SendDirectoryFailure(*c, JoinMode::OrCreate, r.mError);
        if (tag == "created") {
            // Moved out before the reset, which would otherwise destroy the request OpenRoom still
            // needs.
            RoomRequest made = std::move(*c->mS.mJoinOrCreate);
            c->mS.mJoinOrCreate.reset();
            return OpenRoom(*c, made, id, name);
        }
        if (tag == "local" || tag == "remote") return TakeSeat(*c, r.mItems, JoinMode::OrCreate);
        // A generated name another room holds (one in 2^64): another name.
        if (tag == "taken" && c->mS.mJoinAttempts < kJoinAttempts) return ClusterJoinOrCreate(*c);
        if (tag == "noroom") {
            c->mS.mJoinOrCreate.reset();
            return SendFailure(*c, "joinOrCreateRoomFailed", code::TooManyRooms,
                               "no open room of this kind, and this connection created " + std::to_string(Cfg().mMaxRoomsPerConnection) +
                                   " rooms",
                               Reject::TooManyRooms);
        }
        // Also reached by "taken" once the attempts are used up; the tag then serves as the logged
        // reason.
        SendDirectoryFailure(*c, JoinMode::OrCreate, tag);
    });
}

void Shard::ClusterJoinByName(Conn& c, const std::string& name, const std::string& ticket) {
    // Captures the name by value because the claim's continuation keeps a copy and may run it
    // after this function has returned.
    auto byName = [this, name](Conn& c) {
        std::vector<std::string> args = SeatRequest(c, "byname", ClusterDirectory::NewTicket());
        args.push_back(Directory::NameKeyOf(c.mS.mVersion, name));
        AskDirectory(c, std::move(args), [this](Conn* c, ClusterDirectory::Result& r) {
            if (!c) return UndoSeat(r.mItems);
            if (!r.mOk || r.mItems.empty()) return SendDirectoryFailure(*c, JoinMode::ByName, r.mError);
            const std::string& tag = r.mItems[0];
            if (tag == "local" || tag == "remote") return TakeSeat(*c, r.mItems, JoinMode::ByName);
            if (tag == "full") return SendFailure(*c, "joinRoomFailed", code::RoomFull, "the room is full", std::nullopt);
            if (tag == "closed") return SendFailure(*c, "joinRoomFailed", code::RoomClosed, "the room is closed", std::nullopt);
            SendFailure(*c, "joinRoomFailed", code::NotFound, "no room of that name", std::nullopt);
        });
    };
    if (ticket.empty()) return byName(c);
    const ClusterDirectory& d = *mCore.mCluster;
    AskDirectory(c, {"claim", d.Settings().mNode, d.Incarnation(), ticket}, [this, name, byName](Conn* c, ClusterDirectory::Result& r) {
        const auto& a = r.mItems;
        // A claimed ticket answers with "ok", room id, shard, room name, nickname and properties,
        // hence six items.
        if (r.mOk && a.size() >= 6 && a[0] == "ok") {
            const std::uint64_t id = ToId(a[1]);
            // The claim has already handed over the seat. If the client is gone or asked for
            // another room, that seat must be released, or it would stay counted with nobody in
            // it.
            if (!c || a[3] != name) {
                DirectoryRelease(id); // a ticket for another room holds no seat in this one
                if (c) byName(*c);
                return;
            }
            // Who the client was on the node that sent it here.
            if (c->mS.mNickname.empty()) c->mS.mNickname = a[4];
            // Parsing without exceptions: malformed text yields a value that is not an object, so
            // the properties are skipped and the join still goes ahead.
            json props = json::parse(a[5], nullptr, false);
            if (props.is_object())
                for (auto it = props.begin(); it != props.end(); ++it) {
                    Value v;
                    // Carried properties pass this node's own limits. One that fails is left out
                    // without failing the join, and one whose key is already set replaces the
                    // value here.
                    if (ParseValue(*it, Cfg().mMaxStringLength, Cfg().mMaxArrayLength, v) == ValueError::None)
                        SetProp(c->mS.mProps, it.key(), std::move(v), Cfg().mMaxProps);
                }
            // The ticket already holds the seat, so no "byname" request is made; that would take a
            // second one.
            return JoinOrMove(*c, {id, ToShard(a[2], mCore.mShards.size())}, JoinMode::ByName);
        }
        if (c) byName(*c); // no such ticket (it ran out, say): an ordinary join by name
    });
}

void Shard::ClusterJoinRandom(Conn& c, int maxMembers, const Props& expected) {
    std::vector<std::string> args = SeatRequest(c, "random", ClusterDirectory::NewTicket());
    args.push_back(Directory::ExactKindFor(c.mS.mVersion, maxMembers, expected));
    // The keys go last, one argument each, because their number varies with the request.
    for (auto& k : Directory::RequestKeysFor(c.mS.mVersion, maxMembers, expected)) args.push_back(std::move(k));
    AskDirectory(c, std::move(args), [this](Conn* c, ClusterDirectory::Result& r) {
        if (!c) return UndoSeat(r.mItems);
        if (!r.mOk || r.mItems.empty()) return SendDirectoryFailure(*c, JoinMode::Random, r.mError);
        const std::string& tag = r.mItems[0];
        if (tag == "local" || tag == "remote") return TakeSeat(*c, r.mItems, JoinMode::Random);
        SendFailure(*c, "joinRandomFailed", code::NoMatch, "no open room matches", std::nullopt);
    });
}

// Without a cluster the in-process directory is used. With one, the command is sent with no
// continuation, so the caller neither waits nor learns the outcome; DirectoryRemove and
// DirectoryFlags work the same way.
void Shard::DirectoryRelease(std::uint64_t roomId) {
    if (!mCore.mCluster) return mCore.mDirectory.Release(roomId);
    mCore.mCluster->Send({"release", mCore.mCluster->RoomKey(roomId)});
}

void Shard::DirectoryRemove(std::uint64_t roomId) {
    if (!mCore.mCluster) return mCore.mDirectory.Remove(roomId);
    mCore.mCluster->Send({"remove", mCore.mCluster->RoomKey(roomId)});
}

void Shard::DirectoryFlags(std::uint64_t roomId, bool open, bool visible) {
    if (!mCore.mCluster) return mCore.mDirectory.SetFlags(roomId, open, visible);
    mCore.mCluster->Send({"flags", mCore.mCluster->RoomKey(roomId), open ? "1" : "0", visible ? "1" : "0"});
}

} // namespace server
