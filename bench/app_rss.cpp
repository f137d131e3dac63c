// bench_app_rss: the game app's resident memory over whole single-player matches played one after
// another in one run, the scripted person against two computer seats, offscreen in virtual time.
// Prints the RSS at start-up and after each match (once the scene has been rebuilt for the next).
// With --long-match M: one match played for M minutes of game time (the person kept in it with a
// top-up whenever it would have to give up), the RSS, heap and scene items every five minutes.
// --release-caches 1 also asks the window to release its scene graph's caches after each sample,
// to tell what of the growth they hold.
//   bench_app_rss [--matches N] [--seats N] [--turns N] [--seed S] [--long-match MINUTES] [--release-caches 1]
#include "AppShell.h"
#include "BenchApp.h"
#include "QtHands.h"
#include "autoplay/Autoplayer.h"

#include "platform/Random.h"
#include "rules/GameManager.h"
#include "scene/Application.h"
#include "scene/Scene.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

double RssMb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
    }
    return 0;
}

// What the program's allocations hold now (RSS also counts what the allocator keeps after a free).
double HeapMb() {
    const struct mallinfo2 m = mallinfo2();
    return static_cast<double>(m.uordblks + m.hblkhd) / (1024.0 * 1024.0);
}

int CountItems(const QQuickItem* item) {
    int n = 1;
    for (const QQuickItem* c : item->childItems()) n += CountItems(c);
    return n;
}

struct Args {
    int matches = 20, seats = 3, turns = 400, longMatch = 0;
    bool releaseCaches = false;
    std::uint32_t seed = 1;
};

Args Parse(int argc, char** argv) {
    Args a;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string k = argv[i];
        const char* v = argv[i + 1];
        if (k == "--matches") a.matches = std::max(1, std::atoi(v));
        else if (k == "--seats") a.seats = std::clamp(std::atoi(v), 2, 6);
        else if (k == "--turns") a.turns = std::max(1, std::atoi(v));
        else if (k == "--seed") a.seed = static_cast<std::uint32_t>(std::strtoul(v, nullptr, 10));
        else if (k == "--long-match") a.longMatch = std::max(1, std::atoi(v));
        else if (k == "--release-caches") a.releaseCaches = std::atoi(v) != 0;
    }
    return a;
}

} // namespace

