// The "СЪЗДАВА HTML" button of the editor window: the name asked, the walk through the lists,
// the page (the same bytes as the generation without a window), the final message, and the
// failures that keep the editor open.
#include "editordriver.h"

#include "generator/finalmessage.h"
#include "generator/generate.h"
#include "generator/page.h"
#include "generator/pagewriter.h"
#include "editor/controls.h"
#include "workbook/catalogue.h"
#include "workbook/picturefolder.h"
#include "workbook/workbook.h"

#include <QDir>
#include <QTemporaryDir>

using namespace veltor;
using namespace veltor::driver;

namespace {


const QString NamePrompt = QStringLiteral("Моля въведете име за файла ! ");
const QString NameTitle = QStringLiteral("ЗАДАВАНЕ НА ИМЕ НА ГЕНЕРИРАНИЯ ФАЙЛ");

} // namespace

class TestGeneration : public QObject {
    Q_OBJECT

    std::unique_ptr<EditorSession> s;

    Sheet &cat() { return s->cat(); }
    Sheet &settings() { return s->site->settings(*s->variant); }

    // A catalogue worth generating: pictures in some slots, object links, a server path, a
    // stale line of the object the editor selects on opening, stale work cells.
    void prepareSite(int layout)
    {
        SiteFixture::writePicture(s->picture(3, 3), QSize(20, 20)); // Стол, slot 2
        SiteFixture::writePicture(s->picture(5, 10), QSize(20, 20)); // Аплик, slot 3
        cat().setValue(4, 9, Value(QStringLiteral("http://lampi.bg/")));
        cat().setValue(4, 10, Value(QStringLiteral("lampion.html")));
        cat().setValue(3, 2, Value(QStringLiteral("стар ред")));
        settings().setValue(settings::ServerPath, Value(QStringLiteral("http://snimki.bg/")));
        settings().setValue(settings::PictureTextLayout, Value(layout));
        // Check1, set from A24, picks the layout block from one of the two settings sheets.
        s->site->sheet(QStringLiteral("SABIRANE")).setValue(settings::LayoutBlock, Value(QStringLiteral("<!--wide-->")));
        s->site->sheet(QStringLiteral("SABIRANE1")).setValue(settings::LayoutBlock, Value(QStringLiteral("<!--over-->")));
        for (int row : {4, 6, 15, 17})
            settings().setValue(row, 1, Value(QStringLiteral("старо")));
    }

    // The page the generation without a window writes from a copy of the workbook as it is now.
    QByteArray headlessPage(const QString &name)
    {
        QTemporaryDir dir;
        const QString copyPath = dir.filePath(QStringLiteral("copy.xls"));
        s->site->workbook().saveCopyAs(copyPath);
        auto copy = Workbook::open(copyPath, Workbook::OpenMode::ReadOnly);
        PictureFolder pictures(s->pictures());
        const QString page = generateSite(*copy, *s->variant, pictures, dir.path(), name,
                                          layoutCheckFromSettings(copy->sheet(s->variant->settingsSheet)));
        return fileBytes(page);
    }

    // What a run leaves behind: the cells of both sheets, the picture folder, the page and the
    // selected type and object.
    struct Outcome {
        QStringList catalogue, settings, pictures;
        QByteArray page;
        int type = -1, object = -1;
        bool operator==(const Outcome &) const = default;
    };
    static Outcome outcome(EditorSession &session, const QString &pagePath)
    {
        return {cells(session.cat(), 12, 24), cells(session.site->settings(*session.variant), 24, 7),
                QDir(session.pictures()).entryList(QDir::Files, QDir::Name), fileBytes(pagePath),
                child<QListWidget>(session.editor.get(), "ListTip")->currentRow(),
                child<QListWidget>(session.editor.get(), "ListObekt")->currentRow()};
    }
    // A catalogue whose walk does more than the shared refresh: a type name with a double
    // quote (its selection stores it with backquotes), links, a stale line, an object with a
    // picture in slot 2 only and objects without pictures.
    static void prepareWalk(EditorSession &session)
    {
        Sheet &cat = session.cat();
        cat.setValue(catalogue::NameRow, 7, Value(QStringLiteral("Лампи \"Зора\"")));
        cat.setValue(3, 3, Value(QStringLiteral("http://a.bg/")));
        cat.setValue(4, 3, Value(QStringLiteral("http://b.bg/")));
        cat.setValue(4, 2, Value(QStringLiteral("стар ред")));
        SiteFixture::writePicture(session.picture(4, 9), QSize(20, 20));
    }

private slots:
    void init() { s = std::make_unique<EditorSession>(); }
    void cleanup() { s.reset(); }

