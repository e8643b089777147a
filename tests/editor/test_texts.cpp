// The texts of the editor window: the site title, the big text box with its three targets,
// the picture text box, their quote clean-up and line breaks, and that a selection moving to
// another object never carries one object's text into the other's cells.
#include "editordriver.h"

#include "workbook/catalogue.h"

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QRadioButton>

using namespace veltor;
using namespace veltor::driver;

namespace {

// The fixture's first type is at column 1 with "Стол" (row 3) and "Маса" (row 4).
constexpr int Column = 1;
int mainTextColumn() { return Column + catalogue::MainText; }
int pictureTextColumn() { return Column + catalogue::PictureText; }

QPlainTextEdit *box(QWidget *w, const char *name) { return child<QPlainTextEdit>(w, name); }

// Replaces the whole text of a box by typing, as a user who selects all and types over it.
void typeOver(QWidget *w, const char *name, const QStringList &lines)
{
    box(w, name)->selectAll();
    typeLines(w, name, lines);
}
void typeOver(QWidget *w, const char *name, const QString &text) { typeOver(w, name, QStringList{text}); }

QString settingsText(const EditorSession &s, CellAddress a)
{
    return s.site->settings(*s.variant).value(a).toText();
}

} // namespace

class TestTexts : public QObject {
    Q_OBJECT

    std::unique_ptr<EditorSession> s;

    // Two objects with texts of their own, so that a text arriving in the wrong cell shows.
    void giveTexts()
    {
        for (int i = 0; i < 2; ++i) {
            s->cat().setValue(catalogue::objectRow(i), mainTextColumn(), Value(QStringLiteral("основен %1").arg(i)));
            s->cat().setValue(catalogue::objectRow(i), pictureTextColumn(), Value(QStringLiteral("над снимка %1").arg(i)));
        }
    }

private slots:
    void init() { s = std::make_unique<EditorSession>(); }
    void cleanup() { s.reset(); }

    void titleIsStoredTwiceAsTyped_data() { bothEditors(); }
    void titleIsStoredTwiceAsTyped()
    {
        QFETCH(const Variant *, variant);
        s->variant = variant;
        EditorWindow &e = s->open();
        auto *title = child<QLineEdit>(&e, "TextZaglavie");
        title->setFocus();
        title->selectAll();
        const QString typed = QStringLiteral("Моят \"нов\" сайт");
        typeText(title, typed);
        QCOMPARE(title->text(), typed);
        QCOMPARE(settingsText(*s, settings::SiteTitle), typed);
        QCOMPARE(settingsText(*s, settings::SiteTitleCopy), typed);
    }

