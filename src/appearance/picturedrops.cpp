/*
 * Turns a file dragged onto the picture frame or a slot's button, or an image pasted with Ctrl+V
 * into the focused frame, into a file path. The path is emitted with pictureArrived together with
 * the slot number. One event filter watches the frame and all four buttons. A drag is accepted
 * when it carries a local file or image data. Both drops and pastes go through pictureFile, which
 * takes the first local file it finds. Otherwise it hands the image data and the temporary
 * folder's path to savePastedImage.
 */
#include "appearance/picturedrops.h"

#include "pictures/webimport.h"

#include <QApplication>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

namespace veltor {

namespace {
QString firstLocalFile(const QMimeData *mime)
{
    // A null mime or one without URLs gives an empty path.
    if (!mime || !mime->hasUrls())
        return QString();
    // Only the first URL that is a local, existing regular file is taken; remote URLs and folders
    // are skipped.
    for (const QUrl &url : mime->urls())
        if (url.isLocalFile() && QFileInfo(url.toLocalFile()).isFile())
            return url.toLocalFile();
    return QString();
}
} // namespace

PictureDrops::PictureDrops(QWidget *frame, const std::array<QWidget *, 4> &slotButtons, QObject *parent)
    : QObject(parent), m_frame(frame), m_slotButtons(slotButtons)
{
    m_frame->setAcceptDrops(true);
    // Click focus lets a click on the frame give it the keyboard focus, which the paste key press
    // needs in order to reach the filter.
    m_frame->setFocusPolicy(Qt::ClickFocus);
    m_frame->installEventFilter(this);
    for (QWidget *b : m_slotButtons) {
        b->setAcceptDrops(true);
        b->installEventFilter(this);
    }
}

// Buttons map by position to 1 to 4; the frame, and anything else watched, gives 0.
int PictureDrops::slotOf(QObject *watched) const
{
    for (size_t k = 0; k < m_slotButtons.size(); ++k)
        if (m_slotButtons[k] == watched)
            return int(k) + 1;
    return 0;
}

QString PictureDrops::pictureFile(const QMimeData *mime)
{
    const QString file = firstLocalFile(mime);
    // A local file wins. The path stays empty when there is no file and also no image data, or
    // when the temporary folder could not be made.
    if (!file.isEmpty() || !mime || !mime->hasImage() || !m_pasted.isValid())
        return file;
    return savePastedImage(qvariant_cast<QImage>(mime->imageData()), m_pasted.path());
}

bool PictureDrops::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::DragEnter: {
        auto *e = static_cast<QDragEnterEvent *>(event);
        // A drag carrying only image data is accepted here, yet its drop still yields nothing if
        // the temporary folder is invalid.
        if (!firstLocalFile(e->mimeData()).isEmpty() || e->mimeData()->hasImage()) {
            e->acceptProposedAction();
            return true;
        }
        return false;
    }
    case QEvent::Drop: {
        auto *e = static_cast<QDropEvent *>(event);
        const QString file = pictureFile(e->mimeData());
        if (file.isEmpty())
            return false;
        e->acceptProposedAction();
        emit pictureArrived(slotOf(watched), file);
        return true;
    }
    case QEvent::KeyPress:
        if (watched == m_frame && static_cast<QKeyEvent *>(event)->matches(QKeySequence::Paste)) {
            const QString file = pictureFile(QApplication::clipboard()->mimeData());
            if (!file.isEmpty())
                emit pictureArrived(0, file);
            // The paste key is consumed even when the clipboard holds no picture.
            return true;
        }
        return false;
    default:
        return false;
    }
}

} // namespace veltor
