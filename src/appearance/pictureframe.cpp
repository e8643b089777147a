/*
 * Holds one picture file per frame and stretches it over the widget. load reads only the file's
 * header for its natural size and drops any cached image. paintEvent then decodes the file at the
 * widget's size in device pixels, and decodes again only when that size changes. A shared counter
 * records the decodes made by every frame in the process.
 */
#include "appearance/pictureframe.h"

#include "editor/failure.h"

#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>

namespace veltor {

namespace {
int g_decodes = 0;
}

PictureFrame::PictureFrame(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

int PictureFrame::decodeCount()
{
    return g_decodes;
}

void PictureFrame::load(const QString &path)
{
    if (path.isEmpty())
        throw EditorFailure(QStringLiteral("Няма файл с картина."));
    QImageReader reader(path);
    const QSize size = reader.size();
    // The throw comes before any member changes, so a bad file leaves the previous picture shown.
    if (!size.isValid() || size.isEmpty())
        throw EditorFailure(QStringLiteral("Картината „%1“ не може да се прочете.").arg(path));
    m_file = path;
    m_natural = size;
    // Clearing the cache forces the next paint to decode the new file.
    m_decoded = QImage();
    m_decodedFor = QSize();
    update();
}

void PictureFrame::clear()
{
    m_file.clear();
    m_natural = QSize();
    m_decoded = QImage();
    m_decodedFor = QSize();
    update();
}

void PictureFrame::paintEvent(QPaintEvent *)
{
    if (m_file.isEmpty() || width() <= 0 || height() <= 0)
        return;
    // For example, a 200×100 widget at a pixel ratio of 2 decodes at 400×200. setScaledSize
    // stretches the picture to that size without keeping its aspect ratio.
    const QSize wanted = size() * devicePixelRatio();
    if (m_decodedFor != wanted) {
        QImageReader reader(m_file);
        reader.setScaledSize(wanted);
        m_decoded = reader.read();
        m_decoded.setDevicePixelRatio(devicePixelRatio());
        m_decodedFor = wanted; // a file that fails to decode is not retried at every paint
        ++g_decodes;
    }
    // A failed decode paints nothing.
    if (m_decoded.isNull())
        return;
    QPainter p(this);
    p.drawImage(rect(), m_decoded);
}

void PictureFrame::mouseReleaseEvent(QMouseEvent *event)
{
    // A click counts only when the left button is released inside the frame.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
    QWidget::mouseReleaseEvent(event);
}

} // namespace veltor
