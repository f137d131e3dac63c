/*
 * Loads a named text from under a prefix, taking the first extension that opens, or nothing if the
 * name is refused.
 */
#include "QtResources.h"

#include <QFile>

namespace platform::qt {

QtResources::QtResources(QString prefix) : mPrefix(std::move(prefix)) {}

std::optional<std::string> QtResources::LoadText(const std::string& name) const {
    if (!IsSafeResourceName(name)) return std::nullopt; // the file store's rule
    // The order matters: with both files present, the .json one is returned.
    for (const char* ext : {".json", ".txt"}) {
        QFile file(mPrefix + "/" + QString::fromStdString(name) + ext);
        if (file.open(QIODevice::ReadOnly)) {
            QByteArray bytes = file.readAll();
            return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
        }
    }
    return std::nullopt;
}

} // namespace platform::qt
