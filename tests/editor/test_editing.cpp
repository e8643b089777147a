// Editing to the end in the editor window: deleting objects and types with their picture
// files, the object's link fields, the server-path frame, saving and the caption's marker.
#include "editordriver.h"

#include "workbook/catalogue.h"
#include "workbook/error.h"
#include "workbook/picturefolder.h"
#include "workbook/workbook.h"

#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QMap>
#include <QTimer>

using namespace veltor;
using namespace veltor::driver;

namespace {


// Every file of a folder with its bytes.
QMap<QString, QByteArray> files(const QString &folder)
{
    QMap<QString, QByteArray> all;
    for (const QString &name : QDir(folder).entryList(QDir::Files))
        all.insert(name, fileBytes(folder + QLatin1Char('/') + name));
    return all;
}

// Three objects of the type at column 7 (rows 3, 4, 5) with pictures in some slots, each
// file with bytes of its own.
const QList<QList<int>> Slots = {{1, 2}, {1, 3}, {1, 2, 4}};

} // namespace

class TestEditing : public QObject {
    Q_OBJECT

    std::unique_ptr<EditorSession> s;

    Sheet &cat() { return s->cat(); }

    // Returns the picture bytes by (object index, slot).
    QMap<QPair<int, int>, QByteArray> givePictures()
    {
        QMap<QPair<int, int>, QByteArray> bytes;
        for (int i = 0; i < Slots.size(); ++i)
            for (int slot : Slots[i]) {
                const QString path = s->picture(catalogue::objectRow(i), 7 + slot);
                SiteFixture::writePicture(path, QSize(20 + 10 * i + slot, 20));
                bytes.insert({i, slot}, fileBytes(path));
            }
        return bytes;
    }

private slots:
    void init() { s = std::make_unique<EditorSession>(); }
    void cleanup() { s.reset(); }

    // Every later object moves one row up with its cells and its picture files; a slot the
    // moved object lacks has no file, whatever the deleted object had there.
    void deletingObject_data()
    {
        QTest::addColumn<const Variant *>("variant");
        QTest::addColumn<int>("deleted");
        QTest::newRow("FormP first") << &Variant::catalogue() << 0;
        QTest::newRow("FormR first") << &Variant::advertising() << 0;
        QTest::newRow("FormP middle") << &Variant::catalogue() << 1;
        QTest::newRow("FormP last") << &Variant::catalogue() << 2;
        QTest::newRow("FormR last") << &Variant::advertising() << 2;
    }
    void deletingObject()
    {
        QFETCH(const Variant *, variant);
        QFETCH(int, deleted);
        s->variant = variant;
        const auto pictures = givePictures();
        for (int i = 0; i < 3; ++i) {
            cat().setValue(catalogue::objectRow(i), 7 + catalogue::LinkServerPath, Value(QStringLiteral("http://p%1/").arg(i)));
            cat().setValue(catalogue::objectRow(i), 7 + catalogue::LinkFileName, Value(QStringLiteral("f%1.html").arg(i)));
        }
        QList<QList<Value>> rowsBefore;
        for (int i = 0; i < 3; ++i)
            rowsBefore << cat().rowValues(catalogue::objectRow(i), 7, 12);
        const QString otherFolder = s->site->pictureFolder(
            variant->isAdvertising() ? Variant::catalogue() : Variant::advertising());
        const auto otherBefore = files(otherFolder);
        EditorWindow &e = s->open();
        clickEntry(&e, "ListTip", 1);
        clickEntry(&e, "ListObekt", deleted);
        const QStringList firstTypeBefore = cells(cat(), 12, 6);
        const QString name = child<QLineEdit>(&e, "TextObekt")->text();
        s->dialogs->takeCalls();
        s->dialogs->answerMessage(MessageAnswer::Ok);
        press(&e, "IztriiObekt");

        const auto calls = s->dialogs->calls();
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls[0].prompt, QStringLiteral("Изтриване на обект ") + name);
        QCOMPARE(calls[0].title, QStringLiteral("ОПЕРАЦИЯ ИЗТРИВАНЕ"));
        QCOMPARE(calls[0].buttons, MessageButtons::OkCancel);
        QCOMPARE(calls[0].icon, MessageIcon::None);

