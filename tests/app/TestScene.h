/*
 * Loads the test QML into a view, finds the item named SceneRoot beneath its root object and
 * builds the toolkit on it.
 */
#pragma once
// The small test scene (qml/TestScene.qml) in a view, with the toolkit onto it.
#include "platform/QtToolkit.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>

#include <gtest/gtest.h>

#include <memory>

struct TestScene {
    TestScene() {
        view.setSource(QUrl(QStringLiteral("qrc:/test/TestScene.qml")));
        root = view.rootObject() ? view.rootObject()->findChild<QQuickItem*>(QStringLiteral("SceneRoot")) : nullptr;
        if (root) kit = std::make_unique<platform::qt::QtToolkit>(*view.engine(), root, QStringLiteral("qrc:/test/templates"));
    }
    // Needs a built kit: it stays null when the QML or SceneRoot is not found.
    QQuickItem* Item(const char* path) { return kit->Item(kit->Find(path)); }

    QQuickView view;
    QQuickItem* root = nullptr;
    std::unique_ptr<platform::qt::QtToolkit> kit;
};