    void generatingWritesTheHeadlessPage_data()
    {
        QTest::addColumn<const Variant *>("variant");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("layout");
        QTest::newRow("FormP index") << &Variant::catalogue() << QStringLiteral("index") << 0;
        QTest::newRow("FormR index") << &Variant::advertising() << QStringLiteral("index") << 0;
        QTest::newRow("FormP shop, wide text") << &Variant::catalogue() << QStringLiteral("shop") << 1;
        QTest::newRow("FormR магазин") << &Variant::advertising() << QStringLiteral("магазин") << 1;
    }
    void generatingWritesTheHeadlessPage()
    {
        QFETCH(const Variant *, variant);
        QFETCH(QString, name);
        QFETCH(int, layout);
        s->variant = variant;
        prepareSite(layout);
        EditorWindow &e = s->open();
        clickEntry(&e, "ListTip", 1);
        clickEntry(&e, "ListTip", 0); // Стол is selected again, its name already in the box
        const QByteArray expected = headlessPage(name);
        QVERIFY(!expected.isEmpty());
        s->dialogs->takeCalls();
        if (name != QStringLiteral("index"))
            s->dialogs->answerInput(name);
        press(&e, "CommandButton3");

        const auto calls = s->dialogs->calls();
        QCOMPARE(calls.size(), 2);
        QCOMPARE(calls[0].kind, ScriptedDialogs::Kind::Input);
        QCOMPARE(calls[0].prompt, NamePrompt);
        QCOMPARE(calls[0].title, NameTitle);
        QCOMPARE(calls[0].filter, QStringLiteral("index"));
        QCOMPARE(caption(&e, "Label16"), name);

        const QString pagePath = s->site->folder() + QLatin1Char('/') + name + QStringLiteral(".html");
        const QByteArray page = fileBytes(pagePath);
        QCOMPARE(page, expected);
        // Every line was rebuilt, also the one of the object whose name the box held.
        QVERIFY(page.contains(layout == 1 ? "<!--wide-->" : "<!--over-->"));
        QVERIFY(!page.contains(encodeWindows1251(QStringLiteral("стар ред"))));
        QVERIFY(!cat().text(3, 2).contains(QStringLiteral("стар ред")));
        QVERIFY(page.contains(QString(QStringLiteral("http://snimki.bg/") + variant->pictureFolder + QStringLiteral("/3_3.JPG")).toLatin1()));
        QCOMPARE(settings().text(15, 1), QString());
        QCOMPARE(settings().text(17, 1), QString());

        QCOMPARE(calls[1].kind, ScriptedDialogs::Kind::MessageWithAction);
        QCOMPARE(calls[1].title, QStringLiteral("СВЪРШЕНА РАБОТА!"));
        QCOMPARE(calls[1].prompt, QStringLiteral("ВАШИЯТ  САЙТ  БЕ  УСПЕШНО  СЪЗДАДЕН !\r\n\r\n  Качете на сървара папката:   ''")
                                      + variant->pictureFolder + QStringLiteral("''\r\n            и файла:  ''") + name
                                      + QStringLiteral(".html''."));
        QCOMPARE(calls[1].filter, QStringLiteral("Отвори страницата"));
        QVERIFY(s->dialogs->openedInBrowser().isEmpty());
        // The walk ends on the last type.
        QCOMPARE(child<QListWidget>(&e, "ListTip")->currentRow(), 2);
        QVERIFY(e.isVisible());
    }

