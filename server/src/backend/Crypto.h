#pragma once
// The backend's secrets: session tickets and player identifiers from the kernel's random source,
// and the SHA-256 under which tickets and custom identifiers are stored (never in clear).
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace server::backend {

// `bytes` random bytes as URL-safe Base64 without padding; empty when the source fails.
std::string RandomToken(std::size_t bytes);
// `bytes` random bytes as lower-case hex; empty when the source fails.
std::string RandomHex(std::size_t bytes);
// SHA-256 of the text, lower-case hex (64 characters).
std::string Sha256Hex(std::string_view text);

} // namespace server::backend
