/*
 * Keeps the core's preferences in one INI file. Keys pass through Key() on the way in and out, so
 * a reader and a writer agree on the stored name; Save writes pending changes out and reports
 * failure.
 */
#include "QtPrefs.h"

#include <QDir>
#include <QStandardPaths>

namespace platform::qt {

namespace {
// INI keys treat '/' and '\\' as groups; keep the core's keys flat.
QString Key(const std::string& key) {
    // "audio/volume" is stored as "audio_volume".
    QString k = QString::fromStdString(key);
    k.replace('/', '_').replace('\\', '_');
    return k;
}
} // namespace

QtPrefs::QtPrefs(const QString& iniPath) : mSettings(iniPath, QSettings::IniFormat) {}

QString QtPrefs::DefaultPath() {
    QString env = qEnvironmentVariable("TOLLARO_PREFS");
    if (!env.isEmpty()) return env;
    QString dir = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    // Qt returns an empty path when it can't determine the folder.
    if (dir.isEmpty()) dir = QDir::homePath() + "/.config/tollaro";
    return dir + "/tollaro.ini";
}

bool QtPrefs::HasKey(const std::string& key) const { return mSettings.contains(Key(key)); }

std::string QtPrefs::GetString(const std::string& key, const std::string& fallback) const {
    QVariant v = mSettings.value(Key(key));
    return v.isValid() ? v.toString().toStdString() : fallback;
}

int QtPrefs::GetInt(const std::string& key, int fallback) const {
    QVariant v = mSettings.value(Key(key));
    if (!v.isValid()) return fallback;
    bool ok = false;
    // " 42 " reads as 42; "4x" or a number too large for int gives the fallback.
    int i = v.toString().trimmed().toInt(&ok);
    return ok ? i : fallback;
}

void QtPrefs::SetString(const std::string& key, const std::string& value) {
    mSettings.setValue(Key(key), QString::fromStdString(value));
}

void QtPrefs::SetInt(const std::string& key, int value) { mSettings.setValue(Key(key), QString::number(value)); }

void QtPrefs::DeleteKey(const std::string& key) { mSettings.remove(Key(key)); }

bool QtPrefs::Save() {
    // sync also takes in changes other processes made to the file.
    mSettings.sync();
    return mSettings.status() == QSettings::NoError;
}

} // namespace platform::qt
