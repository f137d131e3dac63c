// The yardstick for the game's start-up: the smallest Qt Quick window (one rectangle, one text),
// timed the same way as tollaro --quit-after-first-frame.
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickView>
#include <QTimer>

#include <cstdio>

int main(int argc, char** argv) {
    QElapsedTimer sinceStart;
    sinceStart.start();
    QGuiApplication app(argc, argv);
    QQuickView view;
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.resize(540, 960);
    view.setSource(QUrl(QStringLiteral("qrc:/minimal/Minimal.qml")));
    bool first = true;
    QObject::connect(&view, &QQuickWindow::frameSwapped, &app, [&] {
        if (!first) return;
        first = false;
        std::printf("first frame after %.1f ms\n", static_cast<double>(sinceStart.nsecsElapsed()) / 1e6);
        std::fflush(stdout);
        QTimer::singleShot(0, &app, &QCoreApplication::quit);
    });
    view.show();
    return QGuiApplication::exec();
}
