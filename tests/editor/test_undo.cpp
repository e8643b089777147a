// Undo and redo of every kind of user action in both editors: doing, undoing and redoing
// compares every cell of the workbook and every file of the picture folder, byte for byte,
// with what they were; the lists and boxes show the restored state.
#include "editordriver.h"

#include "workbook/catalogue.h"
#include "workbook/editjournal.h"
#include "workbook/journalfile.h"
#include "workbook/application.h"
#include "workbook/workbook.h"

#include <QDir>
#include <QMap>

using namespace veltor;
using namespace veltor::driver;

namespace {

// Holds the state an undo must restore: one text entry per non-empty cell, and the bytes of each
// file in the picture folder keyed by file name. The defaulted == compares the cell list in order
// and the file map by key and bytes, so a restored state must match entry for entry.
struct Snapshot {
    QStringList cells;
    QMap<QString, QByteArray> files;
    bool operator==(const Snapshot &) const = default;
};

// Walks every sheet in index order and each cell forEachCell reports, writing a non-empty one as
// "sheet!row,column:type:text"; a text cell at row 3, column 1 of sheet X becomes "X!3,1:<type
// number>:<text>". Because the type number is kept, a number and the same digits stored as text
// count as different. The picture folder is then listed with hidden files included, but without
// subfolders.
Snapshot snapshot(const EditorSession &s)
{
    Snapshot shot;
    Workbook &wb = s.site->workbook();
    for (int i = 0; i < wb.sheetCount(); ++i) {
        const Sheet &sheet = wb.sheetAt(i);
        sheet.forEachCell([&](int r, int c, const Cell &cell) {
            // Empty cells are left out, so a cleared cell and one never written count as equal.
            if (cell.value.type() != Value::Type::Empty)
                shot.cells << QStringLiteral("%1!%2,%3:%4:%5")
                                  .arg(sheet.name()).arg(r).arg(c).arg(int(cell.value.type())).arg(cell.value.toText());
        });
    }
    const QDir folder(s.pictures());
    for (const QString &name : folder.entryList(QDir::Files | QDir::Hidden))
        shot.files.insert(name, fileBytes(folder.filePath(name)));
    return shot;
}

// What differs, for a readable failure.
QString difference(const Snapshot &now, const Snapshot &expected)
{
    // Lists cell entries found only now with "+ " and only in the expected state with "- ";
    // contains() is used, so the order of entries plays no part in this report.
    QStringList out;
    for (const QString &c : now.cells)
        if (!expected.cells.contains(c))
            out << QStringLiteral("+ ") + c;
    for (const QString &c : expected.cells)
        if (!now.cells.contains(c))
            out << QStringLiteral("- ") + c;
    // value() gives an empty array for a name the expected state lacks, so a file that exists only
    // now is reported as "file name", the same as a file whose bytes changed.
    for (auto it = now.files.begin(); it != now.files.end(); ++it)
        if (expected.files.value(it.key()) != it.value())
            out << QStringLiteral("file ") + it.key();
    for (auto it = expected.files.begin(); it != expected.files.end(); ++it)
        if (!now.files.contains(it.key()))
            out << QStringLiteral("missing file ") + it.key();
    // Only the first twelve lines are kept, so the failure message stays short when a whole sheet
    // differs.
    return out.mid(0, 12).join(QLatin1Char('\n'));
}

using Step = std::function<void(EditorSession &, EditorWindow &)>;
// The selections that lead to an action (steps of their own: selecting rewrites markup
// cells), then the action.
struct Action {
    // Runs before the "before" snapshot is taken and before the undo button is read, so cell
    // writes caused by selecting are not counted as part of the action.
    Step prepare;
    // The one user action that a single undo must take back and a single redo must replay.
    Step act;
};

// Row 1 of ListTip is picked first, so that ListObekt lists that type's objects; then its row 0 is
// picked.
const Step selectLampObject = [](EditorSession &, EditorWindow &e) {
    clickEntry(&e, "ListTip", 1);
    clickEntry(&e, "ListObekt", 0);
};
// For actions that need no selection beyond what the window shows when it opens.
const Step nothing = [](EditorSession &, EditorWindow &) {};

void clickInto(EditorWindow &e, const char *area)
{
    QWidget *w = child<QWidget>(&e, area);
    // A QPlainTextEdit is a scroll area whose mouse events arrive at its viewport, so the click
    // goes there, as a real click would.
    if (auto *memo = qobject_cast<QPlainTextEdit *>(w))
        w = memo->viewport();
    QTest::mouseClick(w, Qt::LeftButton);
}

void formatButton(EditorWindow &e, const char *button)
{
    auto *b = child<QPushButton>(&e, button);
    // The pointer is moved onto the button and an Enter event is sent before the click, so
    // whatever the button does when the pointer enters has run, as it would under a real mouse.
    QTest::mouseMove(b);
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(b, &enter);
    QTest::mouseClick(b, Qt::LeftButton);
}

QMap<QString, Action> actions()
{
    // Builds a new map on each call. QMap orders its keys, so the data rows follow the
    // alphabetical order of these names, and the test looks its action up by the same name.
    QMap<QString, Action> a;
    // Prepare selects the object in row 1; the action clicks into TextObekt and appends text to
    // that object's name.
    a[QStringLiteral("typing an object name")] = {[](EditorSession &, EditorWindow &e) { clickEntry(&e, "ListObekt", 1); },
                                                  [](EditorSession &, EditorWindow &e) {
        QTest::mouseClick(child<QLineEdit>(&e, "TextObekt"), Qt::LeftButton);
        typeText(child<QLineEdit>(&e, "TextObekt"), QStringLiteral(" голяма"));
    }};
    // DobaviObekt is pressed once type row 1 is selected, and the new object's name is typed
    // straight into TextObekt.
    a[QStringLiteral("adding an object")] = {[](EditorSession &, EditorWindow &e) { clickEntry(&e, "ListTip", 1); },
                                             [](EditorSession &, EditorWindow &e) {
        press(&e, "DobaviObekt");
        typeText(child<QLineEdit>(&e, "TextObekt"), QStringLiteral("Полилей"));
    }};
    // The Ok answer is queued before the press because the press asks for confirmation; the later
    // check that no answer is left unused proves the question was asked.
    a[QStringLiteral("deleting an object")] = {selectLampObject, [](EditorSession &s, EditorWindow &e) {
        s.dialogs->answerMessage(MessageAnswer::Ok);
        press(&e, "IztriiObekt");
    }};
    a[QStringLiteral("deleting a type")] = {[](EditorSession &, EditorWindow &e) { clickEntry(&e, "ListTip", 1); },
                                            [](EditorSession &s, EditorWindow &e) {
        s.dialogs->answerMessage(MessageAnswer::Ok);
        press(&e, "IZTRIITIP");
    }};
    // The action ends only once the new type is selected. QTRY_COMPARE polls ListTip's current
    // item, whose text is empty while nothing is selected, until it shows the typed name, so the
    // after snapshot includes what the timed selection writes.
    a[QStringLiteral("adding a type")] = {nothing, [](EditorSession &, EditorWindow &e) {
        press(&e, "DobaviTip");
        typeInto(&e, "TextTip", QStringLiteral("Вази"));
        // The timer selects the new type once its name is stored.
        QTRY_COMPARE(child<QListWidget>(&e, "ListTip")->currentItem() ? child<QListWidget>(&e, "ListTip")->currentItem()->text() : QString(),
                     QStringLiteral("Вази"));
    }};
    // Selecting type row 0 belongs to the action here, so whatever that selection writes is part
    // of the state undo must take back.
    a[QStringLiteral("renaming a type")] = {nothing, [](EditorSession &, EditorWindow &e) {
        clickEntry(&e, "ListTip", 0);
        typeInto(&e, "TextTip", QStringLiteral(" и още"));
    }};
    // The chosen picture is written in the site folder, outside the picture folder the snapshot
    // reads, so only the editor's stored copy appears in the after state. Magenta makes its bytes
    // differ from the dark red files written by givePictures.
    a[QStringLiteral("adding a picture")] = {selectLampObject, [](EditorSession &s, EditorWindow &e) {
        const QString outside = s.site->folder() + QStringLiteral("/chosen.jpg");
        SiteFixture::writePicture(outside, QSize(64, 48), Qt::magenta);
        s.dialogs->answerOpenFile(outside);
        press(&e, "CommandButton11");
    }};
    // Cyan gives bytes that differ from the existing files, so replacing a picture changes the
    // snapshot even though a file of that name already exists.
    a[QStringLiteral("replacing a picture")] = {selectLampObject, [](EditorSession &s, EditorWindow &e) {
        const QString outside = s.site->folder() + QStringLiteral("/chosen.jpg");
        SiteFixture::writePicture(outside, QSize(64, 48), Qt::cyan);
        s.dialogs->answerOpenFile(outside);
        press(&e, "CommandButton10");
    }};
    a[QStringLiteral("deleting a picture")] = {selectLampObject, [](EditorSession &s, EditorWindow &e) {
        s.dialogs->answerMessage(MessageAnswer::Ok);
        press(&e, "CommandButton2");
    }};
    a[QStringLiteral("a font")] = {nothing, [](EditorSession &s, EditorWindow &e) {
        clickInto(e, "TextZaglavie");
        s.dialogs->answerFont(FontChoice{QStringLiteral("Georgia"), 20, true, true});
        formatButton(e, "CommandButton16");
    }};
    a[QStringLiteral("a colour")] = {nothing, [](EditorSession &s, EditorWindow &e) {
        clickInto(e, "Text");
        s.dialogs->answerColour(QColor(200, 10, 30));
        formatButton(e, "CommandButton19");
    }};
    // One colour answer serves two presses; the unused-answers check after the action shows that
    // the colour was asked for.
    a[QStringLiteral("the background colour")] = {nothing, [](EditorSession &s, EditorWindow &e) {
        s.dialogs->answerColour(QColor(10, 20, 30));
        press(&e, "CommandButton17");
        press(&e, "CommandButton18");
    }};
    // The path is typed between CommandButton4 and CommandButton5. Since the undo button must be
    // off again after one undo, both presses and the typing must form a single step.
    a[QStringLiteral("the server path")] = {nothing, [](EditorSession &, EditorWindow &e) {
        press(&e, "CommandButton4");
        typeInto(&e, "TextPUT", QStringLiteral("http://example.org/"));
        press(&e, "CommandButton5");
    }};
    // Two lines are typed into the Text memo of object row 0, the second line containing double
    // quotes.
    a[QStringLiteral("typing an object's text")] = {[](EditorSession &, EditorWindow &e) { clickEntry(&e, "ListObekt", 0); },
                                                    [](EditorSession &, EditorWindow &e) {
        typeLines(&e, "Text", {QStringLiteral("ред"), QStringLiteral("още \"един\"")});
    }};
    a[QStringLiteral("the title")] = {nothing, [](EditorSession &, EditorWindow &e) {
        typeInto(&e, "TextZaglavie", QStringLiteral("!"));
    }};
    // The input answer supplies the name "index" and the action answer is false; the
    // unused-answers check requires that both questions are asked.
    a[QStringLiteral("a generation's refresh")] = {nothing, [](EditorSession &s, EditorWindow &e) {
        s.dialogs->answerInput(QStringLiteral("index"));
        s.dialogs->answerAction(false);
        press(&e, "CommandButton3");
    }};
    return a;
}

void keyOnFocus(EditorWindow &e, Qt::Key key, Qt::KeyboardModifiers mods)
{
    // Keys go to the widget that has focus, as a real keystroke would, and to the window itself
    // when nothing has focus.
    QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : &e;
    QTest::keyClick(target, key, mods);
}

} // namespace

