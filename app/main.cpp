// tollaro: the game window. Options for checks and measuring runs:
//   --headless-check      build the scene offscreen, play title -> seat count -> a few turns in
//                         virtual time, list every element the game asked for that the scene
//                         lacks; exit 1 when any is missing or the flow stalls
//   --screenshot FILE     save the window as PNG after start-up (or after the scripted flow)
//   --autoplay            in the window, play the scripted flow in real time
//   --think S             with --autoplay: S seconds between the scripted person's presses, as a
//                         person pauses to think (0.15)
//   --shots-every S       with --autoplay and --shots DIR: a PNG of the window every S seconds
//                         (DIR/play_0001.png, ...), for looking at a long session afterwards
//   --seats N, --turns N  the scripted flow's seat count and turns (4 and 3)
//   --single              the scripted flow plays against the computer instead of pass-and-play
//   --idle-seconds S      after start-up (or the flow), stay S seconds and report frame-loop ticks
//   --quit-after-first-frame
//   --pages A,B           show these pages instead of the title (for looking at artwork)
//   --shots DIR           with --headless-check: a PNG of each window, panel and clip the first
//                         time it is on screen (DIR/Windows_ForSale.png, ...), for reviewing art
//   --size WxH            the window's size (540x960)
//   --seed N              fix the dice and draws of every match (reproducible checks)
//   --server URL          the makers' server for the redirect, the remote settings, the advert
//                         list, the backend and the rooms of online play (without it: the stored
//                         preference "ServerAddress", else http://127.0.0.1:8765; none under
//                         --headless-check). TOLLARO_SERVER in the environment overrides both.
//   --remember-server     store the --server URL as that preference for later runs
//   --store-host URL      the app store's web host for store pages
//   --title-id ID         our backend's title identifier
//   --social-graph URL, --social-app-id ID
//                         social login's graph endpoint and our application id there (both
//                         needed; without them the social login button says it is not available)
//   --no-ads              no adverts at all
//   --online N            with --headless-check: one device of an online match against --server,
//                         in real time: a random match of N seats, its own seat played by the
//                         autoplayer for --turns turns; each call it plays is printed as
//                         "played K DIGEST CALL"
//   --return              with --online: the title's way back into the match this app was
//                         closed or killed in, instead of a new match
//   --prefs FILE, --silent, --verbose
#include "AppShell.h"
#include "QtHands.h"
#include "autoplay/Autoplayer.h"
#include "match/MatchState.h"
#include "online/RoomClient.h"
#include "rules/GameManager.h"
#include "scene/Scene.h"
#include "scene/Scene.h"
#include "ui/ScreenFlow.h"

#include <QDateTime>
#include <QDir>
#include <QPointer>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QThread>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

struct Args {
    bool headless = false, autoplay = false, single = false, quitAfterFirstFrame = false, silent = false, verbose = false;
    QString screenshot, prefs, shots;
    QStringList pages; // for looking at artwork: show these pages instead of the title
    int seats = 4, turns = 3;
    QSize size{540, 960};
    bool sizeGiven = false;
    double idleSeconds = -1;
    double think = 0.15, shotsEvery = 0;
    std::optional<std::uint32_t> seed;
    std::optional<QString> server;
    QString storeHost;
    QString titleId, socialGraph, socialAppId;
    bool noAds = false;
    bool rememberServer = false;
    int online = 0;
    bool returning = false;
};

