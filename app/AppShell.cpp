/*
 * Builds the platform the game runs on in two stages, then lends it out. The constructor makes
 * what needs no scene: preferences, credentials, audio and the view with its picture provider.
 * Load() then creates the scene and, on top of it, the toolkit, frame driver, network services and
 * adverts. Services() packs pointers to these for the game, so it belongs after a successful
 * Load(), and the shell must outlive whoever holds them. Network answers and the back key enter
 * the game by one path, the toolkit's RunAsInput.
 */
#include "AppShell.h"

#include "platform/Random.h"
#include "platform/net/RoomEndpoint.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QEventLoop>
#include <QKeyEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QPointer>
#include <QTimer>

#include <cmath>
#include <cstdio>

namespace {
// Sits on the view as an event filter, so it sees key presses before the window does. Returning
// true consumes Escape or Back; everything else passes through untouched.
class BackKeyFilter : public QObject {
public:
    BackKeyFilter(platform::qt::QtToolkit& kit, std::function<void()> fn) : mKit(kit), mFn(std::move(fn)) {}
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() != QEvent::KeyPress) return false;
        int key = static_cast<QKeyEvent*>(e)->key();
        if (key != Qt::Key_Escape && key != Qt::Key_Back) return false;
        mKit.RunAsInput(mFn);
        return true;
    }

private:
    platform::qt::QtToolkit& mKit;
    std::function<void()> mFn;
};
} // namespace

AppShell::AppShell(const Options& options) : mOptions(options) {
    Mark("shell: begin");
    mPrefs = std::make_unique<platform::qt::QtPrefs>(options.prefsPath.isEmpty() ? platform::qt::QtPrefs::DefaultPath()
                                                                                 : options.prefsPath);
    {
        // Secrets beside the preferences, never in them: a folder of the user's alone.
        const QFileInfo prefs(options.prefsPath.isEmpty() ? platform::qt::QtPrefs::DefaultPath() : options.prefsPath);
        // Only the last suffix is dropped from the name: /home/u/game.ini gives
        // /home/u/game-secrets. Separate preference files in one folder thus keep separate
        // secrets, as long as their base names differ.
        mCredentials = std::make_unique<platform::FileCredentialStore>(
            (prefs.absolutePath() + "/" + prefs.completeBaseName() + "-secrets").toStdString());
    }
    Mark("shell: prefs");
    // The stored address overwrites the copy in mOptions, which Load(), Services() and
    // ServerAddress() all read later. An empty or absent preference leaves the given address
    // standing.
    if (options.serverFromPrefs) {
        const std::string stored = mPrefs->GetString("ServerAddress");
        if (!stored.empty()) mOptions.serverAddress = QString::fromStdString(stored);
    }
    mAudio = std::make_unique<platform::qt::QtAudio>(options.silent);
    Mark("shell: audio");
    mView = std::make_unique<QQuickView>();
    mView->setTitle(QStringLiteral("Tollaro"));
    mView->setColor(QColor("#0b1a28"));
    mView->setResizeMode(QQuickView::SizeRootObjectToView);
    QSize size = options.windowSize;
    if (QScreen* screen = options.fitToScreen ? QGuiApplication::primaryScreen() : nullptr) {
        // Portrait, and never taller than the screen leaves room for.
        int room = static_cast<int>(screen->availableGeometry().height() * 0.92);
        // Keeps the aspect ratio in whole numbers, multiplying before dividing: 540x960 with 900
        // available gives room 828 and width 828 * 540 / 960 = 465. At a room of 200 or less the
        // size is left as asked.
        if (room > 200 && size.height() > room) size = QSize(room * size.width() / size.height(), room);
    }
    mView->resize(size);
    mArt = new platform::qt::ArtProvider();
    mView->engine()->addImageProvider(QStringLiteral("art"), mArt);
    // Defined before the scene loads, so that QML can already read it; the UpdateArtScale() call
    // at the end of Load() sets the real value.
    mView->engine()->rootContext()->setContextProperty(QStringLiteral("artScale"), 0.5);
    Mark("shell: view");
}

