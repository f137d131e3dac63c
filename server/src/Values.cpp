/*
 * Converts parsed JSON into typed values and writes them back as JSON text. ParseValue checks type
 * and size before a value can be stored; SetProp and FindProp work on a flat list of key and value
 * pairs by linear scan. The writers append to the caller's string without clearing it, WriteProps
 * building on WriteValue and the string and integer writers.
 */
#include "Values.h"

#include <charconv>
#include <climits>

namespace server {

namespace {
// Non-negative numbers parsed from text are held as unsigned, so each signedness gets its own
// range check: 2147483647 passes, 2147483648 is refused. Floats fail, even 1.0.
bool ToInt(const nlohmann::json& j, int& out) {
    if (j.is_number_integer() && !j.is_number_unsigned()) {
        auto v = j.get<std::int64_t>();
        if (v < INT_MIN || v > INT_MAX) return false;
        out = static_cast<int>(v);
        return true;
    }
    if (j.is_number_unsigned()) {
        auto v = j.get<std::uint64_t>();
        if (v > static_cast<std::uint64_t>(INT_MAX)) return false;
        out = static_cast<int>(v);
        return true;
    }
    return false;
}
} // namespace

// Writes out only on success: [1, 2.5] returns Type and leaves it untouched. The string limit
// counts bytes, not characters.
ValueError ParseValue(const nlohmann::json& j, int maxString, int maxArray, Value& out) {
    int i = 0;
    if (j.is_boolean()) {
        out = j.get<bool>();
    } else if (j.is_number()) {
        if (!ToInt(j, i)) return ValueError::Type;
        out = i;
    } else if (j.is_string()) {
        const auto& s = j.get_ref<const std::string&>();
        if (s.size() > static_cast<std::size_t>(maxString)) return ValueError::TooLong;
        out = s;
    } else if (j.is_array()) {
        if (j.size() > static_cast<std::size_t>(maxArray)) return ValueError::TooLong;
        std::vector<int> v;
        v.reserve(j.size());
        for (const auto& e : j) {
            if (!ToInt(e, i)) return ValueError::Type;
            v.push_back(i);
        }
        out = std::move(v);
    } else {
        return ValueError::Type;
    }
    return ValueError::None;
}

void WriteString(std::string& out, std::string_view s) {
    static const char* hex = "0123456789abcdef";
    out += '"';
    // Start of the stretch not yet copied. For a"b the quote at index 1 flushes a, run becomes 2,
    // and the final append adds b. Bytes from 0x80 up pass unchanged, which keeps UTF-8 intact.
    std::size_t run = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c >= 0x20 && c != '"' && c != '\\') continue;
        out.append(s.data() + run, i - run);
        run = i + 1;
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            out += "\\u00";
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    out.append(s.data() + run, s.size() - run);
    out += '"';
}

void WriteInt(std::string& out, std::int64_t v) {
    // The longest 64-bit value takes 20 characters with its sign, so the conversion cannot run out
    // of room.
    char buf[24];
    auto [p, ec] = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, p);
}

void WriteValue(std::string& out, const Value& v) {
    // The case numbers follow the order of the alternatives in Value; reordering those would make
    // std::get throw.
    switch (v.index()) {
    case 0: WriteInt(out, std::get<int>(v)); break;
    case 1: out += std::get<bool>(v) ? "true" : "false"; break;
    case 2: WriteString(out, std::get<std::string>(v)); break;
    default: {
        out += '[';
        bool first = true;
        for (int e : std::get<std::vector<int>>(v)) {
            if (!first) out += ',';
            first = false;
            WriteInt(out, e);
        }
        out += ']';
    }
    }
}

void WriteProps(std::string& out, const Props& props) {
    out += '{';
    bool first = true;
    for (const auto& [k, v] : props) {
        if (!first) out += ',';
        first = false;
        WriteString(out, k);
        out += ':';
        WriteValue(out, v);
    }
    out += '}';
}

bool SetProp(Props& props, std::string_view key, Value value, int maxProps) {
    for (auto& [k, v] : props) {
        if (k == key) {
            v = std::move(value);
            return true;
        }
    }
    // The cap applies to new keys only; an existing key can still be replaced in a full list.
    if (props.size() >= static_cast<std::size_t>(maxProps)) return false;
    props.emplace_back(std::string(key), std::move(value));
    return true;
}

// Returns null when the key is absent. The pointer leads into props itself, so do not keep it
// across a SetProp.
const Value* FindProp(const Props& props, std::string_view key) {
    for (const auto& [k, v] : props)
        if (k == key) return &v;
    return nullptr;
}

} // namespace server
