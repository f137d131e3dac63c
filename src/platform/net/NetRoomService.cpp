/*
 * Keeps the client's side of a relay connection and of the room it is in, turning game calls into
 * encoded frames and incoming frames into listener callbacks. Requests leave through Send, which
 * may hold them in an outbox to keep to a rate. Service has to be called regularly: it runs queued
 * local callbacks, drains the outbox, polls the transport and hands each decoded event to Apply,
 * which updates the shared room state before telling the listener. Online, a join or leave request
 * changes only the connection state until its answer arrives; offline, the same calls are answered
 * from a local room with one member.
 */
#include "platform/net/NetRoomService.h"

#include "platform/net/RoomEndpoint.h"

#include <algorithm>
#include <chrono>

namespace platform::net {

NetRoomService::NetRoomService(std::unique_ptr<FrameTransport> transport, Endpoint endpoint)
    : mTransport(std::move(transport)), mEndpoint(std::move(endpoint)) {
    // Seconds from a steady clock. Drain uses only differences between readings, and a clock that
    // could be set back would make its refill negative.
    mClock = [] { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); };
}

void NetRoomService::Send(std::string text) {
    if (!mTransport) return;
    // The rate is set by a Connected event that carries a limit. While it is 0, frames bypass the
    // outbox and go straight to the transport.
    if (mPaceRate <= 0) {
        mTransport->Send(std::move(text));
        return;
    }
    // A request the server would drop for the rate is held back instead, behind any already held.
    mOutbox.push_back(std::move(text));
    Drain();
}

void NetRoomService::Drain() {
    if (mPaceRate <= 0 || !mTransport) return;
    const double now = mClock();
    mTokens = std::min(mPaceBurst, mTokens + (now - mRefilled) * mPaceRate);
    mRefilled = now;
    while (!mOutbox.empty() && mTokens >= 1) {
        mTokens -= 1;
        mTransport->Send(std::move(mOutbox.front()));
        mOutbox.pop_front();
    }
}

// Discards the held frames along with the rate. A caller that still needs them delivered must hand
// them to the transport first, as Disconnect does.
void NetRoomService::StopPacing() {
    mOutbox.clear();
    mPaceRate = 0;
}

void NetRoomService::Connect(const std::string& gameVersion) {
    if (mState != ConnectionState::Disconnected) return;
    mGameVersion = gameVersion;
    if (mOffline) {
        mState = ConnectionState::Connected;
        // Queued rather than called, so the listener is not entered from inside Connect. mListener
        // is read when the callback runs, so it may have been replaced or cleared by then.
        Local([this] { if (mListener) mListener->OnConnected(); });
        return;
    }
    mState = ConnectionState::Connecting;
    mOpened = false;
    mMoving = false;
    EndRedirects();
    // This and mOpened decide which cause a later close is reported with, so neither may carry
    // over from an earlier connection.
    mServerCause = DisconnectCause::None;
    mTransport->Open(mEndpoint.mHost, mEndpoint.mPort, mEndpoint.mPath);
    // Sent without waiting for the Opened event, because the transport queues frames until the
    // connection is open.
    Send(EncodeConnect(gameVersion, mNickname));
}

void NetRoomService::Disconnect() {
    if (mState == ConnectionState::Disconnected) return;
    if (!mOffline) {
        // Leaving on purpose: the relay would take a bare close for a lost connection and hold
        // the seat for the device to come back.
        const bool leaving = mState == ConnectionState::InRoom;
        if (leaving) Send(EncodeLeaveRoom());
        // What the pace still held goes first, in order: a leaving master's last decisions matter.
        for (std::string& text : mOutbox) mTransport->Send(std::move(text));
        // The loop above moved the text out of each entry, so the emptied entries must be dropped
        // before anything else can drain them.
        StopPacing();
        if (leaving) {
            // Puts the leave request on the wire before the close below. The ticket then goes too,
            // since the seat has been given up.
            mTransport->Flush();
            mTicket.reset();
        }
        mTransport->Close();
    }
    mState = ConnectionState::Disconnected;
    ResetRoom();
    // The transport reports no Closed event after our own Close(), so the callback is queued here.
    // Service runs it even though the state is already Disconnected.
    Local([this] { if (mListener) mListener->OnDisconnected(DisconnectCause::ClientRequest); });
}

