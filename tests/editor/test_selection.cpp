// What the window edits follows what the user has selected: the object name box while a type
// is being added, the big text box after a generation, the first click on an entry the
// program highlighted.
#include "editordriver.h"

#include "appearance/pictureframe.h"

using namespace veltor;
using namespace veltor::driver;

class TestSelection : public QObject {
    Q_OBJECT

    std::unique_ptr<EditorSession> s;

private slots:
    void init() { s = std::make_unique<EditorSession>(); }
    void cleanup() { s.reset(); }

    // After "ДОБАВЯ ТИП" the labels still name an object of the type selected before: a click
    // into the name box and typing must not rename it, nor fail. Once the new type is named
    // and selected, the box names its first object.
    void nameBoxIsInertWhileTypeIsAdded_data() { bothEditors(); }
    void nameBoxIsInertWhileTypeIsAdded()
    {
        QFETCH(const Variant *, variant);
        s->variant = variant;
        EditorWindow &e = s->open();
        const QStringList before = cells(s->cat(), 12, 24);
        press(&e, "DobaviTip");
        auto *name = child<QLineEdit>(&e, "TextObekt");
        QTest::mouseClick(name, Qt::LeftButton);
        typeText(name, QStringLiteral("Ваза"));
        press(&e, "DobaviObekt");
        press(&e, "IztriiObekt");
        QCOMPARE(cells(s->cat(), 12, 24), before);
        QCOMPARE(name->text(), QString());
        QVERIFY(!name->isEnabled());
        QVERIFY(s->dialogs->calls().isEmpty()); // no error, no question

        // The new type goes into the first free block, column 19.
        typeInto(&e, "TextTip", QStringLiteral("Вази"));
        e.Timer1_Timer();
        QCOMPARE(child<QListWidget>(&e, "ListTip")->currentItem()->text(), QStringLiteral("Вази"));
        QVERIFY(name->isEnabled());
        QTest::mouseClick(name, Qt::LeftButton);
        typeText(name, QStringLiteral("Ваза"));
        QCOMPARE(s->cat().text(3, 19), QStringLiteral("Ваза"));
        QCOMPARE(s->cat().text(3, 1), QStringLiteral("Стол"));
        QCOMPARE(s->cat().text(4, 1), QStringLiteral("Маса"));
        QVERIFY(s->dialogs->calls().isEmpty());
    }

    // After a generation the big text box has no target: it must not show the text of an
    // object other than the selected one, nor take typing that goes nowhere. Choosing a
    // target gives it back with that target's text, and typing is stored.
    void bigBoxAfterGeneration_data() { bothEditors(); }
    void bigBoxAfterGeneration()
    {
        QFETCH(const Variant *, variant);
        s->variant = variant;
        s->cat().setValue(3, 6, Value(QStringLiteral("Текст за стола")));
        s->cat().setValue(4, 6, Value(QStringLiteral("Текст за масата")));
        EditorWindow &e = s->open();
        auto *text = child<QPlainTextEdit>(&e, "Text");
        clickEntry(&e, "ListObekt", 1);
        QCOMPARE(text->toPlainText(), QStringLiteral("Текст за масата"));

        s->dialogs->answerInput(QStringLiteral("index"));
        s->dialogs->answerAction(false);
        press(&e, "CommandButton3");
        QCOMPARE(s->dialogs->unusedAnswers(), 0);
        QCOMPARE(e.textTarget(), EditorWindow::TextTarget::None);
        QCOMPARE(text->toPlainText(), QString());
        QVERIFY(!text->isEnabled());
        typeLines(&e, "Text", {QStringLiteral("загубено")});
        QCOMPARE(text->toPlainText(), QString());

        clickEntry(&e, "ListTip", 0);
        clickEntry(&e, "ListObekt", 0);
        QVERIFY(text->isEnabled());
        QCOMPARE(text->toPlainText(), QStringLiteral("Текст за стола"));
        text->moveCursor(QTextCursor::End);
        typeLines(&e, "Text", {QStringLiteral("!")});
        QCOMPARE(s->cat().text(3, 6), QStringLiteral("Текст за стола!"));
        QCOMPARE(s->cat().text(4, 6), QStringLiteral("Текст за масата"));
    }

