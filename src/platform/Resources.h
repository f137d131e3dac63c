#pragma once
// Text resources by name ("Tollaro_OriginalBoard" -> the board JSON).
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Whether a resource name is one every store accepts: only letters, digits, '_' and '-' (ASCII),
// so a name can never reach outside the store's folder.
bool IsSafeResourceName(std::string_view name);

class Resources {
public:
    virtual ~Resources() = default;
    // The text of the named resource, or nothing when it does not exist or cannot be read.
    virtual std::optional<std::string> LoadText(const std::string& name) const = 0;
};

// Files under a folder: name -> DIR/name.json (or DIR/name.txt when there is no .json).
// Names with anything but letters, digits, '_' and '-' are refused, so a name can never reach
// outside the folder.
class FileResources : public Resources {
public:
    explicit FileResources(std::string directory);
    std::optional<std::string> LoadText(const std::string& name) const override;
    // The folder the build was configured with (the repository's resources/), or $TOLLARO_RESOURCES.
    static std::string DefaultDirectory();

private:
    std::string mDirectory;
};

// In memory, for tests: name -> text; overrides let a test replace one resource of another store.
class MemoryResources : public Resources {
public:
    MemoryResources() = default;
    explicit MemoryResources(const Resources* fallback) : mFallback(fallback) {}
    void Set(const std::string& name, std::string text) { mTexts[name] = std::move(text); }
    void Remove(const std::string& name) { mRemoved[name] = true; mTexts.erase(name); }
    std::optional<std::string> LoadText(const std::string& name) const override;

private:
    const Resources* mFallback = nullptr;
    std::map<std::string, std::string> mTexts;
    std::map<std::string, bool> mRemoved;
};

} // namespace platform
