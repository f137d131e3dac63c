// The game killed (SIGKILL) at several moments of a single-player match and started again:
// Continue is offered from the first turn on, and takes up the turn that was being played when
// the process died, with the money as it was then.
#include "MatchFixture.h"

#include "rules/GameManager.h"
#include "rules/Player.h"
#include "rules/SavedMatch.h"
#include "scene/Scene.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>

namespace {

class KillAndContinue : public MatchFixture {
protected:
    Quarn::Vexil::Tollaro::GameManager& Game() { return game->GetScene().Game(); }
    // The scripted single-player flow in a child process, killed once its log has shown `turns`
    // turn starts. The seats of every turn start it printed, in order.
    std::vector<int> PlayAndKill(const QString& prefs, int turns, std::uint32_t seed) {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("QT_QUICK_BACKEND", "software");
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(TOLLARO_APP_BINARY, {"--headless-check", "--single", "--seats", "3", "--turns", "400", "--seed",
                                         QString::number(seed), "--verbose", "--prefs", prefs});
        std::vector<int> seen;
        QByteArray pending;
        const QRegularExpression turn("^Turn of seat (\\d)$");
        auto read = [&] {
            pending += child.readAll();
            for (int nl = pending.indexOf('\n'); nl >= 0; nl = pending.indexOf('\n')) {
                const QString line = QString::fromUtf8(pending.left(nl)).trimmed();
                pending.remove(0, nl + 1);
                const auto m = turn.match(line);
                if (m.hasMatch()) seen.push_back(m.captured(1).toInt());
            }
        };
        while (static_cast<int>(seen.size()) < turns && child.state() != QProcess::NotRunning) {
            child.waitForReadyRead(50);
            read();
        }
        child.kill();
        child.waitForFinished(5000);
        read();
        EXPECT_EQ(child.exitStatus(), QProcess::CrashExit) << "killed in the middle of the match";
        return seen;
    }
};

TEST_F(KillAndContinue, AContinuedMatchTakesUpTheTurnItWasKilledIn) {
    using namespace Quarn::Vexil::Tollaro;
    struct Case {
        int mTurns;
        std::uint32_t mSeed;
    } cases[] = {{1, 1}, {2, 2}, {4, 3}, {9, 4}, {25, 5}};
    int shots = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE("killed after " + std::to_string(c.mTurns) + " turn starts, seed " + std::to_string(c.mSeed));
        game.reset();
        shell.reset();
        QFile::remove(dir.filePath("prefs.ini"));
        const std::vector<int> seen = PlayAndKill(dir.filePath("prefs.ini"), c.mTurns, c.mSeed);
        ASSERT_GE(static_cast<int>(seen.size()), c.mTurns);

        StartApp({}, c.mSeed);
        auto& prefs = shell->Prefs();
        ASSERT_EQ(prefs.GetInt("GameSaved", 0), 1) << "saved from the first turn on";
        const SavedMatchRead saved =
            ReadSavedMatch(prefs.GetString("SaveString"), prefs.GetString("TileData"), prefs.GetString("PawnData"), 40);
        ASSERT_TRUE(saved.mMatch) << saved.mError;
        // The turn whose start was printed last, or (killed between its save and its line) the next.
        const int active = saved.mMatch->mTurn.mActive;
        const int last = seen.back();
        EXPECT_TRUE(active == last || active == (last + 1) % 3 || active == (last + 2) % 3) << active << " after " << last;
        if (seen.size() == 1) {
            EXPECT_EQ(active, 0) << "killed in the first turn";
        }

        ASSERT_TRUE(kit().Click("Title/SinglePlayerButton"));
        Run(0.2);
        ASSERT_TRUE(Shown("NewOrContinue")) << "Continue is offered";
        ASSERT_TRUE(kit().Click("NewOrContinue/ContinueButton"));
        Run(7.2);
        ASSERT_TRUE(Shown("BoardPage"));
        EXPECT_EQ(Game().GetActiveID(), active) << "the continued match resumes at the saved turn";
        for (int seat = 0; seat < 3; ++seat) {
            const SavedSeat& s = saved.mMatch->mSeats[static_cast<std::size_t>(seat)];
            EXPECT_EQ(Game().GetPlayer(seat).mMoney, s.mMoney) << "seat " << seat;
            EXPECT_EQ(Game().GetPlayer(seat).mIsBankrupt, s.mIsBankrupt) << "seat " << seat;
        }
        if (saved.mMatch->mTurn.mRolled) {
            EXPECT_TRUE(Usable("BoardPage/DoneButton") || Shown("BoardPage/Windows/BankruptcyOrRepay") || Game().IsDoubles())
                << "the roll is not played again";
            EXPECT_FALSE(Usable("BoardPage/RollGroup/RollButton"));
        }
        if (shots++ < 2) Snapshot(("app_killed_and_continued_" + std::to_string(shots)).c_str());
        // The match goes on from there: the person gets a turn to roll (or the match ends).
        bool goesOn = false;
        for (int i = 0; i < 400 && !goesOn; ++i) {
            kit().Click("BoardPage/Windows/BankruptcyOrRepay/DeclareBankruptcyButton");
            kit().Click("BoardPage/BankruptcyConfirm/ConfirmButton");
            kit().Click("BoardPage/DoneButton");
            Run(0.25);
            goesOn = Usable("BoardPage/RollGroup/RollButton") || Game().IsPostGame();
        }
        EXPECT_TRUE(goesOn);
    }
}

} // namespace
