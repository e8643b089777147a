// The editor window driven through its named controls, on the offscreen platform, in both
// editors, with scripted dialog answers.
#include "editordriver.h"
#include "sitefixture.h"

#include "appearance/pictureframe.h"
#include "editor/editorwindow.h"
#include "editor/twips.h"
#include "generator/composition.h"
#include "platform/scripteddialogs.h"
#include "workbook/catalogue.h"
#include "workbook/picturefolder.h"
#include "workbook/sheet.h"
#include "workbook/workbook.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

using namespace veltor;

using namespace veltor::driver;

// Drives the editor window through its named controls and checks both what the widgets show and
// what the editor writes into the catalogue sheet and the picture folder. Each test gets a fresh
// EditorSession from init; the site and dialogs pointers borrow from it and are dropped with it in
// cleanup. A test must set the variant member before calling open, cat or pictures, because all
// three dereference it; data-driven tests fetch it from a "variant" column. Dialog answers are
// queued on the scripted dialogs before a button press, and the calls it recorded are checked
// afterwards.
class TestEditor : public QObject {
    Q_OBJECT

    std::unique_ptr<EditorSession> session;
    // Non-owning view of the current session's site; it is only valid between init and cleanup,
    // since resetting the session takes it away.
    SiteFixture *site = nullptr;
    // Non-owning view of the session's scripted dialogs; like site, it must not be used after
    // cleanup until the next init refreshes it.
    ScriptedDialogs *dialogs = nullptr;
    // Stays null until a test chooses an editor; open, cat and pictures all dereference it, so
    // every test assigns it before touching the window or the sheet.
    const Variant *variant = nullptr;

    // Hands the chosen variant to the session before opening, so the window is built for that
    // editor. The default 1024 x 768 pixels is the window that the layout figures assume: 15,360 x
    // 11,520 twips, which is 15 twips per pixel.
    EditorWindow &open(const QSize &size = QSize(1024, 768))
    {
        // Must come before session->open, which builds the window for whatever variant the session
        // holds at that moment.
        session->variant = variant;
        return session->open(size);
    }
    // The current variant's catalogue sheet, addressed as (row, column); the tests read it to see
    // what the editor wrote and edit it before open to set up a case.
    Sheet &cat() { return site->catalogue(*variant); }
    // Picture files in this folder are named row_column, e.g. 4_8.JPG for row 4, column 8.
    QString pictures() { return site->pictureFolder(*variant); }

private slots:
    // Runs before every test function, so sheet edits, written pictures and queued dialog answers
    // never carry over from one test to the next.
    void init()
    {
        // The session owns the site and the dialogs; the two raw pointers below are taken from it.
        session = std::make_unique<EditorSession>();
        site = session->site.get();
        dialogs = session->dialogs.get();
    }
    // Runs after every test and destroys the window, the site and the dialogs together.
    void cleanup() { session.reset(); }

    // bothEditors supplies the rows, one per editor, in the "variant" column that the test
    // fetches.
    void loadingFillsListsAndSelectsFirst_data() { bothEditors(); }
    // Checks the state straight after loading: three types, two objects in the first type, and the
    // first entry of each list selected, with no dialog shown.
    void loadingFillsListsAndSelectsFirst()
    {
        QFETCH(const Variant *, variant);
        // Copied into the member because open, cat and pictures read the member, not the fetched
        // local.
        this->variant = variant;
        EditorWindow &e = open();
        // The caption's fixed beginning; the workbook made in memory was never saved.
        QVERIFY(e.windowTitle().startsWith(variant->caption));
        // The advertising editor names its window FormR and the catalogue editor names its window
        // FormP.
        QCOMPARE(e.objectName(), variant->isAdvertising() ? QStringLiteral("FormR") : QStringLiteral("FormP"));
        auto *types = child<QListWidget>(&e, "ListTip");
        QCOMPARE(types->count(), 3);
        QCOMPARE(types->currentRow(), 0);
        auto *objects = child<QListWidget>(&e, "ListObekt");
        QCOMPARE(objects->count(), 2);
        QCOMPARE(objects->currentRow(), 0);
        // The name boxes show the selected entries, i.e. the first object and the first type.
        QCOMPARE(child<QLineEdit>(&e, "TextObekt")->text(), QStringLiteral("Стол"));
        QCOMPARE(child<QLineEdit>(&e, "TextTip")->text(), QStringLiteral("Мебели"));
        // Coordinate captions of the selection: the first object sits in row 3, and the first
        // type's block starts in column 1. KI is 6, which is KO + 5, the last column of that
        // block; selecting an object in the block at column 7 likewise gives KI 12.
        QCOMPARE(caption(&e, "RO"), QStringLiteral("3"));
        QCOMPARE(caption(&e, "KO"), QStringLiteral("1"));
        QCOMPARE(caption(&e, "KT"), QStringLiteral("1"));
        QCOMPARE(caption(&e, "KI"), QStringLiteral("6"));
        QCOMPARE(child<QLineEdit>(&e, "TextZaglavie")->text(), QStringLiteral("Заглавие на сайта"));
        QCOMPARE(child<QPlainTextEdit>(&e, "Text")->toPlainText(), QStringLiteral("Текст на първата страница"));
        QCOMPARE(e.textTarget(), EditorWindow::TextTarget::FrontPage);
        // No slot selected after loading; the header picture is shown.
        for (const char *op : {"Op1", "Op2", "Op3", "Op4", "OpZaglavna"})
            QVERIFY2(!child<QRadioButton>(&e, op)->isChecked(), op);
        // With no slot chosen, Img shows the header picture and ImgZnaiko shows its own fixed
        // image.
        QVERIFY(child<PictureFrame>(&e, "Img")->file().endsWith(QStringLiteral("Osnova.JPG")));
        QVERIFY(child<PictureFrame>(&e, "ImgZnaiko")->file().endsWith(QStringLiteral("tranzit.png")));
        // The first type's layer markup is written by its selection.
        QCOMPARE(cat().text(1, 1), layerMarkup(1));
        // Loading copies no placeholder: the first object has no picture and stays so.
        QVERIFY(!QFile::exists(pictures() + QStringLiteral("/3_2.JPG")));
        // Frame3 is shown only for a variant with object links, and CommandButton18 stays hidden
        // in both editors.
        QCOMPARE(child<QGroupBox>(&e, "Frame3")->isVisible(), variant->hasObjectLinks);
        QVERIFY(!child<QPushButton>(&e, "CommandButton18")->isVisible());
        // A normal load asks nothing of the user.
        QVERIFY(dialogs->calls().isEmpty());
    }