void AppShell::Mark(const char* what) const {
    if (mOptions.mark) mOptions.mark(what);
}

AppShell::~AppShell() {
    // The game's handles go before the scene they point into.
    if (mBackKey) mView->removeEventFilter(mBackKey.get());
    mBackKey.reset();
    mAds.reset();
    mRooms.reset();
    // The backend holds a reference to its transport, so it goes first; likewise the adverts above
    // go before mHttp.
    mBackend.reset();
    mBackendTransport.reset();
    mHttp.reset();
    mDriver.reset();
    mToolkit.reset();
    mView.reset();
}

// When this returns false, either at the QML or at the SceneRoot lookup, the toolkit, driver and
// HTTP client are still null, so Toolkit(), Driver() and Http() must not be called.
bool AppShell::Load() {
    mView->setSource(QUrl(mOptions.mainQml));
    Mark("load: scene created");
    if (mView->status() != QQuickView::Ready) {
        QStringList lines;
        for (const auto& e : mView->errors()) lines << e.toString();
        mError = lines.join('\n');
        return false;
    }
    // findChild looks only below the root object, so SceneRoot has to be a descendant, not the
    // root itself.
    QQuickItem* root = mView->rootObject() ? mView->rootObject()->findChild<QQuickItem*>(QStringLiteral("SceneRoot")) : nullptr;
    if (!root) {
        mError = QStringLiteral("the scene has no item named SceneRoot");
        return false;
    }
    mToolkit = std::make_unique<platform::qt::QtToolkit>(*mView->engine(), root, QStringLiteral("qrc:/qml/templates"));
    mDriver = std::make_unique<platform::qt::QtFrameDriver>(mLoop, mView.get(), mToolkit.get());
    // Answers from the network reach the game as input does, so a sleeping frame driver wakes.
    auto deliver = [this](const std::function<void()>& fn) { mToolkit->RunAsInput(fn); };
    Mark("load: toolkit");
    mHttp = std::make_unique<platform::qt::QtHttp>(mArt, deliver);
    Mark("load: http");
    if (!mOptions.serverAddress.isEmpty()) {
        mBackendTransport = std::make_unique<platform::qt::QtHttpTransport>(deliver);
        mBackend = std::make_unique<platform::net::BackendHttp>(mLoop, *mBackendTransport, mOptions.serverAddress.toStdString());
        // The rooms are on the same server, on its room socket.
        const platform::net::RoomEndpointResult where = platform::net::RoomEndpointOf(mOptions.serverAddress.toStdString());
        if (where.mEndpoint) {
            // The empty function carries no data; the call is made for the wake-up that comes with
            // input.
            auto socket = std::make_unique<platform::qt::QtWebSocketTransport>([this] { mToolkit->RunAsInput([] {}); });
            mRooms = std::make_unique<platform::net::NetRoomService>(std::move(socket), *where.mEndpoint);
        } else {
            std::fprintf(stderr, "tollaro: online play finds no room: %s\n", where.mError.c_str());
        }
    }
    if (mOptions.adsEnabled) {
        // Searched from the view's root rather than SceneRoot, so the advert items may lie outside
        // the game's scaled area.
        QQuickItem* stage = mView->rootObject();
        ServiceSettings where;
        where.mServerAddress = mOptions.serverAddress.toStdString();
        mAds = std::make_unique<platform::qt::HouseAds>(stage->findChild<QQuickItem*>(QStringLiteral("AdBanner")),
                                                        stage->findChild<QQuickItem*>(QStringLiteral("AdPage")), *mHttp,
                                                        mOptions.osBridge ? *mOptions.osBridge : mDesktop, where.AdsUrl(), deliver,
                                                        mOptions.adTiming);
    }
    Mark("load: backend, ads");
    // Both connections use root as their context, so they end when that item is deleted.
    QObject::connect(root, &QQuickItem::scaleChanged, root, [this] { UpdateArtScale(); });
    QObject::connect(mView.get(), &QWindow::screenChanged, root, [this] { UpdateArtScale(); });
    UpdateArtScale();
    return true;
}