    // On opening the first type and its first object are highlighted by the program; the
    // user's first click on that object shows its picture and texts as any click does.
    void firstClickOnHighlightedEntry_data() { bothEditors(); }
    void firstClickOnHighlightedEntry()
    {
        QFETCH(const Variant *, variant);
        s->variant = variant;
        SiteFixture::writePicture(s->picture(3, 2), QSize(40, 30), Qt::red);
        s->cat().setValue(3, 5, Value(QStringLiteral("Надпис на стола")));
        s->cat().setValue(3, 6, Value(QStringLiteral("Текст за стола")));
        EditorWindow &e = s->open();
        auto *list = child<QListWidget>(&e, "ListObekt");
        QCOMPARE(list->currentRow(), 0);
        auto *img = child<PictureFrame>(&e, "Img");
        QVERIFY(!img->file().endsWith(QStringLiteral("3_2.JPG"), Qt::CaseInsensitive));

        clickEntry(&e, "ListObekt", 0);
        QVERIFY2(img->file().endsWith(QStringLiteral("3_2.JPG"), Qt::CaseInsensitive), qPrintable(img->file()));
        QCOMPARE(child<QPlainTextEdit>(&e, "Text")->toPlainText(), QStringLiteral("Текст за стола"));
        QCOMPARE(child<QPlainTextEdit>(&e, "Text2")->toPlainText(), QStringLiteral("Надпис на стола"));
        QCOMPARE(caption(&e, "RO"), QStringLiteral("3"));
    }

    // The hidden labels show the coordinates the window goes by, whichever way it moved:
    // selections, a new object, the first object of an empty type, a type being added, a
    // deletion, undo. Steps: "type N", "object N", "press NAME", "name TEXT", "undo".
    void labelsMirrorCoordinates_data()
    {
        QTest::addColumn<QString>("steps"); // separated by "|"
        QTest::addColumn<QString>("typeColumn"); // KT afterwards
        QTest::addColumn<QString>("objectRow");  // RO afterwards
        const auto row = [](const char *name, const char *steps, const char *kt, const char *ro) {
            QTest::newRow(name) << QString::fromUtf8(steps) << QString::fromLatin1(kt) << QString::fromLatin1(ro);
        };
        row("opened", "", "1", "3");
        row("type", "type 1", "7", "3");
        row("object", "type 1|object 2", "7", "5");
        row("new object", "press DobaviObekt", "1", "5");
        row("type without objects", "type 2", "13", "");
        row("its first object", "type 2|name Ваза", "13", "3");
        row("type added", "object 1|press DobaviTip", "19", "4");
        row("object deleted", "object 1|press IztriiObekt", "1", "3");
        row("undo", "type 1|object 1|name x|undo", "7", "4");
    }
    void labelsMirrorCoordinates()
    {
        QFETCH(QString, steps);
        QFETCH(QString, typeColumn);
        QFETCH(QString, objectRow);
        EditorWindow &e = s->open();
        s->dialogs->answerMessage(MessageAnswer::Ok); // the deletion's question
        for (const QString &step : steps.split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
            const QString verb = step.section(QLatin1Char(' '), 0, 0);
            const QString arg = step.section(QLatin1Char(' '), 1);
            if (verb == QLatin1String("type"))
                clickEntry(&e, "ListTip", arg.toInt());
            else if (verb == QLatin1String("object"))
                clickEntry(&e, "ListObekt", arg.toInt());
            else if (verb == QLatin1String("press"))
                press(&e, arg.toLatin1().constData());
            else if (verb == QLatin1String("name"))
                typeInto(&e, "TextObekt", arg);
            else if (verb == QLatin1String("undo"))
                QTest::mouseClick(child<QPushButton>(&e, "Otmeni"), Qt::LeftButton);
            else
                QFAIL(qPrintable(step));
        }
        const Coordinates &at = e.coordinates();
        QCOMPARE(at.caption(Coordinates::KT), typeColumn);
        QCOMPARE(at.caption(Coordinates::RO), objectRow);
        for (int i = 0; i < Coordinates::Count; ++i) {
            const auto n = Coordinates::Name(i);
            QCOMPARE(caption(&e, Coordinates::name(n).toLatin1().constData()), at.caption(n));
        }
        for (const auto &call : s->dialogs->calls())
            QVERIFY2(call.title != QStringLiteral("ГРЕШКА"), qPrintable(call.prompt));
    }
};

QTEST_MAIN(TestSelection)
#include "test_selection.moc"
