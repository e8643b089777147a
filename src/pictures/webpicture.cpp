#include "pictures/webpicture.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <exiv2/exiv2.hpp>

#include <cmath>
#include <mutex>

namespace veltor {

namespace {

void muteExiv2()
{
    // Exiv2 reports damaged metadata on standard error; the findings say it better. Its XMP
    // parser must be set up once before pictures are read on several threads.
    static std::once_flag once;
    std::call_once(once, [] {
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
        Exiv2::XmpParser::initialize();
    });
}

Exiv2::Image::AutoPtr openImage(const QByteArray &data)
{
    muteExiv2();
    Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte *>(data.constData()),
                                                            long(data.size()));
    image->readMetadata();
    return image;
}

QString formatOfMime(const std::string &mime)
{
    QString f = QString::fromStdString(mime).toLower();
    if (f.startsWith(QLatin1String("image/")))
        f = f.mid(6);
    if (f == QLatin1String("x-ms-bmp") || f == QLatin1String("bmp"))
        return QStringLiteral("bmp");
    if (f.startsWith(QLatin1String("x-")))
        f = f.mid(2);
    return f;
}

// Visits every metadata key of the three kinds a picture can carry.
template<typename Visit>
void forEachKey(Exiv2::Image &image, Visit visit)
{
    for (const auto &d : image.exifData())
        visit(d.key());
    for (const auto &d : image.xmpData())
        visit(d.key());
    for (const auto &d : image.iptcData())
        visit(d.key());
}

// The target's format from its name; empty when the name says nothing we write.
QString formatOfName(const QString &name)
{
    const QString ext = name.section(QLatin1Char('.'), -1).toLower();
    if (ext == QLatin1String("jpg") || ext == QLatin1String("jpeg") || ext == QLatin1String("jpe"))
        return QStringLiteral("jpeg");
    if (ext == QLatin1String("png") || ext == QLatin1String("gif") || ext == QLatin1String("bmp"))
        return ext;
    return QString();
}

bool isMakerNoteKey(const Exiv2::Exifdatum &d)
{
    return d.key() == "Exif.Photo.MakerNote" || Exiv2::ExifTags::isMakerGroup(d.groupName());
}

// The same pixels without the personal tags (and without maker notes, where cameras keep
// their serial numbers in forms no list can name). Empty when the library cannot write
// this format.
QByteArray withoutPersonalTags(const QByteArray &data)
{
    try {
        Exiv2::Image::AutoPtr image = openImage(data);
        Exiv2::ExifData &exif = image->exifData();
        for (auto it = exif.begin(); it != exif.end();) {
            if (isPersonalTag(QString::fromStdString(it->key())) || isMakerNoteKey(*it))
                it = exif.erase(it);
            else
                ++it;
        }
        Exiv2::XmpData &xmp = image->xmpData();
        for (auto it = xmp.begin(); it != xmp.end();) {
            if (isPersonalTag(QString::fromStdString(it->key())))
                it = xmp.erase(it);
            else
                ++it;
        }
        Exiv2::IptcData &iptc = image->iptcData();
        for (auto it = iptc.begin(); it != iptc.end();) {
            if (isPersonalTag(QString::fromStdString(it->key())))
                it = iptc.erase(it);
            else
                ++it;
        }
        image->writeMetadata();
        Exiv2::BasicIo &io = image->io();
        io.open();
        const Exiv2::DataBuf buf = io.read(long(io.size()));
        io.close();
        return QByteArray(reinterpret_cast<const char *>(buf.pData_), int(buf.size_));
    } catch (const std::exception &) {
        return QByteArray();
    }
}

QByteArray encode(const QImage &image, const QString &format)
{
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format.toLatin1());
    if (format == QLatin1String("jpeg"))
        writer.setQuality(WebJpegQuality);
    if (!writer.write(image))
        return QByteArray();
    return out;
}

QSize fitInto(QSize size, int longestSide)
{
    if (size.width() <= longestSide && size.height() <= longestSide)
        return size;
    return size.scaled(longestSide, longestSide, Qt::KeepAspectRatio);
}

} // namespace

QImage flattenOnWhite(const QImage &image)
{
    if (!image.hasAlphaChannel())
        return image;
    QImage opaque(image.size(), QImage::Format_RGB32);
    opaque.fill(Qt::white);
    QPainter painter(&opaque);
    painter.drawImage(0, 0, image);
    painter.end();
    return opaque;
}

bool isPersonalTag(const QString &key)
{
    static const QStringList anyCase{QStringLiteral("GPS"), QStringLiteral("Serial"), QStringLiteral("OwnerName"),
                                     QStringLiteral("CameraOwner")};
    for (const QString &s : anyCase)
        if (key.contains(s, Qt::CaseInsensitive))
            return true;
    // Where the picture was taken, written by photo managers.
    static const QStringList places{
        QStringLiteral("Iptc.Application2.City"),        QStringLiteral("Iptc.Application2.SubLocation"),
        QStringLiteral("Iptc.Application2.ProvinceState"), QStringLiteral("Iptc.Application2.CountryName"),
        QStringLiteral("Iptc.Application2.CountryCode"), QStringLiteral("Xmp.photoshop.City"),
        QStringLiteral("Xmp.photoshop.State"),           QStringLiteral("Xmp.photoshop.Country"),
        QStringLiteral("Xmp.iptc.Location"),             QStringLiteral("Xmp.iptcExt.LocationCreated"),
        QStringLiteral("Xmp.iptcExt.LocationShown")};
    for (const QString &p : places)
        if (key.startsWith(p))
            return true;
    return false;
}