void AppShell::UpdateArtScale() {
    QQuickItem* root = mToolkit ? mToolkit->Root() : nullptr;
    if (!root) return;
    // Rounded up to the next quarter: scale 0.55 on a screen with pixel ratio 2 is 1.1, which
    // becomes 1.25. Rounding up means pictures are shrunk rather than stretched, up to the limit
    // of 4.
    double s = root->scale() * mView->effectiveDevicePixelRatio();
    // Pictures are rendered for the shown size; steps keep a window resize from re-rendering
    // every picture on every pixel.
    s = std::clamp(std::ceil(s * 4) / 4, 0.25, 4.0);
    // Exact comparison works because quarters have exact binary values. mArtScale starts at 0,
    // below the minimum of 0.25, so the first call gets through.
    if (s == mArtScale) return;
    mArtScale = s;
    mView->engine()->rootContext()->setContextProperty(QStringLiteral("artScale"), s);
}

PlatformServices AppShell::Services() {
    PlatformServices s;
    s.mLoop = &mLoop;
    s.mToolkit = mToolkit.get();
    s.mResources = &mResources;
    s.mPrefs = mPrefs.get();
    s.mAudio = mAudio.get();
    // A fixed seed is used again on every call, with the purpose as the only difference; without
    // one, each call asks the clock anew.
    s.mMakeRandom = [seed = mOptions.seed](RandomPurpose purpose) {
        return SeededSource(seed ? *seed : platform::MtRandom::ClockSeed(), purpose);
    };
    s.mHttp = mHttp.get();
    s.mBackend = mBackend.get();
    s.mRooms = mRooms.get();
    s.mCredentials = mCredentials.get();
    s.mOsBridge = mOptions.osBridge ? mOptions.osBridge : &mDesktop;
    s.mAds = mAds.get();
    s.mServiceSettings.mServerAddress = mOptions.serverAddress.toStdString();
    if (!mOptions.storeHost.isEmpty()) s.mServiceSettings.mStoreHost = mOptions.storeHost.toStdString();
    if (!mOptions.titleId.isEmpty()) s.mServiceSettings.mBackendTitleId = mOptions.titleId.toStdString();
    s.mServiceSettings.mSocialGraphEndpoint = mOptions.socialGraph.toStdString();
    s.mServiceSettings.mSocialAppId = mOptions.socialAppId.toStdString();
    // Queued, so the quit runs from the event loop after the game code that asked for it has
    // returned.
    s.mQuit = [] { QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection); };
    // The scene graph keeps what it drew the last match with (vertex buffers of its batches,
    // pipelines); once the old items are deleted, that goes too, or every match adds to it.
    s.mSceneDiscarded = [view = QPointer<QQuickView>(mView.get())] {
        // Waits for a later pass of the event loop, so the caller finishes first. The view may be
        // gone by then, hence the QPointer and the check inside.
        QTimer::singleShot(0, view, [view] {
            if (!view) return;
            view->releaseResources();
            view->engine()->collectGarbage();
        });
    };
    return s;
}

// Replaces any earlier handler. An empty fn just removes it, and so does a call before Load(), as
// there is no toolkit to run the handler.
void AppShell::SetBackHandler(std::function<void()> fn) {
    if (mBackKey) mView->removeEventFilter(mBackKey.get());
    mBackKey.reset();
    if (!fn || !mToolkit) return;
    mBackKey = std::make_unique<BackKeyFilter>(*mToolkit, std::move(fn));
    mView->installEventFilter(mBackKey.get());
}

QImage AppShell::Grab() { return mView->grabWindow(); }

void AppShell::ProcessEvents() {
    // processEvents() alone leaves deleteLater() objects waiting when no event loop is running, as
    // in the headless runs, so they are sent explicitly.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}