Args Parse(int argc, char** argv) {
    Args a;
    for (int i = 1; i < argc; ++i) {
        std::string s = argv[i];
        auto next = [&]() -> const char* { return i + 1 < argc ? argv[++i] : ""; };
        if (s == "--headless-check") a.headless = true;
        else if (s == "--autoplay") a.autoplay = true;
        else if (s == "--single") a.single = true;
        else if (s == "--quit-after-first-frame") a.quitAfterFirstFrame = true;
        else if (s == "--silent") a.silent = true;
        else if (s == "--verbose") a.verbose = true;
        else if (s == "--screenshot") a.screenshot = QString::fromLocal8Bit(next());
        else if (s == "--shots") a.shots = QString::fromLocal8Bit(next());
        else if (s == "--pages") a.pages = QString::fromLocal8Bit(next()).split(',', Qt::SkipEmptyParts);
        else if (s == "--size") {
            QStringList wh = QString::fromLocal8Bit(next()).split('x');
            if (wh.size() == 2 && wh[0].toInt() > 0 && wh[1].toInt() > 0) {
                a.size = QSize(wh[0].toInt(), wh[1].toInt());
                a.sizeGiven = true;
            }
        } else if (s == "--prefs") a.prefs = QString::fromLocal8Bit(next());
        else if (s == "--seats") a.seats = std::clamp(std::atoi(next()), 2, 6);
        else if (s == "--turns") a.turns = std::max(0, std::atoi(next()));
        else if (s == "--seed") a.seed = static_cast<std::uint32_t>(std::strtoul(next(), nullptr, 10));
        else if (s == "--idle-seconds") a.idleSeconds = std::atof(next());
        else if (s == "--think") a.think = std::max(0.05, std::atof(next()));
        else if (s == "--shots-every") a.shotsEvery = std::max(0.5, std::atof(next()));
        else if (s == "--server") a.server = QString::fromLocal8Bit(next());
        else if (s == "--store-host") a.storeHost = QString::fromLocal8Bit(next());
        else if (s == "--title-id") a.titleId = QString::fromLocal8Bit(next());
        else if (s == "--social-graph") a.socialGraph = QString::fromLocal8Bit(next());
        else if (s == "--social-app-id") a.socialAppId = QString::fromLocal8Bit(next());
        else if (s == "--no-ads") a.noAds = true;
        else if (s == "--remember-server") a.rememberServer = true;
        else if (s == "--online") a.online = std::clamp(std::atoi(next()), 2, 6);
        else if (s == "--return") a.returning = true;
    }
    return a;
}

double CpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

bool HasDisplay() {
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
           !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
}

double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[static_cast<std::size_t>(std::min<double>(static_cast<double>(v.size() - 1), p * static_cast<double>(v.size())))];
}

void PrintFrameStats(platform::qt::QtFrameDriver& driver) {
    const auto& iv = driver.FrameIntervals();
    const auto& cost = driver.TickCosts();
    std::printf("frames: %zu ticked; interval ms median %.2f p95 %.2f max %.2f; tick cost ms median %.3f p95 %.3f\n",
                iv.size(), Percentile(iv, 0.5), Percentile(iv, 0.95), Percentile(iv, 1.0), Percentile(cost, 0.5),
                Percentile(cost, 0.95));
}

// Lists what the scene lacks; true when nothing is missing.
bool Report(AppShell& shell) {
    const auto& missing = shell.Toolkit().MissingPaths();
    std::printf("scene check: %zu elements found, %zu missing\n", shell.Toolkit().FoundPaths().size(), missing.size());
    for (const auto& p : missing) std::printf("  missing element: %s\n", p.c_str());
    for (const auto& p : shell.Art().MissingPictures()) std::printf("  missing picture: %s\n", p.c_str());
    for (const auto& r : shell.Audio().MissingRoles()) std::printf("  missing sound: %s\n", r.c_str());
    return missing.empty();
}

