#pragma once
// Checks on addresses that arrive from outside (documents, settings, advert lists) before they
// are handed to the operating system.
#include <string>
#include <string_view>

namespace platform {

// An absolute http:// or https:// URL with a host, of printable ASCII without spaces, at most
// 2048 bytes. Nothing else (file:, javascript:, intent:, custom schemes) is ever opened.
bool IsWebUrl(std::string_view url);

// An Android package name: two or more segments separated by '.', each a letter followed by
// letters, digits or '_' ("dravik.tollaro.city"), at most 255 bytes.
bool IsPackageName(std::string_view id);

// base + path with exactly one '/' between them ("http://h:1/" + "/v1/x" -> "http://h:1/v1/x").
std::string JoinUrl(std::string_view base, std::string_view path);

} // namespace platform
