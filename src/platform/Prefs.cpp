/*
 * Keeps string and int preferences in an in-memory map and, for the file-backed store, mirrors
 * that map as one JSON object on disk. The constructor reads the file once and feeds the accepted
 * members through the same setters callers use. After that, reads and writes touch only the map
 * until Save() serialises it whole. Failures to load or save are kept as messages in the object.
 */
#include "platform/Prefs.h"

#include "platform/Json.h"

#include <charconv>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <system_error>

namespace platform {

std::optional<int> ParseWholeInt(std::string_view s) {
    int v = 0;
    const char* first = s.data();
    const char* last = s.data() + s.size();
    auto [ptr, ec] = std::from_chars(first, last, v);
    // from_chars stops at the first character that does not fit: "12px" gives 12 with ptr at 'p',
    // so only the comparison with last refuses it.
    if (s.empty() || ec != std::errc() || ptr != last) return std::nullopt;
    return v;
}

bool MemoryPrefs::HasKey(const std::string& key) const { return mEntries.count(key) != 0; }

std::string MemoryPrefs::GetString(const std::string& key, const std::string& fallback) const {
    auto it = mEntries.find(key);
    if (it == mEntries.end()) return fallback;
    // Reads convert across types: SetInt(key, 7) reads back here as "7".
    return it->second.mIsInt ? std::to_string(it->second.mInt) : it->second.mString;
}

int MemoryPrefs::GetInt(const std::string& key, int fallback) const {
    auto it = mEntries.find(key);
    if (it == mEntries.end()) return fallback;
    if (it->second.mIsInt) return it->second.mInt;
    // Text that is a whole int counts as one: "42" gives 42, "4x" gives the fallback.
    return ParseWholeInt(it->second.mString).value_or(fallback);
}

void MemoryPrefs::SetString(const std::string& key, const std::string& value) {
    // The whole entry is replaced, so the last setter decides the key's type.
    mEntries[key] = Entry{false, 0, value};
}

void MemoryPrefs::SetInt(const std::string& key, int value) { mEntries[key] = Entry{true, value, {}}; }

void MemoryPrefs::DeleteKey(const std::string& key) { mEntries.erase(key); }

JsonFilePrefs::JsonFilePrefs(std::string path) : mPath(std::move(path)) {
    std::error_code ec;
    // exists() leaves ec clear for a missing file and sets it when the path could not be checked;
    // only the second is an error.
    if (!std::filesystem::exists(mPath, ec)) {
        if (ec) mLoadError = "cannot read " + mPath + ": " + ec.message();
        return; // first run: nothing stored yet
    }
    std::ifstream in;
    if (std::filesystem::is_regular_file(mPath, ec)) in.open(mPath, std::ios::binary);
    std::string text;
    if (in) text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // A stream that was never opened still tests true and reads as empty text, so is_open() is
    // what catches a path that is no regular file.
    if (!in.is_open() || in.bad()) {
        mLoadError = "cannot read " + mPath;
        return;
    }
    json::ParseResult parsed = json::Parse(text);
    if (!parsed.Ok()) {
        mLoadError = mPath + ": " + parsed.mError.mMessage;
        return;
    }
    if (!parsed.mValue->IsObject()) {
        mLoadError = mPath + ": not a JSON object";
        return;
    }
    // Only strings and ints are prefs; anything else in the file is left out rather than
    // failing the whole store.
    for (const auto& [key, value] : parsed.mValue->Members()) {
        if (value.IsString()) {
            SetString(key, value.AsString());
        } else if (value.IsNumber()) {
            std::int64_t n = value.AsInt();
            // AsInt() truncates, so 2.5 becomes 2 and fails this comparison; 3000000000 passes it
            // but is dropped by the range check.
            bool whole = static_cast<double>(n) == value.AsDouble();
            if (whole && n >= std::numeric_limits<int>::min() && n <= std::numeric_limits<int>::max()) {
                SetInt(key, static_cast<int>(n));
            }
        }
    }
}

bool JsonFilePrefs::Save() {
    json::Value root = json::Value::MakeObject();
    for (const auto& [key, entry] : mEntries) {
        root.Set(key, entry.mIsInt ? json::Value::MakeNumber(entry.mInt, entry.mInt)
                                   : json::Value::MakeString(entry.mString));
    }
    std::string text = json::Write(root);
    text += '\n';

    std::string tmp = mPath + ".tmp";
    std::error_code ec;
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (out) out.write(text.data(), static_cast<std::streamsize>(text.size()));
        // Closing flushes the buffer, so a late write failure shows in the stream state before the
        // rename can replace the old file.
        if (out) out.close();
        if (!out) {
            mLastError = "cannot write " + tmp;
            std::filesystem::remove(tmp, ec);
            return false;
        }
    }
    std::filesystem::rename(tmp, mPath, ec);
    if (ec) {
        mLastError = "cannot replace " + mPath + ": " + ec.message();
        std::error_code ignored;
        std::filesystem::remove(tmp, ignored);
        return false;
    }
    mLastError.clear();
    return true;
}

} // namespace platform
