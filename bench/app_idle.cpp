// bench_app_idle: the game app's CPU time while a person looks at a screen and does nothing, on
// the screens where a match waits for them: the title (for comparison), the person's bid in an
// auction and the end page of a decided match. Each screen is reached by the scripted person in
// virtual time; then the window runs as the game does (its frame driver armed, real time) and
// the process's CPU time, frame-loop ticks and timer wake-ups are counted over several windows
// of a few seconds. Prints each window and the median per screen.
//   bench_app_idle [--seconds S] [--windows N] [--seats N] [--seed S]
// Offscreen with the software renderer unless told otherwise (QT_QPA_PLATFORM=xcb on an X
// display renders with OpenGL, as the game's window does).
#include "AppShell.h"
#include "BenchApp.h"
#include "QtHands.h"
#include "autoplay/Autoplayer.h"

#include "platform/Random.h"
#include "platform/QtFrameDriver.h"
#include "rules/GameManager.h"
#include "scene/Application.h"
#include "scene/Scene.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>
#include <QQuickItem>
#include <QTest>
#include <QEventLoop>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

double CpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

struct Args {
    double seconds = 6;
    int windows = 5, seats = 2;
    std::uint32_t seed = 1;
};

Args Parse(int argc, char** argv) {
    Args a;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string k = argv[i];
        const char* v = argv[i + 1];
        if (k == "--seconds") a.seconds = std::max(1.0, std::atof(v));
        else if (k == "--windows") a.windows = std::max(1, std::atoi(v));
        else if (k == "--seats") a.seats = std::clamp(std::atoi(v), 2, 6);
        else if (k == "--seed") a.seed = static_cast<std::uint32_t>(std::strtoul(v, nullptr, 10));
    }
    return a;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    const Args args = Parse(argc, argv);
    ChooseBenchRenderer();
    QGuiApplication app(argc, argv);
    BenchApp bench;
    if (!bench.Start("bench_app_idle", args.seed, false)) return 2;
    AppShell& shell = *bench.shell;
    Application& game = *bench.game;
    auto& kit = shell.Toolkit();
    auto& driver = shell.Driver();
    const auto shown = [&](const char* path) { return kit.IsActiveInHierarchy(kit.Find(path)); };

    // Virtual time while the scripted person gets there: the window's clock and input hooks
    // stay out of it until the screen is reached.
    const auto fastForward = [&](Autoplayer& person, const std::function<bool()>& there) {
        kit.SetInputHooks({}, {});
        for (int i = 0; i < 60 * 60 * 120; ++i) {
            if (i % 6 == 0) {
                if (person.InMatch() && there()) return true;
                person.Step();
            }
            kit.EnterCore();
            shell.Loop().Tick(1.0 / 60);
            kit.LeaveCore();
            if (i % 3 == 0) AppShell::ProcessEvents();
            // A frame now and then, as on screen.
            if (i % 30 == 0) shell.Grab();
        }
        return false;
    };
    // Real time from here: the driver takes the loop as the game's window does.
    const auto idle = [&](const char* screen) {
        kit.SetInputHooks([&driver] { driver.CatchUp(); }, [&driver] { driver.Arm(); });
        driver.CatchUp();
        driver.Arm();
        QElapsedTimer settle;
        settle.start();
        const auto wait = [](int ms) {
            QEventLoop loop;
            QTimer::singleShot(ms, &loop, &QEventLoop::quit);
            loop.exec();
        };
        wait(2000);
        std::vector<double> cpu;
        for (int w = 0; w < args.windows; ++w) {
            const std::uint64_t ticks0 = driver.Ticks(), wakes0 = driver.TimerWakes();
            const double cpu0 = CpuSeconds();
            QElapsedTimer t;
            t.start();
            wait(static_cast<int>(args.seconds * 1000));
            const double wall = static_cast<double>(t.elapsed()) / 1000.0;
            cpu.push_back((CpuSeconds() - cpu0) / wall * 100.0);
            std::printf("%-10s window %d: %.1f s, CPU %.2f %% of one core, %llu frame-loop ticks, %llu timer wake-ups\n", screen, w + 1,
                        wall, cpu.back(), static_cast<unsigned long long>(driver.Ticks() - ticks0),
                        static_cast<unsigned long long>(driver.TimerWakes() - wakes0));
            std::fflush(stdout);
        }
        std::printf("%-10s median CPU %.2f %% of one core over %d windows of %.0f s\n", screen, Median(cpu), args.windows, args.seconds);
        std::fflush(stdout);
    };

    QtHands hands(kit);
    AutoplayerSettings settings;
    settings.mSingle = true;
    settings.mSeats = args.seats;
    settings.mSeed = args.seed;
    settings.mLooksAround = true; // also through the first start's profile page
    Autoplayer person(game.GetScene(), hands, settings);
    auto& g = game.GetScene().Game();
    // The person's own bid: the auction window up and its BID button usable.
    const bool bid = fastForward(person, [&] {
        return shown("BoardPage/Windows/Auction") && kit.Interactable(kit.Find("BoardPage/Windows/Auction/BidButton"));
    });
    if (bid) {
        idle("bid");
        // Then as a person bids by typing: a finger on the amount field, an amount typed, and
        // the field left with the focus while the person thinks.
        QQuickItem* field = kit.Item(kit.Find("BoardPage/Windows/Auction/BidInput"));
        if (field) {
            const QPoint centre = field->mapToScene(QPointF(field->width() / 2, field->height() / 2)).toPoint();
            QTest::mouseClick(&shell.View(), Qt::LeftButton, {}, centre);
            QTest::keyClick(&shell.View(), Qt::Key_A, Qt::ControlModifier);
            for (char c : std::string("75")) QTest::keyClick(&shell.View(), c);
            idle("bid typed");
        }
    }
    else std::printf("bid: no auction came to the person (%s)\n", person.Describe().c_str());

    // The end page: from its next turn the person owes more than it could raise, so it gives up
    // and the match is decided soon.
    const bool ended = fastForward(person, [&] {
        if (g.IsInGame() && g.GetActiveID() == 0 && g.GetPlayer(0).mMoney >= 0 && !g.GetPlayer(0).mIsBankrupt) {
            g.DeductMoney(0, g.GetPlayer(0).mMoney + 20000);
        }
        return shown("WonPage") || shown("LostPage");
    });
    if (ended) idle("end page");
    else std::printf("end page: the match was not decided (%s)\n", person.Describe().c_str());
    // Back at the title, for comparison: a screen known to cost nothing.
    kit.SetInputHooks({}, {});
    if (!kit.Click("WonPage/ContinueButton")) kit.Click("LostPage/ContinueButton");
    for (int i = 0; i < 600 && !shown("Title"); ++i) {
        kit.EnterCore();
        shell.Loop().Tick(1.0 / 60);
        kit.LeaveCore();
        if (i % 3 == 0) AppShell::ProcessEvents();
    }
    idle(shown("Title") ? "title" : "after end");
    return 0;
}