// Takes a picture of each window, panel and clip of the board page once it has been on screen for
// a moment (panels pop in from zero scale), the first time it shows.
class ShotTaker {
public:
    ShotTaker(AppShell& shell, QString dir) : mShell(shell), mDir(std::move(dir)) {
        if (mDir.isEmpty()) return;
        QDir().mkpath(mDir);
        for (const char* group : {"BoardPage/Windows", "BoardPage/Notifications", "BoardPage/CardPanels", "BoardPage/VFX"}) {
            QQuickItem* parent = mShell.Toolkit().Item(mShell.Toolkit().Find(group));
            if (!parent) continue;
            for (QQuickItem* child : parent->childItems()) {
                if (child->objectName().isEmpty()) continue;
                const QString kind = QString::fromLatin1(group).section('/', 1);
                mWatched.push_back({kind + '_' + child->objectName(), child, kind == QLatin1String("Windows")});
            }
        }
        mWatched.push_back({QStringLiteral("Preview"), mShell.Toolkit().Item(mShell.Toolkit().Find("BoardPage/Preview/CloseButton")), true});
    }
    void Tick() {
        // A window's picture waits until no notice covers it.
        const bool notice = std::any_of(mWatched.begin(), mWatched.end(), [](const Watched& w) {
            return !w.window && w.item && w.item->isVisible();
        });
        for (Watched& w : mWatched) {
            if (w.taken || !w.item) continue;
            w.shownTicks = w.item->isVisible() && !(w.window && notice) ? w.shownTicks + 1 : 0;
            if (w.shownTicks == kSettleTicks) {
                w.taken = mShell.Grab().save(mDir + '/' + w.name + ".png");
                if (w.taken) std::printf("shot %s/%s.png\n", qPrintable(mDir), qPrintable(w.name));
            }
        }
    }

    // Something is showing that has not had its picture yet (the person waits for it).
    bool Pending() const {
        return std::any_of(mWatched.begin(), mWatched.end(), [](const Watched& w) { return !w.taken && w.item && w.item->isVisible(); });
    }

private:
    static constexpr int kSettleTicks = 20;
    struct Watched {
        QString name;
        QPointer<QQuickItem> item;
        bool window = false;
        int shownTicks = 0;
        bool taken = false;
    };
    AppShell& mShell;
    QString mDir;
    std::vector<Watched> mWatched;
};

AutoplayerSettings PersonSettings(const Args& args) {
    AutoplayerSettings s;
    s.mSingle = args.single;
    s.mSeats = args.seats;
    s.mSeed = args.seed.value_or(1);
    s.mLooksAround = true; // the check visits the log, the deeds and the notices too
    return s;
}

// Its turns are played, or the match was decided before they ran out.
bool PersonFinished(const Autoplayer& person, Application& game, const Args& args) {
    return person.InMatch() && (person.Tally().mTurnsEnded >= args.turns || game.GetScene().Game().IsPostGame());
}

int RunHeadless(AppShell& shell, Application& game, const Args& args) {
    auto& kit = shell.Toolkit();
    // Virtual time here: the window's clock stays out of it.
    kit.SetInputHooks({}, {});
    QtHands hands(kit);
    Autoplayer person(game.GetScene(), hands, PersonSettings(args));
    const double dt = 1.0 / 60;
    // Ten minutes of game time, and half a minute more for every turn asked for (a whole match
    // is a few hundred turns).
    const int maxTicks = 60 * (600 + 30 * std::min(args.turns, 10000));
    int sinceAction = 0;
    bool stalled = false;
    ShotTaker shots(shell, args.shots);
    for (int i = 0; i < maxTicks; ++i) {
        if (i % 6 == 0 && !shots.Pending()) {
            if (PersonFinished(person, game, args)) break;
            sinceAction = person.Step() ? 0 : sinceAction + 6;
            if (sinceAction > 60 * 60) {
                stalled = true;
                break;
            }
        }
        kit.EnterCore();
        shell.Loop().Tick(dt);
        kit.LeaveCore();
        if (i % 3 == 0) AppShell::ProcessEvents();
        if (!args.shots.isEmpty()) shots.Tick();
    }
    AppShell::ProcessEvents();
    std::printf("headless flow: %s%s\n", person.Describe().c_str(), stalled ? " (stalled: nothing to press for a minute)" : "");
    if (!args.screenshot.isEmpty()) {
        QImage img = shell.Grab();
        std::printf("screenshot %s: %s\n", qPrintable(args.screenshot), img.save(args.screenshot) ? "saved" : "failed");
    }
    bool ok = Report(shell);
    return ok && !stalled && PersonFinished(person, game, args) ? 0 : 1;
}