int main(int argc, char** argv) {
    const Args args = Parse(argc, argv);
    ChooseBenchRenderer();
    QGuiApplication app(argc, argv);
    BenchApp bench;
    if (!bench.Start("bench_app_rss", args.seed, true)) return 2;
    AppShell& shell = *bench.shell;
    Application& game = *bench.game;
    auto& kit = shell.Toolkit();

    auto tick = [&](int i) {
        kit.EnterCore();
        shell.Loop().Tick(1.0 / 60);
        kit.LeaveCore();
        if (i % 3 == 0) AppShell::ProcessEvents();
        // A frame now and then, so the scene graph and the pictures are built as on screen.
        if (i % 30 == 0) shell.Grab();
    };
    auto shown = [&](const char* path) { return kit.IsActiveInHierarchy(kit.Find(path)); };
    for (int i = 0; i < 30; ++i) tick(i);
    std::printf("start-up: RSS %.1f MB, heap in use %.1f MB, %d scene items\n", RssMb(), HeapMb(), CountItems(shell.View().rootObject()));
    std::fflush(stdout);

    if (args.longMatch > 0) {
        QtHands hands(kit);
        AutoplayerSettings settings;
        settings.mSingle = true;
        settings.mSeats = args.seats;
        settings.mSeed = args.seed;
        settings.mLooksAround = true;
        Autoplayer person(game.GetScene(), hands, settings);
        const int ticks = 60 * 60 * args.longMatch;
        std::vector<double> samples;
        for (int i = 0; i <= ticks; ++i) {
            if (i % 6 == 0) {
                auto& g = game.GetScene().Game();
                // Kept in the match: the person is given what it owes before it would give up, and
                // the computer seats likewise, so the one match lasts the whole time.
                if (person.InMatch() && g.IsInGame()) {
                    for (int seat = 0; seat < g.mPlayerCount; ++seat) {
                        if (g.GetPlayer(seat).mMoney < 0) g.CreditMoney(seat, 1500 - g.GetPlayer(seat).mMoney);
                    }
                }
                person.Step();
            }
            tick(i);
            if (i % (60 * 60 * 5) == 0) {
                AppShell::ProcessEvents();
                samples.push_back(RssMb());
                std::printf("minute %3d: %s, %d turns; RSS %.1f MB, heap in use %.1f MB, %d scene items\n", i / 3600,
                            game.GetScene().Game().IsInGame() ? "in the match" : "the match is over", person.Tally().mTurnsEnded,
                            samples.back(), HeapMb(), CountItems(shell.View().rootObject()));
                if (args.releaseCaches) {
                    // What of it the scene graph keeps for reuse (batches and their vertex
                    // buffers, pipelines, glyph caches): it gives them back when asked.
                    // And what it costs: the frame after the release builds them again.
                    QElapsedTimer frame;
                    frame.start();
                    shell.Grab();
                    const double plainMs = static_cast<double>(frame.nsecsElapsed()) / 1e6;
                    shell.View().releaseResources();
                    frame.restart();
                    shell.Grab();
                    const double afterMs = static_cast<double>(frame.nsecsElapsed()) / 1e6;
                    AppShell::ProcessEvents();
                    std::printf("            after the renderer's caches are released: RSS %.1f MB, heap in use %.1f MB; a grabbed frame "
                                "%.1f ms, the one after the release %.1f ms\n",
                                RssMb(), HeapMb(), plainMs, afterMs);
                    std::fflush(stdout);
                }
            }
        }
        if (samples.size() > 2) {
            std::printf("RSS from minute 5 to minute %d of the match: %+.1f MB\n", args.longMatch, samples.back() - samples[1]);
        }
        return 0;
    }

    std::vector<double> rss;
    for (int m = 0; m < args.matches; ++m) {
        QtHands hands(kit);
        AutoplayerSettings settings;
        settings.mSingle = true;
        settings.mSeats = args.seats;
        settings.mSeed = args.seed + static_cast<std::uint32_t>(m);
        settings.mLooksAround = true;
        Autoplayer person(game.GetScene(), hands, settings);
        const auto finished = [&] {
            return person.InMatch() && (person.Tally().mTurnsEnded >= args.turns || game.GetScene().Game().IsPostGame());
        };
        const int maxTicks = 60 * 60 * 60; // an hour of game time
        int i = 0;
        double peak = 0;
        for (; i < maxTicks; ++i) {
            if (i % 6 == 0) {
                if (finished()) break;
                person.Step();
            }
            tick(i);
            if (i % 600 == 0) peak = std::max(peak, RssMb());
        }
        // Leave the match as a person would, from the end page or the pause page.
        const bool decided = person.InMatch() && game.GetScene().Game().IsPostGame();
        if (!kit.Click("WonPage/ContinueButton") && !kit.Click("LostPage/ContinueButton")) {
            kit.Click("BoardPage/Options/Menu");
            for (int k = 0; k < 6; ++k) tick(k);
            kit.Click("Pause/LeaveButton");
        }
        for (int k = 0; k < 60 && !shown("Title"); ++k) tick(k);
        for (int k = 0; k < 30; ++k) tick(k);
        AppShell::ProcessEvents();
        rss.push_back(RssMb());
        std::printf("match %2d: %s, %d turns, %.0f s of game time; RSS %.1f MB (%.1f at most while playing), heap in use %.1f MB, %d scene items\n",
                    m + 1, decided ? (shown("Title") ? "decided" : "decided, not back at the title") : "left unfinished",
                    person.Tally().mTurnsEnded, i / 60.0, rss.back(), peak, HeapMb(), CountItems(shell.View().rootObject()));
        std::fflush(stdout);
    }
    if (rss.size() > 1) {
        std::printf("RSS growth from match 1 to match %zu: %+.1f MB (%.2f MB a match)\n", rss.size(), rss.back() - rss.front(),
                    (rss.back() - rss.front()) / static_cast<double>(rss.size() - 1));
    }
    return 0;
}
