#pragma once
// The documents the makers steer installed copies with, served by GET from files the operator
// names: the redirect document (/v1/redirect), the remote settings (/v1/settings) and the house
// adverts (/v1/ads). Each file is validated when the server starts (a bad one stops the start)
// and looked at again on a thread of its own, so a slow or blocking file never holds up a room
// thread; a changed file that does not validate is logged and the last good version is served on.
// Only regular files are read: a FIFO, a device or a folder is refused (and logged) without
// waiting on it. Answers carry an ETag and a max-age, and a matching If-None-Match gets 304.
// Safe to call from every room thread.
#include <cstddef>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace server {

struct Config;

// What a document must look like; the reason when it does not (empty when it does).
using DocValidator = std::function<std::string(const std::string& text)>;
std::string ValidateRedirect(const std::string& text);
std::string ValidateSettings(const std::string& text);
std::string ValidateAds(const std::string& text);

class HttpDocs {
public:
    HttpDocs();
    ~HttpDocs();

    // Reads and validates every configured file, then starts looking at them for changes; false
    // with the reason when one is missing, not a regular file, too large or invalid.
    bool Load(const Config& config, std::string& error);

    // The whole HTTP response for a document path, or nothing for paths that are not ours (and
    // for documents the server was not given, which then answer as unknown paths do).
    std::optional<std::string> Respond(std::string_view path, std::string_view ifNoneMatch);

private:
    struct Doc {
        std::string mPath;   // URL path
        std::string mName;   // for log lines: "redirect file /etc/x.json"
        std::filesystem::path mFile;
        DocValidator mValidate;
        std::mutex mMutex;   // over mBody and mETag
        std::string mBody;
        std::string mETag;
        std::string mSeen;   // what the file held when last looked at (its bytes, or why it could not be read); the checker's own
    };
    // Reads the file (at most one byte past the cap); the reason when it cannot be read.
    std::string ReadFile(const Doc& doc, std::string& body) const;
    // The reason a read file cannot be served, or empty.
    std::string Check(const Doc& doc, const std::string& body) const;
    void Recheck(Doc& doc);
    void RunChecker();
    void StopChecker();
    void Log(const std::string& line) const;

    std::vector<std::unique_ptr<Doc>> mDocs;
    std::mutex mCheckerMutex;
    std::condition_variable mCheckerWake;
    bool mStopping = false;
    std::thread mChecker;
    std::size_t mMaxBytes = 64 * 1024;
    int mMaxAgeSeconds = 60;
    int mRecheckMs = 1000;
    bool mQuiet = false;
};

} // namespace server