    // bothEditors supplies the rows, one per editor.
    void loadingWritesPlaceholderObjectIntoEmptyA3_data() { bothEditors(); }
    // With the first type's object rows emptied, loading must write the placeholder object name
    // into cell A3 (row 3, column 1) and list it as the only object.
    void loadingWritesPlaceholderObjectIntoEmptyA3()
    {
        QFETCH(const Variant *, variant);
        this->variant = variant;
        // Empties rows 3 to 4 across columns 1 to 6, i.e. both objects of the first type's block.
        cat().clearContents(3, 1, 4, 6);
        EditorWindow &e = open();
        // The placeholder name is written into the sheet itself, not just shown in the list.
        QCOMPARE(cat().text(3, 1), QStringLiteral("Пак сработи БЪГ"));
        QCOMPARE(child<QListWidget>(&e, "ListObekt")->count(), 1);
        QCOMPARE(child<QLineEdit>(&e, "TextObekt")->text(), QStringLiteral("Пак сработи БЪГ"));
    }

    // With the whole used area cleared, loading must still open the window, leaving both lists
    // empty and throwing nothing.
    void loadingWithEmptyCatalogueOpensWithEmptyLists()
    {
        variant = &Variant::catalogue();
        // Clears rows 1 to 10 across columns 1 to 30, which covers all three type blocks (columns
        // 1 to 18).
        cat().clearContents(1, 1, 10, 30);
        EditorWindow &e = open();
        QCOMPARE(child<QListWidget>(&e, "ListTip")->count(), 0);
        QCOMPARE(child<QListWidget>(&e, "ListObekt")->count(), 0);
        QVERIFY(e.isVisible());
    }

    // When the workbook cannot be found under its expected name, loading must throw std::exception
    // rather than open a half-filled window.
    void loadingFailsWithoutSheet()
    {
        variant = &Variant::advertising();
        // The workbook is there but not under the name the editor looks for.
        site->workbook().setPath(site->folder() + QStringLiteral("/Drugo.xls"));
        // Built directly on the site folder and dialogs, so that loadWithSize is called here and
        // its exception reaches the check.
        EditorWindow e(*variant, *dialogs, site->folder());
        QVERIFY_THROWS_EXCEPTION(std::exception, e.loadWithSize(QSize(1024, 768)));
    }

    // The example of the layout: a window of 15,360 x 11,520 twips.
    void layoutReproducesTheExample_data() { bothEditors(); }
    // Worked numbers for a 15,360 x 11,520 twip window. The middle band is 0.6 x 15,360 = 9,216
    // wide and starts at 0.2 x 15,360 = 3,072. The standard frame is 0.57 x 11,520 = 6,566.4 high
    // and 6,566.4 x 4/3 = 8,755.2 wide. It is centred at (15,360 - 8,755.2) / 2 = 3,302.4.
    void layoutReproducesTheExample()
    {
        QFETCH(const Variant *, variant);
        this->variant = variant;
        EditorWindow &e = open(QSize(1024, 768));
        // One pixel in twips is the tolerance, because widget geometry is rounded to whole pixels.
        const double px = twips::PerPixel; // "within a pixel"
        auto near = [px](double actual, double expected) { return std::abs(actual - expected) <= px; };
        // 9,216 is 60% of the window width.
        QVERIFY(near(e.middleWidth(), 9216));
        // 3,072 is 20% of the window width.
        QVERIFY(near(e.middleLeft(), 3072));
        auto *img = child<QWidget>(&e, "Img");
        // The header picture (4:3, wider than the frame) fits the standard frame exactly.
        QVERIFY(near(e.standardFrameHeight(), 6566.4));
        // The standard frame width is its height times 4/3: 6,566.4 x 4/3 = 8,755.2.
        QVERIFY(near(e.standardFrameWidth(), 8755.2));
        // The header picture is centred: (15,360 - 8,755.2) / 2 = 3,302.4.
        QVERIFY(near(twips::left(img), 3302.4));
        // Column width w is 18% of 15,360, and margin m is 1%. The right column starts at x2 =
        // 15,360 - 153.6 - 2,764.8 = 12,441.6, mirroring the left one.
        const double w = 2764.8, m = 153.6, x2 = 12441.6;
        // Every control of the left (object) column shares the left margin and the column width.
        for (const char *name : {"ListObekt", "TextObekt", "DobaviObekt", "IztriiObekt", "CommandButton2"}) {
            QVERIFY2(near(twips::left(child<QWidget>(&e, name)), m), name);
            QVERIFY2(near(twips::width(child<QWidget>(&e, name)), w), name);
        }
        // Every control of the right (type) column shares x2 and the same width.
        for (const char *name : {"Label9", "ListTip", "TextTip", "DobaviTip", "IZTRIITIP", "CommandButton3",
                                 "CommandButton4"}) {
            QVERIFY2(near(twips::left(child<QWidget>(&e, name)), x2), name);
            QVERIFY2(near(twips::width(child<QWidget>(&e, name)), w), name);
        }
        // The big text box spans exactly the middle band.
        QVERIFY(near(twips::left(child<QWidget>(&e, "Text")), 3072));
        QVERIFY(near(twips::width(child<QWidget>(&e, "Text")), 9216));
        QVERIFY(near(twips::width(child<QWidget>(&e, "TextZaglavie")), 9216));
        // Both lists match the picture's height exactly in pixels, not just within a pixel.
        QCOMPARE(child<QWidget>(&e, "ListObekt")->height(), img->height());
        QCOMPARE(child<QWidget>(&e, "ListTip")->height(), img->height());
        // The two button stacks line up whatever their own heights.
        const std::pair<const char *, const char *> rows[] = {{"TextObekt", "TextTip"}, {"DobaviObekt", "DobaviTip"},
                                                              {"IztriiObekt", "IZTRIITIP"},
                                                              {"CommandButton2", "CommandButton4"}};
        // Each left-column control must share its pixel row with its right-column partner.
        for (const auto &[left, right] : rows)
            QCOMPARE(child<QWidget>(&e, left)->y(), child<QWidget>(&e, right)->y());
        // In the advertising editor the name box sits a further 0.03 x 11,520 = 345.6 twips below
        // the picture.
        const double underPicture = twips::bottom(img) + (variant->isAdvertising() ? 0.03 * 11520 : 0);
        QVERIFY(near(twips::top(child<QWidget>(&e, "TextObekt")), underPicture));
        // In the advertising editor Text lines up with the name box; in the catalogue editor it
        // starts right under the picture.
        QCOMPARE(child<QWidget>(&e, "Text")->y(),
                 variant->isAdvertising() ? child<QWidget>(&e, "TextObekt")->y() : img->y() + img->height());
        // Slot row: each option's button at its right edge, 750 twips to the next option.
        QCOMPARE(child<QWidget>(&e, "CommandButton11")->x(), child<QWidget>(&e, "Op2")->geometry().right() + 1);
        // 750 twips is 50 pixels at 15 twips per pixel.
        QVERIFY(near(twips::left(child<QWidget>(&e, "Op3")), twips::right(child<QWidget>(&e, "CommandButton11")) + 750));
        // The header row is centred on the window's centre line.
        QVERIFY(near(twips::left(child<QWidget>(&e, "CommandButton14")) + twips::width(child<QWidget>(&e, "CommandButton14")) / 2,
                     7680));
    }

