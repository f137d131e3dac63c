/*
 * Room and connection events become lines in mLog and calls become lines in mCalls, with relayed
 * calls also kept whole in mRelayed for tests that need their fields. The lists grow in callback
 * order and nothing here empties them, so an index or size taken earlier in a test still marks the
 * same place later.
 */
#pragma once
// A RoomListener that writes every event as one line, so tests compare devices' histories.
#include "platform/RoomService.h"

#include <string>
#include <vector>

namespace nettest {

// The case numbers follow the order of RoomValue's alternatives: int, bool, string, vector. In
// another order std::get would throw. The list {3, 1} gives "3 1", and an empty list gives the
// same empty text as an empty string.
inline std::string Text(const platform::RoomValue& v) {
    switch (v.index()) {
    case 0: return std::to_string(std::get<int>(v));
    case 1: return std::get<bool>(v) ? "True" : "False";
    case 2: return std::get<std::string>(v);
    default: {
        std::string s;
        for (int i : std::get<std::vector<int>>(v)) s += (s.empty() ? "" : " ") + std::to_string(i);
        return s;
    }
    }
}

class Recorder : public platform::RoomListener {
public:
    std::vector<std::string> mLog;
    std::vector<std::string> mCalls; // "name,p1,p2,...@sender[M]"
    std::vector<platform::RelayedCall> mRelayed;
    void OnConnected() override { mLog.push_back("connected"); }
    void OnJoinedLobby() override { mLog.push_back("lobby"); }
    void OnCreatedRoom() override { mLog.push_back("created"); }
    void OnJoinedRoom() override { mLog.push_back("joined"); }
    void OnLeftRoom() override { mLog.push_back("left"); }
    void OnCreateRoomFailed(platform::RoomError e, const std::string&) override { mLog.push_back(std::string("createFailed:") + ToString(e)); }
    void OnJoinRoomFailed(platform::RoomError e, const std::string&) override { mLog.push_back(std::string("joinFailed:") + ToString(e)); }
    void OnJoinRandomFailed(platform::RoomError e, const std::string&) override { mLog.push_back(std::string("randomFailed:") + ToString(e)); }
    void OnPlayerEntered(const platform::RoomMember& m) override { mLog.push_back("entered:" + std::to_string(m.mActorNumber)); }
    // Writes the nickname where OnPlayerEntered writes the actor number; the colon keeps it apart
    // from the plain "left" of OnLeftRoom.
    void OnPlayerLeft(const platform::RoomMember& m) override { mLog.push_back("left:" + m.mNickname); }
    void OnMasterClientSwitched(const platform::RoomMember& m) override { mLog.push_back("master:" + std::to_string(m.mActorNumber)); }
    void OnPlayerPropertiesChanged(const platform::RoomMember& m, const std::string& key) override {
        // at() throws if the key is absent, so the member passed in must already hold the new
        // value.
        mLog.push_back("prop:" + std::to_string(m.mActorNumber) + ":" + key + "=" + Text(m.mProps.at(key)));
    }
    void OnServiceError(platform::RoomError e, const std::string&) override { mLog.push_back(std::string("error:") + ToString(e)); }
    // OnBid with the parameter 1, sent by actor 2 as master, becomes "OnBid,1@2M".
    void OnCall(const std::string& name, const platform::CallParams& params, int sender, bool master) override {
        std::string s = name;
        for (const auto& p : params) s += "," + Text(p);
        s += "@" + std::to_string(sender) + (master ? "M" : "");
        mCalls.push_back(s);
    }
    void OnRelayedCall(const platform::RelayedCall& c) override {
        mRelayed.push_back(c);
        // Passing the call on gives it a line in mCalls as well, so both ways of delivery read
        // alike there.
        OnCall(c.mName, c.mParams, c.mSender, c.mFromMaster);
    }
    void OnMemberSuspended(const platform::RoomMember& m) override { mLog.push_back("suspended:" + std::to_string(m.mActorNumber)); }
    void OnMemberResumed(const platform::RoomMember& m) override { mLog.push_back("resumed:" + std::to_string(m.mActorNumber)); }
    void OnMasterVote(const platform::RoomMember& m, int votes, int needed) override {
        mLog.push_back("vote:" + std::to_string(m.mActorNumber) + ":" + std::to_string(votes) + "/" + std::to_string(needed));
    }
    void OnRejoined() override { mLog.push_back("rejoined"); }
    void OnRejoinFailed(platform::RoomError e, const std::string&) override { mLog.push_back(std::string("rejoinFailed:") + ToString(e)); }
    void OnDisconnected(platform::DisconnectCause c) override { mLog.push_back(std::string("disconnected:") + ToString(c)); }
    // Compares whole lines: "vote:2" does not find "vote:2:1/2". The answer tells neither when nor
    // how often the line was written.
    bool Has(const std::string& line) const {
        for (const auto& l : mLog)
            if (l == line) return true;
        return false;
    }
};

} // namespace nettest