// One device of an online match, in real time (the server answers in it). See --online.
int RunOnline(AppShell& shell, Application& game, const Args& args) {
    auto& kit = shell.Toolkit();
    kit.SetInputHooks({}, {});
    QtHands hands(kit);
    const auto shown = [&](const char* path) {
        const auto e = kit.Find(path);
        return e != platform::ui::kNoElement && kit.IsActiveInHierarchy(e);
    };
    std::size_t played = 0;
    game.GetScene().Room().mOnPlay = [&](const std::string& call, const Quarn::Vexil::Tollaro::CallSender&) {
        const std::string digest = Quarn::Vexil::Tollaro::DigestText(game.GetScene().Game().CaptureState().Digest());
        std::printf("played %zu %s %s\n", played++, digest.c_str(), call.c_str());
        std::fflush(stdout);
    };
    if (args.returning) {
        if (!shown("Title/ReturnButton")) {
            std::printf("the title offers no way back\n");
            return 1;
        }
        std::printf("the title offers the way back\n");
        if (!args.shots.isEmpty()) {
            QDir().mkpath(args.shots);
            AppShell::ProcessEvents();
            shell.Grab().save(args.shots + "/return_app_title.png");
        }
        kit.Click("Title/ReturnButton");
    } else {
        kit.Click("Title/OnlineButton");
        kit.SetValue(kit.Find("SelectPlayer/Slider"), static_cast<float>(args.online));
        kit.Click("SelectPlayer/PlayButton");
    }
    std::fflush(stdout);
    QElapsedTimer clock;
    clock.start();
    std::unique_ptr<Autoplayer> person;
    bool live = false;
    int result = 1;
    // Game time keeps to the wall clock, as in the window: the relay judges time-outs by its own.
    qint64 lastTick = clock.nsecsElapsed();
    while (clock.elapsed() < 300000) {
        auto& g = game.GetScene().Game();
        if (!person && shown("BoardPage")) {
            std::printf("board after %lld ms\n", static_cast<long long>(clock.elapsed()));
            AutoplayerSettings settings;
            settings.mSeats = args.online;
            settings.mOnline = true;
            settings.mSeed = args.seed.value_or(1) + (args.returning ? 1000 : 0);
            person = std::make_unique<Autoplayer>(game.GetScene(), hands, settings);
            person->SetUp();
        }
        if (person && !live && !game.GetScene().Room().IsCatchingUp() && !g.IsPreGame()) {
            live = true;
            std::printf("live after %zu calls, %lld ms\n", played, static_cast<long long>(clock.elapsed()));
        }
        if (shown("LostConnectionNotice")) {
            std::printf("the connection was lost\n");
            break;
        }
        if (live && person) person->Step();
        if (person && (person->Tally().mTurnsEnded >= args.turns || g.IsPostGame())) {
            std::printf("done after %zu calls\n", played);
            result = 0;
            break;
        }
        // Catching up, several frames of game time for each one shown.
        const qint64 now = clock.nsecsElapsed();
        for (int b = 0; b < shell.Loop().BurstFrames(); ++b) {
            kit.EnterCore();
            shell.Loop().Tick(b == 0 ? std::min(0.1, static_cast<double>(now - lastTick) / 1e9) : platform::FrameLoop::kNominalFrame);
            kit.LeaveCore();
        }
        lastTick = now;
        AppShell::ProcessEvents();
        std::fflush(stdout);
        QThread::msleep(1);
    }
    AppShell::ProcessEvents();
    if (!args.screenshot.isEmpty()) {
        QImage img = shell.Grab();
        std::printf("screenshot %s: %s\n", qPrintable(args.screenshot), img.save(args.screenshot) ? "saved" : "failed");
    }
    std::fflush(stdout);
    return result;
}

} // namespace

