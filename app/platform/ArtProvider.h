#pragma once
// Pictures by name for the scene's images: "image://art/<rrggbb>/<fill>/<name>" renders
// :/art/<name>.svg (or .png) at the asked size, multiplied by the colour and cut to a radial fill
// (0..1000, clockwise from the top). A missing picture renders as nothing and is remembered.
#include <QMutex>
#include <QQuickImageProvider>

#include <QHash>
#include <QImage>

#include <set>
#include <string>

namespace platform::qt {

class ArtProvider : public QQuickImageProvider {
public:
    explicit ArtProvider(QString prefix = QStringLiteral(":/art"));
    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;

    // The same rendering without the provider machinery (tests, tools).
    QImage Render(const QString& picture, QColor tint, double fill, QSize requested);
    std::set<std::string> MissingPictures() const;
    // A picture that came from elsewhere (a download), rendered like the built-in ones from now on.
    void AddPicture(const QString& name, QImage image);

private:
    QString mPrefix;
    mutable QMutex mMutex;
    std::set<std::string> mMissing;
    QHash<QString, QImage> mAdded;
};

} // namespace platform::qt
