/*
 * Keeps validated JSON files in memory and builds complete HTTP responses from them. Load reads
 * and checks the configured files, and only when they all pass does it start the checker thread,
 * so the list of documents does not change while that thread walks it. RunChecker then has Recheck
 * reread the files at an interval through the same ReadFile and Check. Recheck swaps a new body
 * and ETag in under the document's mutex, which Respond also holds while it copies them. The
 * checker reads the list and the settings without a lock, so StopChecker has to come before any
 * change to them.
 */
#include "HttpDocs.h"

#include "Config.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <iostream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace server {

namespace {

using nlohmann::json;

// Wants two or more segments split by dots, each beginning with a letter. The start flag means the
// current segment still needs its first character, so ".a" and "a..b" fail at the dot and "a.b."
// fails at the end. "game" counts one segment and is refused; "com.x1" counts two and passes.
bool IsPackageName(const std::string& id) {
    if (id.empty() || id.size() > 255) return false;
    int segments = 0;
    bool start = true;
    for (char c : id) {
        if (c == '.') {
            if (start) return false;
            start = true;
            continue;
        }
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        const bool digit = c >= '0' && c <= '9';
        if (start) {
            if (!letter) return false;
            ++segments;
            start = false;
        } else if (!letter && !digit && c != '_') {
            return false;
        }
    }
    return !start && segments >= 2;
}

bool IsWebUrl(const std::string& url) {
    if (url.size() > 2048) return false;
    std::size_t start = url.rfind("https://", 0) == 0 ? 8 : url.rfind("http://", 0) == 0 ? 7 : 0;
    if (start == 0 || url.size() == start) return false;
    for (char c : url) {
        // Spaces, control characters and bytes outside ASCII are refused, so such characters have
        // to be percent-encoded in the file.
        if (static_cast<unsigned char>(c) <= 0x20 || static_cast<unsigned char>(c) >= 0x7f) return false;
    }
    const char first = url[start];
    return first != '/' && first != '?' && first != '#' && first != '@';
}

std::optional<json> ParseObject(const std::string& text, std::string& error) {
    // The last argument turns parse exceptions off; bad text gives a discarded value instead.
    json j = json::parse(text, nullptr, false);
    if (j.is_discarded()) {
        error = "not JSON";
        return std::nullopt;
    }
    if (!j.is_object()) {
        error = "not a JSON object";
        return std::nullopt;
    }
    return j;
}

// A present key of the wrong type is an error; an absent one is fine.
std::string CheckType(const json& j, const char* key, json::value_t type, const char* typeName) {
    auto it = j.find(key);
    // An explicit null counts as present, so {"message": null} is an error where a missing
    // "message" is not.
    if (it == j.end() || it->type() == type) return {};
    return std::string("\"") + key + "\" is not a " + typeName;
}

std::string Hex64(std::uint64_t v) {
    // Sixteen zero-padded digits and the terminator, so the tags all have the same length.
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(v));
    return buf;
}

std::uint64_t Fnv1a(std::string_view s) {
    std::uint64_t h = 1469598103934665603ull;
    // Reading the bytes as unsigned keeps those from 0x80 up from being sign-extended before the
    // xor. The product wraps modulo 2^64, and the result depends on the bytes alone, so an
    // unchanged file gets the same ETag after a restart.
    for (unsigned char c : s) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

// If-None-Match: "*" or a list of (possibly weak) entity tags.
bool Matches(std::string_view header, std::string_view etag) {
    if (header.empty()) return false;
    std::size_t pos = 0;
    while (pos < header.size()) {
        // For W/"a", "b" the first pass cuts out W/"a" and the second "b" with its leading space,
        // which the trimming removes. Splitting at commas cannot cut one of our own tags, which
        // hold hex digits between quotes.
        std::size_t comma = header.find(',', pos);
        std::string_view item = header.substr(pos, comma == std::string_view::npos ? std::string_view::npos : comma - pos);
        while (!item.empty() && (item.front() == ' ' || item.front() == '\t')) item.remove_prefix(1);
        while (!item.empty() && (item.back() == ' ' || item.back() == '\t')) item.remove_suffix(1);
        // If-None-Match compares weakly, so W/"x" matches "x".
        if (item.rfind("W/", 0) == 0) item.remove_prefix(2);
        if (item == "*" || item == etag) return true;
        if (comma == std::string_view::npos) break;
        pos = comma + 1;
    }
    return false;
}

} // namespace

