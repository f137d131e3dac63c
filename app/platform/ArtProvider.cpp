/*
 * Turns a picture name into a finished image: it looks among the pictures added at run time, then
 * for an SVG, then for a PNG under the prefix, scales what it finds, tints it and cuts it to a
 * radial fill. Image requests arrive as one id string, which is split into colour, fill and name
 * before the shared rendering starts. The mutex guards the added pictures and the set of missing
 * names, since rendering may run on another thread than the callers.
 */
#include "ArtProvider.h"

#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>

#include <algorithm>
#include <cmath>

namespace platform::qt {

namespace {
constexpr int kMaxSide = 2048;

// The name becomes part of a file path, so dots and colons are refused along with "..", while
// slashes stay allowed for subfolders such as "ui/logo". Added pictures are looked up by key and
// skip this check.
bool SafeName(const QString& name) {
    if (name.isEmpty() || name.contains("..")) return false;
    return std::all_of(name.begin(), name.end(), [](QChar c) { return c.isLetterOrNumber() || c == '_' || c == '-' || c == '/'; });
}

// Works in place on 32-bit premultiplied pixels, the format Render prepares. A channel of 200
// under a tint of 128 becomes 200 * 128 / 255 = 100; alpha is kept, and a white tint would change
// nothing, so it returns early.
void Multiply(QImage& img, QColor tint) {
    if (tint.rgb() == qRgb(255, 255, 255)) return;
    const int r = tint.red(), g = tint.green(), b = tint.blue();
    for (int y = 0; y < img.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            QRgb p = line[x]; // premultiplied: multiplying each channel keeps it so
            line[x] = qRgba(qRed(p) * r / 255, qGreen(p) * g / 255, qBlue(p) * b / 255, qAlpha(p));
        }
    }
}

void CutRadial(QImage& img, double fill) {
    if (fill >= 1.0) return;
    // DestinationIn keeps what the source covers, so the source must cover the whole picture:
    // a mask that is opaque inside the pie and clear outside it.
    QImage mask(img.size(), QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    {
        // The inner block ends this painter before the mask is drawn onto the picture.
        QPainter m(&mask);
        m.setRenderHint(QPainter::Antialiasing);
        QPainterPath pie;
        // Three times the picture's size and centred on it, so the arc lies beyond the corners and
        // only the pie's straight edges cut the picture. A fill of 0.25 sweeps 90 degrees and
        // keeps the upper right quarter; 0 leaves the mask clear and erases everything.
        QRectF box(-img.width(), -img.height(), img.width() * 3.0, img.height() * 3.0);
        pie.moveTo(QPointF(img.width() / 2.0, img.height() / 2.0));
        // From twelve o'clock, clockwise (Qt angles run counter-clockwise from three o'clock).
        pie.arcTo(box, 90.0, -360.0 * std::max(0.0, fill));
        pie.closeSubpath();
        m.fillPath(pie, Qt::black);
    }
    QPainter p(&img);
    p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    p.drawImage(0, 0, mask);
}
} // namespace

ArtProvider::ArtProvider(QString prefix) : QQuickImageProvider(QQuickImageProvider::Image), mPrefix(std::move(prefix)) {}

std::set<std::string> ArtProvider::MissingPictures() const {
    QMutexLocker lock(&mMutex);
    return mMissing;
}

void ArtProvider::AddPicture(const QString& name, QImage image) {
    QMutexLocker lock(&mMutex);
    // Converted once here because Multiply reads raw 32-bit premultiplied pixels. Adding a name
    // again replaces its earlier picture.
    mAdded.insert(name, image.convertToFormat(QImage::Format_ARGB32_Premultiplied));
}

QImage ArtProvider::Render(const QString& picture, QColor tint, double fill, QSize requested) {
    QImage img;
    {
        // Images render on the scene graph's thread too.
        QMutexLocker lock(&mMutex);
        auto it = mAdded.constFind(picture);
        if (it != mAdded.constEnd()) {
            // Both sides must be positive to scale; otherwise the picture keeps its own size. A
            // 200x100 picture asked for at 50x50 comes out as 50x25.
            const bool scale = requested.isValid() && requested.width() > 0 && requested.height() > 0;
            img = scale ? it->scaled(it->size().scaled(requested, Qt::KeepAspectRatio).boundedTo(QSize(kMaxSide, kMaxSide)),
                                     Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                        : it->copy();
        }
    }
    const QString svg = mPrefix + "/" + picture + ".svg";
    const QString png = mPrefix + "/" + picture + ".png";
    if (img.isNull() && SafeName(picture) && QFile::exists(svg)) {
        QSvgRenderer renderer(svg);
        QSize natural = renderer.defaultSize().isValid() ? renderer.defaultSize() : QSize(128, 128);
        QSize out = requested.isValid() && requested.width() > 0 && requested.height() > 0
                        ? natural.scaled(requested, Qt::KeepAspectRatio)
                        : natural;
        // A very flat drawing can round to zero height: 1000x1 fitted into 100x100 gives 100x0. An
        // image of that size would be null and count as missing, hence the minimum of one pixel.
        out = out.boundedTo(QSize(kMaxSide, kMaxSide)).expandedTo(QSize(1, 1));
        img = QImage(out, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        renderer.render(&p);
    } else if (img.isNull() && SafeName(picture) && QFile::exists(png)) {
        QImageReader reader(png);
        if (requested.isValid() && requested.width() > 0 && requested.height() > 0) {
            reader.setScaledSize(reader.size().scaled(requested, Qt::KeepAspectRatio));
        }
        img = reader.read().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
    // Reached for unknown names, refused names and PNG files that fail to decode. The first lock
    // has been released by now, which matters because the mutex is not recursive.
    if (img.isNull()) {
        {
            QMutexLocker lock(&mMutex);
            mMissing.insert(picture.toStdString());
        }
        img = QImage(1, 1, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        return img;
    }
    Multiply(img, tint);
    CutRadial(img, fill);
    return img;
}

QImage ArtProvider::requestImage(const QString& id, QSize* size, const QSize& requestedSize) {
    // <rrggbb>/<fill 0..1000>/<picture path>
    const int first = id.indexOf('/');
    const int second = first < 0 ? -1 : id.indexOf('/', first + 1);
    QColor tint = Qt::white;
    double fill = 1.0;
    QString picture = id;
    // "ff0000/250/ui/logo" gives red, a fill of 0.25 and the picture "ui/logo", whose own slash
    // survives. With fewer than two slashes the whole id is the name, drawn untinted and full; an
    // unreadable colour or number likewise keeps its default.
    if (second > 0) {
        QColor parsed(QStringLiteral("#") + id.left(first));
        if (parsed.isValid()) tint = parsed;
        bool ok = false;
        int permille = id.mid(first + 1, second - first - 1).toInt(&ok);
        if (ok) fill = std::clamp(permille, 0, 1000) / 1000.0;
        picture = id.mid(second + 1);
    }
    QImage img = Render(picture, tint, fill, requestedSize);
    if (size) *size = img.size();
    return img;
}

} // namespace platform::qt
