#pragma once
// The way back into an online match after the app was closed or killed: what the device needs to
// take its seat again and rebuild the match from the room's whole log. It holds the seat's rejoin
// token, so it is kept as a secret (platform::CredentialStore), never in the preferences.
#include "platform/CredentialStore.h"
#include "platform/RoomService.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

struct MatchReturn {
    // The name it is kept under.
    static constexpr const char* kCredentialName = "online-match-return";

    platform::RejoinTicket mTicket; // room, member number, token, the last call seen
    std::string mVersion;           // the game version the room was met with
    int mPlayers = 0;               // seats of the match
    int mSeat = -1;                 // this device's
    // The seat each member's calls spoke for as the match started (members who left since are
    // no longer in the room's list, but their calls are in its log), the seats the master played
    // for stand-ins, and each seat's name.
    std::map<int, int> mSeatOfActor;
    std::vector<int> mStandIns;
    std::vector<std::string> mNames;
    // When the device last knew its seat held (seconds of the wall clock): the relay holds a lost
    // seat for its grace from about then.
    double mSavedAt = 0;

    std::string ToText() const;
    // Nothing for a text that is not a whole, sound record (a damaged one is dropped, never half used).
    static std::optional<MatchReturn> FromText(const std::string& text);

    static std::optional<MatchReturn> Load(const platform::CredentialStore& store);
    bool Save(platform::CredentialStore& store) const;
    static void Forget(platform::CredentialStore& store);
};