std::string ValidateRedirect(const std::string& text) {
    std::string error;
    auto j = ParseObject(text, error);
    if (!j) return error;
    // All four keys are optional, so {} passes, and unknown keys are ignored. When several have
    // the wrong type, the first in this order is reported.
    for (auto e : {CheckType(*j, "targetplaystoreid", json::value_t::string, "string"),
                   CheckType(*j, "message", json::value_t::string, "string"),
                   CheckType(*j, "suspended", json::value_t::boolean, "boolean"),
                   CheckType(*j, "forceupdate", json::value_t::boolean, "boolean")}) {
        if (!e.empty()) return e;
    }
    auto target = j->find("targetplaystoreid");
    // get would throw on a value that is not a string; the loop above has already ruled that out.
    // An empty target is accepted without the package name test.
    if (target != j->end() && !target->get<std::string>().empty() && !IsPackageName(target->get<std::string>())) {
        return "\"targetplaystoreid\" is not a package name";
    }
    return {};
}

std::string ValidateSettings(const std::string& text) {
    std::string error;
    auto j = ParseObject(text, error);
    if (!j) return error;
    // The object has to be flat: numbers, booleans and nested values are refused, while {} passes.
    // The number of keys is bounded just by the size cap on the file.
    for (const auto& [key, value] : j->items()) {
        if (key.empty() || key.size() > 128) return "a key is empty or longer than 128 bytes";
        if (!value.is_string()) return "the value of \"" + key + "\" is not a string";
    }
    return {};
}

std::string ValidateAds(const std::string& text) {
    std::string error;
    auto j = ParseObject(text, error);
    if (!j) return error;
    auto ads = j->find("ads");
    if (ads == j->end() || !ads->is_array()) return "\"ads\" is not a list";
    if (ads->size() > 64) return "more than 64 adverts";
    int index = 0;
    for (const json& ad : *ads) {
        // The index counts from zero, so the first entry is reported as "advert 0".
        const std::string where = "advert " + std::to_string(index++) + ": ";
        if (!ad.is_object()) return where + "not an object";
        auto kind = ad.find("kind");
        if (kind == ad.end() || !kind->is_string()) return where + "\"kind\" is missing";
        const std::string k = kind->get<std::string>();
        if (k != "banner" && k != "interstitial" && k != "video") return where + "\"kind\" is not banner, interstitial or video";
        auto title = ad.find("title");
        if (title == ad.end() || !title->is_string() || title->get<std::string>().empty()) return where + "\"title\" is missing";
        if (title->get<std::string>().size() > 80) return where + "\"title\" is longer than 80 bytes";
        // These types have to be settled before the value and get calls below, which throw when a
        // key holds another type.
        for (const char* key : {"text", "art", "picture", "link"}) {
            auto e = CheckType(ad, key, json::value_t::string, "string");
            if (!e.empty()) return where + e;
        }
        // Sizes are in bytes, so text with accents or other non-ASCII letters reaches the limit
        // with fewer characters.
        if (ad.value("text", std::string()).size() > 300) return where + "\"text\" is longer than 300 bytes";
        const std::string art = ad.value("art", std::string());
        for (char c : art) {
            if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '/' || c == '-')) {
                return where + "\"art\" is not a picture name";
            }
        }
        if (art.size() > 64 || art.find("..") != std::string::npos) return where + "\"art\" is not a picture name";
        for (const char* key : {"picture", "link"}) {
            auto it = ad.find(key);
            // A present but empty "picture" or "link" fails here, unlike an empty "art"; leave the
            // key out when there is none.
            if (it != ad.end() && !IsWebUrl(it->get<std::string>())) return where + "\"" + key + "\" is not an http(s) address";
        }
    }
    return {};
}

