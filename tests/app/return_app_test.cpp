// Two windows of the game in an online match over a local tollaro-server: one is a window of this
// test, the other the game as a process of its own, killed (SIGKILL) mid-match and started again.
// Its title offers the way back, it rebuilds the match from the room's log and both play on with
// the same calls and states. Screenshots of both, and of the first while the other was away,
// land beside the test binary (return_app_*.png), with the other's title offering the way back.
#include "QtHands.h"
#include "AppShell.h"
#include "LocalServer.h"
#include "OnlineWindow.h"
#include "autoplay/Autoplayer.h"

#include "match/MatchState.h"
#include "online/RoomClient.h"
#include "rules/GameManager.h"
#include "scene/Scene.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>

#ifdef TOLLARO_SERVER_BINARY

namespace {

// The game as a process: --headless-check --online prints each call it plays with its digest.
struct GameProcess {
    QProcess mProcess;
    QByteArray mPending;
    std::map<std::size_t, std::pair<std::string, std::string>> mPlayed; // k -> (digest, call)
    std::vector<std::string> mLines;                                    // the others

    // Its log (--verbose) goes to `log` beside the test binary.
    void Start(const QStringList& args, const char* log) {
        mProcess.setProcessChannelMode(QProcess::SeparateChannels);
        mProcess.setStandardErrorFile(QStringLiteral(TOLLARO_TEST_ARTIFACTS) + "/" + log);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("QT_QUICK_BACKEND", "software");
        mProcess.setProcessEnvironment(env);
        mProcess.start(TOLLARO_APP_BINARY, args);
        mProcess.waitForStarted(10000);
    }
    void Read() {
        mPending += mProcess.readAllStandardOutput();
        for (int nl = mPending.indexOf('\n'); nl >= 0; nl = mPending.indexOf('\n')) {
            const std::string line = mPending.left(nl).toStdString();
            mPending.remove(0, nl + 1);
            if (line.rfind("played ", 0) == 0) {
                const std::size_t a = line.find(' ', 7), b = line.find(' ', a + 1);
                mPlayed[std::stoul(line.substr(7, a - 7))] = {line.substr(a + 1, b - a - 1), line.substr(b + 1)};
            } else {
                mLines.push_back(line);
            }
        }
    }
    bool Said(const std::string& start) const {
        for (const std::string& l : mLines)
            if (l.rfind(start, 0) == 0) return true;
        return false;
    }
    std::string Line(const std::string& start) const {
        for (const std::string& l : mLines)
            if (l.rfind(start, 0) == 0) return l;
        return {};
    }
};

// The test's own window.
struct Window : OnlineWindow {
    void Start(const QString& server) { OnlineWindow::Start(server, 11); }
    // Game time keeps to the wall clock, as in the app: the relay judges time-outs by its own.
    void Tick() {
        const qint64 now = clock.isValid() ? clock.nsecsElapsed() : 0;
        if (!clock.isValid()) clock.start();
        Kit().EnterCore();
        for (int b = 0; b < shell->Loop().BurstFrames(); ++b)
            shell->Loop().Tick(b == 0 ? std::min(0.1, static_cast<double>(now - lastTick) / 1e9) : platform::FrameLoop::kNominalFrame);
        Kit().LeaveCore();
        lastTick = now;
    }
    QElapsedTimer clock;
    qint64 lastTick = 0;
    bool OtherAway() {
        for (const auto& m : game->GetScene().Context().mRooms->GetMembers())
            if (!m.mIsLocal && m.mSuspended) return true;
        return false;
    }
    // The window closed as a person closes it (the app ends with it).
    void Close() {
        game->GetScene().Room().KeepSeatOnExit();
        person.reset();
        hands.reset();
        game.reset();
        shell.reset();
    }
};

class ReturnAfterKill : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(mServer.Start({})) << mServer.Error();
        QFile prefs(mDir.filePath("other.ini"));
        ASSERT_TRUE(prefs.open(QIODevice::WriteOnly));
        prefs.write("[General]\nProfileSetup=True\n");
        prefs.close();
        mWindow.Start(mServer.Address());
    }
    QStringList OtherArgs(bool returning, int turns) {
        QStringList args{"--headless-check", "--verbose", "--online", "2", "--turns", QString::number(turns), "--seed", "12", "--server",
                         mServer.Address(), "--prefs", mDir.filePath("other.ini")};
        if (returning)
            args << "--return" << "--screenshot" << QStringLiteral(TOLLARO_TEST_ARTIFACTS) + "/return_app_other.png" << "--shots"
                 << QStringLiteral(TOLLARO_TEST_ARTIFACTS);
        return args;
    }
    // The window's frames in real time, the other process read, the window's person pressing
    // while `play` holds, until done or the limit.
    bool Run(GameProcess& other, const std::function<bool()>& done, double seconds, bool play = true) {
        QElapsedTimer t;
        t.start();
        for (int frame = 0; !done(); ++frame) {
            if (t.elapsed() > seconds * 1000) return false;
            if (play && mWindow.person) mWindow.person->Step();
            mWindow.Tick();
            other.Read();
            if (frame % 3 == 0) AppShell::ProcessEvents();
            QTest::qWait(1);
        }
        return true;
    }

    LocalServer mServer;
    QTemporaryDir mDir;
    Window mWindow;
};

