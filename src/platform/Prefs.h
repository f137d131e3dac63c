#pragma once
// The key-value preferences store: string and integer values by key.
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The whole text must be a decimal int, an optional '-' first; " 12", "+12", "12px" and values
// out of the int range are not numbers.
std::optional<int> ParseWholeInt(std::string_view s);

class Prefs {
public:
    virtual ~Prefs() = default;
    virtual bool HasKey(const std::string& key) const = 0;
    virtual std::string GetString(const std::string& key, const std::string& fallback = "") const = 0;
    virtual int GetInt(const std::string& key, int fallback = 0) const = 0;
    virtual void SetString(const std::string& key, const std::string& value) = 0;
    virtual void SetInt(const std::string& key, int value) = 0;
    virtual void DeleteKey(const std::string& key) = 0;
    // Writes pending changes to the backing store (a no-op where there is none); false when they
    // could not be written, so the caller can say so instead of trusting a store that failed.
    virtual bool Save() { return true; }
    // False where a saved match can never be continued (a headless run): the saving side then
    // spares writing out the match text.
    bool KeepsMatchSaves() const { return mKeepsMatchSaves; }
    void SetKeepsMatchSaves(bool keeps) { mKeepsMatchSaves = keeps; }

private:
    bool mKeepsMatchSaves = true;
};

// In memory, for tests and the simulator.
class MemoryPrefs : public Prefs {
public:
    bool HasKey(const std::string& key) const override;
    std::string GetString(const std::string& key, const std::string& fallback = "") const override;
    int GetInt(const std::string& key, int fallback = 0) const override;
    void SetString(const std::string& key, const std::string& value) override;
    void SetInt(const std::string& key, int value) override;
    void DeleteKey(const std::string& key) override;

protected:
    struct Entry {
        bool mIsInt = false;
        int mInt = 0;
        std::string mString;
    };
    std::map<std::string, Entry> mEntries;
};

// A JSON file: {"key": "text" | 123, ...}. Loaded at construction (a missing or unreadable file
// starts empty and is reported in LoadError()); Save() writes a temporary file and renames it over
// the old one, so a crash mid-write never leaves a half-written store.
class JsonFilePrefs : public MemoryPrefs {
public:
    explicit JsonFilePrefs(std::string path);
    bool Save() override;
    const std::string& LoadError() const { return mLoadError; }
    // Why the last Save() failed; empty after a successful one.
    const std::string& LastError() const { return mLastError; }

private:
    std::string mPath;
    std::string mLoadError;
    std::string mLastError;
};

} // namespace platform