// Actor number 0 means nobody. mTicket is deliberately left out, so it outlives a lost connection;
// the paths that give up the seat clear it themselves.
void NetRoomService::ResetRoom() {
    mRoom.reset();
    mMembers.clear();
    mLocalActor = 0;
    mMaster = 0;
}

void NetRoomService::JoinLobby() {
    if (!IsConnected()) return;
    mState = ConnectionState::JoiningLobby;
    if (mOffline) {
        mState = ConnectionState::InLobby;
        Local([this] { if (mListener) mListener->OnJoinedLobby(); });
        return;
    }
    Send(EncodeJoinLobby());
}

// Builds the whole room at once, with the player as actor 1 and master, so CurrentRoom and
// GetMembers already answer when the call returns. The created and joined callbacks follow, in
// that order, at the next Service.
void NetRoomService::EnterLocalRoom(const std::string& name, const RoomOptions& options) {
    mRoom = RoomInfo{name.empty() ? "offline" : name, options.mMaxPlayers, 1, options.mIsOpen, options.mIsVisible,
                     options.mCustomProps, options.mLobbyProps};
    mLocalActor = mMaster = 1;
    mMembers = {RoomMember{1, mNickname, mLocalProps, true, true}};
    mState = ConnectionState::InRoom;
    Local([this] {
        if (!mListener) return;
        mListener->OnCreatedRoom();
        mListener->OnJoinedRoom();
    });
}

void NetRoomService::JoinRandomRoom(const RoomProps& expected, int maxPlayers) {
    if (!IsConnected() || IsInRoom()) {
        Local([this] { if (mListener) mListener->OnJoinRandomFailed(RoomError::NotConnected, "not connected or already in a room"); });
        return;
    }
    if (mOffline) {
        RoomOptions o;
        o.mMaxPlayers = maxPlayers > 0 ? maxPlayers : 4;
        // There are no rooms to search offline, so the local one is made with the very properties
        // that were asked for.
        o.mCustomProps = expected;
        return EnterLocalRoom("", o);
    }
    mState = ConnectionState::Joining;
    EndRedirects();
    Send(EncodeJoinRandom(expected, maxPlayers));
}

void NetRoomService::JoinOrCreateRoom(const RoomOptions& options) {
    if (!IsConnected() || IsInRoom()) {
        Local([this] { if (mListener) mListener->OnCreateRoomFailed(RoomError::NotConnected, "not connected or already in a room"); });
        return;
    }
    if (mOffline) return EnterLocalRoom("", options);
    mState = ConnectionState::Joining;
    EndRedirects();
    // Kept for a redirect that leads to a room no longer open to us: Apply then repeats this
    // request with the same options.
    mJoinOrCreate = options;
    Send(EncodeJoinOrCreateRoom(options));
}

void NetRoomService::CreateRoom(const std::string& name, const RoomOptions& options) {
    if (!IsConnected() || IsInRoom()) {
        Local([this] { if (mListener) mListener->OnCreateRoomFailed(RoomError::NotConnected, "not connected or already in a room"); });
        return;
    }
    if (mOffline) return EnterLocalRoom(name, options);
    mState = ConnectionState::Joining;
    Send(EncodeCreateRoom(name, options));
}

void NetRoomService::JoinRoom(const std::string& name) {
    if (!IsConnected() || IsInRoom()) {
        Local([this] { if (mListener) mListener->OnJoinRoomFailed(RoomError::NotConnected, "not connected or already in a room"); });
        return;
    }
    if (mOffline) {
        RoomOptions o;
        return EnterLocalRoom(name, o);
    }
    mState = ConnectionState::Joining;
    EndRedirects();
    Send(EncodeJoinRoom(name));
}

