/*
 * Checks and takes apart text that comes from clients. The functions keep no state and work on
 * string views, so each can be called alone and in any order. ParseTarget cuts a request target
 * into path segments and query pairs, passing each piece through PercentDecode, which finishes
 * with IsValidUtf8. HasHiddenText walks code points with CodePointAt and asks Hidden and Emoji
 * about them. The remaining checks compare bytes with fixed ranges, and FramingRefusal turns a
 * list of transfer codings into a status.
 */
#include "Validation.h"

#include <cctype>
#include <cstdint>

namespace server::backend {

bool IsValidUtf8(std::string_view text) {
    std::size_t i = 0, n = text.size();
    while (i < n) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        std::size_t len = 0;
        std::uint32_t cp = 0;
        if (c < 0x80) { ++i; continue; }
        // The lead byte gives the length and the top bits of the code point. For C3 A9, C3 leaves
        // 3 and A9 leaves 0x29, so cp = (3 << 6) | 0x29 = 0xE9.
        if ((c & 0xE0) == 0xC0) { len = 2; cp = c & 0x1F; }
        else if ((c & 0xF0) == 0xE0) { len = 3; cp = c & 0x0F; }
        else if ((c & 0xF8) == 0xF0) { len = 4; cp = c & 0x07; }
        else return false;
        // Must come before the loop below, which reads up to text[i + len - 1]; a sequence cut off
        // by the end of the text is invalid.
        if (i + len > n) return false;
        for (std::size_t k = 1; k < len; ++k) {
            unsigned char d = static_cast<unsigned char>(text[i + k]);
            if ((d & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (d & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF.
        if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) || cp > 0x10FFFF ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += len;
    }
    return true;
}

// Counts the bytes that are not continuation bytes (10xxxxxx). Each code point has exactly one
// such byte in valid UTF-8, so C3 A9 counts as 1.
std::size_t CodePoints(std::string_view utf8) {
    std::size_t n = 0;
    for (char c : utf8)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    return n;
}

// Works on bytes without decoding: in valid UTF-8 the bytes of a longer sequence are all 0x80 or
// above, so none of them can look like an ASCII control.
bool HasControl(std::string_view utf8) {
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x20 || c == 0x7F) return true;
        // U+0080..U+009F are C2 80..C2 9F in UTF-8.
        if (c == 0xC2 && i + 1 < utf8.size()) {
            unsigned char d = static_cast<unsigned char>(utf8[i + 1]);
            if (d >= 0x80 && d <= 0x9F) return true;
        }
    }
    return false;
}

namespace {

// The code point at `i` of valid UTF-8, and its length; a stray byte reads as itself.
std::uint32_t CodePointAt(std::string_view s, std::size_t i, std::size_t& length) {
    const auto c = static_cast<unsigned char>(s[i]);
    length = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 1;
    // A sequence that runs past the end is read as one byte. The length is therefore at least 1,
    // which keeps the loop in HasHiddenText moving forward and its reads inside the text.
    if (length == 1 || i + length > s.size()) {
        length = 1;
        return c;
    }
    // The shift leaves just the payload bits of the lead byte: 0x1F for length 2, 0x0F for 3, 0x07
    // for 4.
    std::uint32_t cp = c & (0xFF >> (length + 1));
    for (std::size_t k = 1; k < length; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    return cp;
}

bool Hidden(std::uint32_t cp) {
    // A shortcut for ASCII and most Latin-1 text: U+00AD is the lowest value in the list, so a
    // lower one added below would need this bound moved.
    if (cp < 0x00AD) return false;
    return cp == 0x00AD || cp == 0x034F || cp == 0x061C || cp == 0x115F || cp == 0x1160 || cp == 0x17B4 || cp == 0x17B5 ||
           (cp >= 0x180B && cp <= 0x180F) || (cp >= 0x200B && cp <= 0x200F) || (cp >= 0x2028 && cp <= 0x202E) ||
           (cp >= 0x2060 && cp <= 0x2064) || (cp >= 0x2066 && cp <= 0x206F) || cp == 0x3164 || cp == 0xFEFF || cp == 0xFFA0 ||
           (cp >= 0xFFF9 && cp <= 0xFFFB);
}

// Pictographs and the variation selector that asks for the emoji form.
bool Emoji(std::uint32_t cp) { return (cp >= 0x1F000 && cp <= 0x1FAFF) || (cp >= 0x2600 && cp <= 0x27BF) || cp == 0xFE0F; }

} // namespace

bool HasHiddenText(std::string_view utf8) {
    std::uint32_t before = 0;
    for (std::size_t i = 0, length = 0; i < utf8.size(); i += length) {
        const std::uint32_t cp = CodePointAt(utf8, i, length);
        // A joiner is excused only with an Emoji code point on both sides. U+FE0F counts as one,
        // so heart, U+FE0F, joiner, flame passes. At the start of the text `before` is still 0,
        // and a joiner there is reported as hidden.
        if (cp == 0x200D && Emoji(before) && i + length < utf8.size()) {
            std::size_t next = 0;
            if (Emoji(CodePointAt(utf8, i + length, next))) {
                before = cp;
                continue;
            }
        }
        if (Hidden(cp)) return true;
        before = cp;
    }
    return false;
}

// The result points into the caller's text and lives no longer than it. Text of nothing but white
// space comes back empty.
std::string_view TrimSpaces(std::string_view text) {
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    while (!text.empty() && space(text.front())) text.remove_prefix(1);
    while (!text.empty() && space(text.back())) text.remove_suffix(1);
    return text;
}

// The ranges are written out so that the answer does not depend on the locale. There is no upper
// length here; a caller that needs one must check it.
bool IsKey(std::string_view key) {
    if (key.empty()) return false;
    for (char c : key)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '.' || c == '-'))
            return false;
    return true;
}

