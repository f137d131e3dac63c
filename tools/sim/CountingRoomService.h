/*
 * Stands between a room service and its listener, forwarding requests inwards and events outwards.
 * A send adds the deliveries it owes to the shared CallCounts and an arrival pays one off, so the
 * sender's object and the receivers' objects must be given the same counts. For calls to all
 * devices it also measures how long the last receiver waited, pairing an arrival with its send by
 * name and position. Offline calls are left out on both sides, which keeps the two totals
 * comparable.
 */
#pragma once
// A room service that counts the calls it sends (with the members each should reach) and the
// calls it hands on, so a runner over a real network knows when every call sent has arrived
// everywhere before it lets virtual time move on. Everything else is passed through.
#include "platform/RoomService.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace sim {

// Shared by the devices of one match.
struct CallCounts {
    std::int64_t mExpected = 0;  // deliveries owed by the calls sent
    std::int64_t mDelivered = 0; // calls handed on to a listener
    // Wall-clock send times of calls to all devices, by name, oldest first.
    std::map<std::string, std::deque<std::chrono::steady_clock::time_point>> mSent;
    // The same calls as each reaches its receivers: when the last has it, the time it took.
    struct Pending {
        std::chrono::steady_clock::time_point mSent;
        // Receivers still without the call: it starts at the number of live members when the call
        // was sent, and the arrival that brings it to 0 is the last one.
        std::int64_t mLeft = 0;
    };
    // Nothing here removes an entry. Receivers find theirs by position, so erasing from the front
    // would shift the records under them.
    std::map<std::string, std::vector<Pending>> mToAll;
    std::vector<double> mToLastReceiver; // seconds
    // One call to all in a room of three owes 3, and this stays true until the third arrival has
    // been counted.
    bool InFlight() const { return mDelivered < mExpected; }
};

class CountingRoomService : public platform::RoomService, private platform::RoomListener {
public:
    // Takes over the inner service's listener, so the owner has to register through SetListener
    // here. The counts are kept by reference and must outlive this object.
    CountingRoomService(std::unique_ptr<platform::RoomService> inner, CallCounts& counts) : mInner(std::move(inner)), mCounts(counts) {
        mInner->SetListener(this);
    }
    // The inner service is destroyed only after this body has run. Detaching first keeps an event
    // raised during its teardown from reaching an object that is already half gone.
    ~CountingRoomService() override { mInner->SetListener(nullptr); }

