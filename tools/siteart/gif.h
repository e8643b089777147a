#pragma once

#include <QByteArray>
#include <QImage>

namespace siteart {

// A GIF89a file of one frame: the picture reduced to at most 255 colours, pixels with
// alpha under one half transparent, the pixels LZW-compressed. Qt reads GIF but has no
// writer, and the page's link picture must be a real GIF.
QByteArray encodeGif(const QImage &picture);

} // namespace siteart
