#pragma once

#include "site/websettings.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

namespace veltor {

// What the site check needs to know about one picture file, read from its header and
// metadata only: nothing here decodes the pixels.
struct PictureFacts {
    bool readable = false;   // a picture format we know, with a size
    QString format;          // "jpeg", "png", "gif", ... (lower case); empty when unknown
    QSize size;              // as stored, before any orientation is applied
    qint64 bytes = 0;
    int orientation = 1;     // EXIF orientation, 1 = upright
    QStringList personalTags; // metadata keys that tell where or whose: GPS, serial numbers, owner

    bool isJpeg() const { return format == QLatin1String("jpeg"); }
    bool hasPersonalData() const { return !personalTags.isEmpty(); }
    bool isOversized(const WebLimits &limits) const
    {
        return size.width() > limits.longestSide || size.height() > limits.longestSide || bytes > limits.maxBytes;
    }
    bool isRotated() const { return orientation > 1 && orientation <= 8; }
};

PictureFacts inspectPicture(const QByteArray &data);
PictureFacts inspectPictureFile(const QString &path);

// Whether a metadata key (as the metadata library names it, "Exif.GPSInfo.GPSLatitude",
// "Xmp.aux.SerialNumber") tells where a picture was taken or whose camera took it.
bool isPersonalTag(const QString &key);

// The web form of a picture, for a file the page refers to by `targetName` (".JPG",
// ".gif", ...):
// - a picture already upright, within the limits, without personal metadata and in the
//   format its name says comes back unchanged (`changed` false);
// - one that only carries personal metadata loses those tags, the pixels untouched;
// - otherwise it is decoded upright, scaled into the limits keeping its aspect ratio and
//   written anew, JPEG for a JPEG name, without any metadata.
// GIF stays as it is but for its size: an animation would lose its frames.
struct WebPicture {
    QByteArray data;
    bool changed = false;
    QString problem; // why it could not be made (not a picture); data is empty then
};
WebPicture makeWebPicture(const QByteArray &original, const QString &targetName, const WebLimits &limits);

// JPEG has no transparency: a transparent background shows white, as on most pages.
QImage flattenOnWhite(const QImage &image);

// The quality of every JPEG we write: small enough for a phone, no visible loss.
inline constexpr int WebJpegQuality = 85;

} // namespace veltor