    // Text2 is placed by A24 when the editor opens.
    void pictureTextPlacedByA24_data()
    {
        // The A24 setting is stored as a number in the variant's settings and read when the editor
        // opens.
        QTest::addColumn<const Variant *>("variant");
        QTest::addColumn<int>("a24");
        // Value 0 puts Text2 over the picture and value 1 puts it under the title; the advertising
        // editor is checked only with 1.
        QTest::newRow("FormP over the picture") << &Variant::catalogue() << 0;
        QTest::newRow("FormP under the title") << &Variant::catalogue() << 1;
        QTest::newRow("FormR under the title") << &Variant::advertising() << 1;
    }
    // Text2 must be placed according to the setting. Check1 must mirror the setting, and opening
    // must leave the stored value unchanged.
    void pictureTextPlacedByA24()
    {
        QFETCH(const Variant *, variant);
        QFETCH(int, a24);
        this->variant = variant;
        // Written before open, because the layout is taken from the setting when the window loads.
        site->settings(*variant).setValue(settings::PictureTextLayout, Value(a24));
        EditorWindow &e = open();
        auto *text2 = child<QWidget>(&e, "Text2");
        auto *img = child<QWidget>(&e, "Img");
        auto *title = child<QWidget>(&e, "TextZaglavie");
        const double px = twips::PerPixel;
        QCOMPARE(child<QCheckBox>(&e, "Check1")->isChecked(), a24 == 1);
        QCOMPARE(site->settings(*variant).value(settings::PictureTextLayout).number(), double(a24));
        // Under the title, Text2 fills the middle band from the title's bottom edge down to the
        // picture's bottom edge.
        if (a24 == 1) {
            QCOMPARE(text2->y(), title->y() + title->height());
            QVERIFY(std::abs(twips::left(text2) - e.middleLeft()) <= px);
            QVERIFY(std::abs(twips::width(text2) - e.middleWidth()) <= px);
            QCOMPARE(text2->y() + text2->height(), img->y() + img->height());
        } else {
            QVERIFY(std::abs(twips::top(text2) - (twips::top(img) + 0.05 * twips::height(img))) <= px);
            QVERIFY(std::abs(twips::left(text2) - (twips::left(img) + 0.52 * twips::width(img))) <= px);
            QVERIFY(std::abs(twips::width(text2) - 0.45 * e.middleWidth()) <= px);
            QVERIFY(std::abs(twips::height(text2) - 0.9 * twips::height(img)) <= px);
        }
        // Text2 is hidden on opening in every layout; only a double-click on an object shows it.
        QVERIFY(!text2->isVisible());
    }

    // bothEditors supplies the rows, one per editor.
    void selectingTypeWritesLayerMarkup_data() { bothEditors(); }
    // Selecting a type moves KT to its block, writes that type's layer markup into row 1 of the
    // block, refills the object list, and makes the type text the target of the big box.
    void selectingTypeWritesLayerMarkup()
    {
        QFETCH(const Variant *, variant);
        this->variant = variant;
        EditorWindow &e = open();
        // The second type's block starts at column 7, since each block is 6 columns wide.
        clickEntry(&e, "ListTip", 1);
        QCOMPARE(caption(&e, "KT"), QStringLiteral("7"));
        // layerMarkup takes the type's 1-based position in the list, so the second entry gives 2.
        QCOMPARE(cat().text(1, 7), layerMarkup(2));
        QCOMPARE(child<QListWidget>(&e, "ListObekt")->count(), 3);
        QCOMPARE(child<QLineEdit>(&e, "TextTip")->text(), QStringLiteral("Лампи"));
        QCOMPARE(child<QLineEdit>(&e, "TextObekt")->text(), QStringLiteral("Нощна"));
        // The mouse on the type list makes the type text the big box's target and shows A12.
        QCOMPARE(e.textTarget(), EditorWindow::TextTarget::Type);
        QCOMPARE(child<QPlainTextEdit>(&e, "Text")->toPlainText(), QStringLiteral("Текст на типовете"));
        // A type without objects: empty list, no object coordinates, the placeholder shown.
        clickEntry(&e, "ListTip", 2);
        // The third type's block starts at column 13.
        QCOMPARE(cat().text(1, 13), layerMarkup(3));
        QCOMPARE(child<QListWidget>(&e, "ListObekt")->count(), 0);
        // With no objects there is no object row, so RO is left empty.
        QVERIFY(caption(&e, "RO").isEmpty());
        // The placeholder picture P.jpg is shown in place of an object picture.
        QVERIFY(child<PictureFrame>(&e, "Img")->file().endsWith(QStringLiteral("P.jpg")));
        QVERIFY(dialogs->calls().isEmpty());
    }

    // bothEditors supplies the rows, one per editor.
    void renamingTypeFollowsTyping_data() { bothEditors(); }
    // Renaming the selected type while typing updates the name row of its block (row 2), the box
    // and the list entry at once.
    void renamingTypeFollowsTyping()
    {
        QFETCH(const Variant *, variant);
        this->variant = variant;
        EditorWindow &e = open();
        clickEntry(&e, "ListTip", 1);
        auto *box = child<QLineEdit>(&e, "TextTip");
        box->setFocus();
        box->selectAll();
        // selectAll first makes the typed text replace the old name rather than extend it.
        typeText(box, QStringLiteral("Лампи \"Нова\""));
        // Each double quote is stored as two backticks; the box is rewritten the same way, so what
        // it shows matches the cell.
        QCOMPARE(cat().text(2, 7), QStringLiteral("Лампи ``Нова``"));
        QCOMPARE(box->text(), QStringLiteral("Лампи ``Нова``"));
        QCOMPARE(child<QListWidget>(&e, "ListTip")->item(1)->text(), QStringLiteral("Лампи ``Нова``"));
    }