HttpDocs::HttpDocs() = default;
// Destroying a std::thread that is still joinable ends the process, and the checker uses mDocs, so
// it is joined before the members go.
HttpDocs::~HttpDocs() { StopChecker(); }

void HttpDocs::Log(const std::string& line) const {
    if (!mQuiet) std::cerr << "tollaro-server: " << line << "\n";
}

// Opened without waiting (a FIFO with no writer would otherwise block the open) and read only when
// it is a regular file: what a FIFO or a device holds may never end.
std::string HttpDocs::ReadFile(const Doc& doc, std::string& body) const {
    body.clear();
    const std::string name = doc.mFile.string();
    const int fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        // Saved at once, because building the message could overwrite errno.
        const int error = errno;
        return "cannot read " + name + (error == ENOENT ? ": no such file" : ": " + std::string(std::strerror(error)));
    }
    struct stat st {};
    // Asks about the open descriptor and not the name, so the file tested is the file read even if
    // the name is replaced in between.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return name + " is not a regular file";
    }
    // The extra byte tells a file exactly at the cap from a larger one: with a cap of 65536,
    // getting 65537 bytes is enough for Check to refuse it, however long the rest is.
    body.resize(mMaxBytes + 1);
    std::size_t got = 0;
    // read may return less than was asked for, so it is repeated until the file ends or the buffer
    // is full.
    while (got < body.size()) {
        const ssize_t n = ::read(fd, body.data() + got, body.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int error = errno;
            ::close(fd);
            body.clear();
            return "cannot read " + name + ": " + std::strerror(error);
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    body.resize(got);
    return {};
}

std::string HttpDocs::Check(const Doc& doc, const std::string& body) const {
    // Size comes first: a body over the cap may be cut off, and parsing it would give a misleading
    // "not JSON".
    if (body.size() > mMaxBytes) return doc.mFile.string() + " is larger than " + std::to_string(mMaxBytes) + " bytes";
    std::string invalid = doc.mValidate(body);
    if (!invalid.empty()) return doc.mFile.string() + " is not a valid document: " + invalid;
    return {};
}

bool HttpDocs::Load(const Config& config, std::string& error) {
    // Joins a checker left from an earlier Load, since the lines below change what it reads
    // without a lock.
    StopChecker();
    mDocs.clear();
    mMaxBytes = static_cast<std::size_t>(config.mDocsMaxBytes);
    mMaxAgeSeconds = config.mDocsMaxAgeSeconds;
    mRecheckMs = config.mDocsRecheckMs;
    mQuiet = config.mQuiet;
    struct Entry {
        const char* mUrlPath;
        const char* mKind;
        const std::string& mFile;
        DocValidator mValidate;
    } entries[] = {
        {"/v1/redirect", "redirect file", config.mRedirectFile, ValidateRedirect},
        {"/v1/settings", "settings file", config.mSettingsFile, ValidateSettings},
        {"/v1/ads", "ads file", config.mAdsFile, ValidateAds},
    };
    for (const Entry& e : entries) {
        // With no file name the document is left out, and Respond then returns nothing for its
        // path.
        if (e.mFile.empty()) continue;
        auto doc = std::make_unique<Doc>();
        doc->mPath = e.mUrlPath;
        doc->mName = std::string(e.mKind) + " " + e.mFile;
        doc->mFile = e.mFile;
        doc->mValidate = e.mValidate;
        std::string body;
        std::string why = ReadFile(*doc, body);
        if (why.empty()) why = Check(*doc, body);
        if (!why.empty()) {
            error = std::string(e.mKind) + ": " + why;
            // All or nothing: one bad file also drops the documents loaded before it, and no
            // checker is started.
            mDocs.clear();
            return false;
        }
        // Copied before body is moved away; the ETag below is likewise taken from mBody, because
        // body no longer holds the text.
        doc->mSeen = body;
        doc->mBody = std::move(body);
        doc->mETag = "\"" + Hex64(Fnv1a(doc->mBody)) + "\"";
        mDocs.push_back(std::move(doc));
    }
    if (!mDocs.empty()) {
        // An earlier StopChecker leaves this true, and the new thread would then return on its
        // first wait. No checker is running here, so no lock is needed.
        mStopping = false;
        mChecker = std::thread([this] { RunChecker(); });
    }
    return true;
}

void HttpDocs::StopChecker() {
    if (!mChecker.joinable()) return;
    {
        // Setting the flag under the mutex keeps it from falling between the checker's test of it
        // and its sleep, where the wake-up would be lost and the join would last a whole interval.
        std::lock_guard lock(mCheckerMutex);
        mStopping = true;
    }
    mCheckerWake.notify_all();
    mChecker.join();
}

void HttpDocs::RunChecker() {
    // 0 asks for changes to show as soon as can be: every 10 ms.
    const auto interval = std::chrono::milliseconds(std::max(10, mRecheckMs));
    std::unique_lock lock(mCheckerMutex);
    for (;;) {
        // True means stop, false means the interval ran out. The flag is tested before sleeping,
        // so a stop asked for during a recheck is noticed straight away.
        if (mCheckerWake.wait_for(lock, interval, [this] { return mStopping; })) return;
        // Released while files are read, so StopChecker can set the flag meanwhile; its join still
        // waits for the round to finish.
        lock.unlock();
        for (auto& d : mDocs) Recheck(*d);
        lock.lock();
    }
}

// On the checker's thread; the room threads only take the document's lock to copy it.
void HttpDocs::Recheck(Doc& doc) {
    // The bytes are compared, not the file's times: two quick edits can share a time stamp.
    std::string body;
    std::string why = ReadFile(doc, body);
    // The leading zero byte keeps a read error apart from a file that happens to hold the same
    // words.
    std::string seen = why.empty() ? body : std::string(1, '\0') + why;
    if (seen == doc.mSeen) return;
    // Recorded before the check, so a version is parsed once, good or bad, until the file changes
    // again.
    doc.mSeen = std::move(seen);
    if (why.empty()) why = Check(doc, body);
    if (!why.empty()) {
        // Reported once per change of the file; players keep getting the last good version.
        Log(doc.mName + " changed: " + why + "; serving the previous version");
        return;
    }
    // Hashed before taking the lock, which is then held just for the swap; the local copy also
    // serves the log line after it.
    std::string etag = "\"" + Hex64(Fnv1a(body)) + "\"";
    {
        std::lock_guard lock(doc.mMutex);
        // Reached when a bad edit is undone: the file differs from what was last seen but equals
        // what is being served.
        if (body == doc.mBody) return;
        doc.mBody = std::move(body);
        doc.mETag = etag;
    }
    Log(doc.mName + " changed: now serving " + etag);
}

std::optional<std::string> HttpDocs::Respond(std::string_view path, std::string_view ifNoneMatch) {
    for (auto& d : mDocs) {
        // The match is exact, so a path with a query string or a trailing slash finds nothing.
        // mPath is fixed after Load and needs no lock.
        if (d->mPath != path) continue;
        // Held until the response is built, so the ETag and the body come from the same version.
        std::lock_guard lock(d->mMutex);
        const bool notModified = Matches(ifNoneMatch, d->mETag);
        std::string r = notModified ? "HTTP/1.1 304 Not Modified\r\n" : "HTTP/1.1 200 OK\r\n";
        // A 304 has no body, so its type and length are left out; Cache-Control and ETag still go
        // out to renew the client's copy.
        if (!notModified) r += "Content-Type: application/json; charset=utf-8\r\n";
        if (!notModified) r += "Content-Length: " + std::to_string(d->mBody.size()) + "\r\n";
        r += "Cache-Control: public, max-age=" + std::to_string(mMaxAgeSeconds) + "\r\n";
        r += "ETag: " + d->mETag + "\r\n";
        r += "Connection: close\r\n\r\n";
        if (!notModified) r += d->mBody;
        return r;
    }
    return std::nullopt;
}

} // namespace server