    void SetListener(platform::RoomListener* listener) override { mListener = listener; }
    void Connect(const std::string& v) override { mInner->Connect(v); }
    void Disconnect() override { mInner->Disconnect(); }
    platform::ConnectionState State() const override { return mInner->State(); }
    void JoinLobby() override { mInner->JoinLobby(); }
    void JoinRandomRoom(const platform::RoomProps& e, int m) override { mInner->JoinRandomRoom(e, m); }
    void JoinOrCreateRoom(const platform::RoomOptions& o) override { mInner->JoinOrCreateRoom(o); }
    void CreateRoom(const std::string& n, const platform::RoomOptions& o) override { mInner->CreateRoom(n, o); }
    void JoinRoom(const std::string& n) override { mInner->JoinRoom(n); }
    void LeaveRoom() override { mInner->LeaveRoom(); }
    void SetRoomOpen(bool o) override { mInner->SetRoomOpen(o); }
    void SetRoomVisible(bool v) override { mInner->SetRoomVisible(v); }
    std::optional<platform::RoomInfo> CurrentRoom() const override { return mInner->CurrentRoom(); }
    void SetNickname(const std::string& n) override { mInner->SetNickname(n); }
    std::string Nickname() const override { return mInner->Nickname(); }
    void SetLocalPlayerProperty(const std::string& k, const platform::RoomValue& v) override { mInner->SetLocalPlayerProperty(k, v); }
    std::vector<platform::RoomMember> GetMembers() const override { return mInner->GetMembers(); }
    int LocalActorNumber() const override { return mInner->LocalActorNumber(); }
    bool IsMasterClient() const override { return mInner->IsMasterClient(); }
    int MasterActorNumber() const override { return mInner->MasterActorNumber(); }
    bool SetMasterClient(int actor) override { return mInner->SetMasterClient(actor); }
    // Goes through SendCallWith with default options, so that both ways of sending are counted in
    // one place.
    void SendCall(const std::string& name, const platform::CallParams& params, platform::CallTarget target) override {
        SendCallWith(name, params, target, {});
    }
    void SendCallWith(const std::string& name, const platform::CallParams& params, platform::CallTarget target,
                      const platform::CallOptions& options) override {
        // A suspended member is sent nothing live (it catches up from the room's log if it comes back).
        std::int64_t members = 0;
        if (mInner->IsInRoom()) {
            for (const platform::RoomMember& m : mInner->GetMembers()) members += m.mSuspended ? 0 : 1;
        }
        // The sender counts as a member: with four live members a call to All owes 4, to Others 3
        // and to one Member 1. Outside a room members stays 0 and nothing is owed.
        if (members > 0 && !mInner->IsOfflineMode()) {
            switch (target.mKind) {
            case platform::CallTarget::Kind::All:
                mCounts.mExpected += members;
                mCounts.mSent[name].push_back(std::chrono::steady_clock::now());
                mCounts.mToAll[name].push_back({std::chrono::steady_clock::now(), members});
                break;
            case platform::CallTarget::Kind::Others: mCounts.mExpected += members - 1; break;
            case platform::CallTarget::Kind::Member: mCounts.mExpected += 1; break;
            }
        }
        // The counting above has to come first. If the service hands the call back to the sender
        // during the send, OnRelayedCall must find the delivery already owed and its record in
        // place.
        mInner->SendCallWith(name, params, target, options);
        // Sent on at once, because a runner that holds virtual time until the calls have arrived
        // is waiting for this one.
        mInner->Flush();
    }
    bool VoteMaster() override { return mInner->VoteMaster(); }
    void Rejoin(const platform::RejoinTicket& t) override { mInner->Rejoin(t); }
    std::optional<platform::RejoinTicket> Ticket() const override { return mInner->Ticket(); }
    std::uint64_t ReplayCallsOwed() const override { return mInner->ReplayCallsOwed(); }
    void Flush() override { mInner->Flush(); }
    void SetOfflineMode(bool offline) override { mInner->SetOfflineMode(offline); }
    bool IsOfflineMode() const override { return mInner->IsOfflineMode(); }
    void Service() override { mInner->Service(); }

private:
    // Until a listener is set, events are dropped here. OnRelayedCall differs in that it still
    // counts the arrival.
    void OnConnected() override { if (mListener) mListener->OnConnected(); }
    void OnJoinedLobby() override { if (mListener) mListener->OnJoinedLobby(); }
    void OnCreatedRoom() override { if (mListener) mListener->OnCreatedRoom(); }
    void OnJoinedRoom() override { if (mListener) mListener->OnJoinedRoom(); }
    void OnLeftRoom() override { if (mListener) mListener->OnLeftRoom(); }
    void OnCreateRoomFailed(platform::RoomError e, const std::string& m) override { if (mListener) mListener->OnCreateRoomFailed(e, m); }
    void OnJoinRoomFailed(platform::RoomError e, const std::string& m) override { if (mListener) mListener->OnJoinRoomFailed(e, m); }
    void OnJoinRandomFailed(platform::RoomError e, const std::string& m) override { if (mListener) mListener->OnJoinRandomFailed(e, m); }
    void OnPlayerEntered(const platform::RoomMember& m) override { if (mListener) mListener->OnPlayerEntered(m); }
    void OnPlayerLeft(const platform::RoomMember& m) override { if (mListener) mListener->OnPlayerLeft(m); }
    void OnMasterClientSwitched(const platform::RoomMember& m) override { if (mListener) mListener->OnMasterClientSwitched(m); }
    void OnPlayerPropertiesChanged(const platform::RoomMember& m, const std::string& k) override {
        if (mListener) mListener->OnPlayerPropertiesChanged(m, k);
    }
    void OnNicknameChanged(const platform::RoomMember& m) override { if (mListener) mListener->OnNicknameChanged(m); }
    void OnRoomPropertiesChanged() override { if (mListener) mListener->OnRoomPropertiesChanged(); }
    void OnRelayedCall(const platform::RelayedCall& c) override {
        const std::string& n = c.mName;
        // A replayed call was not owed to this member by a live send, so counting it would push
        // mDelivered ahead and hide another call that is still under way.
        if (!mInner->IsOfflineMode() && !c.mReplayed) {
            ++mCounts.mDelivered;
            // Calls of one name reach each receiver in the order they were sent.
            auto& sent = mCounts.mToAll[n];
            // The position moves on with each counted arrival, whether or not a record exists for
            // it. An index past the end means there is no record to pay off, and only mDelivered
            // goes up. With three receivers mLeft goes 3, 2, 1, 0, and the last step alone stores
            // a time.
            const std::size_t index = mNextOfName[n]++;
            if (index < sent.size() && --sent[index].mLeft == 0) {
                mCounts.mToLastReceiver.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - sent[index].mSent).count());
            }
        }
        // Handed on in each case, including the offline and replayed calls that were not counted.
        if (mListener) mListener->OnRelayedCall(c);
    }
    void OnMemberSuspended(const platform::RoomMember& m) override { if (mListener) mListener->OnMemberSuspended(m); }
    void OnMemberResumed(const platform::RoomMember& m) override { if (mListener) mListener->OnMemberResumed(m); }
    void OnMasterVote(const platform::RoomMember& m, int v, int n) override { if (mListener) mListener->OnMasterVote(m, v, n); }
    void OnRejoined() override { if (mListener) mListener->OnRejoined(); }
    void OnRejoinFailed(platform::RoomError e, const std::string& m) override { if (mListener) mListener->OnRejoinFailed(e, m); }
    void OnServiceError(platform::RoomError e, const std::string& m) override { if (mListener) mListener->OnServiceError(e, m); }
    void OnCallRefused(platform::RoomError e, const std::string& m) override { if (mListener) mListener->OnCallRefused(e, m); }
    void OnDisconnected(platform::DisconnectCause c) override { if (mListener) mListener->OnDisconnected(c); }

    std::unique_ptr<platform::RoomService> mInner;
    CallCounts& mCounts;
    platform::RoomListener* mListener = nullptr;
    // Kept per device and not in the shared counts, since each receiver moves through the records
    // at its own pace.
    std::map<std::string, std::size_t> mNextOfName;
};

} // namespace sim
