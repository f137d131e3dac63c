#pragma once
// Checks on what clients send to the backend: texts, keys, identifiers, URL pieces.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace server::backend {

bool IsValidUtf8(std::string_view text);
std::size_t CodePoints(std::string_view utf8);     // of valid UTF-8
// U+0000..U+001F, U+007F..U+009F: what would let a name move another device's cursor, clear its
// terminal or change its colours when shown.
bool HasControl(std::string_view utf8);
// Characters that make a shown name lie about its text: marks and overrides that change the
// direction it is drawn in (U+061C, U+200E, U+200F, U+202A..U+202E, U+2066..U+2069), characters
// drawn as nothing (U+00AD, U+034F, U+115F, U+1160, U+17B4, U+17B5, U+180B..U+180F, U+200B..U+200D,
// U+2060..U+2064, U+206A..U+206F, U+3164, U+FEFF, U+FFA0, U+FFF9..U+FFFB) and the line and
// paragraph separators U+2028, U+2029. A zero-width joiner between two emoji is allowed: it is how
// emoji such as a family are written.
bool HasHiddenText(std::string_view utf8);
// Control characters or hidden text: not to be shown to other players.
inline bool Unshowable(std::string_view utf8) { return HasControl(utf8) || HasHiddenText(utf8); }
std::string_view TrimSpaces(std::string_view text); // ASCII white space at both ends
bool IsKey(std::string_view key);                  // 1+ of A-Z a-z 0-9 _ . -
bool IsTitleId(std::string_view id);               // 1..32 letters and digits
bool IsPlayerId(std::string_view id);              // 16 lower-case hex digits
bool IsTicketShape(std::string_view ticket);       // 43 URL-safe Base64 characters

// How a request's body is framed (RFC 9112, sections 6.1 and 6.3): 0 when it can be read, else
// the status to answer before closing. 400 when a Content-Length stands beside a Transfer-Encoding,
// when an HTTP/1.0 request has one, or when chunked is not its last coding (or comes twice); 501
// for any coding but chunked. `transferEncoding` is every Transfer-Encoding field, comma-joined.
int FramingRefusal(bool hasTransferEncoding, std::string_view transferEncoding, bool hasContentLength, int httpVersion);

// %XX decoded (and '+' as a space in query strings); none for a malformed escape or text that
// is not UTF-8.
std::optional<std::string> PercentDecode(std::string_view text, bool plusIsSpace);

struct Target {
    std::vector<std::string> mSegments;            // decoded, without the empty first one
    std::vector<std::pair<std::string, std::string>> mQuery;
    const std::string* Query(std::string_view key) const;
};
// "/v1/players/ab/data?keys=Name" -> {"v1","players","ab","data"}, {{"keys","Name"}}.
std::optional<Target> ParseTarget(std::string_view target);

} // namespace server::backend
