#include "QtResources.h"

#include <QFile>

#include <algorithm>
#include <cctype>

namespace platform::qt {

QtResources::QtResources(QString prefix) : mPrefix(std::move(prefix)) {}

std::optional<std::string> QtResources::LoadText(const std::string& name) const {
    // Same rule as the file store: a name never reaches outside the folder.
    bool valid = !name.empty() && std::all_of(name.begin(), name.end(), [](unsigned char c) {
        return std::isalnum(c) || c == '_' || c == '-';
    });
    if (!valid) return std::nullopt;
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
