#pragma once
// Values the makers set remotely, as strings by key ("GameVersion_ReSkin1" -> "1.0"). They are
// fetched once per run; until a fetch has succeeded every key reads as its fallback.
#include <functional>
#include <map>
#include <string>

namespace platform {

class RemoteSettings {
public:
    virtual ~RemoteSettings() = default;
    // Fetches the values; done runs later on the game's thread with whether it worked and, when
    // not, why. The values of an earlier successful fetch stay until a later one succeeds.
    virtual void Fetch(std::function<void(bool ok, const std::string& error)> done) = 0;
    virtual bool HasValues() const = 0;
    virtual std::string GetString(const std::string& key, const std::string& fallback) const = 0;
};

// Reads a settings document: a JSON object whose values are all strings. Anything else (not
// JSON, not an object, a value of another type) is refused whole with a message.
struct SettingsDocument {
    bool mOk = false;
    std::map<std::string, std::string> mValues;
    std::string mError;
};
SettingsDocument ParseSettingsDocument(const std::string& text);

} // namespace platform