class TestUndo : public QObject {
    Q_OBJECT

    std::unique_ptr<EditorSession> s;

    // Pictures of the type at column 7 (objects in rows 3, 4, 5), each file its own bytes,
    // and one in the type at column 1.
    void givePictures()
    {
        // Each pair is a row and a column handed to s->picture. Widths 20 + n run from 20 to 25,
        // so the six files differ in size and bytes; for example {4, 8}, the third file, is 22 by
        // 10.
        const QList<std::pair<int, int>> files = {{3, 8}, {3, 9}, {4, 8}, {5, 8}, {5, 10}, {3, 2}};
        int n = 0;
        for (const auto &[row, column] : files)
            SiteFixture::writePicture(s->picture(row, column), QSize(20 + n++, 10), Qt::darkRed);
    }

    // The lists and boxes show what the cells hold.
    void verifyWindowShowsCells(EditorWindow &e)
    {
        // Recomputes the expected lists from the catalogue sheet with the same catalogue functions
        // and compares them entry by entry with the widgets.
        const Sheet &cat = s->cat();
        auto *types = child<QListWidget>(&e, "ListTip");
        const catalogue::TypeListing listing = catalogue::listTypes(cat);
        QCOMPARE(types->count(), int(listing.names.size()));
        for (int i = 0; i < types->count(); ++i)
            QCOMPARE(types->item(i)->text(), listing.names[i]);
        // A type must be selected, because the object list comes from the current type row;
        // columns.column takes a 1-based position, hence currentRow() + 1.
        QVERIFY(types->currentRow() >= 0);
        auto *objects = child<QListWidget>(&e, "ListObekt");
        const QStringList names = catalogue::listObjects(cat, listing.columns.column(types->currentRow() + 1));
        QCOMPARE(objects->count(), int(names.size()));
        for (int i = 0; i < objects->count(); ++i)
            QCOMPARE(objects->item(i)->text(), names[i]);
        // The boxes follow the selection: TextTip shows the selected type, TextObekt the selected
        // object or nothing when no object is selected, and TextZaglavie the SiteTitle setting of
        // the current variant.
        QCOMPARE(child<QLineEdit>(&e, "TextTip")->text(), types->currentItem()->text());
        QCOMPARE(child<QLineEdit>(&e, "TextObekt")->text(),
                 objects->currentItem() ? objects->currentItem()->text() : QString());
        QCOMPARE(child<QLineEdit>(&e, "TextZaglavie")->text(),
                 s->site->settings(*s->variant).text(settings::SiteTitle));
    }

private slots:
    // Each test function gets a fresh session and loses it in cleanup, so no state passes from one
    // data row to the next.
    void init() { s = std::make_unique<EditorSession>(); }
    void cleanup() { s.reset(); }

