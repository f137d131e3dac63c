#pragma once
// Text resources from the Qt resource system: name -> :/resources/name.json (or .txt).
#include "platform/Resources.h"

#include <QString>

namespace platform::qt {

class QtResources : public Resources {
public:
    explicit QtResources(QString prefix = QStringLiteral(":/resources"));
    std::optional<std::string> LoadText(const std::string& name) const override;

private:
    QString mPrefix;
};

} // namespace platform::qt