    // Two rows add after the last type (one per editor), and one row adds into an emptied block.
    void addingTypeTakesFirstFreeBlock_data()
    {
        QTest::addColumn<const Variant *>("variant");
        QTest::addColumn<bool>("hole");
        QTest::newRow("FormP after the last") << &Variant::catalogue() << false;
        QTest::newRow("FormR after the last") << &Variant::advertising() << false;
        QTest::newRow("FormP into a hole") << &Variant::catalogue() << true;
    }
    // Adding a type takes the first free block: column 19 after three types, or column 7 when the
    // second block was emptied. The new type joins the list only when Timer1 fires after a name
    // has been typed.
    void addingTypeTakesFirstFreeBlock()
    {
        QFETCH(const Variant *, variant);
        QFETCH(bool, hole);
        this->variant = variant;
        // Empties rows 2 to 6 of columns 7 to 12, the second type's whole block.
        if (hole)
            cat().clearContents(2, 7, 6, 12);
        EditorWindow &e = open();
        press(&e, "DobaviTip");
        // Column 19 is the fourth block (3 x 6 + 1); column 7 is the freed second block.
        const int c = hole ? 7 : 19;
        QCOMPARE(caption(&e, "KT"), QString::number(c));
        QCOMPARE(child<QListWidget>(&e, "ListObekt")->count(), 0);
        // No list entry is selected until the timer adds the new type.
        QVERIFY(child<QListWidget>(&e, "ListTip")->currentRow() < 0);
        auto *timer = e.findChild<QTimer *>(QStringLiteral("Timer1"));
        QVERIFY(!timer->isActive());
        // The timer does nothing while the name is still empty.
        e.Timer1_Timer();
        QVERIFY(child<QListWidget>(&e, "ListTip")->currentRow() < 0);
        typeInto(&e, "TextTip", QStringLiteral("Вази"));
        QCOMPARE(cat().text(2, c), QStringLiteral("Вази"));
        // Set by the key release inside typeInto, once the name is no longer empty.
        QVERIFY(timer->isActive()); // started by the key release
        e.Timer1_Timer();
        QVERIFY(!timer->isActive());
        // blockPosition gives the block's 1-based place among the types; subtracting 1 gives the
        // list row, so layerMarkup and columnMapAt get position + 1.
        const int position = catalogue::blockPosition(c) - 1;
        QCOMPARE(child<QListWidget>(&e, "ListTip")->currentRow(), position);
        QCOMPARE(child<QListWidget>(&e, "ListTip")->item(position)->text(), QStringLiteral("Вази"));
        QCOMPARE(cat().text(1, c), layerMarkup(position + 1));
        // The window's map from list position to block column must point at the new block.
        QCOMPARE(e.columnMapAt(position + 1), c);
        // Typing on renames the now selected type, list entry included.
        typeInto(&e, "TextTip", QStringLiteral("!"));
        QCOMPARE(child<QListWidget>(&e, "ListTip")->item(position)->text(), QStringLiteral("Вази!"));
        // The first name typed into the new type's empty object list goes into row 3.
        typeInto(&e, "TextObekt", QStringLiteral("Ваза"));
        QCOMPARE(cat().text(3, c), QStringLiteral("Ваза"));
        QCOMPARE(caption(&e, "RO"), QStringLiteral("3"));
        QCOMPARE(child<QListWidget>(&e, "ListObekt")->count(), 1);
        // Slot 1 of row 3 is column c + 1, so a placeholder copy appears, e.g. 3_20.JPG for c =
        // 19.
        QVERIFY(QFile::exists(pictures() + QStringLiteral("/3_%1.JPG").arg(c + 1)));
    }

    // Return in the type name box finishes the new type and starts another one: four list entries,
    // KT moved to the fifth block at column 25, an emptied box, and the finished name kept in cell
    // (2, 19).
    void enterInTypeNameStartsAnotherType()
    {
        variant = &Variant::catalogue();
        EditorWindow &e = open();
        press(&e, "DobaviTip");
        typeInto(&e, "TextTip", QStringLiteral("Вази"));
        QTest::keyClick(child<QLineEdit>(&e, "TextTip"), Qt::Key_Return);
        QCOMPARE(child<QListWidget>(&e, "ListTip")->count(), 4);
        QCOMPARE(caption(&e, "KT"), QStringLiteral("25"));
        QCOMPARE(child<QLineEdit>(&e, "TextTip")->text(), QString());
        QCOMPARE(cat().text(2, 19), QStringLiteral("Вази"));
    }

    // With every type block named, adding is refused with one critical message whose prompt
    // carries 42. The selection, the sheet and the renaming behaviour stay as they were.
    void addingTypeRefusedWhenAllBlocksUsed()
    {
        variant = &Variant::catalogue();
        // Blocks from the fourth onward are filled; the three fixture types already hold the first
        // three.
        for (int k = 3; k < catalogue::MaxTypes; ++k)
            cat().setValue(catalogue::NameRow, catalogue::blockColumn(k), Value(QStringLiteral("Тип %1").arg(k)));
        EditorWindow &e = open();
        clickEntry(&e, "ListTip", 1);
        // The name is taken after selecting the second type, so the check below can prove the
        // refusal changed nothing.
        const QString before = cat().text(2, 7);
        press(&e, "DobaviTip");
        QCOMPARE(dialogs->calls().size(), 1);
        const auto call = dialogs->calls().first();
        QVERIFY(call.prompt.contains(QStringLiteral("42")));
        QCOMPARE(call.title, QStringLiteral("ОПЕРАЦИЯ ДОБАВЯНЕ БЛОКИРАНА!"));
        QCOMPARE(call.icon, MessageIcon::Critical);
        // Nothing moved: the selected type stays current, the 43rd block stays empty.
        QCOMPARE(caption(&e, "KT"), QStringLiteral("7"));
        QCOMPARE(cat().text(2, 7), before);
        // Column 253 is the 43rd block: 42 x 6 + 1.
        QCOMPARE(cat().text(2, 253), QString());
        QCOMPARE(child<QListWidget>(&e, "ListObekt")->count(), 3);
        // Typing goes on renaming the selected type.
        typeInto(&e, "TextTip", QStringLiteral("X"));
        QCOMPARE(child<QListWidget>(&e, "ListTip")->item(1)->text(), before + QStringLiteral("X"));
    }