void NetRoomService::LeaveRoom() {
    if (!IsInRoom()) return;
    if (mOffline) {
        ResetRoom();
        mState = ConnectionState::Connected;
        Local([this] { if (mListener) mListener->OnLeftRoom(); });
        return;
    }
    // mRoom and mMembers stay in place until LeftRoom arrives, so that a refused leave can return
    // to InRoom with its data intact.
    mState = ConnectionState::Leaving;
    Send(EncodeLeaveRoom());
}

void NetRoomService::SetRoomOpen(bool open) {
    if (!IsInRoom()) return;
    if (mOffline) {
        mRoom->mIsOpen = open;
        return;
    }
    // Sends the one flag and leaves the other unset. mRoom is not touched here online; it follows
    // when a RoomChanged event arrives.
    Send(EncodeSetRoom(open, std::nullopt));
}

void NetRoomService::SetRoomVisible(bool visible) {
    if (!IsInRoom()) return;
    if (mOffline) {
        mRoom->mIsVisible = visible;
        return;
    }
    Send(EncodeSetRoom(std::nullopt, visible));
}

std::optional<RoomInfo> NetRoomService::CurrentRoom() const {
    if (!mRoom) return std::nullopt;
    RoomInfo r = *mRoom;
    // Players entering and leaving change mMembers but not the count stored in mRoom, so the count
    // is taken from the list.
    r.mMemberCount = static_cast<int>(mMembers.size());
    return r;
}

void NetRoomService::SetNickname(const std::string& nickname) {
    mNickname = nickname;
    if (RoomMember* m = FindMember(mLocalActor)) m->mNickname = nickname;
    // Without a connection the name just waits in mNickname and goes out with the next connect
    // request.
    if (!mOffline && IsConnected()) Send(EncodeSetNickname(nickname));
}

void NetRoomService::SetLocalPlayerProperty(const std::string& key, const RoomValue& value) {
    // Kept whether or not there is a room: offline, EnterLocalRoom copies these into the player's
    // member entry. Online, that entry is changed by the PropChanged event, not here.
    mLocalProps[key] = value;
    if (mOffline) {
        if (RoomMember* m = FindMember(mLocalActor)) {
            m->mProps[key] = value;
            // Copied now, so the callback reports the member as it was at this change even if
            // another one follows before Service runs.
            RoomMember view = View(*m);
            Local([this, view, key] { if (mListener) mListener->OnPlayerPropertiesChanged(view, key); });
        }
        return;
    }
    if (IsConnected()) Send(EncodeSetProp(key, value));
}

// The pointer leads into mMembers and is invalid once a member is added or erased or the list is
// replaced, so don't keep it across a listener callback.
RoomMember* NetRoomService::FindMember(int actor) {
    for (auto& m : mMembers)
        if (m.mActorNumber == actor) return &m;
    return nullptr;
}

// The stored master and local flags are not kept up to date; they are worked out here from mMaster
// and mLocalActor. A change of master therefore touches one number and no entries, but members
// must pass through here before they are shown to the game.
RoomMember NetRoomService::View(const RoomMember& m) const {
    RoomMember v = m;
    v.mIsMaster = m.mActorNumber == mMaster;
    v.mIsLocal = m.mActorNumber == mLocalActor;
    return v;
}

std::vector<RoomMember> NetRoomService::GetMembers() const {
    std::vector<RoomMember> out;
    out.reserve(mMembers.size());
    for (const auto& m : mMembers) out.push_back(View(m));
    return out;
}

// Online, true means only that the request was handed on: mMaster changes when MasterChanged
// arrives. Offline the single member is master already, so naming any other actor fails.
bool NetRoomService::SetMasterClient(int actor) {
    if (!IsInRoom() || !IsMasterClient()) return false;
    if (mOffline) return actor == mLocalActor;
    Send(EncodeSetMaster(actor));
    return true;
}

