#pragma once
// Reading one client message: JSON text into a value, without exceptions and with a nesting limit,
// so no message can end the process or tie up a room thread.
#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace server {

struct ParsedMessage {
    std::optional<nlohmann::json> mJson; // an object when set
    std::string mError;                  // why there is none
};

ParsedMessage ParseClientMessage(std::string_view text, int maxDepth);

} // namespace server