    // bothEditors supplies the rows, one per editor.
    void selectingObjectSetsCoordinatesAndPlaceholder_data() { bothEditors(); }
    // Selecting an object sets every coordinate caption and checks Op1. It copies the placeholder
    // into a missing slot-1 picture, and it makes the object's own text the target of the big box.
    void selectingObjectSetsCoordinatesAndPlaceholder()
    {
        QFETCH(const Variant *, variant);
        this->variant = variant;
        EditorWindow &e = open();
        clickEntry(&e, "ListTip", 1);
        clickEntry(&e, "ListObekt", 1);
        // The second object of the second type is row 4 in the block starting at column 7.
        QCOMPARE(caption(&e, "RO"), QStringLiteral("4"));
        QCOMPARE(caption(&e, "KO"), QStringLiteral("7"));
        const char *slotColumns[] = {"KS1", "KS2", "KS3", "KS4"};
        for (int k = 0; k < 4; ++k) {
            // The four slot columns follow KO: 8, 9, 10 and 11, all on the object's row.
            QCOMPARE(caption(&e, slotColumns[k]), QString::number(8 + k));
            QCOMPARE(caption(&e, QByteArray(QByteArray("RS") + QByteArray::number(k + 1)).constData()), QStringLiteral("4"));
        }
        // KI is KO + 5 = 12, the last column of the block.
        QCOMPARE(caption(&e, "KI"), QStringLiteral("12"));
        QCOMPARE(caption(&e, "RI"), QStringLiteral("4"));
        QCOMPARE(child<QPlainTextEdit>(&e, "Text2")->toPlainText(), QStringLiteral("над снимката 4"));
        QVERIFY(child<QRadioButton>(&e, "Op1")->isChecked());
        // No first picture: the placeholder is copied into slot 1 and shown.
        const QString slot1 = pictures() + QStringLiteral("/4_8.JPG");
        // Slot 1 of row 4 is column 8, so the placeholder is copied byte for byte to 4_8.JPG.
        QCOMPARE(fileBytes(slot1), fileBytes(pictures() + QStringLiteral("/P.jpg")));
        // The first selection still shows the placeholder's own file, not the new copy.
        QVERIFY(child<PictureFrame>(&e, "Img")->file().endsWith(QStringLiteral("P.jpg")));
        // The object's own text becomes the big box's target on the mouse release.
        QCOMPARE(e.textTarget(), EditorWindow::TextTarget::Object);
        QCOMPARE(child<QPlainTextEdit>(&e, "Text")->toPlainText(), QStringLiteral("основен текст 4"));
        // Selecting the object again shows its slot-1 picture now.
        clickEntry(&e, "ListObekt", 0);
        clickEntry(&e, "ListObekt", 1);
        QVERIFY(child<PictureFrame>(&e, "Img")->file().endsWith(QStringLiteral("4_8.JPG")));
        QVERIFY(!e.currentPicturePath().isEmpty());
    }

    // Selecting an object whose name is already in the name box rebuilds its line only in
    // the advertising editor, which sets the name twice.
    void reselectingSameNameRebuildsOnlyInAdvertising_data() { bothEditors(); }
    // The second object is given the same name as the first, so the name box already holds it when
    // the object is selected. Whether the old line text in cell (4, 2) is replaced must match
    // setsNameTwice.
    void reselectingSameNameRebuildsOnlyInAdvertising()
    {
        QFETCH(const Variant *, variant);
        this->variant = variant;
        EditorWindow &e = open();
        cat().setValue(4, 1, Value(QStringLiteral("Стол")));
        cat().setValue(4, 2, Value(QStringLiteral("стар ред")));
        // The list entry is changed directly as well, so the list and the sheet agree before the
        // click.
        child<QListWidget>(&e, "ListObekt")->item(1)->setText(QStringLiteral("Стол"));
        clickEntry(&e, "ListObekt", 1);
        QCOMPARE(cat().text(4, 2) != QStringLiteral("стар ред"), variant->setsNameTwice);
        QCOMPARE(cat().text(4, 1), QStringLiteral("Стол"));
        QCOMPARE(child<QLineEdit>(&e, "TextObekt")->text(), QStringLiteral("Стол"));
    }

    // bothEditors supplies the rows, one per editor.
    void typingNameStoresAndRebuildsLine_data() { bothEditors(); }
    // Typing into the name box stores the name and rebuilds the object's line in the column after
    // KO (8 here). The line must equal objectLinkLine built from the same fields, with link fields
    // used only when the variant has object links.
    void typingNameStoresAndRebuildsLine()
    {
        QFETCH(const Variant *, variant);
        this->variant = variant;
        // Slots 1 and 3 have pictures, 2 and 4 fall back.
        EditorWindow &e = open();
        clickEntry(&e, "ListTip", 1);
        clickEntry(&e, "ListObekt", 2); // row 5, block 7
        // Column 10 is slot 3 of row 5 (KS1 = 8), so this picture gives slot 3 a file of its own.
        SiteFixture::writePicture(pictures() + QStringLiteral("/5_10.jpg"), QSize(20, 20));
        // The link and picture-text cells are written after the object is selected, so only the
        // typing step can carry them into the line.
        cat().setValue(5, 7 + catalogue::LinkServerPath, Value(QStringLiteral("http://a.bg/")));
        cat().setValue(5, 7 + catalogue::LinkFileName, Value(QStringLiteral("x.html")));
        cat().setValue(5, 7 + catalogue::PictureText, Value(QStringLiteral("ред1\r\nред2")));
        // typeInto appends, so the name becomes the existing name plus the typed text.
        typeInto(&e, "TextObekt", QStringLiteral(" *ново*"));
        const QString name = QStringLiteral("Аплик *ново*");
        QCOMPARE(cat().text(5, 7), name);
        QCOMPARE(child<QListWidget>(&e, "ListObekt")->item(2)->text(), name);
        QCOMPARE(child<QListWidget>(&e, "ListObekt")->currentRow(), 2);
        ObjectFields object;
        object.row = 5;
        object.column = 7;
        object.name = name;
        if (variant->hasObjectLinks) {
            object.linkServerPath = QStringLiteral("http://a.bg/");
            object.linkFileName = QStringLiteral("x.html");
        }
        object.pictureText = QStringLiteral("ред1\r\nред2");
        object.mainText = QStringLiteral("основен текст 5");
        const QString expected = objectLinkLine(*variant, object, slotReferences(*variant, 5, 7, false, true, false));
        QCOMPARE(cat().text(5, 8), expected);
        // The CR LF pair of the picture text becomes a <br> in the line.
        QVERIFY(expected.contains(QStringLiteral("ред1<br>ред2")));
        QVERIFY(expected.contains(variant->pageFolderPrefix() + QStringLiteral("5_10.JPG")));
        // The server path box is filled only for a variant with object links.
        QCOMPARE(child<QLineEdit>(&e, "PutSarvar")->text(),
                 variant->hasObjectLinks ? QStringLiteral("http://a.bg/") : QString());
    }

    // bothEditors supplies the rows, one per editor.
    void addingObjectGoesToFirstFreeRow_data() { bothEditors(); }
    // In the first type, rows 3 and 4 are taken, so a new object goes to row 5. Typing its name
    // lists it, copies the placeholder into slot 1 and writes its line; Return then starts another
    // object in row 6.
    void addingObjectGoesToFirstFreeRow()
    {
        QFETCH(const Variant *, variant);
        this->variant = variant;
        EditorWindow &e = open();
        press(&e, "DobaviObekt");
        QCOMPARE(caption(&e, "RO"), QStringLiteral("5"));
        QCOMPARE(child<QLineEdit>(&e, "TextObekt")->text(), QString());
        // The box held "Стол": emptying it was a first change with an empty name.
        QCOMPARE(child<QListWidget>(&e, "ListObekt")->count(), 3);
        typeInto(&e, "TextObekt", QStringLiteral("Шкаф"));
        QCOMPARE(cat().text(5, 1), QStringLiteral("Шкаф"));
        // The name goes into the entry the press created, so the count stays 3.
        QCOMPARE(child<QListWidget>(&e, "ListObekt")->count(), 3);
        QCOMPARE(child<QListWidget>(&e, "ListObekt")->currentRow(), 2);
        QCOMPARE(caption(&e, "RS1"), QStringLiteral("5"));
        // Slot 1 of row 5 in the block at column 1 is column 2.
        QVERIFY(QFile::exists(pictures() + QStringLiteral("/5_2.JPG")));
        QVERIFY(!cat().text(5, 2).isEmpty());
        // Enter finishes it and starts the next one.
        QTest::keyClick(child<QLineEdit>(&e, "TextObekt"), Qt::Key_Return);
        QCOMPARE(caption(&e, "RO"), QStringLiteral("6"));
        QCOMPARE(child<QLineEdit>(&e, "TextObekt")->text(), QString());
        QVERIFY(dialogs->calls().isEmpty());
    }