void NetRoomService::SendCall(const std::string& name, const CallParams& params, CallTarget target) {
    SendCallWith(name, params, target, {});
}

// The vote names the master this client currently knows, not a successor. With mMaster at 0 there
// is nobody to name, so no vote is sent.
bool NetRoomService::VoteMaster() {
    if (!IsInRoom() || mOffline || IsMasterClient() || mMaster == 0) return false;
    Send(EncodeVoteMaster(mMaster));
    return true;
}

void NetRoomService::Rejoin(const RejoinTicket& ticket) {
    if (!IsConnected() || IsInRoom() || mOffline) {
        Local([this] { if (mListener) mListener->OnRejoinFailed(RoomError::NotConnected, "not connected or already in a room"); });
        return;
    }
    mState = ConnectionState::Joining;
    // Stored now because the Rejoined branch in Apply builds no new ticket, unlike JoinedRoom.
    // Once back in the room, Apply goes on raising mLastSeq in this copy.
    mTicket = ticket;
    Send(EncodeRejoin(ticket));
}

void NetRoomService::SendCallWith(const std::string& name, const CallParams& params, CallTarget target, const CallOptions& options) {
    if (!IsInRoom()) return;
    if (mOffline) {
        // Offline only a call that includes the sender has a receiver: for actor 1, a call to All
        // or to Member 1 comes back, and every other target is dropped. The options play no part
        // here.
        bool toSelf = target.mKind == CallTarget::Kind::All ||
                      (target.mKind == CallTarget::Kind::Member && target.mActor == mLocalActor);
        if (!toSelf) return;
        Local([this, name, params] { if (mListener) mListener->OnRelayedCall(RelayedCall{name, params, mLocalActor, true, 0, {}, false, false, {}}); });
        return;
    }
    Send(EncodeCall(name, params, target, options));
}

// Flushes only what the pace allows: frames without a token stay in the outbox and wait for a
// later Drain.
void NetRoomService::Flush() {
    if (!mTransport || mOffline) return;
    Drain();
    mTransport->Flush();
}

// Switching mode drops the connection or room without any callback, and the game must call Connect
// again afterwards. Local callbacks queued earlier are not cleared and still run at the next
// Service.
void NetRoomService::SetOfflineMode(bool offline) {
    if (offline == mOffline) return;
    if (mState != ConnectionState::Disconnected && !mOffline) {
        StopPacing();
        mTransport->Close();
        ResetRoom();
    }
    if (mState != ConnectionState::Disconnected && mOffline) ResetRoom();
    mState = ConnectionState::Disconnected;
    mOffline = offline;
}

void NetRoomService::Service() {
    // Local events first: they were made by calls the game made before this frame's network input.
    while (!mLocal.empty()) {
        // Taken off the queue before it runs, because the callback may call back into this class
        // and queue more. Those are run in this same loop.
        auto fn = std::move(mLocal.front());
        mLocal.pop_front();
        fn();
    }
    // Checked after the local queue, since offline answers and the callback of a Disconnect must
    // be delivered without a live connection.
    if (mOffline || !mTransport || mState == ConnectionState::Disconnected) return;
    Drain();
    mEvents.clear();
    mTransport->Poll(mEvents);
    for (std::size_t i = 0; i < mEvents.size(); ++i) {
        TransportEvent& t = mEvents[i];
        if (mState == ConnectionState::Disconnected) break; // a handler disconnected us
        switch (t.mKind) {
        case TransportEvent::Kind::Opened: mOpened = true; break;
        case TransportEvent::Kind::Text: {
            DecodeResult d = DecodeServerEvent(t.mText);
            if (!d.mEvent) {
                // A frame that can't be decoded costs only itself: it is logged and the rest of
                // the batch is still handled.
                Log("room service: ignored a frame: " + d.mError);
                break;
            }
            Apply(*d.mEvent);
            break;
        }
        case TransportEvent::Kind::Closed: {
            // A cause the server announced beforehand wins. Otherwise, having seen Opened
            // separates a connection that broke from one that never came up.
            DisconnectCause cause = mServerCause != DisconnectCause::None ? mServerCause
                                    : mOpened                            ? DisconnectCause::ConnectionLost
                                                                         : DisconnectCause::ConnectFailed;
            Log("room service: connection closed: " + t.mText);
            // State, pace and room are all cleared before the listener is told, so its handler can
            // call Connect at once; Connect does nothing in any other state.
            mState = ConnectionState::Disconnected;
            StopPacing();
            ResetRoom();
            if (mListener) mListener->OnDisconnected(cause);
            break;
        }
        }
    }
}

