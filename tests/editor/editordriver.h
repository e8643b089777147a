#pragma once

// Driving a window the way a user does, through its named controls: a click on a list
// entry, typing into a box, a button press.
#include "sitefixture.h"

#include "editor/editorwindow.h"
#include "platform/scripteddialogs.h"
#include "workbook/sheet.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace veltor::driver {

template <typename T>
T *child(QWidget *w, const char *name)
{
    T *c = w->findChild<T *>(QLatin1String(name));
    if (!c)
        qFatal("no control %s", name);
    return c;
}

inline QString caption(QWidget *w, const char *label) { return child<QLabel>(w, label)->text(); }

inline QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every value of the first rows and columns of a sheet, for "nothing changed".
inline QStringList cells(const Sheet &sheet, int rows = 12, int columns = 24)
{
    QStringList all;
    for (int r = 1; r <= rows; ++r)
        for (int c = 1; c <= columns; ++c)
            all << sheet.text(r, c);
    return all;
}

inline void clickEntry(QWidget *w, const char *list, int row)
{
    auto *l = child<QListWidget>(w, list);
    const QRect r = l->visualItemRect(l->item(row));
    QTest::mousePress(l->viewport(), Qt::LeftButton, {}, r.center());
    QTest::mouseRelease(l->viewport(), Qt::LeftButton, {}, r.center());
}

// Key by key, as typed; QTest::keyClicks only knows ASCII.
inline void typeText(QWidget *target, const QString &text)
{
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, target, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// Lines typed into a multi-line box where its cursor is, Enter between them.
inline void typeLines(QWidget *w, const char *box, const QStringList &lines)
{
    auto *b = child<QPlainTextEdit>(w, box);
    b->setFocus();
    for (int i = 0; i < lines.size(); ++i) {
        if (i > 0)
            QTest::keyClick(b, Qt::Key_Return);
        typeText(b, lines[i]);
    }
}

inline void typeInto(QWidget *w, const char *box, const QString &text)
{
    auto *e = child<QLineEdit>(w, box);
    e->setFocus();
    typeText(e, text);
}

inline void press(QWidget *w, const char *button)
{
    QTest::mouseClick(child<QPushButton>(w, button), Qt::LeftButton);
}

} // namespace veltor::driver

Q_DECLARE_METATYPE(const veltor::Variant *)

namespace veltor::driver {

// A data column "variant" with a row for each editor.
inline void bothEditors()
{
    QTest::addColumn<const Variant *>("variant");
    QTest::newRow("FormP") << &Variant::catalogue();
    QTest::newRow("FormR") << &Variant::advertising();
}

// One editor on a fresh SiteFixture with scripted dialogs; made anew for every test.
struct EditorSession {
    std::unique_ptr<SiteFixture> site = std::make_unique<SiteFixture>();
    std::unique_ptr<ScriptedDialogs> dialogs = std::make_unique<ScriptedDialogs>();
    std::unique_ptr<EditorWindow> editor;
    const Variant *variant = &Variant::catalogue();

    EditorWindow &open(const QSize &size = QSize(1024, 768), QWidget *startWindow = nullptr)
    {
        editor = std::make_unique<EditorWindow>(*variant, *dialogs, site->folder(), startWindow);
        editor->loadWithSize(size);
        editor->show();
        QApplication::setActiveWindow(editor.get()); // focus changes need an active window
        return *editor;
    }
    Sheet &cat() const { return site->catalogue(*variant); }
    QString pictures() const { return site->pictureFolder(*variant); }
    QString picture(int row, int column) const
    {
        return pictures() + QStringLiteral("/%1_%2.JPG").arg(row).arg(column);
    }
};

} // namespace veltor::driver
