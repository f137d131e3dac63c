// The remote redirect: the decisions of its document, the dialog and the back key, and
// documents that are bad or never come.
#include "ServicesFixture.h"

using ScreenID = Quarn::Vexil::Tollaro::UI::ScreenID;

namespace {

// Runs the whole app against a fake network and a fake system, and checks what a redirect document
// makes of the start. A test scripts the reply first, then starts the app and lets time pass; the
// app fetches the document, and the answer leads to nothing, to a dialog or to a launch of the
// target app. The network fake and its request counts outlive the app, so a test can begin a
// second run by dropping the app and starting it again.
const char* kTarget = "dravik.tollaro.zodureze";

class Redirect : public ServicesFixture {
protected:
    // The reply has to be in place before the app starts, because the request goes out during
    // start-up; the half second gives the answer time to arrive and be acted on.
    void StartWith(const std::string& document) {
        mHttp.ReplyText(mServiceSettings.RedirectUrl(), document);
        StartApp();
        Tick(0.5);
    }
    // The target is pasted in without escaping, so it must hold no quote or backslash. The message
    // is fixed, and DecisionsTable compares the dialog's label with it.
    static std::string Doc(bool suspended, const std::string& target, bool forceUpdate) {
        return std::string("{\"targetplaystoreid\": \"") + target + "\", \"suspended\": " + (suspended ? "true" : "false") +
               ", \"forceupdate\": " + (forceUpdate ? "true" : "false") + ", \"message\": \"Tollaro moved house.\"}";
    }
    bool DialogShown() { return Shown("RedirectDialog"); }
};

TEST_F(Redirect, DecisionsTable) {
    // With a target in a suspended document, the forced flag picks the path: unforced gives a
    // dialog that can be put off; forced launches the app if it is installed and otherwise gives a
    // dialog with the download button alone. Unless the document is suspended, the forced flag has
    // no effect.
    struct Row {
        bool mSuspended;
        const char* mTarget;
        bool mForceUpdate;
        bool mInstalled;
        bool mDialog;   // the dialog shows
        bool mLater;    // with its later button
        bool mLaunched; // the target app was started
        bool mBackCloses;
    } rows[] = {
        {false, kTarget, false, false, false, false, false, false},
        {false, kTarget, true, true, false, false, false, false},
        {false, "", true, false, false, false, false, false},
        {true, "", false, false, false, false, false, false},
        {true, "", true, true, false, false, false, false},
        {true, kTarget, false, false, true, true, false, true},
        // Launching is tried only under a forced update: installed or not, the player chooses.
        {true, kTarget, false, true, true, true, false, true},
        {true, kTarget, true, true, false, false, true, false},
        {true, kTarget, true, false, true, false, false, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(Doc(r.mSuspended, r.mTarget, r.mForceUpdate) + (r.mInstalled ? " installed" : " not installed"));
        mApp.reset();
        mOs = {};
        mLog.clear();
        // Added only after the system fake is reset, which would wipe it, and before the start,
        // when the app decides whether to launch.
        if (r.mInstalled) mOs.mInstalled.insert(kTarget);
        StartWith(Doc(r.mSuspended, r.mTarget, r.mForceUpdate));
        EXPECT_EQ(DialogShown(), r.mDialog);
        EXPECT_EQ(RedirectSystem().mShowingRedirectDilaog, r.mDialog);
        EXPECT_EQ(Shown("RedirectDialog/LaterButton"), r.mLater);
        EXPECT_EQ(Shown("RedirectDialog/DownloadButton"), r.mDialog);
        // Comparing the whole list also catches a second launch.
        EXPECT_EQ(mOs.mLaunched, r.mLaunched ? std::vector<std::string>{kTarget} : std::vector<std::string>{});
        EXPECT_TRUE(Logged(std::string("suspended ") + (r.mSuspended ? "True" : "False")));
        if (r.mDialog) {
            EXPECT_EQ(mKit.Text(mKit.Find("RedirectDialog/MessageLabel")), "Tollaro moved house.");
            // The back key goes to the dialog alone: the title stays, no quit dialog opens.
            Back();
            // Without a later button the dialog swallows the key and stays.
            EXPECT_EQ(DialogShown(), !r.mBackCloses);
            EXPECT_EQ(Flow().CurrentScreen(), ScreenID::Title);
            EXPECT_FALSE(Shown("QuitDialog"));
            Back();
            EXPECT_EQ(Shown("QuitDialog"), r.mBackCloses) << "once the dialog is gone the key reaches the page";
        }
        // Opening the store takes a click on the download button; neither showing the dialog nor
        // the back key does it.
        EXPECT_TRUE(mOs.mOpened.empty());
    }
}

TEST_F(Redirect, ButtonsCloseTheDialogAndTheDownloadOpensTheStorePage) {
    StartWith(Doc(true, kTarget, false));
    ASSERT_TRUE(mKit.Click("RedirectDialog/LaterButton"));
    EXPECT_FALSE(DialogShown());
    EXPECT_FALSE(RedirectSystem().mShowingRedirectDilaog);
    EXPECT_TRUE(mOs.mOpened.empty());

    // The system fake is kept here, so the single address expected below also covers the first
    // run.
    mApp.reset();
    StartWith(Doc(true, kTarget, true));
    ASSERT_TRUE(DialogShown());
    EXPECT_FALSE(mKit.Click("RedirectDialog/LaterButton")) << "a forced update has no later";
    ASSERT_TRUE(mKit.Click("RedirectDialog/DownloadButton"));
    EXPECT_FALSE(DialogShown());
    EXPECT_EQ(mOs.mOpened, std::vector<std::string>{"https://store.tollaro.example/store/apps/details?id=dravik.tollaro.zodureze"});
}

TEST_F(Redirect, FetchedOncePerRunAcrossSceneRebuilds) {
    StartWith(Doc(true, kTarget, false));
    ASSERT_TRUE(DialogShown());
    ASSERT_TRUE(mKit.Click("RedirectDialog/LaterButton"));
    PlayAndLeave();
    Tick(1);
    EXPECT_EQ(mHttp.RequestsFor(mServiceSettings.RedirectUrl()), 1);
    EXPECT_FALSE(DialogShown()) << "a dismissed message does not come back in the same run";

    // A failed download is not retried until the next run either.
    mApp.reset();
    mHttp.ReplyError(mServiceSettings.RedirectUrl(), "HTTP 503", 503);
    StartApp();
    Tick(0.5);
    EXPECT_TRUE(Logged("www error HTTP 503"));
    PlayAndLeave();
    Tick(1);
    // The count runs on across both apps: one request from the first run and one from the failed
    // one.
    EXPECT_EQ(mHttp.RequestsFor(mServiceSettings.RedirectUrl()), 2);
}

TEST_F(Redirect, LoadingIndicatorShowsOnlyWhileWaiting) {
    // The answer comes after 2 s: at 0.5 s the app is still waiting, at 2.5 s it is done.
    mHttp.SetDelay(2);
    mHttp.ReplyText(mServiceSettings.RedirectUrl(), Doc(false, kTarget, false));
    StartApp();
    Tick(0.5);
    EXPECT_TRUE(Shown("RedirectLoading"));
    EXPECT_TRUE(mKit.CanClick(mKit.Find("Title/PassAndPlayButton"))) << "the game does not wait for the document";
    Tick(2);
    EXPECT_FALSE(Shown("RedirectLoading"));
    EXPECT_TRUE(RedirectSystem().mDownloadedConfig);
}

TEST_F(Redirect, BadOrMissingDocumentsShowNothingAndTheGameGoesOn) {
    struct Case {
        const char* mName;
        std::function<void(platform::sim::FakeHttp&, const std::string& url)> mScript;
        const char* mLogged;
    } cases[] = {
        {"not JSON", [](auto& h, auto& u) { h.ReplyText(u, "<html>suspended</html>"); }, "redirect document refused: not JSON"},
        {"an array", [](auto& h, auto& u) { h.ReplyText(u, "[true]"); }, "refused: not a JSON object"},
        {"a text for a flag", [](auto& h, auto& u) { h.ReplyText(u, R"({"suspended": "true", "targetplaystoreid": "a.b"})"); },
         "\"suspended\" is not a boolean"},
        {"a number for the target", [](auto& h, auto& u) { h.ReplyText(u, R"({"suspended": true, "targetplaystoreid": 7})"); },
         "\"targetplaystoreid\" is not a string"},
        {"no package name", [](auto& h, auto& u) { h.ReplyText(u, R"({"suspended": true, "targetplaystoreid": "javascript:void"})"); },
         "is not a package name"},
        {"huge", [](auto& h, auto& u) { h.ReplyText(u, "{\"suspended\": true, \"message\": \"" + std::string(70000, 'x') + "\"}"); },
         "www error larger than 65536 bytes"},
        {"server error", [](auto& h, auto& u) { h.ReplyText(u, "oops", 500); }, "www error HTTP 500"},
        {"never answers", [](auto& h, auto& u) { h.ReplyNever(u); }, "www error no answer within 10 s"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mName);
        mApp.reset();
        mLog.clear();
        c.mScript(mHttp, mServiceSettings.RedirectUrl());
        StartApp();
        // Long enough to pass the 10 s limit that ends the wait for a server that never answers.
        Tick(13);
        EXPECT_TRUE(Logged(c.mLogged));
        EXPECT_FALSE(Shown("RedirectDialog"));
        EXPECT_FALSE(Shown("RedirectLoading"));
        EXPECT_FALSE(RedirectSystem().mShowingRedirectDilaog);
        EXPECT_TRUE(mOs.mLaunched.empty());
        EXPECT_TRUE(mOs.mOpened.empty());
        Back();
        EXPECT_TRUE(Shown("QuitDialog")) << "the back key reaches the page";
        // The second press closes the quit dialog, so that the title button can be clicked.
        Back();
        EXPECT_TRUE(mKit.Click("Title/PassAndPlayButton"));
    }
}

TEST_F(Redirect, NoNetworkNoRequest) {
    mHttp.SetReachable(false);
    // A document that would open the dialog is ready, so the missing dialog confirms that nothing
    // was fetched.
    mHttp.ReplyText(mServiceSettings.RedirectUrl(), Doc(true, kTarget, false));
    StartApp();
    Tick(1);
    EXPECT_EQ(mHttp.RequestsFor(mServiceSettings.RedirectUrl()), 0);
    EXPECT_FALSE(Shown("RedirectDialog"));
    EXPECT_FALSE(RedirectSystem().mDownloadedConfig);
}

TEST_F(Redirect, AStoreHostThatIsNoWebAddressOpensNothing) {
    // The dialog still opens, since the host matters only once the download button asks for the
    // page; the system fake then records a refusal instead of an opened address.
    mServiceSettings.mStoreHost = "intent://store";
    StartWith(Doc(true, kTarget, false));
    ASSERT_TRUE(mKit.Click("RedirectDialog/DownloadButton"));
    EXPECT_TRUE(mOs.mOpened.empty());
    EXPECT_EQ(mOs.mRefused.size(), 1u);
    EXPECT_TRUE(Logged("store page not opened"));
}

} // namespace
