// The client's side of the relay's events, on any text: each input line is one frame. The codec
// must accept or refuse every frame, and an event it accepts carries values the client can send on
// again (a relayed call re-encoded by the client decodes to the same call). Then the whole stream
// plays into a NetRoomService, as if a hostile relay sent it, with a game that calls back into the
// service from its handlers: nothing may crash, and the service's view of its room stays coherent.
#include "FuzzCheck.h"

#include "platform/net/NetRoomService.h"
#include "platform/net/RoomCodec.h"

#include <nlohmann/json.hpp>

#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace platform;
using namespace platform::net;
using nlohmann::json;

json Object(const std::string& text) {
    json j = json::parse(text, nullptr, false);
    FUZZ_CHECK(!j.is_discarded() && j.is_object(), text.c_str());
    return j;
}

void CheckCallRoundTrip(const ServerEvent& e) {
    json request = Object(EncodeCall(e.mName, e.mParams, CallTarget::Member(e.mActor)));
    // The relay's form of the same call: the request's fields under "ev" instead of "op".
    json relayed = {{"ev", "call"}, {"seq", e.mSeq}, {"from", e.mActor}, {"fromMaster", e.mFromMaster},
                    {"name", request["name"]}, {"params", request["params"]}};
    DecodeResult back = DecodeServerEvent(relayed.dump());
    FUZZ_CHECK(back.mEvent.has_value(), back.mError.c_str());
    FUZZ_CHECK(back.mEvent->mName == e.mName, "call name");
    FUZZ_CHECK(back.mEvent->mParams == e.mParams, "call parameters");
    FUZZ_CHECK(back.mEvent->mActor == e.mActor && back.mEvent->mSeq == e.mSeq, "sender and sequence");
}

void CheckFrame(std::string_view text) {
    DecodeResult r = DecodeServerEvent(text);
    if (!r.mEvent) {
        FUZZ_CHECK(!r.mError.empty(), "a refused event says why");
        return;
    }
    const ServerEvent& e = *r.mEvent;
    (void)ErrorFromCode(e.mCode);
    (void)CauseFromText(e.mCause);
    switch (e.mKind) {
    case ServerEvent::Kind::Call: CheckCallRoundTrip(e); break;
    case ServerEvent::Kind::PropChanged: Object(EncodeSetProp(e.mKey, e.mValue)); break;
    case ServerEvent::Kind::NicknameChanged: Object(EncodeSetNickname(e.mNickname)); break;
    case ServerEvent::Kind::JoinedRoom: {
        RoomOptions options;
        options.mMaxPlayers = e.mRoom.mMaxPlayers;
        options.mCustomProps = e.mRoom.mCustomProps;
        options.mLobbyProps = e.mRoom.mLobbyProps;
        options.mIsOpen = e.mRoom.mIsOpen;
        options.mIsVisible = e.mRoom.mIsVisible;
        Object(EncodeCreateRoom(e.mRoom.mName, options));
        for (const RoomMember& m : e.mMembers) Object(EncodeJoinRandom(m.mProps, e.mRoom.mMaxPlayers));
        break;
    }
    default: break;
    }
}

// Opens at once, then hands out one queued frame per poll, then closes; what the client sends
// is encoded by the codec and must be JSON.
class ScriptedTransport : public FrameTransport {
public:
    explicit ScriptedTransport(std::deque<TransportEvent> script) : mScript(std::move(script)) {}
    void Open(const std::string&, int, const std::string&) override { mOpen = true; }
    void Send(std::string text) override { Object(text); }
    void Close() override { mOpen = false; }
    void Poll(std::vector<TransportEvent>& out) override {
        if (!mOpen || mScript.empty()) return;
        out.push_back(std::move(mScript.front()));
        mScript.pop_front();
    }
    bool Done() const { return !mOpen || mScript.empty(); }

private:
    std::deque<TransportEvent> mScript;
    bool mOpen = false;
};

// A game on top of the service: reads its view and sends from inside the handlers.
class Game : public RoomListener {
public:
    explicit Game(NetRoomService& service) : mService(service) {}
    void OnConnected() override { mService.JoinLobby(); }
    void OnJoinedLobby() override { mService.JoinRandomRoom({{"seats", 4}}, 4); }
    void OnJoinRandomFailed(RoomError, const std::string&) override { mService.CreateRoom("", RoomOptions{}); }
    void OnJoinedRoom() override {
        Check();
        mService.SetLocalPlayerProperty("PlayerID", 1);
        mService.SendCall("OnJoined", {mService.LocalActorNumber(), std::string("x"), std::vector<int>{1, 2}}, CallTarget::All());
    }
    void OnPlayerEntered(const RoomMember& m) override {
        Check();
        if (mService.IsMasterClient()) mService.SendCall("OnWelcome", {m.mActorNumber}, CallTarget::Member(m.mActorNumber));
    }
    void OnPlayerLeft(const RoomMember&) override {
        Check();
        if (mService.GetMembers().size() == 1) mService.LeaveRoom();
    }
    void OnMasterClientSwitched(const RoomMember& m) override {
        Check();
        if (m.mIsLocal) mService.SetMasterClient(m.mActorNumber);
    }
    void OnPlayerPropertiesChanged(const RoomMember&, const std::string&) override { Check(); }
    void OnNicknameChanged(const RoomMember&) override { Check(); }
    void OnRoomPropertiesChanged() override { mService.SetRoomOpen(false); }
    void OnCall(const std::string& name, const CallParams& params, int, bool) override {
        if (name == "leave") mService.LeaveRoom();
        else if (name == "quit") mService.Disconnect();
        else if (!params.empty() && mService.IsInRoom()) mService.SendCall(name, params, CallTarget::Others());
    }
    void OnServiceError(RoomError, const std::string&) override { Check(); }
    void OnDisconnected(DisconnectCause) override { FUZZ_CHECK(mService.GetMembers().empty(), "no members once disconnected"); }

private:
    void Check() {
        auto room = mService.CurrentRoom();
        FUZZ_CHECK(room.has_value() || mService.GetMembers().empty(), "members only in a room");
        if (room) FUZZ_CHECK(room->mMemberCount == static_cast<int>(mService.GetMembers().size()), "member count");
        FUZZ_CHECK(mService.IsMasterClient() == (mService.LocalActorNumber() != 0 &&
                                                 mService.LocalActorNumber() == mService.MasterActorNumber()),
                   "master flag");
    }
    NetRoomService& mService;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    std::deque<TransportEvent> script;
    script.push_back({TransportEvent::Kind::Opened, ""});
    while (!rest.empty()) {
        const std::size_t eol = rest.find('\n');
        const std::string_view line = rest.substr(0, eol);
        rest = eol == std::string_view::npos ? std::string_view() : rest.substr(eol + 1);
        CheckFrame(line);
        script.push_back({TransportEvent::Kind::Text, std::string(line)});
    }
    script.push_back({TransportEvent::Kind::Closed, "end of input"});

    auto transport = std::make_unique<ScriptedTransport>(std::move(script));
    ScriptedTransport& t = *transport;
    NetRoomService service(std::move(transport), Endpoint{});
    Game game(service);
    service.SetListener(&game);
    service.Connect("fuzz");
    // Every poll takes one frame, so the script ends; the bound only guards against a service
    // that stopped polling.
    for (std::size_t i = 0; i < size + 16 && !t.Done(); ++i) service.Service();
    service.Service();
    return 0;
}
