#pragma once
// Where the makers' remote controls and adverts live: deployment settings, not rules. The app
// reads them from its flags and preferences; tests and the simulator keep the defaults.
#include <cstddef>
#include <string>

struct ServiceSettings {
    // The makers' server (tollaro-server); the documents below default to its endpoints.
    std::string mServerAddress = "http://127.0.0.1:8765";
    std::string mRedirectUrl;  // empty: mServerAddress + "/v1/redirect"
    std::string mSettingsUrl;  // empty: mServerAddress + "/v1/settings"
    std::string mAdsUrl;       // empty: mServerAddress + "/v1/ads"
    // The app store's web host; store pages are this + "/store/apps/details?id=" + package.
    std::string mStoreHost = "https://store.tollaro.example";
    double mTimeoutSeconds = 10;       // each download, start to end
    std::size_t mMaxDocumentBytes = 64 * 1024;

    // Advert units of the makers' ad accounts (our house adverts take any names).
    std::string mBannerUnit = "house-banner";
    std::string mInterstitialUnit = "house-interstitial";
    std::string mRewardedVideoUnit = "house-rewarded";
    std::string mVideoGameId = "1000001"; // the video network's 7-digit game identifier
    bool mAdsTestMode = false;

    // Our backend's title identifier (the server accepts any unless it was given one).
    std::string mBackendTitleId = "TL01";
    // Social login: the provider's graph endpoint and our application id there; social login is
    // offered only when both are set.
    std::string mSocialGraphEndpoint;
    std::string mSocialAppId;

    std::string RedirectUrl() const;
    std::string SettingsUrl() const;
    std::string AdsUrl() const;
    // The store page of a package; with the language ("&hl=en") for links people share.
    std::string StoreLink(const std::string& package, bool withLanguage) const;
};
