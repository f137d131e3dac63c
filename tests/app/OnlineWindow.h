#pragma once
// One window of the game against a test's own server, as the online app tests drive it: the real
// scene and pages, the calls it plays and its state as each began, and screenshots of it.
#include "AppShell.h"
#include "QtHands.h"
#include "autoplay/Autoplayer.h"

#include "match/MatchState.h"
#include "online/RoomClient.h"
#include "rules/GameManager.h"
#include "scene/Scene.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

struct OnlineWindow {
    QTemporaryDir dir;
    std::unique_ptr<AppShell> shell;
    std::unique_ptr<Application> game;
    std::unique_ptr<QtHands> hands;
    std::unique_ptr<Autoplayer> person;
    // The calls this window played, and its state as each began.
    std::vector<std::string> calls;
    std::vector<Quarn::Vexil::Tollaro::MatchState> states;

    void Start(const QString& server, std::uint32_t seed) {
        AppShell::Options options;
        options.silent = true;
        options.adsEnabled = false;
        options.prefsPath = dir.filePath("prefs.ini");
        options.serverAddress = server;
        options.seed = seed;
        shell = std::make_unique<AppShell>(options);
        ASSERT_TRUE(shell->Load()) << shell->Error().toStdString();
        shell->Toolkit().SetInputHooks({}, {});
        PlatformServices services = shell->Services();
        services.mQuit = {};
        services.mPrefs->SetString("ProfileSetup", "True");
        game = std::make_unique<Application>(services);
        game->Start();
        calls.clear();
        states.clear();
        game->GetScene().Room().mOnPlay = [this](const std::string& call, const Quarn::Vexil::Tollaro::CallSender&) {
            calls.push_back(call);
            states.push_back(Game().CaptureState());
        };
        shell->View().show();
    }
    // From now on a person plays this window's own seat.
    void StartPerson(int seats = 2) {
        hands = std::make_unique<QtHands>(shell->Toolkit());
        AutoplayerSettings settings;
        settings.mSeats = seats;
        settings.mOnline = true;
        person = std::make_unique<Autoplayer>(game->GetScene(), *hands, settings);
        person->SetUp();
    }
    platform::qt::QtToolkit& Kit() { return shell->Toolkit(); }
    bool Shown(const char* path) {
        auto e = Kit().Find(path);
        return e != platform::ui::kNoElement && Kit().IsActiveInHierarchy(e);
    }
    Quarn::Vexil::Tollaro::GameManager& Game() { return game->GetScene().Game(); }
    RoomClient& Room() { return game->GetScene().Room(); }
    void Shot(const char* name) { shell->Grab().save(QStringLiteral(TOLLARO_TEST_ARTIFACTS) + "/" + name + ".png"); }
};
