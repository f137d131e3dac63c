// The client codec: requests as the server reads them, events as the server writes them.
#include "platform/net/RoomCodec.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

using namespace platform;
using namespace platform::net;
using nlohmann::json;

// Requests are encoded and compared with the JSON they should mean, and event texts are decoded
// and compared field by field with typed values. The two directions are tested apart, with no
// connection between them. The last two tests cover what happens when things go wrong: event text
// that must give an error in place of an event, and error codes that must turn into RoomError
// values.
TEST(RoomCodec, RequestsCarryEveryField) {
    RoomOptions o;
    o.mMaxPlayers = 4;
    o.mCustomProps = {{"playercount", 4}};
    o.mLobbyProps = {"playercount"};
    // In these braces a list made of pairs that start with a string becomes a JSON object and
    // other lists become arrays, so {{"playercount", 4}} is an object and {"playercount"} an
    // array.
    struct Case { std::string text; json expected; };
    const Case cases[] = {
        {EncodeConnect("TollaroSkin_v1.0_RC", "Player1"),
         {{"op", "connect"}, {"protocol", 1}, {"gameVersion", "TollaroSkin_v1.0_RC"}, {"nickname", "Player1"}}},
        {EncodeCreateRoom("", o),
         {{"op", "createRoom"}, {"name", ""}, {"maxPlayers", 4}, {"props", {{"playercount", 4}}}, {"lobbyProps", {"playercount"}},
          {"isOpen", true}, {"isVisible", true}}},
        {EncodeJoinRandom({{"playercount", 4}}, 4), {{"op", "joinRandom"}, {"expected", {{"playercount", 4}}}, {"maxPlayers", 4}}},
        {EncodeJoinOrCreateRoom(o),
         {{"op", "joinOrCreateRoom"}, {"maxPlayers", 4}, {"props", {{"playercount", 4}}}, {"lobbyProps", {"playercount"}}}},
        {EncodeSetRoom(false, std::nullopt), {{"op", "setRoom"}, {"isOpen", false}}},
        {EncodeSetProp("PictureID", std::string("7")), {{"op", "setProp"}, {"key", "PictureID"}, {"value", "7"}}},
        {EncodeCall("OnLoadTrade", {0, std::string(""), 150, 1, std::string("6 8"), 0}, CallTarget::All()),
         {{"op", "call"}, {"name", "OnLoadTrade"}, {"params", {0, "", 150, 1, "6 8", 0}}, {"target", "all"}}},
        {EncodeCall("SendShuffleLists", {std::vector<int>{3, 1}, std::vector<int>{}}, CallTarget::Others()),
         {{"op", "call"}, {"name", "SendShuffleLists"}, {"params", {json::array({3, 1}), json::array()}}, {"target", "others"}}},
        {EncodeCall("SharePlayerInfo", {true}, CallTarget::Member(3)), {{"op", "call"}, {"name", "SharePlayerInfo"}, {"params", {true}}, {"target", 3}}},
    };
    // Parsing first makes key order and spacing irrelevant, yet the whole object must match, so an
    // extra field fails too. That is how the setRoom row shows that a visibility of std::nullopt
    // is left out of the text.
    for (const Case& c : cases) EXPECT_EQ(json::parse(c.text), c.expected) << c.text;
}

TEST(RoomCodec, EventsDecodeIntoValues) {
    auto call = DecodeServerEvent(R"({"ev":"call","seq":7,"from":2,"fromMaster":true,"name":"OnRollDice","params":[4,4,true,"x",[1,2]]})");
    // Stops the test here on a decoding error, since the lines below dereference the event.
    ASSERT_TRUE(call.mEvent);
    EXPECT_EQ(call.mEvent->mKind, ServerEvent::Kind::Call);
    EXPECT_EQ(call.mEvent->mSeq, 7u);
    EXPECT_EQ(call.mEvent->mActor, 2);
    EXPECT_TRUE(call.mEvent->mFromMaster);
    // Variant equality compares the held type as well as the value, so a true decoded as the int 1
    // would fail. The string is spelled out because a bare literal may convert to bool under older
    // variant rules.
    CallParams expected = {4, 4, true, std::string("x"), std::vector<int>{1, 2}};
    EXPECT_EQ(call.mEvent->mParams, expected);
    EXPECT_FALSE(call.mEvent->mTime) << "no clock before the match";
    auto timed = DecodeServerEvent(R"({"ev":"call","seq":8,"from":1,"fromMaster":true,"name":"OnTimeOut","params":[],"t":61250})");
    ASSERT_TRUE(timed.mEvent);
    EXPECT_EQ(timed.mEvent->mTime, std::optional<std::int64_t>(61250));

    // The room's own fields are nested under "room", while "actor", "master" and "members" stand
    // beside it.
    auto joined = DecodeServerEvent(
        R"({"ev":"joinedRoom","seq":3,"room":{"name":"9173","maxPlayers":2,"isOpen":false,"isVisible":true,"props":{},"lobbyProps":[]},)"
        R"("actor":2,"master":1,"members":[{"actor":1,"nickname":"Player1","props":{"PlayerID":0}},{"actor":2,"nickname":"","props":{}}]})");
    ASSERT_TRUE(joined.mEvent);
    EXPECT_EQ(joined.mEvent->mRoom.mName, "9173");
    EXPECT_FALSE(joined.mEvent->mRoom.mIsOpen);
    ASSERT_EQ(joined.mEvent->mMembers.size(), 2u);
    // Throws, and so fails the test, if PlayerID is missing or was decoded as something other than
    // an int; the value 0 must survive as a real value.
    EXPECT_EQ(std::get<int>(joined.mEvent->mMembers[0].mProps.at("PlayerID")), 0);
    EXPECT_EQ(joined.mEvent->mMaster, 1);
}

TEST(RoomCodec, MalformedEventsAreErrorsNotCrashes) {
    // The texts range from empty and cut-short JSON, through an array at the top and an unknown
    // event, to values of the wrong kind such as 1.5 or null.
    for (const char* text : {"", "{", "[]", R"({"ev":"nonsense"})", R"({"ev":"call","params":[1.5]})", R"({"ev":"joinedRoom"})",
                             R"({"ev":"playerEntered","member":{"actor":0}})", R"({"ev":"propChanged","key":"k","value":null})",
                             R"({"ev":"call","name":"OnTimeOut","t":-1})", R"({"ev":"call","name":"OnTimeOut","t":"soon"})",
                             R"({"ev":"call","name":"OnTimeOut","t":1.5})"}) {
        auto r = DecodeServerEvent(text);
        EXPECT_FALSE(r.mEvent) << text;
        // A reason must come with the refusal, but its wording is left open.
        EXPECT_FALSE(r.mError.empty()) << text;
    }
}

TEST(RoomCodec, ErrorCodesMapToRoomErrors) {
    // Codes and errors are not one to one in name: too_many_rooms becomes LimitReached and
    // name_too_long becomes InvalidArgument. The last row shows that an unknown code falls back to
    // ServiceError.
    struct Case { const char* code; RoomError error; };
    const Case cases[] = {{"no_match", RoomError::NoMatch},      {"not_found", RoomError::NotFound},
                          {"room_full", RoomError::RoomFull},    {"room_closed", RoomError::RoomClosed},
                          {"name_taken", RoomError::NameTaken},  {"rate_limited", RoomError::RateLimited},
                          {"too_many_rooms", RoomError::LimitReached}, {"name_too_long", RoomError::InvalidArgument},
                          {"whatever", RoomError::ServiceError}};
    for (const Case& c : cases) EXPECT_EQ(ErrorFromCode(c.code), c.error) << c.code;
}