        QList<int> remaining = {0, 1, 2};
        remaining.removeAt(deleted);
        for (int r = 0; r < 3; ++r) {
            const int row = catalogue::objectRow(r);
            const bool occupied = r < remaining.size();
            const QList<Value> now = cat().rowValues(row, 7, 12);
            // The link line is rebuilt later; the other five cells are the moved object's.
            for (int f : {0, 2, 3, 4, 5})
                QCOMPARE(now[f].toText(), occupied ? rowsBefore[remaining[r]][f].toText() : QString());
            for (int slot = 1; slot <= 4; ++slot) {
                const QByteArray expected = occupied ? pictures.value({remaining[r], slot}) : QByteArray();
                QCOMPARE(fileBytes(s->picture(row, 7 + slot)), expected);
            }
        }
        auto *list = child<QListWidget>(&e, "ListObekt");
        QCOMPARE(list->count(), 2);
        QCOMPARE(list->currentRow(), 0);
        QCOMPARE(list->item(0)->text(), rowsBefore[remaining[0]][0].toText());
        QCOMPARE(caption(&e, "RO"), QStringLiteral("3"));
        // Another type and the other site's folder are left alone.
        QCOMPARE(cells(cat(), 12, 6), firstTypeBefore);
        QCOMPARE(files(otherFolder), otherBefore);
    }

    void deletingOnlyObjectEmptiesType()
    {
        cat().setValue(3, 13, Value(QStringLiteral("Персийски")));
        EditorWindow &e = s->open();
        clickEntry(&e, "ListTip", 2);
        QCOMPARE(child<QListWidget>(&e, "ListObekt")->count(), 1);
        QVERIFY(QFile::exists(s->picture(3, 14))); // the placeholder copy of its selection
        press(&e, "IztriiObekt");
        QCOMPARE(cat().text(3, 13), QString());
        QVERIFY(!QFile::exists(s->picture(3, 14)));
        QCOMPARE(child<QListWidget>(&e, "ListObekt")->count(), 0);
        QVERIFY(caption(&e, "RO").isEmpty());
        // The next name typed starts the type's list again in row 3.
        child<QLineEdit>(&e, "TextObekt")->selectAll();
        typeInto(&e, "TextObekt", QStringLiteral("Нов"));
        QCOMPARE(cat().text(3, 13), QStringLiteral("Нов"));
        QCOMPARE(child<QListWidget>(&e, "ListObekt")->count(), 1);
    }

    // Cancelling either question changes no cell and no file.
    void cancellingChangesNothing_data()
    {
        QTest::addColumn<const Variant *>("variant");
        QTest::addColumn<QByteArray>("button");
        QTest::newRow("FormP object") << &Variant::catalogue() << QByteArray("IztriiObekt");
        QTest::newRow("FormR object") << &Variant::advertising() << QByteArray("IztriiObekt");
        QTest::newRow("FormP type") << &Variant::catalogue() << QByteArray("IZTRIITIP");
        QTest::newRow("FormR type") << &Variant::advertising() << QByteArray("IZTRIITIP");
    }
    void cancellingChangesNothing()
    {
        QFETCH(const Variant *, variant);
        QFETCH(QByteArray, button);
        s->variant = variant;
        givePictures();
        EditorWindow &e = s->open();
        clickEntry(&e, "ListTip", 1);
        clickEntry(&e, "ListObekt", 1);
        const QStringList before = cells(cat());
        const auto filesBefore = files(s->pictures());
        s->dialogs->takeCalls();
        s->dialogs->answerMessage(MessageAnswer::Cancel);
        press(&e, button.constData());
        QCOMPARE(s->dialogs->calls().size(), 1);
        QCOMPARE(s->dialogs->calls()[0].buttons, MessageButtons::OkCancel);
        QCOMPARE(cells(cat()), before);
        QCOMPARE(files(s->pictures()), filesBefore);
        QCOMPARE(child<QListWidget>(&e, "ListTip")->count(), 3);
        QCOMPARE(child<QListWidget>(&e, "ListObekt")->currentRow(), 1);
    }

    // The middle type goes with its pictures; its layer markup stays; the next new type
    // takes its block and its second place in the list.
    void deletingTypeBetweenTwoOthers_data() { bothEditors(); }
    void deletingTypeBetweenTwoOthers()
    {
        QFETCH(const Variant *, variant);
        s->variant = variant;
        givePictures();
        SiteFixture::writePicture(s->picture(3, 2), QSize(33, 33)); // the first type's
        const QString otherFolder = s->site->pictureFolder(
            variant->isAdvertising() ? Variant::catalogue() : Variant::advertising());
        SiteFixture::writePicture(otherFolder + QStringLiteral("/3_8.JPG"), QSize(34, 34));
        EditorWindow &e = s->open();
        clickEntry(&e, "ListTip", 1);
        const QString layer = cat().text(1, 7);
        s->dialogs->takeCalls();
        press(&e, "IZTRIITIP");
        QCOMPARE(s->dialogs->calls().size(), 1);
        QCOMPARE(s->dialogs->calls()[0].prompt, QStringLiteral("Изтриване на тип Лампи"));
        QCOMPARE(s->dialogs->calls()[0].title, QStringLiteral("ОПЕРАЦИЯ ИЗТРИВАНЕ"));
        QCOMPARE(s->dialogs->calls()[0].buttons, MessageButtons::OkCancel);
        QCOMPARE(s->dialogs->calls()[0].icon, MessageIcon::None);

        for (int r = 2; r <= 6; ++r)
            for (int c = 7; c <= 12; ++c)
                QVERIFY2(cat().text(r, c).isEmpty(), qPrintable(QStringLiteral("%1,%2").arg(r).arg(c)));
        QCOMPARE(cat().text(1, 7), layer);
        for (int i = 0; i < 3; ++i)
            for (int slot = 1; slot <= 4; ++slot)
                QVERIFY(!QFile::exists(s->picture(catalogue::objectRow(i), 7 + slot)));
        QVERIFY(QFile::exists(s->picture(3, 2)));
        QVERIFY(QFile::exists(otherFolder + QStringLiteral("/3_8.JPG")));
        QCOMPARE(cat().text(2, 1), QStringLiteral("Мебели"));
        QCOMPARE(cat().text(2, 13), QStringLiteral("Килими"));

        auto *types = child<QListWidget>(&e, "ListTip");
        QCOMPARE(types->count(), 2);
        QCOMPARE(types->item(1)->text(), QStringLiteral("Килими"));
        QCOMPARE(types->currentRow(), 0);
        QCOMPARE(caption(&e, "KT"), QStringLiteral("1"));
        QCOMPARE(child<QListWidget>(&e, "ListObekt")->count(), 2);

        // A new type fills the hole.
        press(&e, "DobaviTip");
        QCOMPARE(caption(&e, "KT"), QStringLiteral("7"));
        typeInto(&e, "TextTip", QStringLiteral("Вази"));
        e.Timer1_Timer();
        QCOMPARE(types->count(), 3);
        QCOMPARE(types->currentRow(), 1);
        QCOMPARE(types->item(1)->text(), QStringLiteral("Вази"));
        QCOMPARE(cat().text(1, 7), layer);
        typeInto(&e, "TextObekt", QStringLiteral("Ваза"));
        QCOMPARE(cat().text(3, 7), QStringLiteral("Ваза"));
        QCOMPARE(cat().text(4, 7), QString());
        QCOMPARE(child<QListWidget>(&e, "ListObekt")->count(), 1);
    }

    void lastTypeCanOnlyBeEdited()
    {
        cat().clearContents(2, 7, 6, 18);
        EditorWindow &e = s->open();
        const QStringList before = cells(cat());
        press(&e, "IZTRIITIP");
        const auto calls = s->dialogs->calls();
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls[0].prompt, QStringLiteral("ПОСЛЕДНИЯ ТИП ОБЕКТИ МОЖЕ САМО ДА СЕ РЕДАКТИРА!"));
        QCOMPARE(calls[0].title, QStringLiteral("ОПЕРАЦИЯ ИЗТРИВАНЕ БЛОКИРАНА!"));
        QCOMPARE(calls[0].buttons, MessageButtons::Ok);
        QCOMPARE(calls[0].icon, MessageIcon::Critical);
        QCOMPARE(cells(cat()), before);
        QCOMPARE(child<QListWidget>(&e, "ListTip")->count(), 1);
    }

    // A name standing in the last block, at column 253: its six columns would reach past the
    // sheet's 256, and deleting there stays inside the sheet.
    void deletingInLastBlockStaysInsideSheet()
    {
        cat().setValue(2, 253, Value(QStringLiteral("Краен")));
        cat().setRowValues(3, 253, {Value(QStringLiteral("първи")), Value(), Value(QStringLiteral("a/"))});
        cat().setRowValues(4, 253, {Value(QStringLiteral("втори")), Value(), Value(QStringLiteral("b/"))});
        SiteFixture::writePicture(s->picture(4, 256), QSize(21, 21));
        const QByteArray fourth = fileBytes(s->picture(4, 256));
        EditorWindow &e = s->open();
        clickEntry(&e, "ListTip", 3);
        QCOMPARE(caption(&e, "KT"), QStringLiteral("253"));
        press(&e, "IztriiObekt");
        QCOMPARE(cat().text(3, 253), QStringLiteral("втори"));
        QCOMPARE(cat().text(3, 255), QStringLiteral("b/"));
        QCOMPARE(cat().text(4, 253), QString());
        QCOMPARE(fileBytes(s->picture(3, 256)), fourth);
        press(&e, "IZTRIITIP");
        QCOMPARE(cat().text(2, 253), QString());
        QCOMPARE(cat().text(3, 253), QString());
        QCOMPARE(cat().text(3, 255), QString());
        QVERIFY(!QFile::exists(s->picture(3, 256)));
        for (const auto &call : s->dialogs->calls())
            QVERIFY2(call.title != QStringLiteral("ГРЕШКА"), qPrintable(call.prompt));
        QCOMPARE(child<QListWidget>(&e, "ListTip")->count(), 3);
    }

    // The link fields write through on every keystroke, as typed; the line takes them when
    // the object's name handler runs again.
    void linkFieldsWriteThrough()
    {
        EditorWindow &e = s->open();
        clickEntry(&e, "ListTip", 1);
        clickEntry(&e, "ListObekt", 1); // row 4, block 7
        const QString line = cat().text(4, 8);
        auto *folder = child<QLineEdit>(&e, "PutSarvar");
        folder->selectAll();
        typeInto(&e, "PutSarvar", QStringLiteral(" http://a.bg/\"x\" "));
        QCOMPARE(cat().text(4, 9), QStringLiteral(" http://a.bg/\"x\" "));
        folder->selectAll();
        typeInto(&e, "PutSarvar", QStringLiteral("http://a.bg/"));
        QCOMPARE(cat().text(4, 9), QStringLiteral("http://a.bg/"));
        child<QLineEdit>(&e, "ImeFile")->selectAll();
        typeInto(&e, "ImeFile", QStringLiteral("lampion.html"));
        QCOMPARE(cat().text(4, 10), QStringLiteral("lampion.html"));
        QCOMPARE(cat().text(4, 8), line); // not yet in the line
        // Another object shows its own fields; coming back shows these and rebuilds the line.
        clickEntry(&e, "ListObekt", 0);
        QCOMPARE(folder->text(), QString());
        QCOMPARE(cat().text(4, 9), QStringLiteral("http://a.bg/"));
        clickEntry(&e, "ListObekt", 1);
        QCOMPARE(folder->text(), QStringLiteral("http://a.bg/"));
        QCOMPARE(child<QLineEdit>(&e, "ImeFile")->text(), QStringLiteral("lampion.html"));
        QVERIFY(cat().text(4, 8).contains(QStringLiteral("http://a.bg/lampion.html")));
        QVERIFY(s->dialogs->calls().isEmpty());
    }

    // Two objects of one name: selecting one after the other leaves the name box as it was,
    // yet the link fields show the selected object's own link, and typing there writes only
    // into its cells. The advertising editor keeps its link fields hidden and the cells as
    // the sheet holds them.
    void sameNamedObjectsKeepTheirOwnLinks_data() { bothEditors(); }
    void sameNamedObjectsKeepTheirOwnLinks()
    {
        QFETCH(const Variant *, variant);
        s->variant = variant;
        // Rows 3 and 4 of the block at column 7, both named "Нощна".
        cat().setValue(4, 7, Value(QStringLiteral("Нощна")));
        const QStringList folders = {QStringLiteral("http://a.bg/"), QStringLiteral("http://b.bg/")};
        const QStringList files = {QStringLiteral("a.html"), QStringLiteral("b.html")};
        for (int i = 0; i < 2; ++i) {
            cat().setValue(3 + i, 9, Value(folders[i]));
            cat().setValue(3 + i, 10, Value(files[i]));
        }
        EditorWindow &e = s->open();
        auto *folder = child<QLineEdit>(&e, "PutSarvar");
        auto *file = child<QLineEdit>(&e, "ImeFile");
        auto *name = child<QLineEdit>(&e, "TextObekt");
        clickEntry(&e, "ListTip", 1); // selects row 3
        for (const int index : {1, 0, 1}) {
            clickEntry(&e, "ListObekt", index);
            QCOMPARE(name->text(), QStringLiteral("Нощна"));
            QCOMPARE(caption(&e, "RO"), QString::number(3 + index));
            if (!variant->hasObjectLinks)
                continue;
            QCOMPARE(folder->text(), folders[index]);
            QCOMPARE(file->text(), files[index]);
        }
        if (variant->hasObjectLinks) {
            // Row 4 is selected: typing changes its cells only.
            folder->end(false);
            typeInto(&e, "PutSarvar", QStringLiteral("x/"));
            clickEntry(&e, "ListObekt", 0);
            file->end(false);
            typeInto(&e, "ImeFile", QStringLiteral("l"));
            QCOMPARE(folder->text(), QStringLiteral("http://a.bg/"));
            QCOMPARE(file->text(), QStringLiteral("a.htmll"));
            clickEntry(&e, "ListObekt", 1);
            QCOMPARE(folder->text(), QStringLiteral("http://b.bg/x/"));
            QCOMPARE(file->text(), QStringLiteral("b.html"));
            const QStringList stored = {cat().text(3, 9), cat().text(3, 10), cat().text(4, 9), cat().text(4, 10)};
            QCOMPARE(stored, (QStringList{QStringLiteral("http://a.bg/"), QStringLiteral("a.htmll"),
                                          QStringLiteral("http://b.bg/x/"), QStringLiteral("b.html")}));
        } else {
            QVERIFY(!folder->isVisible());
            for (int i = 0; i < 2; ++i) {
                QCOMPARE(cat().text(3 + i, 9), folders[i]);
                QCOMPARE(cat().text(3 + i, 10), files[i]);
            }
        }
        QVERIFY(s->dialogs->calls().isEmpty());
    }

    // With no object current (a type without objects; a type being added, while the labels
    // still name the object selected before) the delete button and the link fields have no
    // row to act on: nothing changes, nothing fails.
    void withoutCurrentObjectNothingChanges_data()
    {
        QTest::addColumn<bool>("newType");
        QTest::newRow("type without objects") << false;
        QTest::newRow("type just added") << true;
    }
    void withoutCurrentObjectNothingChanges()
    {
        QFETCH(bool, newType);
        EditorWindow &e = s->open();
        if (newType)
            press(&e, "DobaviTip");
        else
            clickEntry(&e, "ListTip", 2);
        const QStringList before = cells(cat());
        const auto filesBefore = files(s->pictures());
        s->dialogs->takeCalls();
        press(&e, "IztriiObekt");
        typeInto(&e, "PutSarvar", QStringLiteral("http://x/"));
        typeInto(&e, "ImeFile", QStringLiteral("y.html"));
        QVERIFY(s->dialogs->calls().isEmpty());
        QCOMPARE(cells(cat()), before);
        QCOMPARE(files(s->pictures()), filesBefore);
        QVERIFY(e.isVisible());
    }

    void frame3ShowsLabelsAndExamples()
    {
        EditorWindow &e = s->open();
        auto *frame = child<QGroupBox>(&e, "Frame3");
        QVERIFY(frame->isVisible());
        QVERIFY(frame->title().isEmpty());
        QCOMPARE(child<QLabel>(frame, "Label11")->text(),
                 QStringLiteral("Път до папката на СЪРВЪРА, където е разположен съответния файл :"));
        QCOMPARE(child<QLabel>(frame, "Label12")->text(), QStringLiteral("Име на самия файл :"));
        for (const char *name : {"PutSarvar", "ImeFile", "TextBox2", "TextBox3"})
            QVERIFY2(child<QLineEdit>(frame, name)->isVisible(), name);
        QVERIFY(child<QLineEdit>(frame, "TextBox2")->text().endsWith(QLatin1Char('/')));
        QVERIFY(child<QLineEdit>(frame, "TextBox3")->text().endsWith(QStringLiteral(".html")));
        // The link-settings frame closes with its X.
        auto *frame1 = child<QGroupBox>(&e, "Frame1");
        frame1->show();
        press(&e, "Command2");
        QVERIFY(!frame1->isVisible());
    }

    // The server path: the frame shows B1; OK stores the edited text, ОТКАЗ stores nothing.
    void serverPathFrame_data()
    {
        QTest::addColumn<const Variant *>("variant");
        QTest::addColumn<bool>("confirm");
        QTest::newRow("FormP OK") << &Variant::catalogue() << true;
        QTest::newRow("FormR OK") << &Variant::advertising() << true;
        QTest::newRow("FormP ОТКАЗ") << &Variant::catalogue() << false;
        QTest::newRow("FormR ОТКАЗ") << &Variant::advertising() << false;
    }
    void serverPathFrame()
    {
        QFETCH(const Variant *, variant);
        QFETCH(bool, confirm);
        s->variant = variant;
        Sheet &settings = s->site->settings(*variant);
        settings.setValue(settings::ServerPath, Value(QStringLiteral("http://old.bg/")));
        EditorWindow &e = s->open();
        auto *frame = child<QGroupBox>(&e, "Frame2");
        QVERIFY(!frame->isVisible());
        press(&e, "CommandButton4");
        QVERIFY(frame->isVisible());
        const QString folder = variant->pictureFolder;
        QCOMPARE(frame->title(), QStringLiteral("ПЪТ ДО СЪРВАР С ДИРЕКТОРИЯТА     ") + folder + QLatin1Char('/'));
        QCOMPARE(child<QLabel>(frame, "Label2")->text(),
                 QStringLiteral("Позволява разполагане на index.html и папката ") + folder
                     + QStringLiteral(" на различни места."));
        QCOMPARE(child<QLabel>(frame, "Label1")->text(),
                 QStringLiteral("Попълва се само, ако папката ") + folder + QStringLiteral(" е разположена на друг СЪРВАР !"));
        const QString example = child<QLineEdit>(frame, "TextBox1")->text();
        QVERIFY(example.startsWith(QStringLiteral("ПРИМЕР:")) && example.endsWith(QLatin1Char('/')));
        auto *path = child<QLineEdit>(frame, "TextPUT");
        QCOMPARE(path->text(), QStringLiteral("http://old.bg/"));
        path->end(false);
        typeInto(&e, "TextPUT", QStringLiteral("snimki/"));
        QCOMPARE(settings.text(settings::ServerPath), QStringLiteral("http://old.bg/")); // not before OK
        press(&e, confirm ? "CommandButton5" : "CommandButton6");
        QVERIFY(!frame->isVisible());
        const QString stored = confirm ? QStringLiteral("http://old.bg/snimki/") : QStringLiteral("http://old.bg/");
        QCOMPARE(settings.text(settings::ServerPath), stored);
        // Opening it again shows what B1 holds now.
        press(&e, "CommandButton4");
        QCOMPARE(path->text(), stored);
        QVERIFY(s->dialogs->calls().isEmpty());
    }

    // The caption's fixed beginning, then a marker while the workbook holds changes that
    // are not on disk; the save button writes them.
    void saveButtonAndCaptionMarker()
    {
        const QString file = s->site->folder() + QStringLiteral("/Baza.xls");
        EditorWindow &e = s->open();
        const QString clean = Variant::catalogue().caption;
        QVERIFY(e.windowTitle().startsWith(clean));
        QVERIFY(e.windowTitle() != clean); // made in memory, never saved
        const auto lookAround = [&] {
            clickEntry(&e, "ListTip", 1);
            clickEntry(&e, "ListObekt", 2);
            clickEntry(&e, "ListTip", 0);
        };
        lookAround(); // writes the markup of what it selects for the first time
        press(&e, "Command1");
        QVERIFY(QFile::exists(file));
        QCOMPARE(e.windowTitle(), clean);
        QVERIFY(!s->site->workbook().isModified());
        // Looking around again rewrites cells with their own values: nothing to save.
        lookAround();
        QCOMPARE(e.windowTitle(), clean);
        typeInto(&e, "TextObekt", QStringLiteral("!"));
        QCOMPARE(e.windowTitle(), clean + QStringLiteral(" (незаписани промени)"));
        QCOMPARE(Workbook::open(file, Workbook::OpenMode::ReadOnly)->sheet(QStringLiteral("TABLICA")).text(3, 1),
                 QStringLiteral("Стол"));
        press(&e, "Command1");
        QCOMPARE(e.windowTitle(), clean);
        QCOMPARE(Workbook::open(file, Workbook::OpenMode::ReadOnly)->sheet(QStringLiteral("TABLICA")).text(3, 1),
                 QStringLiteral("Стол!"));
        QVERIFY(s->dialogs->calls().isEmpty());
    }

    // The advertising editor rebuilds an object's line on every selection; looking around
    // after a save must still leave nothing to save, and the stored names keep no space.
    void advertisingSelectionLeavesNothingToSave()
    {
        s->variant = &Variant::advertising();
        EditorWindow &e = s->open();
        const QString clean = Variant::advertising().caption;
        const auto lookAround = [&] {
            for (int t = 0; t < 2; ++t) {
                clickEntry(&e, "ListTip", t);
                for (int o = 0; o < e.findChild<QListWidget *>(QStringLiteral("ListObekt"))->count(); ++o)
                    clickEntry(&e, "ListObekt", o);
            }
        };
        lookAround();
        press(&e, "Command1");
        QCOMPARE(e.windowTitle(), clean);
        const QString lineBefore = s->cat().text(3, 2);
        s->cat().setValue(3, 2, Value(QStringLiteral("stale"))); // a line left behind
        press(&e, "Command1");
        lookAround();
        QCOMPARE(s->cat().text(3, 2), lineBefore); // rebuilt by selecting
        QCOMPARE(e.windowTitle(), clean + QStringLiteral(" (незаписани промени)"));
        press(&e, "Command1");
        lookAround();
        QCOMPARE(e.windowTitle(), clean);
        QVERIFY(!s->cat().text(3, 1).endsWith(QLatin1Char(' ')));
        QVERIFY(s->dialogs->calls().isEmpty());
    }

    // A save that cannot be written says so; the editor and every edit stay.
    void failingSaveIsShownAndLosesNothing()
    {
        EditorWindow &e = s->open();
        typeInto(&e, "TextObekt", QStringLiteral("!"));
        s->site->workbook().setPath(s->site->folder() + QStringLiteral("/missing/Baza.xls"));
        press(&e, "Command1");
        const auto calls = s->dialogs->calls();
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls[0].title, QStringLiteral("ЗАПИСЪТ НЕ УСПЯ"));
        QCOMPARE(calls[0].icon, MessageIcon::Critical);
        QVERIFY(calls[0].prompt.contains(QStringLiteral("не е записана")));
        QVERIFY(e.isVisible());
        QVERIFY(s->site->workbook().isModified());
        QVERIFY(e.windowTitle().endsWith(QStringLiteral("(незаписани промени)")));
        QCOMPARE(cat().text(3, 1), QStringLiteral("Стол!"));
        // Once the cause is gone the same button saves.
        s->site->workbook().setPath(s->site->folder() + QStringLiteral("/Baza.xls"));
        press(&e, "Command1");
        QVERIFY(!s->site->workbook().isModified());
    }

    // A save that fails as the editor closes, with changes not on disk, asks first: the
    // editor stays open with every edit unless the user chooses to close without saving.
    // With nothing to lose it closes as always.
    void failingSaveOnClose_data()
    {
        QTest::addColumn<const Variant *>("variant");
        QTest::addColumn<bool>("edited");
        QTest::addColumn<bool>("closeAnyway");
        for (const Variant *v : {&Variant::catalogue(), &Variant::advertising()}) {
            const QByteArray form = v->isAdvertising() ? "FormR" : "FormP";
            QTest::newRow(QByteArray(form + " stays open").constData()) << v << true << false;
            QTest::newRow(QByteArray(form + " closes without saving").constData()) << v << true << true;
        }
        QTest::newRow("FormP nothing unsaved") << &Variant::catalogue() << false << false;
    }
    void failingSaveOnClose()
    {
        QFETCH(const Variant *, variant);
        QFETCH(bool, edited);
        QFETCH(bool, closeAnyway);
        s->variant = variant;
        QWidget start;
        start.show();
        EditorWindow &e = s->open(QSize(1024, 768), &start);
        const QString file = s->site->folder() + QStringLiteral("/Baza.xls");
        press(&e, "Command1");
        QVERIFY(QFile::exists(file));
        if (edited)
            typeInto(&e, "TextObekt", QStringLiteral("!"));
        // A folder standing where the workbook file goes: no save can replace it.
        QVERIFY(QFile::remove(file));
        QVERIFY(QDir().mkdir(file));
        QString reason;
        try {
            s->site->workbook().save();
        } catch (const WorkbookError &error) {
            reason = error.description();
        }
        QVERIFY(!reason.isEmpty());
        s->dialogs->takeCalls();
        if (edited)
            s->dialogs->answerAction(closeAnyway);

        const bool closed = e.close();

        QCOMPARE(s->dialogs->unusedAnswers(), 0);
        if (!edited) {
            QVERIFY(closed);
            QVERIFY(s->dialogs->calls().isEmpty());
            QVERIFY(start.isVisible());
            return;
        }
        const auto calls = s->dialogs->calls();
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls[0].kind, ScriptedDialogs::Kind::MessageWithAction);
        QCOMPARE(calls[0].title, QStringLiteral("ЗАПИСЪТ НЕ УСПЯ"));
        QCOMPARE(calls[0].icon, MessageIcon::Critical);
        QCOMPARE(calls[0].filter, QStringLiteral("ЗАТВАРЯНЕ БЕЗ ЗАПИС"));
        QVERIFY(calls[0].prompt.contains(reason));
        QVERIFY(calls[0].prompt.contains(QStringLiteral("не можа да бъде записана")));
        QCOMPARE(closed, closeAnyway);
        QCOMPARE(e.isVisible(), !closeAnyway);
        QCOMPARE(start.isVisible(), closeAnyway);
        QCOMPARE(cat().text(3, 1), QStringLiteral("Стол!"));
        QVERIFY(s->site->workbook().isModified());
        QVERIFY(QFileInfo(file).isDir()); // nothing written over it
        if (closeAnyway)
            return;
        QVERIFY(e.windowTitle().endsWith(QStringLiteral("(незаписани промени)")));
        // The cause gone, closing again saves and closes.
        QVERIFY(QDir().rmdir(file));
        QVERIFY(e.close());
        QVERIFY(start.isVisible());
        QVERIFY(!s->site->workbook().isModified());
        QCOMPARE(Workbook::open(file, Workbook::OpenMode::ReadOnly)->sheet(variant->catalogueSheet).text(3, 1),
                 QStringLiteral("Стол!"));
        QCOMPARE(s->dialogs->calls().size(), 1);
    }
};

QTEST_MAIN(TestEditing)
#include "test_editing.moc"