TEST_F(ReturnAfterKill, TheKilledGameReturnsToItsMatchAndBothPlayOnInStep) {
    GameProcess first;
    first.Start(OtherArgs(false, 1000), "return_app_other_first.log");
    ASSERT_TRUE(mWindow.Kit().Click("Title/OnlineButton"));
    mWindow.Kit().SetValue(mWindow.Kit().Find("SelectPlayer/Slider"), 2);
    ASSERT_TRUE(mWindow.Kit().Click("SelectPlayer/PlayButton"));
    ASSERT_TRUE(Run(first, [&] { return mWindow.Shown("BoardPage") && first.Said("board"); }, 60)) << "the two never met";
    mWindow.StartPerson();
    ASSERT_TRUE(Run(first, [&] { return first.mPlayed.size() >= 20 && mWindow.calls.size() >= 20; }, 180)) << "the match went slowly";

    // Killed mid-match: the relay holds its seat and the window shows it away.
    first.mProcess.kill();
    first.mProcess.waitForFinished(5000);
    EXPECT_EQ(first.mProcess.exitStatus(), QProcess::CrashExit);
    first.Read();
    ASSERT_TRUE(Run(first, [&] { return mWindow.OtherAway(); }, 20)) << "the window never saw the other go";
    Run(first, [] { return false; }, 1);
    mWindow.Shot("return_app_window_while_away");

    // Started again: the title offers the way back, and the match is rebuilt from the log.
    GameProcess again;
    again.Start(OtherArgs(true, 4), "return_app_other_again.log");
    ASSERT_TRUE(Run(again, [&] { return again.Said("live after") || again.Said("the connection was lost") || again.Said("the title offers no"); }, 60));
    EXPECT_TRUE(again.Said("the title offers the way back"));
    ASSERT_TRUE(again.Said("live after")) << (again.mLines.empty() ? std::string() : again.mLines.back());
    std::printf("rebuilt: %s\n", again.Line("live after").c_str());
    ASSERT_TRUE(Run(again, [&] { return again.Said("done after") || again.mProcess.state() == QProcess::NotRunning; }, 240));
    ASSERT_TRUE(again.Said("done after")) << (again.mLines.empty() ? std::string() : again.mLines.back());
    // Nobody presses now; the window plays what is on its way and both show the same match.
    const std::size_t shown = again.mPlayed.size();
    Run(again, [&] { return mWindow.calls.size() >= shown; }, 10, false);
    mWindow.Shot("return_app_window");
    again.mProcess.waitForFinished(10000);
    again.Read();
    EXPECT_EQ(again.mProcess.exitCode(), 0);
    EXPECT_TRUE(again.Said("screenshot")) << "its screenshot";

    // The same calls, each from the same state, before the kill, through the rebuild and after it.
    ASSERT_GT(again.mPlayed.size(), first.mPlayed.size() + 4) << "it played on after catching up";
    for (const GameProcess* run : {&first, &again}) {
        for (const auto& [k, played] : run->mPlayed) {
            ASSERT_LT(k, mWindow.calls.size());
            ASSERT_EQ(played.second, mWindow.calls[k]) << "call " << k;
            ASSERT_EQ(played.first, Quarn::Vexil::Tollaro::DigestText(mWindow.states[k].Digest())) << "before call " << k << " (" << played.second << ")";
        }
    }
    EXPECT_EQ(mWindow.game->GetScene().Room().DesyncCount(), 0);
}

// The test's own window closed mid-match and opened again: the same way back.
TEST_F(ReturnAfterKill, AClosedWindowReturnsToItsMatchToo) {
    GameProcess other;
    other.Start(OtherArgs(false, 1000), "return_app_other_closed.log");
    ASSERT_TRUE(mWindow.Kit().Click("Title/OnlineButton"));
    mWindow.Kit().SetValue(mWindow.Kit().Find("SelectPlayer/Slider"), 2);
    ASSERT_TRUE(mWindow.Kit().Click("SelectPlayer/PlayButton"));
    ASSERT_TRUE(Run(other, [&] { return mWindow.Shown("BoardPage") && other.Said("board"); }, 60)) << "the two never met";
    mWindow.StartPerson();
    ASSERT_TRUE(Run(other, [&] { return mWindow.calls.size() >= 15; }, 180));
    const std::size_t closedAt = mWindow.calls.size();
    mWindow.Close();
    QElapsedTimer away;
    away.start();
    while (away.elapsed() < 1500) {
        other.Read();
        QTest::qWait(20);
    }
    mWindow.Start(mServer.Address());
    ASSERT_TRUE(mWindow.Shown("Title/ReturnButton")) << "the title offers the way back";
    ASSERT_TRUE(mWindow.Kit().Click("Title/ReturnButton"));
    ASSERT_TRUE(Run(other, [&] { return mWindow.Shown("BoardPage") && !mWindow.game->GetScene().Room().IsCatchingUp() && !mWindow.Shown("LostConnectionNotice"); }, 60, false));
    ASSERT_FALSE(mWindow.Shown("LostConnectionNotice"));
    ASSERT_GE(mWindow.calls.size(), closedAt) << "rebuilt past where it was closed";
    mWindow.StartPerson();
    ASSERT_TRUE(Run(other, [&] { return mWindow.calls.size() >= closedAt + 8 && other.mPlayed.size() >= closedAt + 8; }, 180));
    other.mProcess.kill();
    other.mProcess.waitForFinished(5000);
    other.Read();
    for (const auto& [k, played] : other.mPlayed) {
        if (k >= mWindow.calls.size()) break;
        ASSERT_EQ(played.second, mWindow.calls[k]) << "call " << k;
        ASSERT_EQ(played.first, Quarn::Vexil::Tollaro::DigestText(mWindow.states[k].Digest())) << "before call " << k;
    }
    mWindow.Shot("return_app_closed_window");
}

} // namespace

#endif
