// The client's reading of relay events, on any text. An event it accepts carries values the
// client can send on again: a relayed call re-encoded by the client decodes to the same call.
#include "FuzzCheck.h"

#include "platform/net/RoomCodec.h"

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    DecodeResult r = DecodeServerEvent(text);
    if (!r.mEvent) {
        FUZZ_CHECK(!r.mError.empty(), "a refused event says why");
        return 0;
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
    return 0;
}
