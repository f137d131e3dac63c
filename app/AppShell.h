#pragma once
// The platform the game runs on inside the app: the window with the QML scene, the toolkit onto
// it, the frame driver, preferences, resources and audio. main() and the app tests build one and
// hand its services to the game.
#include "platform/FrameLoop.h"
#include "platform/ArtProvider.h"
#include "platform/DesktopOsBridge.h"
#include "platform/HouseAds.h"
#include "platform/QtAudio.h"
#include "platform/QtFrameDriver.h"
#include "platform/QtHttp.h"
#include "platform/QtHttpTransport.h"
#include "platform/QtPrefs.h"
#include "platform/QtResources.h"
#include "platform/QtToolkit.h"
#include "platform/QtWebSocketTransport.h"
#include "platform/CredentialStore.h"
#include "platform/net/BackendHttp.h"
#include "platform/net/NetRoomService.h"
#include "scene/Application.h"

#include <QImage>
#include <QQuickView>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <memory>

class AppShell {
public:
    struct Options {
        QString prefsPath;      // empty: the per-user file
        bool silent = false;    // no audio device at all
        QSize windowSize{540, 960};
        bool fitToScreen = false; // shrink the window to what the screen leaves room for
        QString mainQml = QStringLiteral("qrc:/qml/Main.qml");
        std::optional<std::uint32_t> seed; // fixes every match's dice and draws (checks and tests)
        // The makers' server (redirect, settings, advert list, the backend and the rooms of
        // online play); empty: none, nothing is fetched and online play finds no room.
        QString serverAddress = QStringLiteral("http://127.0.0.1:8765");
        // The address stored in the preferences ("ServerAddress"), when there is one, takes the
        // place of serverAddress (the program sets this when no address was given to it).
        bool serverFromPrefs = false;
        QString storeHost;          // the app store's web host; empty: the game's default
        QString titleId;            // our backend's title identifier; empty: the game's default
        QString socialGraph, socialAppId; // social login's settings; empty: none
        bool adsEnabled = true;     // our house adverts; off: none at all
        platform::qt::HouseAdsTiming adTiming;
        platform::OsBridge* osBridge = nullptr; // null: the desktop's (tests record instead)
        std::function<void(const char*)> mark;  // told of each start-up phase as it ends (tracing)
    };

    explicit AppShell(const Options& options);
    ~AppShell();
    AppShell(const AppShell&) = delete;
    AppShell& operator=(const AppShell&) = delete;

    // Loads the scene; false (with Error()) when the QML does not load.
    bool Load();
    const QString& Error() const { return mError; }

    PlatformServices Services();

    QQuickView& View() { return *mView; }
    platform::FrameLoop& Loop() { return mLoop; }
    platform::qt::QtToolkit& Toolkit() { return *mToolkit; }
    platform::qt::QtFrameDriver& Driver() { return *mDriver; }
    platform::qt::QtPrefs& Prefs() { return *mPrefs; }
    platform::qt::QtAudio& Audio() { return *mAudio; }
    const platform::qt::QtResources& Resources() const { return mResources; }
    platform::qt::ArtProvider& Art() { return *mArt; }
    platform::qt::QtHttp& Http() { return *mHttp; }
    platform::qt::HouseAds* Ads() { return mAds.get(); } // null while adverts are off
    // The room service of online play on the server's room socket; null without a server.
    platform::RoomService* Rooms() { return mRooms.get(); }
    const QString& ServerAddress() const { return mOptions.serverAddress; }

    // The device's back key (Escape on a desktop) goes to fn, as input.
    void SetBackHandler(std::function<void()> fn);

    // Renders the window as it is now (works offscreen too).
    QImage Grab();
    // Settles what Qt defers (deferred deletes, posted layout calls) without waiting.
    static void ProcessEvents();

private:
    void UpdateArtScale();
    void Mark(const char* what) const;

    Options mOptions;
    QString mError;
    platform::FrameLoop mLoop;
    std::unique_ptr<QQuickView> mView;
    platform::qt::ArtProvider* mArt = nullptr; // owned by the engine
    std::unique_ptr<platform::qt::QtToolkit> mToolkit;
    std::unique_ptr<platform::qt::QtFrameDriver> mDriver;
    std::unique_ptr<platform::qt::QtPrefs> mPrefs;
    std::unique_ptr<platform::FileCredentialStore> mCredentials;
    platform::qt::QtResources mResources;
    std::unique_ptr<platform::qt::QtAudio> mAudio;
    std::unique_ptr<platform::qt::QtHttp> mHttp;
    // Our backend on the makers' server (none without a server address).
    std::unique_ptr<platform::qt::QtHttpTransport> mBackendTransport;
    std::unique_ptr<platform::net::BackendHttp> mBackend;
    std::unique_ptr<platform::net::NetRoomService> mRooms;
    platform::qt::DesktopOsBridge mDesktop;
    std::unique_ptr<platform::qt::HouseAds> mAds;
    double mArtScale = 0;
    std::unique_ptr<QObject> mBackKey;
};