    void undoRedoEveryAction_data()
    {
        // Every action is run once per variant, with row names prefixed FormP for the catalogue
        // variant and FormR for the advertising variant.
        QTest::addColumn<const Variant *>("variant");
        QTest::addColumn<QString>("action");
        for (const QString &name : actions().keys()) {
            QTest::newRow(qPrintable(QStringLiteral("FormP ") + name)) << &Variant::catalogue() << name;
            QTest::newRow(qPrintable(QStringLiteral("FormR ") + name)) << &Variant::advertising() << name;
        }
    }
    void undoRedoEveryAction()
    {
        QFETCH(const Variant *, variant);
        QFETCH(QString, action);
        // The variant is set before the window opens, so the window opens in that variant.
        s->variant = variant;
        givePictures();
        EditorWindow &e = s->open();
        auto *undo = child<QPushButton>(&e, "Otmeni");
        auto *redo = child<QPushButton>(&e, "Varni");
        QCOMPARE(undo->toolTip(), QStringLiteral("Отмени"));
        QCOMPARE(redo->toolTip(), QStringLiteral("Върни"));
        // A freshly opened editor has nothing to undo or redo.
        QVERIFY(!undo->isEnabled() && !redo->isEnabled());
        const Action a = actions()[action];
        a.prepare(*s, e);
        // Read after prepare, because selections can leave undo steps of their own. After one
        // undo, the button must be back to exactly this state, which shows the action took a
        // single step.
        const bool undoable = child<QPushButton>(&e, "Otmeni")->isEnabled();
        const Snapshot before = snapshot(*s);
        a.act(*s, e);
        // Every dialog answer queued by the action must have been taken, so each expected dialog
        // did appear.
        QCOMPARE(s->dialogs->unusedAnswers(), 0);
        const Snapshot after = snapshot(*s);
        // If the action changed nothing, the undo checks below would pass without proving
        // anything.
        QVERIFY2(!(after == before), "the action changed nothing");
        QVERIFY(undo->isEnabled());

        // Undo through the keyboard: after Ctrl+Z the cells, the files and the window must all
        // match the state before the action.
        keyOnFocus(e, Qt::Key_Z, Qt::ControlModifier);
        QVERIFY2(snapshot(*s) == before, qPrintable(difference(snapshot(*s), before)));
        verifyWindowShowsCells(e);
        QVERIFY(redo->isEnabled());
        QCOMPARE(undo->isEnabled(), undoable); // one action, one step

        // Ctrl+Y redoes the action; the state must match the after snapshot byte for byte, and the
        // window must again follow the cells.
        keyOnFocus(e, Qt::Key_Y, Qt::ControlModifier);
        QVERIFY2(snapshot(*s) == after, qPrintable(difference(snapshot(*s), after)));
        verifyWindowShowsCells(e);

        // The undo button and Ctrl+Shift+Z must reach the same two states as Ctrl+Z and Ctrl+Y.
        QTest::mouseClick(undo, Qt::LeftButton);
        QVERIFY2(snapshot(*s) == before, qPrintable(difference(snapshot(*s), before)));
        keyOnFocus(e, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY2(snapshot(*s) == after, qPrintable(difference(snapshot(*s), after)));
    }

    // Steps come back one by one, newest first; a new action drops what could be redone.
    void stepsUndoInOrder()
    {
        // Two actions give three states: s0 on opening, s1 after typing into the title, and s2
        // after deleting the selected type.
        EditorWindow &e = s->open();
        const Snapshot s0 = snapshot(*s);
        typeInto(&e, "TextZaglavie", QStringLiteral("А"));
        const Snapshot s1 = snapshot(*s);
        s->dialogs->answerMessage(MessageAnswer::Ok);
        press(&e, "IZTRIITIP");
        const Snapshot s2 = snapshot(*s);
        // Both actions must change something, or the order checks below could not tell the states
        // apart.
        QVERIFY(!(s1 == s0) && !(s2 == s1));
        auto *undo = child<QPushButton>(&e, "Otmeni");
        auto *redo = child<QPushButton>(&e, "Varni");
        QTest::mouseClick(undo, Qt::LeftButton);
        QVERIFY(snapshot(*s) == s1);
        QTest::mouseClick(undo, Qt::LeftButton);
        QVERIFY(snapshot(*s) == s0);
        QVERIFY(!undo->isEnabled());
        QTest::mouseClick(redo, Qt::LeftButton);
        QVERIFY(snapshot(*s) == s1);
        // A new action after a redo drops the deletion that could still have been redone, so the
        // next undo returns to s1 rather than to s0 or s2.
        typeInto(&e, "TextZaglavie", QStringLiteral("Б"));
        QVERIFY(!redo->isEnabled());
        QTest::mouseClick(undo, Qt::LeftButton);
        QVERIFY(snapshot(*s) == s1);
    }

    // A deleted type's pictures wait in the aside folder until the editor closes with the
    // workbook saved; then they and the journal are gone.
    void asideFilesLastUntilSavedClose()
    {
        // Deleting type row 1 must move five of the pictures written by givePictures into the
        // aside folder; that is the count checked below.
        givePictures();
        EditorWindow &e = s->open();
        clickEntry(&e, "ListTip", 1);
        s->dialogs->answerMessage(MessageAnswer::Ok);
        press(&e, "IZTRIITIP");
        const QString aside = EditJournal::asideFolder(s->site->folder());
        QCOMPARE(QDir(aside).entryList(QDir::Files).size(), 5);
        QVERIFY(QFile::exists(EditJournal::journalPath(s->site->workbook().path())));
        // close() must be accepted with no dialog answer queued, and only then are the aside
        // folder and the journal removed.
        QVERIFY(e.close());
        QVERIFY(!QDir(aside).exists());
        QVERIFY(!QFile::exists(EditJournal::journalPath(s->site->workbook().path())));
    }

    // A crash leaves edits in the journal; the next editor offers them back and the user
    // declines: the workbook and the picture folder stay as saved, the window shows the
    // saved cells, and the journal is kept under another name with the edits in it.
    void declinedRecoveryKeepsTheSavedState_data() { bothEditors(); }
    void declinedRecoveryKeepsTheSavedState()
    {
        QFETCH(const Variant *, variant);
        s->variant = variant;
        givePictures();
        // Saving first makes the file on disk the saved state that a declined recovery must fall
        // back to.
        s->site->workbook().save();
        const QString workbookFile = QFileInfo(s->site->workbook().path()).fileName();
        EditorWindow &e = s->open();
        // The picture files are captured after opening but before any edit, as the saved state of
        // the folder.
        const QMap<QString, QByteArray> savedFiles = snapshot(*s).files;
        typeInto(&e, "TextZaglavie", QStringLiteral(" нов"));
        clickEntry(&e, "ListTip", 1);
        s->dialogs->answerMessage(MessageAnswer::Ok);
        press(&e, "IZTRIITIP"); // its five pictures go aside
        // sync writes the journal to disk, so the copy below carries the pending edits.
        s->site->workbook().editJournal()->sync();

        // The crash: the site as it stands on the disk, copied while the editor is open (but
        // for its lock, which a dead program does not hold).
        QTemporaryDir crashed;
        // A lambda cannot name itself, so the recursive copy receives itself as self.
        const auto copyTree = [](const QString &from, const QString &to, const auto &self) -> void {
            QDir().mkpath(to);
            const QDir source(from);
            for (const QFileInfo &f : source.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
                if (f.isDir())
                    self(f.filePath(), to + QLatin1Char('/') + f.fileName(), self);
                else if (!f.fileName().endsWith(QLatin1String(".lock"))) // its program is gone
                    QVERIFY(QFile::copy(f.filePath(), to + QLatin1Char('/') + f.fileName()));
            }
        };
        copyTree(s->site->folder(), crashed.path(), copyTree);
        const QString site = crashed.path();
        const QString workbookPath = site + QLatin1Char('/') + workbookFile;
        const QString journalPath = EditJournal::journalPath(workbookPath);
        // The copied journal still holds edits that were never saved.
        QVERIFY(journalfile::read(journalPath).isPending());
        const QString pictureFolder = site + QLatin1Char('/') + variant->pictureFolder;
        // The deleted type's five pictures sit in the aside folder, not in the copied picture
        // folder.
        QCOMPARE(QDir(pictureFolder).entryList(QDir::Files).size(), savedFiles.size() - 5);
        // The first editor is closed only after the copy is made, so closing it does not touch the
        // copied site.
        s->editor.reset();

        // What was saved.
        auto saved = Workbook::open(workbookPath, Workbook::OpenMode::ReadOnly);
        const QByteArray savedBytes = fileBytes(workbookPath);
        const QString savedTitle = saved->sheet(variant->settingsSheet).text(settings::SiteTitle);
        const QStringList savedTypes = catalogue::listTypes(saved->sheet(variant->catalogueSheet)).names;

        // The workbook is also open in an application while the new editor starts. Its bytes are
        // compared inside the window's scope and again after that application quits.
        auto excel = Application::create();
        excel->workbooks().open(workbookPath);
        ScriptedDialogs dialogs;
        // Cancel answers the recovery question, which declines the recovery.
        dialogs.answerMessage(MessageAnswer::Cancel);
        {
            // The window lives in its own scope, so it is destroyed before the application quits.
            EditorWindow again(*variant, dialogs, site);
            again.loadWithSize(QSize(1024, 768));
            // The first dialog the new editor shows is the recovery question, recognised by its
            // title.
            QCOMPARE(dialogs.calls().first().title, QStringLiteral("ВЪЗСТАНОВЯВАНЕ НА ПРОМЕНИ"));
            QCOMPARE(child<QLineEdit>(&again, "TextZaglavie")->text(), savedTitle);
            auto *types = child<QListWidget>(&again, "ListTip");
            QStringList shown;
            for (int i = 0; i < types->count(); ++i)
                shown << types->item(i)->text();
            QCOMPARE(shown, savedTypes);
            QCOMPARE(fileBytes(workbookPath), savedBytes);
        }
        excel->quit();
        QCOMPARE(fileBytes(workbookPath), savedBytes);
        // The pictures are back as saved, byte for byte.
        QMap<QString, QByteArray> files;
        // The five pictures that were moved aside must be back, with every file holding its saved
        // bytes.
        for (const QString &name : QDir(pictureFolder).entryList(QDir::Files | QDir::Hidden))
            files.insert(name, fileBytes(pictureFolder + QLatin1Char('/') + name));
        QCOMPARE(files, savedFiles);
        // The declined journal is kept as a hidden file named after the workbook with a
        // ".journal.declined-" suffix. Exactly one must exist, holding at least the title edit and
        // the type deletion.
        const QStringList kept = QDir(site).entryList({QStringLiteral(".") + workbookFile + QStringLiteral(".journal.declined-*")},
                                                      QDir::Files | QDir::Hidden);
        QCOMPARE(kept.size(), 1);
        QVERIFY(journalfile::read(site + QLatin1Char('/') + kept.first()).actions.size() >= 2);
    }
};

QTEST_MAIN(TestUndo)
#include "test_undo.moc"
