#pragma once
// The game's real scene in a window, as the app benchmarks drive it: each match its own seeded
// dice, the same in every run.
#include "AppShell.h"
#include "scene/Application.h"
#include "scene/Scene.h"

#include <QGuiApplication>
#include <QQuickWindow>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <memory>

// Before the QGuiApplication: offscreen with the software renderer unless told otherwise
// (QT_QPA_PLATFORM=xcb on an X display renders with OpenGL, as the game's window does).
inline void ChooseBenchRenderer() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qgetenv("QT_QPA_PLATFORM") == "offscreen" && qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND")) {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    }
}

struct BenchApp {
    QTemporaryDir dir;
    std::unique_ptr<AppShell> shell;
    std::unique_ptr<Application> game;

    // False, with the reason on stderr, when the scene does not load.
    bool Start(const char* bench, std::uint32_t seed, bool virtualTime) {
        AppShell::Options options;
        options.silent = true;
        options.prefsPath = dir.filePath("prefs.ini");
        shell = std::make_unique<AppShell>(options);
        if (!shell->Load()) {
            std::fprintf(stderr, "%s: the scene did not load:\n%s\n", bench, qPrintable(shell->Error()));
            return false;
        }
        if (virtualTime) shell->Toolkit().SetInputHooks({}, {}); // the window's clock stays out of it
        PlatformServices services = shell->Services();
        services.mQuit = {};
        auto match = std::make_shared<std::uint32_t>(seed);
        services.mMakeRandom = [match](RandomPurpose purpose) { return SeededSource((*match)++, purpose); };
        game = std::make_unique<Application>(services);
        game->Start();
        shell->View().show();
        return true;
    }
};
