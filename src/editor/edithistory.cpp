#include "editor/edithistory.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>

namespace veltor {

namespace {

enum class Request { None, Undo, Redo };

Request requestOf(const QKeyEvent *e)
{
    const QKeyCombination k = e->keyCombination();
    const Qt::KeyboardModifiers mods = k.keyboardModifiers() & ~Qt::KeypadModifier;
    if (k.key() == Qt::Key_Z && mods == Qt::ControlModifier)
        return Request::Undo;
    if ((k.key() == Qt::Key_Y && mods == Qt::ControlModifier)
        || (k.key() == Qt::Key_Z && mods == (Qt::ControlModifier | Qt::ShiftModifier)))
        return Request::Redo;
    return Request::None;
}

// A curved arrow, pointing left for undo and right for redo.
QIcon arrowIcon(bool back)
{
    QPixmap pm(24, 24);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    if (!back) {
        p.translate(24, 0);
        p.scale(-1, 1);
    }
    p.setPen(QPen(QColor(40, 70, 140), 2.5, Qt::SolidLine, Qt::RoundCap));
    QPainterPath arc;
    arc.moveTo(7, 9);
    arc.cubicTo(14, 4, 22, 8, 19, 18);
    p.drawPath(arc);
    p.setBrush(QColor(40, 70, 140));
    p.drawPolygon(QPolygonF({QPointF(3, 9), QPointF(10, 4), QPointF(10, 14)}));
    return QIcon(pm);
}

QPushButton *smallButton(QWidget *window, const char *name, const QString &tip, bool back)
{
    auto *b = new QPushButton(window);
    b->setObjectName(QLatin1String(name));
    b->setIcon(arrowIcon(back));
    b->setIconSize(QSize(22, 22));
    b->setToolTip(tip);
    b->setFocusPolicy(Qt::NoFocus); // a click keeps the focus where the user types
    b->resize(32, 32);
    b->setEnabled(false);
    return b;
}

} // namespace

EditHistory::EditHistory(QWidget *window)
    : QObject(window), m_window(window),
      m_undo(smallButton(window, "Otmeni", QStringLiteral("Отмени"), true)),
      m_redo(smallButton(window, "Varni", QStringLiteral("Върни"), false))
{
    connect(m_undo, &QPushButton::clicked, this, &EditHistory::undoRequested);
    connect(m_redo, &QPushButton::clicked, this, &EditHistory::redoRequested);
    // The keys reach the window wherever the focus is; the text boxes' own undo is kept
    // from taking them first.
    qApp->installEventFilter(this);
}

void EditHistory::setAvailable(bool canUndo, bool canRedo)
{
    m_undo->setEnabled(canUndo);
    m_redo->setEnabled(canRedo);
}

bool EditHistory::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type t = event->type();
    if (t != QEvent::ShortcutOverride && t != QEvent::KeyPress)
        return false;
    auto *w = qobject_cast<QWidget *>(watched);
    if (!w || w->window() != m_window || !m_window->isEnabled())
        return false;
    const Request r = requestOf(static_cast<QKeyEvent *>(event));
    if (r == Request::None)
        return false;
    if (t == QEvent::ShortcutOverride) {
        // Taken here, so the box does not claim the key for its own undo.
        event->accept();
        return true;
    }
    if (r == Request::Undo)
        emit undoRequested();
    else
        emit redoRequested();
    return true;
}

} // namespace veltor