int main(int argc, char** argv) {
    QElapsedTimer sinceStart;
    sinceStart.start();
    Args args = Parse(argc, argv);
    if (!args.headless && !HasDisplay()) {
        std::fprintf(stderr, "tollaro: no display available (no DISPLAY or WAYLAND_DISPLAY); try --headless-check\n");
        return 3;
    }
    if (args.headless) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qgetenv("QT_QPA_PLATFORM") == "offscreen" && qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND")) {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    }
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("tollaro"));
    QGuiApplication::setOrganizationName(QStringLiteral("tollaro"));

    AppShell::Options options;
    options.silent = args.headless || args.silent;
    options.prefsPath = args.prefs;
    options.seed = args.seed;
    options.windowSize = args.size;
    options.fitToScreen = !args.headless && !args.sizeGiven;
    // A check run reaches no server unless it is told to.
    if (args.server) options.serverAddress = *args.server;
    else if (args.headless) options.serverAddress.clear();
    else options.serverFromPrefs = true;
    const QString fromEnvironment = qEnvironmentVariable("TOLLARO_SERVER");
    if (!fromEnvironment.isEmpty()) {
        options.serverAddress = fromEnvironment;
        options.serverFromPrefs = false;
    }
    options.storeHost = args.storeHost;
    options.titleId = args.titleId;
    options.socialGraph = args.socialGraph;
    options.socialAppId = args.socialAppId;
    options.adsEnabled = !args.noAds;
    const bool trace = !qEnvironmentVariableIsEmpty("TOLLARO_TRACE_STARTUP");
    auto mark = [&](const char* what) {
        if (trace) std::fprintf(stderr, "%7.1f ms  %s\n", static_cast<double>(sinceStart.nsecsElapsed()) / 1e6, what);
    };
    mark("application object");
    if (trace) options.mark = mark;
    AppShell shell(options);
    mark("shell");
    if (args.rememberServer && args.server) {
        shell.Prefs().SetString("ServerAddress", args.server->toStdString());
        if (!shell.Prefs().Save()) std::fprintf(stderr, "tollaro: the server address could not be stored\n");
    }
    if (!shell.Load()) {
        std::fprintf(stderr, "tollaro: the scene did not load:\n%s\n", qPrintable(shell.Error()));
        return 2;
    }
    PlatformServices services = shell.Services();
    if (args.verbose) {
        services.mLogSink = [](std::string_view line) { std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data()); };
        if (shell.Ads()) shell.Ads()->SetLog([](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); });
    }
    mark("scene loaded");
    Application game(services);
    mark("game made");
    game.Start();
    mark("game started");
    if (!args.pages.isEmpty()) {
        auto& kit = shell.Toolkit();
        kit.SetActive(kit.Find("Title"), false);
        for (const QString& page : args.pages) kit.SetActive(kit.Find(page.toStdString()), true);
    }
    shell.View().show();
    mark("window shown");
    if (trace) {
        std::string made;
        for (const std::string& page : shell.Toolkit().MadePages()) made += " " + page;
        std::fprintf(stderr, "pages made at start-up:%s\n", made.empty() ? " none but the title" : made.c_str());
    }
    if (args.headless && args.online > 0) return RunOnline(shell, game, args);
    if (args.headless) return RunHeadless(shell, game, args);

    auto& driver = shell.Driver();
    // The device's back key (Escape on a desktop).
    shell.SetBackHandler([&game] { game.GetScene().Flow().OnBack(); });
    // Coming back from (or going to) another app: the profile page must not stay waiting for a
    // social login that was abandoned there.
    // Hidden or suspended is the background: an online match hands the master's role on and, on
    // return, takes the time away off the turn's countdown. Inactive (focus elsewhere) is not.
    QObject::connect(&app, &QGuiApplication::applicationStateChanged, &app, [&game, &shell](Qt::ApplicationState state) {
        const bool away = state == Qt::ApplicationHidden || state == Qt::ApplicationSuspended;
        shell.Toolkit().RunAsInput([&game, away, state] {
            game.OnApplicationFocus();
            if (away) {
                game.OnApplicationPause(true);
            } else if (state == Qt::ApplicationActive) {
                game.OnApplicationPause(false);
            }
        });
    });

    driver.Arm();

    bool firstFrame = true;
    QObject::connect(&shell.View(), &QQuickWindow::frameSwapped, &app, [&] {
        if (!firstFrame) return;
        firstFrame = false;
        std::printf("first frame after %.1f ms\n", static_cast<double>(sinceStart.nsecsElapsed()) / 1e6);
        std::fflush(stdout);
        if (args.autoplay) return;
        if (!args.screenshot.isEmpty()) shell.Grab().save(args.screenshot);
        if (args.quitAfterFirstFrame || (!args.screenshot.isEmpty() && args.idleSeconds < 0)) QTimer::singleShot(0, &app, &QCoreApplication::quit);
    });

    QtHands hands(shell.Toolkit());
    Autoplayer person(game.GetScene(), hands, PersonSettings(args));
    QTimer poll;
    QTimer shotTimer;
    auto startIdle = [&] {
        if (args.idleSeconds < 0) return;
        std::uint64_t ticks0 = driver.Ticks(), wakes0 = driver.TimerWakes();
        double cpu0 = CpuSeconds();
        QTimer::singleShot(static_cast<int>(args.idleSeconds * 1000), &app, [&, ticks0, wakes0, cpu0] {
            std::printf("idle %.1f s: %llu frame-loop ticks, %llu timer wake-ups, %.1f ms CPU (all threads)\n",
                        args.idleSeconds, static_cast<unsigned long long>(driver.Ticks() - ticks0),
                        static_cast<unsigned long long>(driver.TimerWakes() - wakes0), (CpuSeconds() - cpu0) * 1000);
            if (!args.screenshot.isEmpty()) shell.Grab().save(args.screenshot);
            QCoreApplication::quit();
        });
    };
    if (args.autoplay) {
        driver.SetRecording(true);
        QObject::connect(&poll, &QTimer::timeout, &app, [&] {
            if (!PersonFinished(person, game, args)) {
                person.Step();
                return;
            }
            poll.stop();
            driver.SetRecording(false);
            std::printf("autoplay: %s\n", person.Describe().c_str());
            PrintFrameStats(driver);
            Report(shell);
            if (args.idleSeconds >= 0) {
                QTimer::singleShot(500, &app, startIdle);
            } else {
                if (!args.screenshot.isEmpty()) shell.Grab().save(args.screenshot);
                QCoreApplication::quit();
            }
        });
        poll.start(static_cast<int>(args.think * 1000));
        if (args.shotsEvery > 0 && !args.shots.isEmpty()) {
            QDir().mkpath(args.shots);
            QObject::connect(&shotTimer, &QTimer::timeout, &app, [&shell, &args, n = 0]() mutable {
                shell.Grab().save(QDir(args.shots).filePath(QString("play_%1.png").arg(++n, 4, 10, QChar('0'))));
            });
            shotTimer.start(static_cast<int>(args.shotsEvery * 1000));
        }
    } else if (args.idleSeconds >= 0) {
        // Measured from half a second after the first frame, once start-up has settled.
        QObject::connect(&shell.View(), &QQuickWindow::frameSwapped, &app, [&, started = false]() mutable {
            if (started) return;
            started = true;
            QTimer::singleShot(500, &app, startIdle);
        });
    }
    int rc = QGuiApplication::exec();
    // Closing the window mid-match holds the seat, as on a phone whose system ends the app: the
    // title offers the way back on the next start.
    game.GetScene().Room().KeepSeatOnExit();
    if (args.verbose) Report(shell);
    // Closing the game makes no page that was never shown.
    shell.Toolkit().StopMakingPages();
    return rc;
}
