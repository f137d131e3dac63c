/*
 * Sets a field's text property directly; a handle without an item is ignored.
 */
#include "QtHands.h"

#include <QQuickItem>
#include <QString>

void QtHands::Type(platform::ui::ElementId field, const std::string& text) {
    if (QQuickItem* item = mKit.Item(field)) item->setProperty("text", QString::fromStdString(text));
}
