#pragma once

// Pictures the check's tests draw for themselves: Qt paints them, ExifTool adds the
// metadata a phone would.
#include <QColor>
#include <QJsonObject>
#include <QSize>
#include <QString>
#include <QStringList>

namespace fixtures {

// A JPEG (or another format by the name's extension) of `size`: `colour` with a red
// square in the top-left corner, so that a test can tell which way up it is.
void drawPicture(const QString &path, QSize size, QColor colour = QColor(40, 120, 200), const char *format = nullptr);

// Runs exiftool with `arguments` (the file last); fails the test when it fails.
void exiftool(const QStringList &arguments);

// Every tag exiftool finds in the file, by "Group:Tag".
QJsonObject exifTags(const QString &path);

// A phone photo: drawn, then tagged with a GPS position, a serial number, an owner and
// EXIF orientation 6 (shown turned a quarter clockwise).
void phonePhoto(const QString &path, QSize size);

// The tags of `tags` whose names tell where or whose: GPS, serial numbers, owner.
QStringList personalTags(const QJsonObject &tags);

// Whether the red corner of drawPicture sits at the top-right of the picture as decoded
// without any orientation: what a picture stored after a quarter turn clockwise shows.
bool redCornerTopRight(const QString &path);

} // namespace fixtures
