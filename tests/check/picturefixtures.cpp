/*
 * Provides helpers for picture tests. drawPicture writes a plain image with a red square in its
 * top-left corner, exiftool writes metadata tags into a file in place, and exifTags reads them
 * back as one JSON object. phonePhoto combines these to make a picture carrying location, serial,
 * owner and orientation tags. personalTags lists which such tags are present, and
 * redCornerTopRight tells from the stored pixels whether the picture was turned.
 */
#include "picturefixtures.h"

#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPainter>
#include <QProcess>
#include <QtTest>

namespace fixtures {

void drawPicture(const QString &path, QSize size, QColor colour, const char *format)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QPainter p(&image);
    // The square's side is a quarter of the shorter edge, with a minimum of 1; a 400 by 300
    // picture gets a 75-pixel square.
    const int side = std::max(1, std::min(size.width(), size.height()) / 4);
    p.fillRect(0, 0, side, side, Qt::red);
    p.end();
    QVERIFY2(image.save(path, format, 90), qPrintable(path));
}

namespace {
// Returns a null array, after logging the error output, when exiftool cannot be started, runs past
// 60 seconds, crashes or exits non-zero; callers test isNull.
QByteArray run(const QStringList &arguments)
{
    QProcess p;
    p.start(QStringLiteral("exiftool"), arguments);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        qWarning("exiftool %s: %s", qPrintable(arguments.join(QLatin1Char(' '))), p.readAllStandardError().constData());
        return QByteArray();
    }
    return p.readAllStandardOutput();
}
} // namespace

void exiftool(const QStringList &arguments)
{
    // -overwrite_original makes exiftool change the file in place without leaving a backup copy.
    QVERIFY2(!run(QStringList{QStringLiteral("-overwrite_original")} + arguments).isNull(), "exiftool failed (libimage-exiftool-perl)");
}

QJsonObject exifTags(const QString &path)
{
    // -j prints JSON, -a keeps duplicate tags, and -G1 prefixes each key with its group, as in
    // GPS:GPSLatitude. The output is an array with one object per file; bad output parses to an
    // empty array, giving an empty object.
    const QByteArray out = run({QStringLiteral("-j"), QStringLiteral("-a"), QStringLiteral("-G1"), path});
    const QJsonArray array = QJsonDocument::fromJson(out).array();
    return array.isEmpty() ? QJsonObject() : array.first().toObject();
}

void phonePhoto(const QString &path, QSize size)
{
    drawPicture(path, size);
    exiftool({QStringLiteral("-GPSLatitude=42.6977"), QStringLiteral("-GPSLatitudeRef=N"),
              QStringLiteral("-GPSLongitude=23.3219"), QStringLiteral("-GPSLongitudeRef=E"),
              QStringLiteral("-SerialNumber=SN4711"), QStringLiteral("-OwnerName=Ivan Petrov"),
              QStringLiteral("-Orientation#=6"), path});
}

QStringList personalTags(const QJsonObject &tags)
{
    QStringList found;
    // Matches on the whole key, group prefix included, so any key in the GPS group counts.
    for (auto it = tags.begin(); it != tags.end(); ++it)
        if (it.key().contains(QLatin1String("GPS"), Qt::CaseInsensitive)
            || it.key().contains(QLatin1String("Serial"), Qt::CaseInsensitive)
            || it.key().contains(QLatin1String("Owner"), Qt::CaseInsensitive))
            found << it.key();
    return found;
}

bool redCornerTopRight(const QString &path)
{
    QImageReader reader(path);
    // Reads the pixels as stored, without applying the orientation tag, so the check sees only a
    // real rotation of the pixels.
    reader.setAutoTransform(false);
    const QImage image = reader.read();
    if (image.isNull())
        return false;
    auto isRed = [&](int x, int y) {
        const QColor c = image.pixelColor(x, y);
        // The loose thresholds allow a lossy format to shift the red. Points 2 pixels in from each
        // top corner lie inside a red square of at least 3 pixels.
        return c.red() > 200 && c.green() < 60 && c.blue() < 60;
    };
    return isRed(image.width() - 3, 2) && !isRed(2, 2);
}

} // namespace fixtures
