#pragma once
// Parameter and property values as the relay sees them, read from the client's JSON with limits
// and written back into the server's frames.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace server {

using Value = std::variant<int, bool, std::string, std::vector<int>>;
using Props = std::vector<std::pair<std::string, Value>>; // insertion order, keys unique

enum class ValueError { None, Type, TooLong };

ValueError ParseValue(const nlohmann::json& j, int maxString, int maxArray, Value& out);

void WriteString(std::string& out, std::string_view s);
void WriteInt(std::string& out, std::int64_t v);
void WriteValue(std::string& out, const Value& v);
void WriteProps(std::string& out, const Props& props);


// Adds or replaces; false when the key is new and the table already holds `maxProps` keys.
bool SetProp(Props& props, std::string_view key, Value value, int maxProps);
const Value* FindProp(const Props& props, std::string_view key);

} // namespace server