bool IsTitleId(std::string_view id) {
    if (id.empty() || id.size() > 32) return false;
    for (char c : id)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
    return true;
}

bool IsPlayerId(std::string_view id) {
    if (id.size() != 16) return false;
    for (char c : id)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

bool IsTicketShape(std::string_view ticket) {
    if (ticket.size() != 43) return false;
    for (char c : ticket)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_')) return false;
    return true;
}

int FramingRefusal(bool hasTransferEncoding, std::string_view transferEncoding, bool hasContentLength, int httpVersion) {
    if (!hasTransferEncoding) return 0;
    // httpVersion is the two digits run together, so 11 is HTTP/1.1 and 10 is HTTP/1.0.
    if (hasContentLength || httpVersion < 11) return 400;
    std::vector<std::string> codings;
    while (!transferEncoding.empty()) {
        const auto comma = transferEncoding.find(',');
        std::string_view item = TrimSpaces(transferEncoding.substr(0, comma));
        // Empty list items are dropped, so ", Chunked" leaves {"chunked"} and is readable. "gzip,
        // chunked" gets past the order checks and ends as 501, while "chunked, gzip" is 400.
        if (!item.empty()) {
            std::string coding(item);
            for (char& c : coding) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            codings.push_back(std::move(coding));
        }
        if (comma == std::string_view::npos) break;
        transferEncoding.remove_prefix(comma + 1);
    }
    if (codings.empty() || codings.back() != "chunked") return 400;
    for (std::size_t i = 0; i + 1 < codings.size(); ++i)
        if (codings[i] == "chunked") return 400;
    return codings.size() == 1 ? 0 : 501;
}

std::optional<std::string> PercentDecode(std::string_view text, bool plusIsSpace) {
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '+' && plusIsSpace) {
            out += ' ';
        } else if (c == '%') {
            // Both digits must lie inside the text: "%4" has size 2 and fails with i = 0, while
            // "%41" has size 3 and gives 4 * 16 + 1 = 65, an 'A'.
            if (i + 2 >= text.size()) return std::nullopt;
            int hi = hex(text[i + 1]), lo = hex(text[i + 2]);
            if (hi < 0 || lo < 0) return std::nullopt;
            out += static_cast<char>(hi * 16 + lo);
            i += 2;
        } else {
            out += c;
        }
    }
    // Tested on the decoded bytes, since escapes can spell any byte: "%C3%A9" passes, "%FF" does
    // not.
    if (!IsValidUtf8(out)) return std::nullopt;
    return out;
}

// The first pair wins when a key is repeated. The pointer leads into mQuery, so it is good only
// while the Target lives unchanged; null means the key is absent, which differs from an empty
// value.
const std::string* Target::Query(std::string_view key) const {
    for (const auto& [k, v] : mQuery)
        if (k == key) return &v;
    return nullptr;
}

std::optional<Target> ParseTarget(std::string_view target) {
    Target t;
    std::string_view path = target, query;
    if (auto q = target.find('?'); q != std::string_view::npos) {
        path = target.substr(0, q);
        query = target.substr(q + 1);
    }
    if (path.empty() || path.front() != '/') return std::nullopt;
    path.remove_prefix(1);
    // "/" gives no segments, "/a/" gives {"a", ""} and "//a" gives {"", "a"}.
    while (!path.empty()) {
        auto slash = path.find('/');
        std::string_view seg = path.substr(0, slash);
        // Decoding comes after the split, so "a%2Fb" stays one segment, "a/b". A '+' in a path is
        // kept as it is.
        auto decoded = PercentDecode(seg, false);
        if (!decoded) return std::nullopt;
        t.mSegments.push_back(std::move(*decoded));
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
        if (path.empty()) t.mSegments.emplace_back(); // a trailing slash is a segment of its own
    }
    while (!query.empty()) {
        auto amp = query.find('&');
        std::string_view pair = query.substr(0, amp);
        if (!pair.empty()) {
            // Only the first '=' splits: "a=b=c" is key "a" with value "b=c", and "a" alone has an
            // empty value.
            auto eq = pair.find('=');
            auto key = PercentDecode(pair.substr(0, eq), true);
            auto value = PercentDecode(eq == std::string_view::npos ? std::string_view() : pair.substr(eq + 1), true);
            if (!key || !value) return std::nullopt;
            t.mQuery.emplace_back(std::move(*key), std::move(*value));
        }
        if (amp == std::string_view::npos) break;
        query.remove_prefix(amp + 1);
    }
    return t;
}

} // namespace server::backend
