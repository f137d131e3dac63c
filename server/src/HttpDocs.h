#pragma once
// The documents the makers steer installed copies with, served by GET from files the operator
// names: the redirect document (/v1/redirect), the remote settings (/v1/settings) and the house
// adverts (/v1/ads). Each file is validated when the server starts (a bad one stops the start)
// and read again when it changes; a changed file that does not validate is logged and the last
// good version is served on. Answers carry an ETag and a max-age, and a matching If-None-Match
// gets 304. Safe to call from every room thread.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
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

    // Reads and validates every configured file; false with the reason when one is missing, too
    // large or invalid.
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
        std::mutex mMutex;
        std::string mBody;
        std::string mETag;
        std::string mSeen;   // what the file held when last looked at (its bytes, or why it could not be read)
        std::int64_t mNextCheckNs = 0;
    };
    // Reads the file (at most one byte past the cap); the reason when it cannot be read.
    std::string ReadFile(const Doc& doc, std::string& body) const;
    // The reason a read file cannot be served, or empty.
    std::string Check(const Doc& doc, const std::string& body) const;
    void RecheckLocked(Doc& doc);
    void Log(const std::string& line) const;

    std::vector<std::unique_ptr<Doc>> mDocs;
    std::size_t mMaxBytes = 64 * 1024;
    int mMaxAgeSeconds = 60;
    int mRecheckMs = 1000;
    bool mQuiet = false;
};

} // namespace server