    // The second run over the same name replaces the page.
    // The button leaves what selecting every type and every object by hand and then
    // generating leaves: the same cells, pictures, page and selection.
    void walkLeavesWhatSelectingEveryObjectLeaves_data()
    {
        QTest::addColumn<const Variant *>("variant");
        QTest::newRow("FormP") << &Variant::catalogue();
        QTest::newRow("FormR") << &Variant::advertising();
    }
    void walkLeavesWhatSelectingEveryObjectLeaves()
    {
        QFETCH(const Variant *, variant);
        EditorSession byHand;
        byHand.variant = variant;
        prepareWalk(byHand);
        EditorWindow &h = byHand.open();
        auto *types = child<ListBox>(&h, "ListTip");
        auto *objects = child<ListBox>(&h, "ListObekt");
        for (int t = 0; t < types->count(); ++t) {
            types->setListIndex(t);
            for (int o = 0; o < objects->count(); ++o)
                objects->setListIndex(o);
        }
        QTemporaryDir elsewhere;
        PictureFolder pictures(byHand.pictures());
        Workbook &wb = byHand.site->workbook();
        const QString pagePath = generateSite(wb, *variant, pictures, elsewhere.path(), QStringLiteral("index"),
                                              layoutCheckFromSettings(wb.sheet(variant->settingsSheet)));
        const Outcome expected = outcome(byHand, pagePath);
        QCOMPARE(expected.catalogue.count(QStringLiteral("Лампи ``Зора``")), 1);
        QVERIFY(expected.pictures.contains(QStringLiteral("4_8.JPG"))); // the placeholder, as selecting gives it

        s->variant = variant;
        prepareWalk(*s);
        EditorWindow &e = s->open();
        press(&e, "CommandButton3");
        const Outcome got = outcome(*s, s->site->folder() + QStringLiteral("/index.html"));
        QCOMPARE(got.catalogue, expected.catalogue);
        QCOMPARE(got.settings, expected.settings);
        QCOMPARE(got.pictures, expected.pictures);
        QCOMPARE(got.page, expected.page);
        QCOMPARE(got.type, expected.type);
        QCOMPARE(got.object, expected.object);
    }

    void secondRunOverwrites()
    {
        EditorWindow &e = s->open();
        press(&e, "CommandButton3");
        const QString path = s->site->folder() + QStringLiteral("/index.html");
        const QByteArray first = fileBytes(path);
        clickEntry(&e, "ListTip", 0);
        typeInto(&e, "TextObekt", QStringLiteral(" нов"));
        press(&e, "CommandButton3");
        const QByteArray second = fileBytes(path);
        QVERIFY(second != first);
        QVERIFY(second.contains(encodeWindows1251(QStringLiteral("Стол нов"))));
        QVERIFY(!first.contains(encodeWindows1251(QStringLiteral("Стол нов"))));
    }

    // A run right after another finds the page as it was and no cell to change, and says so
    // below the usual lines; an edit in between gives the usual message again.
    void secondRunWithNothingChangedSaysSo()
    {
        EditorWindow &e = s->open();
        press(&e, "CommandButton3");
        const QString usual = s->dialogs->calls().last().prompt;
        QVERIFY(usual.startsWith(QStringLiteral("ВАШИЯТ  САЙТ  БЕ  УСПЕШНО  СЪЗДАДЕН !")));
        s->dialogs->takeCalls();
        press(&e, "CommandButton3");
        QCOMPARE(s->dialogs->calls().last().prompt,
                 usual + QStringLiteral("\r\n\r\nНяма промени след последното създаване: страницата е същата, а "
                                        "работната книга не е променена."));
        clickEntry(&e, "ListTip", 0);
        typeInto(&e, "TextObekt", QStringLiteral(" нов"));
        s->dialogs->takeCalls();
        press(&e, "CommandButton3");
        QCOMPARE(s->dialogs->calls().last().prompt, usual);
    }

    // Cancel, or an emptied name: nothing is read or written.
    void emptyNameDoesNothing()
    {
        EditorWindow &e = s->open();
        const QStringList catalogueBefore = cells(cat(), 8, 18);
        const QStringList settingsBefore = cells(settings(), 24, 7);
        s->dialogs->takeCalls();
        s->dialogs->answerInput(QString());
        press(&e, "CommandButton3");
        QCOMPARE(s->dialogs->calls().size(), 1);
        QCOMPARE(cells(cat(), 8, 18), catalogueBefore);
        QCOMPARE(cells(settings(), 24, 7), settingsBefore);
        QVERIFY(QDir(s->site->folder()).entryList({QStringLiteral("*.html")}).isEmpty());
        QCOMPARE(child<QListWidget>(&e, "ListTip")->currentRow(), 0);
    }

