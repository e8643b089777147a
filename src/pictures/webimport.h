#pragma once

#include <QString>

class QImage;

namespace veltor {

class PictureFolder;
struct WebSettings;

// Copies a picture the user chose into the picture folder under `targetName`, made ready
// for the web on the way when the site's settings ask for it (upright, within the limits,
// without location or personal metadata); the chosen file itself is never changed. A file
// that needs nothing, or that is no picture we can read, is copied byte for byte as
// before. False when nothing was stored; a failure is reported as the folder's copy
// reports it.
bool copyWebReady(PictureFolder &folder, const QString &sourcePath, const QString &targetName,
                  const WebSettings &settings);

// A pasted image as a JPEG file in `folder` (a temporary folder of the caller), so that it
// can take the same way as a chosen file. Empty when the image is empty or cannot be written.
QString savePastedImage(const QImage &image, const QString &folder);

} // namespace veltor
