/*
 * Looks up text resources by name, either in a folder or in a map that can sit in front of another
 * store. A name that fails the character check never becomes a path, and a failed read comes back
 * as nullopt.
 */
#include "platform/Resources.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

namespace platform {

bool IsSafeResourceName(std::string_view name) {
    if (name.empty()) return false;
    for (char c : name) {
        bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
        if (!ok) return false;
    }
    return true;
}

namespace {

std::optional<std::string> ReadFile(const std::filesystem::path& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    // An empty file sets failbit on text, not on in, so it is returned as an empty string rather
    // than nullopt.
    text << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return text.str();
}

} // namespace

FileResources::FileResources(std::string directory) : mDirectory(std::move(directory)) {}

std::optional<std::string> FileResources::LoadText(const std::string& name) const {
    if (!IsSafeResourceName(name)) return std::nullopt;
    std::filesystem::path dir(mDirectory);
    if (auto text = ReadFile(dir / (name + ".json"))) return text;
    return ReadFile(dir / (name + ".txt"));
}

std::string FileResources::DefaultDirectory() {
    const char* env = std::getenv("TOLLARO_RESOURCES");
    // A variable set to empty text counts as unset.
    if (env != nullptr && *env != '\0') return env;
    return TOLLARO_RESOURCE_DIR;
}

std::optional<std::string> MemoryResources::LoadText(const std::string& name) const {
    // The order matters: a text set after Remove() is found again, while a removed name stops here
    // and never reaches the fallback.
    if (auto it = mTexts.find(name); it != mTexts.end()) return it->second;
    if (mRemoved.count(name) != 0) return std::nullopt;
    if (mFallback != nullptr) return mFallback->LoadText(name);
    return std::nullopt;
}

} // namespace platform
