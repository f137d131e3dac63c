/*
 * Builds the backend from its configuration and takes it down again. Start() turns the database
 * target into an opener, then creates the store, the API on that store and the HTTP server on that
 * API. Stop() ends the store before the HTTP server and then frees the three in reverse order of
 * creation. Adopt() passes sockets on to the HTTP server while there is one.
 */
#include "BackendService.h"

#include "ApiServer.h"
#include "BackendApi.h"
#include "PostgresConnection.h"
#include "SqliteConnection.h"
#include "StoreRunner.h"

#include <filesystem>

#include <unistd.h>

namespace server::backend {

BackendService::BackendService(BackendConfig config) : mConfig(std::move(config)) {}

BackendService::~BackendService() { Stop(); }

bool BackendService::Owns(std::string_view path) { return BackendApi::Owns(path); }

bool BackendService::Start(std::string& error) {
    DbTarget target;
    if (!ParseDbTarget(mConfig, target, error)) return false;
    StoreRunner::Opener opener;
    if (target.mKind == DbTarget::Kind::Sqlite) {
        std::filesystem::path file(target.mLocation);
        if (file.has_parent_path()) {
            // create_directories returns true only when it made something, so a folder that was
            // already there keeps its permissions. ec reports a failure of either call.
            std::error_code ec;
            // A folder made here holds account data: its owner's alone.
            if (std::filesystem::create_directories(file.parent_path(), ec))
                std::filesystem::permissions(file.parent_path(), std::filesystem::perms::owner_all, ec);
            if (ec) {
                error = "cannot make the folder " + file.parent_path().string() + ": " + ec.message();
                return false;
            }
        }
        std::string path = target.mLocation;
        // The path is captured by value, because the runner keeps the opener and calls it again to
        // replace a failed connection.
        opener = [path](bool writer) { return std::make_unique<SqliteConnection>(path, writer); };
        mDescription = "sqlite " + path;
    } else {
        std::string uri = target.mLocation;
        // The writer flag is ignored: readers and the writer connect alike here.
        opener = [uri](bool) { return std::make_unique<PostgresConnection>(uri); };
        mDescription = "postgresql";
    }
    mStore = std::make_unique<StoreRunner>(std::move(opener), mConfig.mDbReaders, mConfig.mMaxQueue, mMetrics);
    if (!mStore->Start(error)) {
        error = "backend database (" + mDescription + "): " + error;
        mStore.reset();
        return false;
    }
    mApi = std::make_unique<BackendApi>(mConfig, *mStore, mMetrics);
    mHttp = std::make_unique<ApiServer>(mConfig, *mApi, mMetrics);
    mHttp->Start();
    return true;
}

void BackendService::Stop() {
    // The database answers what it holds while the HTTP threads still run to send the answers.
    if (mStore) mStore->Stop();
    if (mHttp) mHttp->Stop();
    // Users go before what they use. A second Stop(), such as the destructor's, finds null
    // pointers and does nothing.
    mHttp.reset();
    mApi.reset();
    mStore.reset();
}

void BackendService::Adopt(int fd, bool v6, std::string address, std::string head, bool refused, std::function<void()> release) {
    // Without a running server the descriptor is still this method's to close, and release must
    // still be called if there is one.
    if (!mHttp) {
        ::close(fd);
        if (release) release();
        return;
    }
    mHttp->Adopt(fd, v6, std::move(address), std::move(head), refused, std::move(release));
}

std::string BackendService::Describe() const { return mDescription; }

} // namespace server::backend
