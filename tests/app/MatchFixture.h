#pragma once
// The real scene and the game with scripted dice, started into a pass-and-play match and run in
// virtual time; the test presses what a person would press.
#include "AppShell.h"

#include "platform/Random.h"
#include "scene/Application.h"

#include <QElapsedTimer>
#include <QImage>
#include <QTest>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class MatchFixture : public ::testing::Test {
protected:
    // The real scene and the game on the title page. dice: the values the dice show, two per
    // roll, in order; after them the dice come from `fallbackSeed`.
    void StartApp(std::vector<int> dice, std::uint32_t fallbackSeed = 1) {
        AppShell::Options options = ShellOptions();
        options.silent = true;
        options.prefsPath = dir.filePath("prefs.ini");
        shell = std::make_unique<AppShell>(options);
        ASSERT_TRUE(shell->Load()) << shell->Error().toStdString();
        // Virtual time: the test ticks; the window's clock stays out of it.
        kit().SetInputHooks({}, {});
        PlatformServices services = shell->Services();
        services.mQuit = {};
        services.mLogSink = [this](std::string_view line) { logLines.emplace_back(line); };
        // Matches start from the title page; the first-start profile page has tests of its own.
        if (presetProfile) services.mPrefs->SetString("ProfileSetup", "True");
        services.mMakeRandom = [dice, fallbackSeed](RandomPurpose) { return std::make_unique<platform::ScriptedRandom>(dice, fallbackSeed); };
        game = std::make_unique<Application>(services);
        game->Start();
        shell->View().show();
        Run(0.1);
    }
    // Title -> pass and play -> seat count -> Play, through the opening.
    void StartMatch(std::vector<int> dice, int seats = 2) {
        StartApp(std::move(dice));
        ASSERT_TRUE(kit().Click("Title/PassAndPlayButton"));
        Run(0.2);
        kit().SetValue(kit().Find("SelectPlayer/Slider"), static_cast<float>(seats));
        ASSERT_TRUE(kit().Click("SelectPlayer/PlayButton"));
        Run(7); // the opening: squares pop in, then the countdown
        ASSERT_TRUE(Shown("BoardPage"));
        ASSERT_FALSE(Shown("BoardPage/Opening"));
    }
    // The match tests play without adverts and reach no server.
    virtual AppShell::Options ShellOptions() {
        AppShell::Options options;
        options.adsEnabled = false;
        options.serverAddress.clear();
        return options;
    }
    void TearDown() override {
        game.reset();
        shell.reset();
    }

    bool presetProfile = true;
    std::vector<std::string> logLines;
    bool Logged(const std::string& line) const {
        for (const auto& l : logLines) {
            if (l.find(line) != std::string::npos) return true;
        }
        return false;
    }
    platform::qt::QtToolkit& kit() { return shell->Toolkit(); }
    void Run(double seconds) {
        const int frames = static_cast<int>(seconds * 60);
        for (int i = 0; i < frames; ++i) {
            kit().EnterCore();
            shell->Loop().Tick(1.0 / 60);
            kit().LeaveCore();
            if (i % 3 == 0) AppShell::ProcessEvents();
        }
        AppShell::ProcessEvents();
    }
    // Game time runs on at frame pace while real time passes for the network, until `pred` holds
    // or `ms` of real time are gone.
    bool RunUntil(const std::function<bool()>& pred, int ms = 10000) {
        QElapsedTimer t;
        t.start();
        while (!pred()) {
            if (t.elapsed() > ms) return false;
            Run(0.05);
            QTest::qWait(5);
        }
        return true;
    }
    bool Shown(const std::string& path) {
        platform::ui::ElementId e = kit().Find(path);
        return e != platform::ui::kNoElement && kit().IsActiveInHierarchy(e);
    }
    bool Usable(const std::string& path) { return kit().CanClick(kit().Find(path)); }
    std::string TextOf(const std::string& path) { return kit().Text(kit().Find(path)); }
    // Tints pass through Qt's 8-bit colours.
    static bool SameColour(platform::ui::Color a, platform::ui::Color b) {
        return std::abs(a.r - b.r) < 0.01f && std::abs(a.g - b.g) < 0.01f && std::abs(a.b - b.b) < 0.01f;
    }
    void Snapshot(const char* name) {
        QImage shot = shell->Grab();
        ASSERT_FALSE(shot.isNull());
        shot.save(QStringLiteral(TOLLARO_TEST_ARTIFACTS) + "/" + name + ".png");
    }
    // One turn of the active seat as a cautious person plays it: roll, buy whatever is offered,
    // wait for the move and its notices, then Done. False when the turn never completed.
    bool PlayTurnBuying() {
        if (!kit().Click("BoardPage/RollGroup/RollButton")) return false;
        for (int i = 0; i < 60; ++i) {
            Run(0.5);
            for (const char* buy : {"BoardPage/Windows/ForSale/BuySiteButton", "BoardPage/Windows/ForSale/BuyStationButton",
                                    "BoardPage/Windows/ForSale/BuyUtilityButton"}) {
                kit().Click(buy);
            }
            if (Usable("BoardPage/DoneButton")) {
                Run(3); // the notices of the landing play out
                return kit().Click("BoardPage/DoneButton");
            }
        }
        return false;
    }
    void ExpectSceneComplete() {
        EXPECT_TRUE(kit().MissingPaths().empty()) << *kit().MissingPaths().begin();
        EXPECT_TRUE(shell->Art().MissingPictures().empty()) << *shell->Art().MissingPictures().begin();
    }

    QTemporaryDir dir;
    std::unique_ptr<AppShell> shell;
    std::unique_ptr<Application> game;
};