    // The big text box writes where the last view chosen says, with its quotes cleaned, and
    // nowhere else.
    void bigTextGoesToItsTarget_data()
    {
        QTest::addColumn<const Variant *>("variant");
        QTest::addColumn<QString>("view");
        for (const Variant *v : {&Variant::catalogue(), &Variant::advertising()})
            for (const char *view : {"header", "type", "object"})
                QTest::newRow(qPrintable(v->catalogueSheet + QLatin1Char(' ') + QLatin1String(view)))
                    << v << QString::fromLatin1(view);
    }
    void bigTextGoesToItsTarget()
    {
        QFETCH(const Variant *, variant);
        QFETCH(QString, view);
        s->variant = variant;
        giveTexts();
        Sheet &settingsSheet = s->site->settings(*variant);
        settingsSheet.setValue(settings::FrontPageText, Value(QStringLiteral("начален текст")));
        settingsSheet.setValue(settings::TypeText, Value(QStringLiteral("текст на бутоните")));
        EditorWindow &e = s->open();

        QString loaded;
        if (view == QLatin1String("header")) {
            clickEntry(&e, "ListObekt", 1); // away from the front-page text first
            QTest::mouseClick(child<QRadioButton>(&e, "OpZaglavna"), Qt::LeftButton);
            QCOMPARE(e.textTarget(), EditorWindow::TextTarget::FrontPage);
            loaded = QStringLiteral("начален текст");
        } else if (view == QLatin1String("type")) {
            clickEntry(&e, "ListTip", 0);
            QCOMPARE(e.textTarget(), EditorWindow::TextTarget::Type);
            loaded = QStringLiteral("текст на бутоните");
        } else {
            clickEntry(&e, "ListObekt", 1);
            QCOMPARE(e.textTarget(), EditorWindow::TextTarget::Object);
            loaded = QStringLiteral("основен 1");
        }
        QCOMPARE(box(&e, "Text")->toPlainText(), loaded);

        const QStringList catalogueBefore = cells(s->cat(), 6, 12);
        const QStringList settingsBefore = cells(settingsSheet, 24, 1);
        typeOver(&e, "Text", QStringLiteral("с \"кавички\""));
        const QString cleaned = QStringLiteral("с ``кавички``");
        QCOMPARE(box(&e, "Text")->toPlainText(), cleaned);

        QStringList catalogueAfter = cells(s->cat(), 6, 12);
        QStringList settingsAfter = cells(settingsSheet, 24, 1);
        if (view == QLatin1String("header")) {
            QCOMPARE(settingsText(*s, settings::FrontPageText), cleaned);
            settingsAfter[settings::FrontPageText.row - 1] = settingsBefore[settings::FrontPageText.row - 1];
        } else if (view == QLatin1String("type")) {
            QCOMPARE(settingsText(*s, settings::TypeText), cleaned);
            settingsAfter[settings::TypeText.row - 1] = settingsBefore[settings::TypeText.row - 1];
        } else {
            QCOMPARE(s->cat().text(catalogue::objectRow(1), mainTextColumn()), cleaned);
            catalogueAfter[(catalogue::objectRow(1) - 1) * 12 + mainTextColumn() - 1] =
                catalogueBefore[(catalogue::objectRow(1) - 1) * 12 + mainTextColumn() - 1];
        }
        QCOMPARE(catalogueAfter, catalogueBefore);
        QCOMPARE(settingsAfter, settingsBefore);
    }

