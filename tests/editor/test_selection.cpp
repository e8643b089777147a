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
};

QTEST_MAIN(TestSelection)
#include "test_selection.moc"