// Carries a pending join over to another node: it drops this connection, opens the new one, then
// connects and joins by room name with the redirect's ticket. The state stays Joining throughout,
// so the game sees only the final result of its request.
void NetRoomService::FollowRedirect(const ServerEvent& e) {
    RoomEndpointResult where = RoomEndpointOf(e.mUrl);
    if (mState != ConnectionState::Joining || mRedirects >= kMaxRedirects || !where.mEndpoint) {
        Log("room service: ignored a redirect to " + e.mUrl.substr(0, 200) + (where.mEndpoint ? "" : ": " + where.mError));
        if (mState != ConnectionState::Joining) return;
        // A redirect that can't be followed is turned into a failure event of the kind the game is
        // waiting for, so the request still gets its callback and the state leaves Joining.
        ServerEvent failed;
        failed.mKind = e.mOp == "joinRandom" ? ServerEvent::Kind::JoinRandomFailed
                       : e.mOp == "joinRoom" ? ServerEvent::Kind::JoinRoomFailed
                                             : ServerEvent::Kind::JoinOrCreateRoomFailed;
        failed.mCode = "unavailable";
        failed.mMessage = "the room is on a server this device cannot follow";
        EndRedirects();
        return Apply(failed);
    }
    // Only the first op tells what the game asked for, as later hops answer the room join sent
    // below. Apply uses it to pick the failure callback.
    if (mRedirectOp.empty()) mRedirectOp = e.mOp;
    ++mRedirects;
    // Nothing that was still on its way to the old node matters: we were only waiting for this answer
    // (and what the pace held back for it goes too).
    mOutbox.clear();
    mTransport->Close();
    // Starts over for the new node, so if it never opens the close is reported as ConnectFailed.
    // mMoving makes Apply swallow that node's Connected event.
    mOpened = false;
    mMoving = true;
    mServerCause = DisconnectCause::None;
    mTransport->Open(where.mEndpoint->mHost, where.mEndpoint->mPort, where.mEndpoint->mPath);
    Send(EncodeConnect(mGameVersion, mNickname));
    Send(EncodeJoinRoom(e.mRoom.mName, e.mTicket));
}

