/*
 * Decides by plain character scans whether a string has the form of a web link or an Android
 * package name, and joins a base address to a path. Both checks work on the caller's view alone:
 * they resolve nothing, allocate nothing and answer false at the first thing that does not fit.
 * Characters are cast to unsigned char before they reach the <cctype> functions, for which a
 * negative value is undefined behaviour.
 */
#include "platform/WebAddress.h"

#include <cctype>

namespace platform {

namespace {

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
    }
    return true;
}

bool IsHostChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-';
}

} // namespace

bool IsWebUrl(std::string_view url) {
    if (url.size() > 2048) return false;
    std::size_t start = 0;
    if (StartsWithNoCase(url, "https://")) start = 8;
    else if (StartsWithNoCase(url, "http://")) start = 7;
    else return false;
    for (char c : url) {
        if (static_cast<unsigned char>(c) <= 0x20 || static_cast<unsigned char>(c) >= 0x7f) return false;
    }
    std::string_view rest = url.substr(start);
    std::size_t hostEnd = rest.find_first_of("/?#");
    std::string_view authority = rest.substr(0, hostEnd);
    if (authority.find('@') != std::string_view::npos) return false; // no credentials in links
    std::string_view host = authority;
    std::string_view port;
    bool bracketed = false;
    if (!host.empty() && host.front() == '[') {
        std::size_t close = host.find(']');
        // close < 3 demands two characters inside the brackets: "[::]" has close at 3 and passes,
        // "[:]" has it at 2 and fails.
        if (close == std::string_view::npos || close < 3) return false;
        for (char c : host.substr(1, close - 1)) {
            if (!std::isxdigit(static_cast<unsigned char>(c)) && c != ':' && c != '.') return false;
        }
        std::string_view after = host.substr(close + 1);
        if (!after.empty() && after.front() != ':') return false;
        if (!after.empty()) {
            port = after.substr(1);
            if (port.empty()) return false;
        }
        bracketed = true;
    } else if (std::size_t colon = host.find(':'); colon != std::string_view::npos) {
        // Splits at the first colon, so "a:1:2" leaves the port "1:2", which the digit test
        // refuses.
        port = host.substr(colon + 1);
        host = host.substr(0, colon);
        if (port.empty()) return false;
    }
    if (port.size() > 5) return false;
    for (char c : port) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    }
    if (bracketed) return true;
    if (host.empty() || host.front() == '.' || host.front() == '-') return false;
    for (char c : host) {
        if (!IsHostChar(c)) return false;
    }
    return true;
}

bool IsPackageName(std::string_view id) {
    if (id.empty() || id.size() > 255) return false;
    int segments = 0;
    std::size_t i = 0;
    // <= gives a trailing dot its own empty segment: for "a.b." i reaches 4, the size, and the
    // empty seg is refused.
    while (i <= id.size()) {
        std::size_t end = id.find('.', i);
        if (end == std::string_view::npos) end = id.size();
        std::string_view seg = id.substr(i, end - i);
        if (seg.empty() || !std::isalpha(static_cast<unsigned char>(seg.front()))) return false;
        for (char c : seg) {
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
        }
        ++segments;
        i = end + 1;
    }
    return segments >= 2;
}

std::string JoinUrl(std::string_view base, std::string_view path) {
    while (!base.empty() && base.back() == '/') base.remove_suffix(1);
    while (!path.empty() && path.front() == '/') path.remove_prefix(1);
    std::string out(base);
    out += '/';
    out += path;
    return out;
}

} // namespace platform