    // With rows 3 to 1500 all named there are 1500 - 3 + 1 = 1,498 objects. Adding is refused with
    // one critical message carrying that count, and nothing is written past the list.
    void addingObjectRefusedAtRow1500()
    {
        variant = &Variant::catalogue();
        for (int r = 5; r <= catalogue::LastObjectRow; ++r)
            cat().setValue(r, 1, Value(QStringLiteral("Обект %1").arg(r)));
        EditorWindow &e = open();
        // The list shows every filled row, which reaches MaxObjects.
        QCOMPARE(child<QListWidget>(&e, "ListObekt")->count(), catalogue::MaxObjects);
        press(&e, "DobaviObekt");
        QCOMPARE(dialogs->calls().size(), 1);
        QCOMPARE(dialogs->calls().first().title, QStringLiteral("ОПЕРАЦИЯ ДОБАВЯНЕ БЛОКИРАНА!"));
        QCOMPARE(dialogs->calls().first().icon, MessageIcon::Critical);
        QVERIFY(dialogs->calls().first().prompt.contains(QStringLiteral("1498")));
        // The selection stays on the first object in row 3.
        QCOMPARE(caption(&e, "RO"), QStringLiteral("3"));
        QCOMPARE(child<QLineEdit>(&e, "TextObekt")->text(), QStringLiteral("Стол"));
        QCOMPARE(cat().text(1501, 1), QString());
        // Typing still renames the selected object, not a row past the list.
        typeInto(&e, "TextObekt", QStringLiteral("!"));
        QCOMPARE(cat().text(3, 1), QStringLiteral("Стол!"));
    }

    // A double-click on an object toggles Text2 and CheckBox1 together, and shows or hides Check1
    // with them.
    void doubleClickTogglesPictureText()
    {
        variant = &Variant::catalogue();
        EditorWindow &e = open();
        auto *list = child<QListWidget>(&e, "ListObekt");
        // The centre of the first entry's rectangle, so both clicks land on the same item.
        const QPoint at = list->visualItemRect(list->item(0)).center();
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
        QVERIFY(child<QWidget>(&e, "Text2")->isVisible());
        QVERIFY(child<QCheckBox>(&e, "CheckBox1")->isChecked());
        QVERIFY(child<QCheckBox>(&e, "Check1")->isVisible());
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
        QVERIFY(!child<QWidget>(&e, "Text2")->isVisible());
        QVERIFY(!child<QCheckBox>(&e, "CheckBox1")->isChecked());
        QVERIFY(!child<QCheckBox>(&e, "Check1")->isVisible());
    }

    // Clicking the name box widens it to Text's right edge and shows the font and colour buttons
    // above Text. Moving focus to another box restores its width and hides them.
    void nameBoxWidensAndShowsFormatButtons()
    {
        variant = &Variant::catalogue();
        EditorWindow &e = open();
        auto *box = child<QLineEdit>(&e, "TextObekt");
        auto *text = child<QWidget>(&e, "Text");
        QTest::mouseClick(box, Qt::LeftButton);
        QCOMPARE(box->x() + box->width(), text->x() + text->width());
        auto *font = child<QPushButton>(&e, "CommandButton16");
        auto *colour = child<QPushButton>(&e, "CommandButton19");
        QVERIFY(font->isVisible() && colour->isVisible());
        QCOMPARE(font->y() + font->height(), text->y());
        QCOMPARE(font->x() + font->width(), text->x() + text->width());
        // The colour button ends where the font button begins.
        QCOMPARE(colour->x() + colour->width(), font->x());
        child<QLineEdit>(&e, "TextTip")->setFocus();
        // DobaviObekt's width is the column width the name box returns to.
        QCOMPARE(box->width(), child<QWidget>(&e, "DobaviObekt")->width());
        QVERIFY(!font->isVisible() && !colour->isVisible());
    }

