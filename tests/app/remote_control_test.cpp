// The game against a real tollaro-server on loopback that serves a suspended redirect, a newer
// version and its own advert list: the redirect dialog, the update notice, the refused online
// entry, and the house banner beside (never over) the controls of the title and board pages.
// Screenshots of each land beside the test binary.
#include "LocalServer.h"
#include "MatchFixture.h"

#include "platform/sim/RecordingOsBridge.h"
#include "scene/Scene.h"
#include "ui/ScreenFlow.h"

#include <QElapsedTimer>
#include <QFile>
#include <QQuickItem>
#include <QTest>

#include <vector>

#ifdef TOLLARO_SERVER_BINARY

namespace {

using ScreenID = Quarn::Vexil::Tollaro::UI::ScreenID;

// Checks how the game reacts to what its server tells it at start-up. The fixture writes the
// server's answers to files, starts the server on them and then the app, so the tests begin with a
// redirect, a version difference and an advert list on their way. One test works through the
// dialogs and the refused online entry, the other measures the banner against the visible controls
// on three pages.
class RemoteControl : public MatchFixture {
protected:
    void SetUp() override {
        // Suspended but not forced, which is why the dialog offers a Later button and nothing is
        // launched by itself.
        Write("redirect.json", R"({"targetplaystoreid": "dravik.tollaro.zodureze", "suspended": true, "forceupdate": false,
            "message": "Tollaro has moved to a new home. Get the new app to keep your games going."})");
        Write("settings.json", R"({"GameVersion": "1.4", "GameVersion_ReSkin1": "1.1"})");
        Write("ads.json", R"({"ads": [{"kind": "banner", "title": "Served by our server", "text": "House adverts from /v1/ads.", "art": "ads/online"}]})");
        // The files have to exist by now, because the server is started with their paths, and the
        // app below needs the server's address.
        ASSERT_TRUE(mServer.Start({"--redirect-file", dir.filePath("redirect.json"), "--settings-file", dir.filePath("settings.json"), "--ads-file",
                                  dir.filePath("ads.json")})) << mServer.Error();
        StartApp({1, 2, 3, 4});
    }
    void TearDown() override {
        // The game is closed while its server is still running, and the server stops after it.
        MatchFixture::TearDown();
        mServer.Stop();
    }
    AppShell::Options ShellOptions() override {
        AppShell::Options options;
        options.serverAddress = mServer.Address();
        // The shell is given this bridge so that the links it opens are noted in mOs, where the
        // first test reads them.
        options.osBridge = &mOs;
        return options;
    }
    void Write(const char* name, const char* text) {
        // The file is closed when the function returns, so its text is complete before the server
        // starts.
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    QQuickItem* Banner() { return shell->View().rootObject()->findChild<QQuickItem*>(QStringLiteral("AdBanner")); }
    // Every control the person can see: items that take input (buttons, toggles, sliders, fields).
    void Controls(QQuickItem* item, std::vector<QQuickItem*>& out) {
        // A hidden or fully transparent item ends the walk for everything beneath it, since its
        // children cannot be seen either.
        if (!item->isVisible() || item->opacity() <= 0) return;
        // The property only has to exist; its value is not looked at, so a disabled button counts
        // as a control too.
        if (item->property("interactable").isValid()) out.push_back(item);
        for (QQuickItem* child : item->childItems()) Controls(child, out);
    }
    // The banner shows and no visible control overlaps it.
    void ExpectBannerBesideControls(const char* page) {
        SCOPED_TRACE(page);
        QQuickItem* banner = Banner();
        ASSERT_TRUE(banner && banner->isVisible());
        // Banner and controls have different parents, so both are converted to scene coordinates
        // before they are compared.
        const QRectF band = banner->mapRectToScene(QRectF(0, 0, banner->width(), banner->height()));
        ASSERT_GT(band.height(), 10);
        std::vector<QQuickItem*> controls;
        Controls(kit().Root(), controls);
        // Guards against an empty walk, with which the loop below would pass without comparing
        // anything.
        ASSERT_GE(controls.size(), 3u);
        for (QQuickItem* c : controls) {
            const QRectF r = c->mapRectToScene(QRectF(0, 0, c->width(), c->height()));
            const QRectF overlap = r.intersected(band);
            // Touching edges and rounding are allowed: a control reaching 0.3 pixels into the
            // banner passes, while one that covers 2 pixels of its height across a wider strip
            // fails.
            EXPECT_TRUE(overlap.width() < 0.5 || overlap.height() < 0.5)
                << c->objectName().toStdString() << " at " << r.x() << "," << r.y() << " " << r.width() << "x" << r.height()
                << " under the banner at y " << band.y();
        }
    }
    ScreenFlow& Flow() { return game->GetScene().Flow(); }

    LocalServer mServer;
    platform::sim::RecordingOsBridge mOs;
};

TEST_F(RemoteControl, SuspendedRedirectNewerVersionAndTheRefusedOnlineEntry) {
    // Waits for both, because the back key is tested with the dialog lying over the notice.
    ASSERT_TRUE(RunUntil([&] { return Shown("RedirectDialog") && Shown("UpdateNotice"); }))
        << "redirect " << Shown("RedirectDialog") << ", update notice " << Shown("UpdateNotice");
    EXPECT_EQ(TextOf("RedirectDialog/MessageLabel"), "Tollaro has moved to a new home. Get the new app to keep your games going.");
    EXPECT_TRUE(Shown("RedirectDialog/LaterButton"));
    EXPECT_TRUE(mOs.mLaunched.empty());
    Snapshot("remote_redirect_dialog");

    // The back key goes to the dialog; the notice beneath stays.
    shell->SetBackHandler([this] { game->GetScene().Flow().OnBack(); });
    // A real key event on the window, so the path from the keyboard to the flow is tested as well.
    QTest::keyClick(&shell->View(), Qt::Key_Escape);
    Run(0.1);
    EXPECT_FALSE(Shown("RedirectDialog"));
    EXPECT_TRUE(Shown("UpdateNotice"));
    EXPECT_EQ(Flow().CurrentScreen(), ScreenID::UpdateGame);
    Snapshot("remote_update_notice");

    ASSERT_TRUE(kit().Click("UpdateNotice/CloseButton"));
    Run(0.1);
    EXPECT_EQ(Flow().CurrentScreen(), ScreenID::Title);
    ASSERT_TRUE(kit().Click("Title/OnlineButton"));
    Run(0.1);
    EXPECT_TRUE(Shown("UpdateNotice")) << "online play is refused while the versions differ";
    EXPECT_EQ(Flow().CurrentScreen(), ScreenID::UpdateGame);
    // The refusal is shown by the notice alone, with no message on the title page.
    EXPECT_TRUE(TextOf("Title/MessageLabel").empty());
    Snapshot("remote_online_refused");
    ASSERT_TRUE(kit().Click("UpdateNotice/UpdateButton"));
    // Comparing the whole list also shows that no other link was opened earlier in the test.
    EXPECT_EQ(mOs.mOpened, std::vector<std::string>{"https://store.tollaro.example/store/apps/details?id=dravik.tollaro.city&hl=en"});
    ExpectSceneComplete();
}

TEST_F(RemoteControl, TheHouseBannerSitsBesideEveryControl) {
    // The layout is measured with the server's advert in place, since its text is what the banner
    // will be showing.
    ASSERT_TRUE(RunUntil([&] { return Banner()->property("title").toString() == "Served by our server"; }))
        << "the banner shows the server's list";
    ASSERT_TRUE(RunUntil([&] { return Shown("RedirectDialog") && Shown("UpdateNotice"); }));
    // Both dialogs must be gone before measuring, so that the controls found are those of the page
    // itself.
    ASSERT_TRUE(kit().Click("RedirectDialog/LaterButton"));
    ASSERT_TRUE(kit().Click("UpdateNotice/CloseButton"));
    Run(0.2);
    ExpectBannerBesideControls("title");
    Snapshot("remote_title_banner");

    ASSERT_TRUE(kit().Click("Title/PassAndPlayButton"));
    Run(0.2);
    ExpectBannerBesideControls("seat count");
    ASSERT_TRUE(kit().Click("SelectPlayer/PlayButton"));
    // Long enough for the match to open and the board page to appear.
    Run(7);
    ASSERT_TRUE(Shown("BoardPage"));
    ExpectBannerBesideControls("board");
    Snapshot("remote_board_banner");
}

} // namespace

#endif
