#pragma once
// How a person signed in: as a guest or through the social login. The profile, the backend's
// user data and the room's member properties all carry it as text.
#include <string_view>

namespace LoginMode {

inline constexpr std::string_view kGuest = "Guest";
inline constexpr std::string_view kSocial = "Social";

// The value builds before this one stored for the social login, in the profile and in the
// backend's user data: read as the social login (and the profile is rewritten). The only place
// that names it.
inline constexpr std::string_view kEarlierSocial = "Facebook";

inline bool IsSocial(std::string_view mode) { return mode == kSocial || mode == kEarlierSocial; }

} // namespace LoginMode
