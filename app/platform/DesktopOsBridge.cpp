/*
 * Carries out the bridge's requests through Qt's desktop services, letting a link through only
 * after an address check, a strict parse and a scheme check.
 */
#include "DesktopOsBridge.h"

#include "platform/WebAddress.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QUrl>

namespace platform::qt {

void DesktopOsBridge::Share(const std::string& text, const std::string&, const std::string&) {
    if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setText(QString::fromStdString(text));
}

bool DesktopOsBridge::LaunchApp(const std::string&) { return false; }

bool DesktopOsBridge::OpenUrl(const std::string& url) {
    if (!IsWebUrl(url)) return false;
    // Strict mode rejects malformed text that QUrl's default tolerant mode would try to repair.
    const QUrl parsed(QString::fromStdString(url), QUrl::StrictMode);
    if (!parsed.isValid()) return false;
    const QString scheme = parsed.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) return false;
    return QDesktopServices::openUrl(parsed);
}

} // namespace platform::qt
