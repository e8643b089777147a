/*
 * Brings outside pictures into a site's picture folder. copyWebReady either copies the chosen file
 * as it is or stores the bytes made by makeWebPicture. savePastedImage turns an image into a JPEG
 * file that can then take the same way.
 */
#include "pictures/webimport.h"

#include "pictures/webpicture.h"
#include "site/websettings.h"
#include "workbook/picturefolder.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QTemporaryFile>

namespace veltor {

bool copyWebReady(PictureFolder &folder, const QString &sourcePath, const QString &targetName,
                  const WebSettings &settings)
{
    if (!settings.prepareOnImport)
        return folder.copyInto(sourcePath, targetName);
    QFile source(sourcePath);
    // An unreadable source, bytes that makeWebPicture left unchanged and a failed temporary file
    // all fall back to copying the original.
    if (!source.open(QIODevice::ReadOnly))
        return folder.copyInto(sourcePath, targetName);
    const WebPicture web = makeWebPicture(source.readAll(), targetName, settings.limits);
    if (!web.changed)
        return folder.copyInto(sourcePath, targetName);
    // Through a file of our own, so that the folder's copy keeps its rules for names.
    QTemporaryFile prepared(QDir::temp().filePath(QStringLiteral("veltor-XXXXXX.picture")));
    if (!prepared.open() || prepared.write(web.data) != web.data.size() || !prepared.flush())
        return folder.copyInto(sourcePath, targetName);
    // The temporary file stays on disk until `prepared` goes out of scope, so the copy reads it
    // complete.
    prepared.close();
    return folder.copyInto(prepared.fileName(), targetName);
}

QString savePastedImage(const QImage &image, const QString &folder)
{
    if (image.isNull())
        return QString();
    const QString path = QDir(folder).filePath(
        QStringLiteral("paste-%1.jpg").arg(QDateTime::currentMSecsSinceEpoch()));
    QImageWriter writer(path, "jpeg");
    writer.setQuality(WebJpegQuality);
    // Transparency is painted onto white first, since JPEG has no alpha channel.
    return writer.write(flattenOnWhite(image)) ? path : QString();
}

} // namespace veltor
