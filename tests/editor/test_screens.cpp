// Both editors and the start window at common screen sizes: no visible control overlaps
// another, every caption fits its control. Each window is also saved as a PNG beside the
// test (the build folder) for a look.
#include "sitefixture.h"

#include "editor/editorwindow.h"
#include "platform/scripteddialogs.h"
#include "start/startwindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGroupBox>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QCheckBox>
#include <QPushButton>
#include <QLabel>
#include <QTest>

using namespace veltor;

// Registers the pointer type with Qt's meta-type system so the data tables can carry a Variant
// pointer through QTest::addColumn and QFETCH.
Q_DECLARE_METATYPE(const Variant *)

namespace {

// The controls a user sees directly on the window.
QList<QWidget *> visibleControls(QWidget *window)
{
    // Only direct children are taken, so controls inside a group box are compared with each other
    // only when that group box itself is passed in, as serverPathFrame does with Frame2. Widgets
    // with an empty object name are left out.
    QList<QWidget *> controls;
    for (QWidget *w : window->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (w->isVisible() && !w->objectName().isEmpty())
            controls << w;
    return controls;
}

void checkCaptionsFit(QWidget *window)
{
    // Unlike visibleControls, this search is recursive, so every visible button with a caption
    // anywhere under the widget is measured.
    for (QAbstractButton *b : window->findChildren<QAbstractButton *>()) {
        if (!b->isVisible() || b->text().isEmpty())
            continue;
        // The room is the button width less a fixed allowance: 8 pixels for push buttons and 22
        // for any other button. For example, a check box 100 pixels wide leaves 78 pixels for its
        // text.
        const int room = b->width() - (qobject_cast<QPushButton *>(b) ? 8 : 22);
        QVERIFY2(b->fontMetrics().horizontalAdvance(b->text()) <= room, qPrintable(b->objectName()));
    }
    for (QLabel *l : window->findChildren<QLabel *>()) {
        // Word-wrapping labels are skipped, because their text may span several lines and need not
        // fit in one line's width.
        if (!l->isVisible() || l->text().isEmpty() || l->wordWrap())
            continue;
        QVERIFY2(l->fontMetrics().horizontalAdvance(l->text()) <= l->width(), qPrintable(l->objectName()));
    }
}

} // namespace

class TestScreens : public QObject {
    Q_OBJECT

private slots:
    void editorAtScreenSize_data()
    {
        QTest::addColumn<const Variant *>("variant");
        QTest::addColumn<QSize>("size");
        // This gives four rows, one for each editor at each size, named for example "FormR
        // 1920x1080".
        for (const QSize s : {QSize(1024, 768), QSize(1920, 1080)}) {
            const QByteArray n = QByteArray::number(s.width()) + 'x' + QByteArray::number(s.height());
            QTest::newRow(QByteArray("FormP " + n).constData()) << &Variant::catalogue() << s;
            QTest::newRow(QByteArray("FormR " + n).constData()) << &Variant::advertising() << s;
        }
    }
    void editorAtScreenSize()
    {
        QFETCH(const Variant *, variant);
        QFETCH(QSize, size);
        SiteFixture site;
        ScriptedDialogs dialogs;
        EditorWindow e(*variant, dialogs, site.folder());
        // The window is laid out for the row's size, then shown and made active before any
        // geometry is read. The visibility check in visibleControls finds nothing on a window that
        // is not shown.
        e.loadWithSize(size);
        e.show();
        QApplication::setActiveWindow(&e);
        const QList<QWidget *> controls = visibleControls(&e);
        // Each control must lie inside the window's rect. Each pair is tested once because j
        // starts after i, so 5 controls give 10 overlap checks. Failure messages name the control,
        // or both controls of the pair.
        for (int i = 0; i < controls.size(); ++i) {
            QVERIFY2(e.rect().contains(controls[i]->geometry()), qPrintable(controls[i]->objectName()));
            for (int j = i + 1; j < controls.size(); ++j)
                QVERIFY2(!controls[i]->geometry().intersects(controls[j]->geometry()),
                         qPrintable(controls[i]->objectName() + QStringLiteral(" / ") + controls[j]->objectName()));
        }
        checkCaptionsFit(&e);
        // The PNG goes to the working directory and is named from the window's object name and the
        // size, for example "<name>-1024x768.png".
        e.grab().save(QStringLiteral("%1-%2x%3.png").arg(e.objectName()).arg(size.width()).arg(size.height()));
    }