    // A name that cannot name a file is refused before any cell changes.
    void refusedNameKeepsEditorOpen_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("path") << QStringLiteral("../index");
        QTest::newRow("forbidden character") << QStringLiteral("a?b");
        QTest::newRow("device") << QStringLiteral("con");
    }
    void refusedNameKeepsEditorOpen()
    {
        QFETCH(QString, name);
        settings().setValue(4, 1, Value(QStringLiteral("старо")));
        EditorWindow &e = s->open();
        const QStringList catalogueBefore = cells(cat(), 8, 18);
        s->dialogs->takeCalls();
        s->dialogs->answerInput(name);
        press(&e, "CommandButton3");
        const auto calls = s->dialogs->calls();
        QCOMPARE(calls.size(), 2);
        QCOMPARE(calls[1].title, QStringLiteral("НЕПОДХОДЯЩО ИМЕ НА ФАЙЛА"));
        QCOMPARE(calls[1].icon, MessageIcon::Critical);
        QVERIFY(calls[1].prompt.startsWith(pageNameProblem(name)));
        QVERIFY(e.isVisible());
        QCOMPARE(cells(cat(), 8, 18), catalogueBefore);
        QCOMPARE(settings().text(4, 1), QStringLiteral("старо"));
        QCOMPARE(QDir(s->site->folder()).entryList(QDir::Files), QStringList{});
        // The next run with a good name works.
        press(&e, "CommandButton3");
        QVERIFY(QFile::exists(s->site->folder() + QStringLiteral("/index.html")));
    }

    // The page cannot be written (here a folder stands where the file would go): the
    // editor says so, stays open and keeps the workbook's cells.
    void failedWriteKeepsEditorOpen()
    {
        QDir(s->site->folder()).mkdir(QStringLiteral("index.html"));
        EditorWindow &e = s->open();
        typeInto(&e, "TextObekt", QStringLiteral("!"));
        s->dialogs->takeCalls();
        press(&e, "CommandButton3");
        const auto calls = s->dialogs->calls();
        QCOMPARE(calls.size(), 2);
        QCOMPARE(calls[1].kind, ScriptedDialogs::Kind::Message);
        QCOMPARE(calls[1].title, QStringLiteral("СТРАНИЦАТА НЕ Е СЪЗДАДЕНА"));
        QCOMPARE(calls[1].icon, MessageIcon::Critical);
        QVERIFY(calls[1].prompt.contains(QStringLiteral("index.html")));
        QVERIFY(e.isVisible());
        QCOMPARE(cat().text(3, 1), QStringLiteral("Стол!"));
        QVERIFY(QFileInfo(s->site->folder() + QStringLiteral("/index.html")).isDir());
    }

    // After a good run the page can be opened in the browser; when none starts, the user
    // learns where the page is.
    void openingThePage_data()
    {
        QTest::addColumn<bool>("browserStarts");
        QTest::newRow("browser starts") << true;
        QTest::newRow("no browser") << false;
    }
    void openingThePage()
    {
        QFETCH(bool, browserStarts);
        EditorWindow &e = s->open();
        s->dialogs->setBrowserStarts(browserStarts);
        s->dialogs->takeCalls();
        s->dialogs->answerAction(true);
        press(&e, "CommandButton3");
        const QString page = s->site->folder() + QStringLiteral("/index.html");
        QCOMPARE(s->dialogs->openedInBrowser(), QStringList{page});
        const auto calls = s->dialogs->calls();
        QCOMPARE(calls.size(), browserStarts ? 2 : 3);
        if (!browserStarts) {
            QCOMPARE(calls[2].title, QStringLiteral("ИНФОРМАЦИЯ"));
            QVERIFY(calls[2].prompt.contains(page));
        }
    }
};

QTEST_MAIN(TestGeneration)
#include "test_generation.moc"