    // bothEditors supplies the rows, one per editor.
    void addingPictureToSlotCopiesFile_data() { bothEditors(); }
    // Adding a picture to slot 2 asks once for a file and copies it byte for byte under the slot's
    // name. It shows the chosen original, and writes nothing into the other editor's folder.
    void addingPictureToSlotCopiesFile()
    {
        QFETCH(const Variant *, variant);
        this->variant = variant;
        EditorWindow &e = open();
        clickEntry(&e, "ListTip", 1);
        clickEntry(&e, "ListObekt", 2); // row 5, block 7
        const QString chosen = site->folder() + QStringLiteral("/izbor.jpeg");
        SiteFixture::writePicture(chosen, QSize(1600, 1200), Qt::red);
        // The answer has to be queued before the press that opens the dialog.
        dialogs->answerOpenFile(chosen);
        // CommandButton11 is the button beside Op2, so pressing it also selects slot 2.
        press(&e, "CommandButton11");
        QVERIFY(child<QRadioButton>(&e, "Op2")->isChecked());
        const auto calls = dialogs->calls();
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls.first().kind, ScriptedDialogs::Kind::OpenFile);
        QCOMPARE(calls.first().title, QStringLiteral("Open"));
        QCOMPARE(calls.first().filter, QStringLiteral("JPEG Изображение|*.jpg|Всички файлове|*.*"));
        // Slot 2 of row 5 in the block at column 7 is column 9.
        const QString stored = pictures() + QStringLiteral("/5_9.JPG");
        QCOMPARE(fileBytes(stored), fileBytes(chosen));
        // Img shows the file as chosen, not the stored copy.
        QCOMPARE(child<PictureFrame>(&e, "Img")->file(), chosen);
        // The other site's folder is never touched.
        const Variant &other = variant->isAdvertising() ? Variant::catalogue() : Variant::advertising();
        QVERIFY(!QFile::exists(site->pictureFolder(other) + QStringLiteral("/5_9.JPG")));
        // A cancelled dialog stores nothing; the dialog remembers the last file.
        dialogs->takeCalls();
        // No answer is queued, so this open-file call counts as cancelled.
        press(&e, "CommandButton12");
        QCOMPARE(dialogs->calls().first().prompt, chosen);
        // Column 10 is slot 3, which must stay without a file after the cancel.
        QVERIFY(!QFile::exists(pictures() + QStringLiteral("/5_10.JPG")));
        QVERIFY(child<PictureFrame>(&e, "Img")->file().isEmpty());
        QVERIFY(e.currentPicturePath().isEmpty());
    }

    // Confirming is checked in both editors; cancelling only in the catalogue editor.
    void deletingSlotPicture_data()
    {
        QTest::addColumn<const Variant *>("variant");
        QTest::addColumn<bool>("confirm");
        QTest::newRow("FormP OK") << &Variant::catalogue() << true;
        QTest::newRow("FormR OK") << &Variant::advertising() << true;
        QTest::newRow("FormP Cancel") << &Variant::catalogue() << false;
    }
    // Deleting the shown slot picture asks one OK/Cancel question naming the object. OK removes
    // the file and empties Img; Cancel keeps both. Either way Op2 stays selected.
    void deletingSlotPicture()
    {
        QFETCH(const Variant *, variant);
        QFETCH(bool, confirm);
        this->variant = variant;
        // Slot 2 of row 4 in the first block is column 3; the file is written before open so that
        // selecting the object finds it.
        const QString slot2 = pictures() + QStringLiteral("/4_3.JPG");
        SiteFixture::writePicture(slot2, QSize(30, 30));
        EditorWindow &e = open();
        clickEntry(&e, "ListObekt", 1);
        QTest::mouseClick(child<QRadioButton>(&e, "Op2"), Qt::LeftButton);
        QVERIFY(child<PictureFrame>(&e, "Img")->file().endsWith(QStringLiteral("4_3.JPG")));
        // Clears the recorded calls so only the delete question is counted.
        dialogs->takeCalls();
        dialogs->answerMessage(confirm ? MessageAnswer::Ok : MessageAnswer::Cancel);
        press(&e, "CommandButton2");
        QCOMPARE(dialogs->calls().size(), 1);
        QCOMPARE(dialogs->calls().first().prompt, QStringLiteral("Изтриване на посочената снимка Маса"));
        QCOMPARE(dialogs->calls().first().title, QStringLiteral("ОПЕРАЦИЯ ИЗТРИВАНЕ"));
        QCOMPARE(dialogs->calls().first().buttons, MessageButtons::OkCancel);
        QCOMPARE(dialogs->calls().first().icon, MessageIcon::None);
        QCOMPARE(QFile::exists(slot2), !confirm);
        QCOMPARE(child<PictureFrame>(&e, "Img")->file().isEmpty(), confirm);
        QVERIFY(child<QRadioButton>(&e, "Op2")->isChecked());
        // The slot-1 picture (the placeholder copy) is left alone.
        QVERIFY(QFile::exists(pictures() + QStringLiteral("/4_2.JPG")));
    }

    // With no object selected, the delete question is still asked, but OK neither shows a failure
    // nor closes the window.
    void deletingWithoutObjectDoesNothing()
    {
        variant = &Variant::catalogue();
        EditorWindow &e = open();
        clickEntry(&e, "ListTip", 2); // no objects: the labels are empty
        dialogs->answerMessage(MessageAnswer::Ok);
        press(&e, "CommandButton2");
        QCOMPARE(dialogs->calls().size(), 1); // the question only, no failure shown
        QVERIFY(e.isVisible());
    }

    // smali fits a picture to the standard frame: wide and big to the standard width;
    // tall or small keep the frame's current height.
    void fittingPictures_data()
    {
        // Each row holds the picture sizes loaded one after another; only the last fit is checked.
        QTest::addColumn<QList<QSize>>("pictures");
        QTest::addColumn<double>("ratio");  // expected width / height
        QTest::addColumn<bool>("standard"); // width == standard width
        // 1600 x 1200 is wide and big, so it takes the standard width of 8,755.2 twips and 8,755.2
        // / (4/3) = 6,566.4 twips of height.
        QTest::newRow("wide, big") << QList<QSize>{{1600, 1200}} << 4.0 / 3 << true;
        QTest::newRow("tall") << QList<QSize>{{600, 800}} << 0.75 << false;
        // 200 x 100 is wide but small, so it keeps the frame height and gets twice that as width.
        QTest::newRow("wide, small") << QList<QSize>{{200, 100}} << 2.0 << false;
        QTest::newRow("very wide, then tall") << QList<QSize>{{2000, 500}, {600, 800}} << 0.75 << false;
    }
    // Each picture is written, loaded into Img and fitted by smali. The result is checked against
    // the standard width, or against the height the frame had before the last load.
    void fittingPictures()
    {
        QFETCH(QList<QSize>, pictures);
        QFETCH(double, ratio);
        QFETCH(bool, standard);
        variant = &Variant::catalogue();
        EditorWindow &e = open();
        auto *img = child<PictureFrame>(&e, "Img");
        double heightBefore = 0;
        for (int i = 0; i < pictures.size(); ++i) {
            const QString file = site->folder() + QStringLiteral("/p%1.jpg").arg(i);
            SiteFixture::writePicture(file, pictures[i]);
            // Taken just before each load, so after the loop it holds the height from before the
            // last fit.
            heightBefore = twips::height(img);
            img->load(file);
            e.smali();
        }
        const double px = twips::PerPixel;
        if (standard) {
            QVERIFY(std::abs(twips::width(img) - e.standardFrameWidth()) <= px);
            QVERIFY(std::abs(twips::height(img) - e.standardFrameWidth() / ratio) <= px);
        } else {
            QCOMPARE(twips::height(img), heightBefore); // the height the frame had
            QVERIFY(std::abs(twips::width(img) - heightBefore * ratio) <= px);
        }
        // Whatever the size, the picture's centre must lie within a pixel of the window's centre
        // line.
        QVERIFY(std::abs(img->x() + img->width() / 2.0 - e.width() / 2.0) <= 1);
    }

    // Selecting objects reads picture headers only; nothing is decoded until painted.
    void selectingDecodesNoPicture()
    {
        variant = &Variant::catalogue();
        for (int r = 3; r <= 5; ++r)
            SiteFixture::writePicture(pictures() + QStringLiteral("/%1_8.JPG").arg(r), QSize(300, 200));
        EditorWindow &e = open();
        clickEntry(&e, "ListTip", 1);
        // The count is read after the type click, so only the three object selections are
        // measured.
        const int before = PictureFrame::decodeCount();
        for (int i = 0; i < 3; ++i)
            child<ListBox>(&e, "ListObekt")->setListIndex(i);
        QCOMPARE(PictureFrame::decodeCount(), before);
        QVERIFY(child<PictureFrame>(&e, "Img")->file().endsWith(QStringLiteral("5_8.JPG")));
    }

    // A failure no handler catches is shown; the editor stays open and keeps its data. A type
    // named in column 255 (the workbook edited elsewhere) has its link cells past the sheet's
    // last column: typing a link for its object fails in the engine.
    void uncaughtFailureIsShownAndEditorStaysOpen()
    {
        variant = &Variant::catalogue();
        cat().setValue(catalogue::NameRow, 255, Value(QStringLiteral("Краен")));
        cat().setValue(catalogue::FirstObjectRow, 255, Value(QStringLiteral("първи")));
        EditorWindow &e = open();
        // The type in column 255 is the last list entry.
        clickEntry(&e, "ListTip", child<QListWidget>(&e, "ListTip")->count() - 1);
        QCOMPARE(caption(&e, "KT"), QStringLiteral("255"));
        QCOMPARE(caption(&e, "RO"), QStringLiteral("3"));
        QVERIFY(dialogs->calls().isEmpty());
        // Snapshot taken before the failing edit, to compare with the one after.
        const QStringList before = cells(cat(), 4, Sheet::MaxColumns);
        typeInto(&e, "PutSarvar", QStringLiteral("x"));
        QCOMPARE(dialogs->calls().size(), 1);
        QCOMPARE(dialogs->calls().first().title, QStringLiteral("ГРЕШКА"));
        QCOMPARE(dialogs->calls().first().icon, MessageIcon::Critical);
        QVERIFY2(dialogs->calls().first().prompt.contains(QStringLiteral("257")), qPrintable(dialogs->calls().first().prompt));
        QVERIFY(e.isVisible());
        QCOMPARE(cells(cat(), 4, Sheet::MaxColumns), before);
        // The window goes on working.
        clickEntry(&e, "ListTip", 0);
        typeInto(&e, "TextTip", QStringLiteral("y"));
        // Typing appends to the first type's name in row 2, column 1.
        QCOMPARE(cat().text(2, 1), QStringLiteral("Мебелиy"));
        // The later edit adds no dialog call, so the count stays at the single error message.
        QCOMPARE(dialogs->calls().size(), 1);
    }

    // Closing the editor must show the start window again, write Baza.xls into the site folder,
    // and leave the workbook unmodified.
    void closingSavesAndShowsStartWindow()
    {
        variant = &Variant::catalogue();
        QWidget start;
        // Stored in the session so cleanup destroys this editor along with the rest.
        auto &editor = session->editor;
        // The start window is handed to the editor, which hides it on loading and shows it again
        // on closing.
        editor = std::make_unique<EditorWindow>(*variant, *dialogs, site->folder(), &start);
        start.show();
        editor->loadWithSize(QSize(1024, 768));
        QVERIFY(!start.isVisible());
        editor->show();
        editor->close();
        QVERIFY(start.isVisible());
        QVERIFY(QFile::exists(site->folder() + QStringLiteral("/Baza.xls")));
        QVERIFY(!site->workbook().isModified());
    }

    // Every control the other tests look up must exist under its name. The fixed captions, the
    // title of Frame2 taken from the variant, and Timer1's interval of 300 ms are checked too.
    void everyNamedControlExists()
    {
        variant = &Variant::catalogue();
        EditorWindow &e = open();
        const char *names[] = {
            "ListTip", "ListObekt", "TextTip", "TextObekt", "TextZaglavie", "Text", "Text2", "TextBox1", "TextBox2",
            "TextBox3", "TextBox4", "TextBox5", "PutSarvar", "ImeFile", "TextPUT", "Label1", "Label2", "Label3",
            "Label4", "Label8", "Label9", "Label11", "Label12", "KT", "RT", "KO", "RO", "KS1", "KS2", "KS3", "KS4",
            "RS1", "RS2", "RS3", "RS4", "KI", "RI", "Img", "ImgZnaiko", "Op1", "Op2", "Op3", "Op4", "OpZaglavna",
            "CheckBox1", "Check1", "DobaviTip", "IZTRIITIP", "DobaviObekt", "IztriiObekt", "CommandButton2",
            "CommandButton3", "CommandButton4", "CommandButton5", "CommandButton6", "CommandButton9",
            "CommandButton10", "CommandButton11", "CommandButton12", "CommandButton13", "CommandButton14",
            "CommandButton16", "CommandButton17", "CommandButton18", "CommandButton19", "Command1", "Command2",
            "Command3", "Command4", "Frame1", "Frame2", "Frame3", "Timer1"};
        // findChild with QObject finds widgets and the timer alike.
        for (const char *name : names)
            QVERIFY2(e.findChild<QObject *>(QLatin1String(name)), name);
        const std::pair<const char *, const char *> captions[] = {
            {"DobaviTip", "ДОБАВЯ ТИП"}, {"IZTRIITIP", "ИЗТРИВА ТИП"}, {"DobaviObekt", "ДОБАВЯ ОБЕКТ"},
            {"IztriiObekt", "ИЗТРИВА ОБЕКТ"}, {"CommandButton2", "ИЗТРИВА СНИМКА"}, {"CommandButton3", "СЪЗДАВА HTML"},
            {"CommandButton4", "ПЪТ ДО СЪРВАР"}, {"Command4", "EXCEL"}, {"Command2", "X"}, {"CommandButton9", "ОК"},
            {"CommandButton5", "ОК"}, {"CommandButton6", "ОТКАЗ"}};
        // The captions are written as UTF-8 bytes, so each is converted with fromUtf8 before
        // comparing.
        for (const auto &[name, text] : captions)
            QCOMPARE(child<QPushButton>(&e, name)->text(), QString::fromUtf8(text));
        QCOMPARE(child<QRadioButton>(&e, "Op3")->text(), QStringLiteral("СНИМКА-3"));
        QCOMPARE(child<QRadioButton>(&e, "OpZaglavna")->text(), QStringLiteral("ЗАГЛАВНА СНИМКА"));
        QCOMPARE(child<QCheckBox>(&e, "CheckBox1")->text(), QStringLiteral("ТЕКСТ ВЪРХУ СНИМКА"));
        QCOMPARE(child<QLabel>(&e, "Label8")->text(), QStringLiteral("ОБЕКТИ"));
        QCOMPARE(child<QLabel>(&e, "Label9")->text(), QStringLiteral("ТИПОВЕ ОБЕКТИ"));
        QCOMPARE(child<QGroupBox>(&e, "Frame2")->title(), variant->serverFrameCaption);
        QCOMPARE(e.findChild<QTimer *>(QStringLiteral("Timer1"))->interval(), 300);
    }
};

// Creates the application object and runs every private slot as a test, calling init before and
// cleanup after each one.
QTEST_MAIN(TestEditor)
#include "test_editor.moc"