    // The server-path frame over the window: inside it, its title and captions fit, its
    // controls do not overlap.
    void serverPathFrame_data()
    {
        QTest::addColumn<const Variant *>("variant");
        QTest::newRow("FormP") << &Variant::catalogue();
        QTest::newRow("FormR") << &Variant::advertising();
    }
    void serverPathFrame()
    {
        QFETCH(const Variant *, variant);
        SiteFixture site;
        ScriptedDialogs dialogs;
        EditorWindow e(*variant, dialogs, site.folder());
        e.loadWithSize(QSize(1024, 768));
        e.show();
        QApplication::setActiveWindow(&e);
        // Clicking CommandButton4 is the step that brings up Frame2. The frame's visibility,
        // placement, title and contents are then checked.
        QTest::mouseClick(e.findChild<QPushButton *>(QStringLiteral("CommandButton4")), Qt::LeftButton);
        auto *frame = e.findChild<QGroupBox *>(QStringLiteral("Frame2"));
        QVERIFY(frame->isVisible());
        QVERIFY(e.rect().contains(frame->geometry()));
        // The title's text width plus 16 pixels must not exceed the frame width.
        QVERIFY(frame->fontMetrics().horizontalAdvance(frame->title()) + 16 <= frame->width());
        // The frame is passed in instead of the window, so only the frame's own children are
        // measured and compared.
        checkCaptionsFit(frame);
        const QList<QWidget *> controls = visibleControls(frame);
        for (int i = 0; i < controls.size(); ++i)
            for (int j = i + 1; j < controls.size(); ++j)
                QVERIFY2(!controls[i]->geometry().intersects(controls[j]->geometry()),
                         qPrintable(controls[i]->objectName() + QStringLiteral(" / ") + controls[j]->objectName()));
        e.grab().save(QStringLiteral("%1-Frame2.png").arg(e.objectName()));
    }

    // The picture text box opened over the picture with an object's texts: it lies inside the
    // picture frame, its placement box is shown beside the option, and both texts are visible.
    void pictureTextOverPicture_data() { serverPathFrame_data(); }
    void pictureTextOverPicture()
    {
        QFETCH(const Variant *, variant);
        SiteFixture site;
        // Row 3 gets a picture text in column 5 that contains a CR LF break, and a long text in
        // column 6. The comparison below expects Text2 to show the break as a single LF.
        site.catalogue(*variant).setValue(3, 5, Value(QStringLiteral("Удобен стол\r\nот дъб")));
        site.catalogue(*variant).setValue(3, 6, Value(QStringLiteral("Стол с облегалка, подходящ за кухня и трапезария.")));
        ScriptedDialogs dialogs;
        EditorWindow e(*variant, dialogs, site.folder());
        e.loadWithSize(QSize(1024, 768));
        e.show();
        QApplication::setActiveWindow(&e);
        auto *objects = e.findChild<QListWidget *>(QStringLiteral("ListObekt"));
        // The click lands on the viewport at the centre of the first item's rect, as a user would
        // click, instead of setting the current row directly.
        const QPoint at = objects->visualItemRect(objects->item(0)).center();
        QTest::mouseClick(objects->viewport(), Qt::LeftButton, {}, at);
        // Checking CheckBox1 is what opens Text2 over the picture. Check1 beside it must then be
        // visible too.
        QTest::mouseClick(e.findChild<QCheckBox *>(QStringLiteral("CheckBox1")), Qt::LeftButton);
        auto *text2 = e.findChild<QPlainTextEdit *>(QStringLiteral("Text2"));
        QVERIFY(text2->isVisible());
        QVERIFY(e.findChild<QCheckBox *>(QStringLiteral("Check1"))->isVisible());
        QCOMPARE(text2->toPlainText(), QStringLiteral("Удобен стол\nот дъб"));
        // Text2's geometry must lie entirely inside Img's geometry.
        QVERIFY(e.findChild<QWidget *>(QStringLiteral("Img"))->geometry().contains(text2->geometry()));
        QCOMPARE(e.findChild<QPlainTextEdit *>(QStringLiteral("Text"))->toPlainText(),
                 QStringLiteral("Стол с облегалка, подходящ за кухня и трапезария."));
        e.grab().save(QStringLiteral("%1-Text2.png").arg(e.objectName()));
    }

    void startWindow()
    {
        ScriptedDialogs dialogs;
        // The window is built on "." and start() is never called, so only its look is checked and
        // saved as Form2.png.
        StartWindow w(QStringLiteral("."), dialogs);
        w.show();
        checkCaptionsFit(&w);
        w.grab().save(QStringLiteral("Form2.png"));
    }
};

QTEST_MAIN(TestScreens)
#include "test_screens.moc"