PictureFacts inspectPicture(const QByteArray &data)
{
    PictureFacts facts;
    facts.bytes = data.size();
    try {
        Exiv2::Image::AutoPtr image = openImage(data);
        facts.format = formatOfMime(image->mimeType());
        facts.size = QSize(image->pixelWidth(), image->pixelHeight());
        const auto orientation = image->exifData().findKey(Exiv2::ExifKey("Exif.Image.Orientation"));
        if (orientation != image->exifData().end() && orientation->count() > 0)
            facts.orientation = int(orientation->toLong());
        forEachKey(*image, [&](const std::string &key) {
            const QString k = QString::fromStdString(key);
            if (isPersonalTag(k) && !facts.personalTags.contains(k))
                facts.personalTags << k;
        });
    } catch (const std::exception &) {
        // Not a format the metadata library knows; Qt may still read it.
    }
    if (facts.size.isEmpty()) {
        QBuffer buffer;
        buffer.setData(data);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        if (reader.canRead()) {
            facts.format = QString::fromLatin1(reader.format()).toLower();
            facts.size = reader.size();
        }
    }
    facts.readable = !facts.format.isEmpty() && facts.size.isValid() && !facts.size.isEmpty();
    return facts;
}

namespace {

// The part of a JPEG file before its compressed data, up to the start of the scan: all
// that its size and metadata take, a few kilobytes of a photo of megabytes. Empty when the
// file is no JPEG or its markers are not the plain kind.
QByteArray jpegHeader(QIODevice &file)
{
    QByteArray head = file.read(2);
    if (head != QByteArrayLiteral("\xFF\xD8"))
        return QByteArray();
    for (;;) {
        const QByteArray marker = file.read(4); // 0xFF, code, length of the segment
        if (marker.size() != 4 || uchar(marker[0]) != 0xFF)
            return QByteArray();
        const uchar code = uchar(marker[1]);
        // Fill bytes and markers without a length do not come before the scan in files
        // anybody writes: the whole file is read for them.
        if (code == 0xFF || code == 0x01 || (code >= 0xD0 && code <= 0xD9))
            return QByteArray();
        head += marker;
        if (code == 0xDA)
            return head;
        const int length = (uchar(marker[2]) << 8) | uchar(marker[3]);
        if (length < 2)
            return QByteArray();
        const QByteArray body = file.read(length - 2);
        if (body.size() != length - 2)
            return QByteArray();
        head += body;
    }
}

} // namespace

PictureFacts inspectPictureFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return PictureFacts();
    const QByteArray head = jpegHeader(f);
    if (!head.isEmpty()) {
        PictureFacts facts = inspectPicture(head);
        if (facts.readable && facts.isJpeg()) {
            facts.bytes = f.size();
            return facts;
        }
    }
    f.seek(0);
    return inspectPicture(f.readAll());
}

WebPicture makeWebPicture(const QByteArray &original, const QString &targetName, const WebLimits &limits)
{
    WebPicture result;
    const PictureFacts facts = inspectPicture(original);
    if (!facts.readable) {
        result.problem = QStringLiteral("Файлът не е картина, която програмата може да прочете.");
        return result;
    }
    QString format = formatOfName(targetName);
    if (format.isEmpty())
        format = facts.format;
    const bool wrongFormat = format != facts.format;
    if (facts.format == QLatin1String("gif") && !wrongFormat) {
        // Scaling would lose an animation's frames, and GIF carries no camera metadata.
        result.data = original;
        return result;
    }
    if (!facts.isOversized(limits) && !facts.isRotated() && !wrongFormat) {
        if (!facts.hasPersonalData()) {
            result.data = original;
            return result;
        }
        const QByteArray stripped = withoutPersonalTags(original);
        if (!stripped.isEmpty() && !inspectPicture(stripped).hasPersonalData()) {
            result.data = stripped;
            result.changed = true;
            return result;
        }
    }

    QBuffer buffer;
    buffer.setData(original);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    reader.setQuality(100);
    // Decoding straight to about the final size spares memory and time on phone photos;
    // orientation does not change the longest side.
    const QSize stored = reader.size();
    if (stored.isValid() && (stored.width() > limits.longestSide || stored.height() > limits.longestSide))
        reader.setScaledSize(fitInto(stored, limits.longestSide));
    QImage image = reader.read();
    if (image.isNull()) {
        result.problem = QStringLiteral("Картината не може да бъде разчетена: %1").arg(reader.errorString());
        return result;
    }
    image = image.scaled(fitInto(image.size(), limits.longestSide), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    if (format == QLatin1String("jpeg"))
        image = flattenOnWhite(image);
    QByteArray data = encode(image, format);
    // A picture within the pixel limit can still be too heavy (noise, a PNG photo): smaller
    // steps until it fits.
    while (!data.isEmpty() && data.size() > limits.maxBytes && image.width() > 64 && image.height() > 64) {
        image = image.scaled(image.size() * 0.8, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        data = encode(image, format);
    }
    if (data.isEmpty()) {
        result.problem = QStringLiteral("Картината не може да бъде записана като %1.").arg(format.toUpper());
        return result;
    }
    result.data = data;
    result.changed = true;
    return result;
}

} // namespace veltor
