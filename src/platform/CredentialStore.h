#pragma once
// Secrets the game keeps between runs (a seat's way back into an online match), apart from the
// preferences: the preferences file is plain text that backups, support requests and settings
// exports carry along, and a secret must not travel with it.
#include <map>
#include <optional>
#include <string>

namespace platform {

class CredentialStore {
public:
    virtual ~CredentialStore() = default;
    // Names are short identifiers ([a-z0-9-], at most 64 characters); any other name is refused:
    // Write answers false, Read nothing.
    virtual std::optional<std::string> Read(const std::string& name) const = 0;
    // False when it could not be kept (the caller carries on without it).
    virtual bool Write(const std::string& name, const std::string& secret) = 0;
    virtual void Erase(const std::string& name) = 0;

    static bool ValidName(const std::string& name);
};

// For tests and the simulator: kept for as long as the object lives (a restarted device that
// keeps its object finds its secrets again, as after a restart on disk).
class MemoryCredentialStore : public CredentialStore {
public:
    std::optional<std::string> Read(const std::string& name) const override;
    bool Write(const std::string& name, const std::string& secret) override;
    void Erase(const std::string& name) override;

private:
    std::map<std::string, std::string> mSecrets;
};

// One file per secret in a folder only the user can enter (0700), each file readable and
// writable by the user alone (0600), written to a temporary file and renamed over the old one:
// the form a desktop without a reachable keyring keeps secrets in (as ssh keeps its keys). The
// folder is made on the first write; a folder or file that others may read is tightened, and a
// folder that is a link or not the user's is refused.
class FileCredentialStore : public CredentialStore {
public:
    explicit FileCredentialStore(std::string folder);
    std::optional<std::string> Read(const std::string& name) const override;
    bool Write(const std::string& name, const std::string& secret) override;
    void Erase(const std::string& name) override;
    // Why the last Write failed; empty after a successful one.
    const std::string& LastError() const { return mLastError; }
    const std::string& Folder() const { return mFolder; }

    // Secrets are small: anything longer is not ours and is not read.
    static constexpr std::size_t kMaxBytes = 64 * 1024;

private:
    bool EnsureFolder();
    std::string mFolder;
    std::string mLastError;
};

} // namespace platform