void NetRoomService::Apply(const ServerEvent& e) {
    using K = ServerEvent::Kind;
    RoomListener* l = mListener;
    // The ticket remembers the highest sequence number received and never goes back: at 40, an
    // event numbered 42 makes it 42 and a replayed 38 changes nothing. Rejoined is excluded
    // because its number marks the end of a replay still to come, and counting it would claim
    // calls that have not arrived.
    if (mRoom && mTicket && e.mKind != ServerEvent::Kind::Rejoined && e.mSeq > mTicket->mLastSeq) mTicket->mLastSeq = e.mSeq;
    switch (e.mKind) {
    case K::Redirect: FollowRedirect(e); break;
    case K::Connected:
        if (mMoving) { // the node a redirect sent us to; the game is connected already
            // The state remains Joining, because the join sent right after the connect request is
            // still unanswered.
            mMoving = false;
            break;
        }
        mState = ConnectionState::Connected;
        if (e.mRateLimit > 0) {
            // Paced from here on; the connect request already spent one of the burst.
            mPaceRate = kPaceShare * e.mRateLimit;
            // The cap must be at least 1, since Drain sends only on a whole token and a smaller
            // bucket would hold frames for ever. If the scaled burst is 4, pacing starts with 3
            // tokens.
            mPaceBurst = std::max(1.0, kPaceShare * std::max(e.mRateBurst, 1));
            mTokens = std::max(0.0, mPaceBurst - 1);
            mRefilled = mClock();
        }
        if (l) l->OnConnected();
        break;
    case K::JoinedLobby:
        mState = ConnectionState::InLobby;
        if (l) l->OnJoinedLobby();
        break;
    case K::CreatedRoom:
        // The state does not change yet: the room, its members and our actor number come with
        // JoinedRoom.
        if (l) l->OnCreatedRoom();
        break;
    case K::JoinedRoom:
        mRoom = e.mRoom;
        mMembers = e.mMembers;
        mLocalActor = e.mActor;
        mMaster = e.mMaster;
        mState = ConnectionState::InRoom;
        EndRedirects();
        mTicket = RejoinTicket{e.mRoom.mName, e.mActor, e.mToken, e.mSeq};
        // A fresh join has nothing to catch up on, and 0 switches off the replay mark for calls.
        mCatchUpTo = 0;
        mReplayOwed = 0;
        // Properties set before joining travel with the connection; keep our own copy authoritative.
        if (l) l->OnJoinedRoom();
        break;
    case K::Rejoined:
        mRoom = e.mRoom;
        mMembers = e.mMembers;
        mLocalActor = e.mActor;
        mMaster = e.mMaster;
        mState = ConnectionState::InRoom;
        // Calls up to this number are ones missed while away. With 50 here, a call numbered 50 is
        // marked as replayed and 51 as live.
        mCatchUpTo = e.mSeq;
        mReplayOwed = e.mReplayCalls;
        // The properties held for the seat replace the local copy, so that the two agree again.
        if (RoomMember* me = FindMember(mLocalActor)) mLocalProps = me->mProps;
        if (l) l->OnRejoined();
        break;
    case K::RejoinFailed:
        if (mState == ConnectionState::Joining) mState = ConnectionState::Connected;
        if (l) l->OnRejoinFailed(ErrorFromCode(e.mCode), e.mMessage);
        break;
    case K::MemberSuspended:
    case K::MemberResumed: {
        RoomMember* m = FindMember(e.mActor);
        if (!m) break;
        // A suspended member keeps its entry in mMembers, so it still counts in CurrentRoom and
        // appears in GetMembers.
        m->mSuspended = e.mKind == K::MemberSuspended;
        if (!l) break;
        if (m->mSuspended) l->OnMemberSuspended(View(*m));
        else l->OnMemberResumed(View(*m));
        break;
    }
    case K::MasterVote:
        if (RoomMember* m = FindMember(e.mActor); m && l) l->OnMasterVote(View(*m), e.mVotes, e.mNeeded);
        break;
    case K::LeftRoom:
        ResetRoom();
        mTicket.reset();
        mState = ConnectionState::InLobby;
        if (l) l->OnLeftRoom();
        break;
    case K::CreateRoomFailed:
    case K::JoinOrCreateRoomFailed:
    case K::JoinRoomFailed:
    case K::JoinRandomFailed: {
        K kind = e.mKind;
        if (!mRedirectOp.empty() && kind == K::JoinRoomFailed) {
            // The join a redirect led to: the room went or filled on the way. A join-or-create
            // asks again here; the others fail as the request the game made.
            const std::string op = mRedirectOp;
            if (op == "joinOrCreateRoom" && mJoinOrCreate && mRedirects < kMaxRedirects) {
                // The repeat counts as another hop, so a chain of redirects and vanished rooms
                // ends at kMaxRedirects instead of going on for ever.
                ++mRedirects;
                Send(EncodeJoinOrCreateRoom(*mJoinOrCreate));
                break;
            }
            // The join after a redirect was sent by this class, not the game, so its failure is
            // translated back: a redirected joinRandom ends in OnJoinRandomFailed.
            kind = op == "joinRandom" ? K::JoinRandomFailed : op == "joinOrCreateRoom" ? K::JoinOrCreateRoomFailed : K::JoinRoomFailed;
        }
        EndRedirects();
        // Only a join still pending falls back to the lobby; a failure arriving in another state
        // leaves that state alone.
        if (mState == ConnectionState::Joining) mState = ConnectionState::InLobby;
        RoomError err = ErrorFromCode(e.mCode);
        if (!l) break;
        // A join-or-create never fails to join without failing to create.
        if (kind == K::CreateRoomFailed || kind == K::JoinOrCreateRoomFailed) l->OnCreateRoomFailed(err, e.mMessage);
        else if (kind == K::JoinRoomFailed) l->OnJoinRoomFailed(err, e.mMessage);
        else l->OnJoinRandomFailed(err, e.mMessage);
        break;
    }
    case K::PlayerEntered:
        if (!mRoom) break;
        mMembers.push_back(e.mMember);
        if (l) l->OnPlayerEntered(View(e.mMember));
        break;
    case K::PlayerLeft: {
        auto it = std::find_if(mMembers.begin(), mMembers.end(), [&](const RoomMember& m) { return m.mActorNumber == e.mActor; });
        if (it == mMembers.end()) break;
        // Copied before the erase, which destroys the entry the listener still has to be told
        // about.
        RoomMember gone = View(*it);
        mMembers.erase(it);
        if (l) l->OnPlayerLeft(gone);
        break;
    }
    case K::MasterChanged:
        // Set before the lookup, so that View already shows the member as master, and kept even
        // when that actor is not in the list.
        mMaster = e.mActor;
        if (RoomMember* m = FindMember(e.mActor); m && l) l->OnMasterClientSwitched(View(*m));
        break;
    case K::PropChanged: {
        if (e.mActor == 0) break; // set outside a room: nothing to show
        RoomMember* m = FindMember(e.mActor);
        if (!m) break;
        m->mProps[e.mKey] = e.mValue;
        if (l) l->OnPlayerPropertiesChanged(View(*m), e.mKey);
        break;
    }
    case K::NicknameChanged: {
        RoomMember* m = FindMember(e.mActor);
        if (!m) break;
        m->mNickname = e.mNickname;
        if (l) l->OnNicknameChanged(View(*m));
        break;
    }
    case K::RoomChanged:
        if (!mRoom) break;
        mRoom->mIsOpen = e.mIsOpen;
        mRoom->mIsVisible = e.mIsVisible;
        if (l) l->OnRoomPropertiesChanged();
        break;
    case K::Call:
        if (l) {
            const RelayedCall c{e.mName, e.mParams, e.mActor, e.mFromMaster, e.mSeq, e.mRand, e.mStart, mCatchUpTo != 0 && e.mSeq <= mCatchUpTo, e.mTime};
            // Counted down before the listener runs, so during the last replayed call nothing is
            // owed any more.
            if (c.mReplayed && mReplayOwed > 0) --mReplayOwed;
            l->OnRelayedCall(c);
        }
        break;
    case K::Pong: break;
    case K::Error:
        Log("room service: " + e.mCode + ": " + e.mMessage);
        // A refused leave undoes the Leaving state; the room data was kept for this.
        if (mState == ConnectionState::Leaving && e.mOp == "leaveRoom") mState = mRoom ? ConnectionState::InRoom : ConnectionState::InLobby;
        if (l) l->OnServiceError(ErrorFromCode(e.mCode), e.mMessage);
        // A message dropped for the rate names its op when the server could read it; one it could
        // not may have been a call too.
        if (l && mState == ConnectionState::InRoom && (e.mOp == "call" || (e.mOp.empty() && e.mCode == code::RateLimited))) {
            l->OnCallRefused(ErrorFromCode(e.mCode), e.mMessage);
        }
        break;
    // Only notes the cause. The state changes and the listener is told when the Closed event
    // reaches Service.
    case K::Disconnected: mServerCause = CauseFromText(e.mCause); break;
    }
}

} // namespace platform::net