    // The header view: the front-page text in the big box, the picture text box hidden, the
    // slot options clear, and the message shown once.
    void headerView_data() { bothEditors(); }
    void headerView()
    {
        QFETCH(const Variant *, variant);
        s->variant = variant;
        s->site->settings(*variant).setValue(settings::FrontPageText, Value(QStringLiteral("добре дошли")));
        EditorWindow &e = s->open();
        clickEntry(&e, "ListObekt", 0);
        QTest::mouseClick(child<QCheckBox>(&e, "CheckBox1"), Qt::LeftButton);
        QVERIFY(box(&e, "Text2")->isVisible());
        s->dialogs->takeCalls();

        QTest::mouseClick(child<QRadioButton>(&e, "OpZaglavna"), Qt::LeftButton);
        QCOMPARE(box(&e, "Text")->toPlainText(), QStringLiteral("добре дошли"));
        QVERIFY(!box(&e, "Text2")->isVisible());
        QVERIFY(child<QRadioButton>(&e, "OpZaglavna")->isChecked());
        for (const char *op : {"Op1", "Op2", "Op3", "Op4"})
            QVERIFY2(!child<QRadioButton>(&e, op)->isChecked(), op);
        const auto calls = s->dialogs->takeCalls();
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls[0].prompt, QStringLiteral("СЕГА МОЖЕТЕ ДА ПРОМЕНИТЕ ЗАГЛАВНИЯ ТЕКСТ, ПОД ЗАГЛАВНАТА СНИМКА!"));
        QCOMPARE(calls[0].title, QStringLiteral("ИНФОРМАЦИЯ"));
    }

    // The picture text box stores the selected object's c+4 with its quotes cleaned, also
    // when the big box edits the type text (it shows this object's text all the same).
    void pictureTextIsStored_data()
    {
        QTest::addColumn<const Variant *>("variant");
        QTest::addColumn<bool>("afterTypeClick");
        QTest::newRow("FormP object") << &Variant::catalogue() << false;
        QTest::newRow("FormR object") << &Variant::advertising() << false;
        QTest::newRow("FormP type") << &Variant::catalogue() << true;
        QTest::newRow("FormR type") << &Variant::advertising() << true;
    }
    void pictureTextIsStored()
    {
        QFETCH(const Variant *, variant);
        QFETCH(bool, afterTypeClick);
        s->variant = variant;
        giveTexts();
        EditorWindow &e = s->open();
        int index = 1;
        if (afterTypeClick) {
            clickEntry(&e, "ListTip", 0); // selects the first object, the big box edits A12
            index = 0;
        } else {
            clickEntry(&e, "ListObekt", 1);
        }
        QCOMPARE(box(&e, "Text2")->toPlainText(), QStringLiteral("над снимка %1").arg(index));
        QTest::mouseClick(child<QCheckBox>(&e, "CheckBox1"), Qt::LeftButton);
        typeOver(&e, "Text2", QStringLiteral("\"ново\" предложение"));
        const QString cleaned = QStringLiteral("``ново`` предложение");
        QCOMPARE(box(&e, "Text2")->toPlainText(), cleaned);
        QCOMPARE(s->cat().text(catalogue::objectRow(index), pictureTextColumn()), cleaned);
        QCOMPARE(s->cat().text(catalogue::objectRow(1 - index), pictureTextColumn()),
                 QStringLiteral("над снимка %1").arg(1 - index));
        QCOMPARE(s->cat().text(catalogue::objectRow(index), mainTextColumn()), QStringLiteral("основен %1").arg(index));
    }

    // A quote typed in the middle leaves the cursor after the backquotes, so typing goes on
    // where it was.
    void cleanUpKeepsTheCursor()
    {
        EditorWindow &e = s->open();
        clickEntry(&e, "ListObekt", 0);
        typeOver(&e, "Text", QStringLiteral("ab"));
        QTextCursor c = box(&e, "Text")->textCursor();
        c.setPosition(1);
        box(&e, "Text")->setTextCursor(c);
        typeText(box(&e, "Text"), QStringLiteral("\"x"));
        QCOMPARE(box(&e, "Text")->toPlainText(), QStringLiteral("a``xb"));
        QCOMPARE(s->cat().text(catalogue::objectRow(0), mainTextColumn()), QStringLiteral("a``xb"));
    }

    // Lines typed with Enter are kept with CR LF, as a Windows text box keeps them, and the
    // object's line turns the picture text's breaks into <br>. A cell written by another
    // tool with bare LF shows its lines all the same.
    void lineBreaks_data() { bothEditors(); }
    void lineBreaks()
    {
        QFETCH(const Variant *, variant);
        s->variant = variant;
        s->cat().setValue(catalogue::objectRow(1), mainTextColumn(), Value(QStringLiteral("едно\nдве")));
        EditorWindow &e = s->open();
        clickEntry(&e, "ListObekt", 1);
        QCOMPARE(box(&e, "Text")->toPlainText(), QStringLiteral("едно\nдве"));
        QCOMPARE(box(&e, "Text")->document()->blockCount(), 2);

        clickEntry(&e, "ListObekt", 0);
        typeOver(&e, "Text", {QStringLiteral("първи ред"), QStringLiteral("втори ред")});
        QTest::mouseClick(child<QCheckBox>(&e, "CheckBox1"), Qt::LeftButton);
        typeOver(&e, "Text2", {QStringLiteral("горе"), QStringLiteral("долу")});
        const int row = catalogue::objectRow(0);
        QCOMPARE(s->cat().text(row, mainTextColumn()), QStringLiteral("първи ред\r\nвтори ред"));
        QCOMPARE(s->cat().text(row, pictureTextColumn()), QStringLiteral("горе\r\nдолу"));

        typeInto(&e, "TextObekt", QStringLiteral("ец")); // the name change rebuilds the line
        const QString line = s->cat().text(row, Column + catalogue::LinkLine);
        QVERIFY2(line.contains(QStringLiteral("горе<br>долу")), qPrintable(line));
    }

    // A selection that moves without the mouse (keys, a new object) takes the big box along:
    // it shows the new object's text, and typing goes into that object only.
    void switchingObjectsKeepsTextsApart_data() { bothEditors(); }
    void switchingObjectsKeepsTextsApart()
    {
        QFETCH(const Variant *, variant);
        s->variant = variant;
        giveTexts();
        EditorWindow &e = s->open();
        clickEntry(&e, "ListObekt", 0);
        QCOMPARE(box(&e, "Text")->toPlainText(), QStringLiteral("основен 0"));

        auto *objects = child<QListWidget>(&e, "ListObekt");
        objects->setFocus();
        QTest::keyClick(objects, Qt::Key_Down);
        QCOMPARE(objects->currentRow(), 1);
        QCOMPARE(box(&e, "Text")->toPlainText(), QStringLiteral("основен 1"));
        QCOMPARE(box(&e, "Text2")->toPlainText(), QStringLiteral("над снимка 1"));
        typeOver(&e, "Text", QStringLiteral("само за Маса"));
        QCOMPARE(s->cat().text(catalogue::objectRow(1), mainTextColumn()), QStringLiteral("само за Маса"));
        QCOMPARE(s->cat().text(catalogue::objectRow(0), mainTextColumn()), QStringLiteral("основен 0"));
        QCOMPARE(s->cat().text(catalogue::objectRow(0), pictureTextColumn()), QStringLiteral("над снимка 0"));

        // A new object starts with empty texts; what is typed is its own.
        press(&e, "DobaviObekt");
        typeInto(&e, "TextObekt", QStringLiteral("Пейка"));
        const int row = catalogue::objectRow(2);
        QCOMPARE(objects->currentRow(), 2);
        QCOMPARE(box(&e, "Text")->toPlainText(), QString());
        QCOMPARE(box(&e, "Text2")->toPlainText(), QString());
        typeOver(&e, "Text", QStringLiteral("нова"));
        QTest::mouseClick(child<QCheckBox>(&e, "CheckBox1"), Qt::LeftButton);
        typeOver(&e, "Text2", QStringLiteral("над новата"));
        QCOMPARE(s->cat().text(row, mainTextColumn()), QStringLiteral("нова"));
        QCOMPARE(s->cat().text(row, pictureTextColumn()), QStringLiteral("над новата"));
        QCOMPARE(s->cat().text(catalogue::objectRow(1), mainTextColumn()), QStringLiteral("само за Маса"));
        QCOMPARE(s->cat().text(catalogue::objectRow(1), pictureTextColumn()), QStringLiteral("над снимка 1"));
    }

    // Generating leaves the big box without a target: what is typed afterwards is stored
    // nowhere until a view is chosen again.
    void generatingClearsTheTarget()
    {
        giveTexts();
        EditorWindow &e = s->open();
        clickEntry(&e, "ListObekt", 1);
        press(&e, "CommandButton3");
        QCOMPARE(e.textTarget(), EditorWindow::TextTarget::None);
        const QStringList catalogueBefore = cells(s->cat(), 6, 12);
        const QStringList settingsBefore = cells(s->site->settings(*s->variant), 24, 1);
        typeOver(&e, "Text", QStringLiteral("никъде"));
        QCOMPARE(cells(s->cat(), 6, 12), catalogueBefore);
        QCOMPARE(cells(s->site->settings(*s->variant), 24, 1), settingsBefore);
    }
};

QTEST_MAIN(TestTexts)
#include "test_texts.moc"
