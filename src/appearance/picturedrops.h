#pragma once

#include <QObject>
#include <QTemporaryDir>
#include <array>

class QMimeData;
class QWidget;

namespace veltor {

// Pictures that come in the way of a desktop program: a file dragged from the file
// manager onto the picture frame or a slot's button, or an image pasted with Ctrl+V while
// the frame has the focus (a click on it gives it). Each arrives as a file path, so the
// editor can take it the way it takes a file chosen in the slot's dialog.
class PictureDrops : public QObject {
    Q_OBJECT
public:
    // `slotButtons` are the buttons of slots 1 to 4.
    PictureDrops(QWidget *frame, const std::array<QWidget *, 4> &slotButtons, QObject *parent = nullptr);

    // The first local file of `mime`, or a pasted image saved as a JPEG of our own; empty
    // when `mime` carries no picture.
    QString pictureFile(const QMimeData *mime);

signals:
    // `slot` 1 to 4 for a slot's button, 0 for the frame.
    void pictureArrived(int slot, const QString &file);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int slotOf(QObject *watched) const;

    QWidget *m_frame;
    std::array<QWidget *, 4> m_slotButtons;
    QTemporaryDir m_pasted; // pasted images live as long as the editor may show them
};

} // namespace veltor
