/*
 * Builds the service and store addresses; a document address that is set wins, and an empty one
 * falls back to a fixed path on mServerAddress.
 */
#include "services/ServiceSettings.h"

#include "platform/WebAddress.h"

std::string ServiceSettings::RedirectUrl() const {
    return mRedirectUrl.empty() ? platform::JoinUrl(mServerAddress, "/v1/redirect") : mRedirectUrl;
}

std::string ServiceSettings::SettingsUrl() const {
    return mSettingsUrl.empty() ? platform::JoinUrl(mServerAddress, "/v1/settings") : mSettingsUrl;
}

std::string ServiceSettings::AdsUrl() const {
    return mAdsUrl.empty() ? platform::JoinUrl(mServerAddress, "/v1/ads") : mAdsUrl;
}

std::string ServiceSettings::StoreLink(const std::string& package, bool withLanguage) const {
    std::string link = platform::JoinUrl(mStoreHost, "/store/apps/details?id=") + package;
    // The path has already opened the query with its question mark, so the language joins with an
    // ampersand.
    if (withLanguage) link += "&hl=en";
    return link;
}
