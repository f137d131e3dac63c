#pragma once
// Preferences in an INI file through QSettings. INI files hand back every value as text, so
// only strings and integers are stored (an integer is read back from its decimal text).
#include "platform/Prefs.h"

#include <QSettings>
#include <QString>

namespace platform::qt {

class QtPrefs : public Prefs {
public:
    explicit QtPrefs(const QString& iniPath);
    // The per-user file: $TOLLARO_PREFS when set, else the platform's config folder.
    static QString DefaultPath();

    bool HasKey(const std::string& key) const override;
    std::string GetString(const std::string& key, const std::string& fallback = "") const override;
    int GetInt(const std::string& key, int fallback = 0) const override;
    void SetString(const std::string& key, const std::string& value) override;
    void SetInt(const std::string& key, int value) override;
    void DeleteKey(const std::string& key) override;
    bool Save() override;

private:
    mutable QSettings mSettings;
};

} // namespace platform::qt
