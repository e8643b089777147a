// The workbook window behind the editor's "EXCEL" button, driven as a user drives it, in both
// editors: it shows and hides, edits go through the engine into the file, the refusals are
// the engine's, formulas survive, finding and addressing reach the right cell, and the
// editor follows what was changed in the grid.
#include "editordriver.h"
#include "xlswrite/gnumeric.h"

#include "workbook/application.h"
#include "workbook/catalogue.h"
#include "workbook/cellentry.h"
#include "workbook/workbook.h"
#include "workbook/xls/formula.h"
#include "workbookwindow/sheetmodel.h"
#include "workbookwindow/sheetview.h"
#include "workbookwindow/workbookwindow.h"

#include <QClipboard>
#include <QFile>
#include <QHeaderView>
#include <QLocale>
#include <QTabWidget>

using namespace veltor;
using namespace veltor::driver;

namespace {

WorkbookWindow *grid(EditorWindow &editor)
{
    return editor.findChild<WorkbookWindow *>(QStringLiteral("RabotnaKniga"));
}

// Opens the window with the EXCEL button.
WorkbookWindow &openGrid(EditorWindow &editor)
{
    press(&editor, "Command4");
    WorkbookWindow *w = grid(editor);
    if (!w || !w->isVisible())
        qFatal("the EXCEL button showed no workbook window");
    QApplication::setActiveWindow(w);
    return *w;
}

// Goes to a cell the way a user does: the address in the address box, then Enter.
void goTo(WorkbookWindow &w, const QString &address)
{
    auto *box = child<QLineEdit>(&w, "Adres");
    box->setFocus();
    box->selectAll();
    typeText(box, address);
    QTest::keyClick(box, Qt::Key_Return);
}

// Types a value into the edit line of the current cell and confirms it.
void typeInEditLine(WorkbookWindow &w, const QString &text)
{
    auto *line = child<QLineEdit>(&w, "Sadarjanie");
    line->setFocus();
    line->selectAll();
    QTest::keyClick(line, Qt::Key_Delete);
    typeText(line, text);
    QTest::keyClick(line, Qt::Key_Return);
}

QString modifiedMark() { return QStringLiteral("(незаписани промени)"); }

// The part of `area` of `image` that is drawn in a colour darker than the grid's lines:
// the ink of a text. Null when the area holds none.
QRect inkIn(const QImage &image, const QRect &area)
{
    QRect ink;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (qGray(image.pixel(x, y)) < 150)
                ink |= QRect(x, y, 1, 1);
    return ink;
}

} // namespace

class TestWorkbookWindow : public QObject {
    Q_OBJECT
private slots:
    void buttonShowsAndHides_data() { bothEditors(); }
    void buttonShowsAndHides();
    void gridEditIsTheEnginesAndSurvivesSaving_data() { bothEditors(); }
    void gridEditIsTheEnginesAndSurvivesSaving();
    void overlongTextRefused_data() { bothEditors(); }
    void overlongTextRefused();
    void formulaKeptAfterEditElsewhere_data() { bothEditors(); }
    void formulaKeptAfterEditElsewhere();
    void addressBox_data();
    void addressBox();
    void findAcrossSheets_data() { bothEditors(); }
    void findAcrossSheets();
    void editorListsFollowGrid_data() { bothEditors(); }
    void editorListsFollowGrid();
    void keyboardAndCopy();
    void cellsPaintedInTheirPlace_data();
    void cellsPaintedInTheirPlace();
    void storedColumnWidths();
    void headersSizedAsTheStyleSizesThem_data();
    void headersSizedAsTheStyleSizesThem();
};

void TestWorkbookWindow::buttonShowsAndHides()
{
    QFETCH(const Variant *, variant);
    EditorSession s;
    s.variant = variant;
    s.site->workbook().addSheet(QStringLiteral("BELEJKI")); // a sheet of the user's own
    EditorWindow &editor = s.open();
    const auto excel = s.site->application();
    QVERIFY(!grid(editor));
    QVERIFY(!excel->isVisible());

    WorkbookWindow &w = openGrid(editor);
    QCOMPARE(w.windowTitle().section(QStringLiteral(" — "), 0, 0), QStringLiteral("Baza.xls"));
    QVERIFY(excel->isVisible());
    auto *tabs = child<QTabWidget>(&w, "Listove");
    QStringList names;
    for (int i = 0; i < tabs->count(); ++i)
        names << tabs->tabText(i);
    QCOMPARE(names, (QStringList{QStringLiteral("TABLICA"), QStringLiteral("SABIRANE"), QStringLiteral("TABLICA1"),
                                 QStringLiteral("SABIRANE1"), QStringLiteral("BELEJKI")}));
    QVERIFY(child<QLabel>(&w, "Sastoyanie")->text().startsWith(QStringLiteral("Baza.xls")));

    press(&editor, "Command4"); // twice: as before
    QVERIFY(!w.isVisible());
    QVERIFY(!excel->isVisible());

    press(&editor, "Command4");
    QVERIFY(w.isVisible());
    w.close(); // closed by itself, the application's flag follows
    QVERIFY(!excel->isVisible());
    press(&editor, "Command4");
    QVERIFY(w.isVisible());
    editor.hide(); // the window goes with its editor
    QVERIFY(!w.isVisible());
}

void TestWorkbookWindow::gridEditIsTheEnginesAndSurvivesSaving()
{
    QFETCH(const Variant *, variant);
    EditorSession s;
    s.variant = variant;
    EditorWindow &editor = s.open();
    press(&editor, "Command1");
    QVERIFY(!editor.windowTitle().contains(modifiedMark()));
    WorkbookWindow &w = openGrid(editor);

    // Typed into the grid itself.
    goTo(w, variant->catalogueSheet + QStringLiteral("!T40"));
    SheetView *view = w.currentView();
    QCOMPARE(view->objectName(), variant->catalogueSheet);
    view->setFocus();
    typeText(view, QStringLiteral("Н")); // the first key opens the cell's editor
    QWidget *cellEditor = QApplication::focusWidget();
    QVERIFY(cellEditor && cellEditor != view);
    typeText(cellEditor, QStringLiteral("ова клетка"));
    QTest::keyClick(cellEditor, Qt::Key_Return);
    QTRY_COMPARE(s.cat().value(40, 20), Value(QStringLiteral("Нова клетка"))); // the delegate commits queued
    QVERIFY(editor.windowTitle().contains(modifiedMark()));

    // Through the edit line: a number, and a text that only looks like one.
    goTo(w, variant->settingsSheet + QStringLiteral("!C50"));
    typeInEditLine(w, QStringLiteral("12.5"));
    goTo(w, variant->settingsSheet + QStringLiteral("!C51"));
    typeInEditLine(w, QStringLiteral("007"));
    Sheet &settings = s.site->settings(*variant);
    QCOMPARE(settings.value(50, 3), Value(12.5));
    QCOMPARE(settings.value(51, 3), Value(QStringLiteral("007")));
    QCOMPARE(w.currentView()->model()->data(w.currentView()->model()->index(49, 2), Qt::DisplayRole).toString(),
             QStringLiteral("12.5"));

    // Emptied with Delete.
    goTo(w, variant->settingsSheet + QStringLiteral("!C51"));
    QTest::keyClick(w.currentView(), Qt::Key_Delete);
    QCOMPARE(settings.value(51, 3).type(), Value::Type::Empty);

    press(&editor, "Command1");
    QVERIFY(!editor.windowTitle().contains(modifiedMark()));
    auto reopened = Workbook::open(s.site->workbook().path(), Workbook::OpenMode::ReadOnly);
    QCOMPARE(reopened->sheet(variant->catalogueSheet).value(40, 20), Value(QStringLiteral("Нова клетка")));
    QCOMPARE(reopened->sheet(variant->settingsSheet).value(50, 3), Value(12.5));
    QCOMPARE(reopened->sheet(variant->settingsSheet).value(51, 3).type(), Value::Type::Empty);
}

void TestWorkbookWindow::overlongTextRefused()
{
    QFETCH(const Variant *, variant);
    EditorSession s;
    s.variant = variant;
    EditorWindow &editor = s.open();
    WorkbookWindow &w = openGrid(editor);
    Sheet &settings = s.site->settings(*variant);
    const QString before = settings.text(settings::FrontPageText);
    goTo(w, variant->settingsSheet + QStringLiteral("!A19"));
    press(&w, "DalagTekstButon");
    auto *box = child<MemoBox>(&w, "DalagTekst");
    QVERIFY(box->isVisible());
    QCOMPARE(box->text(), before);
    s.dialogs->takeCalls();

    box->assign(QString(32768, u'я'));
    press(&w, "ZapisTekst");
    const auto calls = s.dialogs->takeCalls();
    QCOMPARE(calls.size(), 1);
    QCOMPARE(calls[0].title, QStringLiteral("ГРЕШКА"));
    QVERIFY2(calls[0].prompt.contains(QLocale(QLocale::Bulgarian).toString(32767)), qPrintable(calls[0].prompt));
    QVERIFY2(calls[0].prompt.contains(QStringLiteral("A19")), qPrintable(calls[0].prompt));
    QCOMPARE(settings.text(settings::FrontPageText), before);
    QVERIFY(box->isVisible()); // kept, to be shortened

    // The longest text a cell takes, with line breaks kept as the page needs them.
    const QString longest = QStringLiteral("първи ред\r\n") + QString(32767 - 11, u'я');
    box->assign(longest);
    press(&w, "ZapisTekst");
    QVERIFY(s.dialogs->takeCalls().isEmpty());
    QCOMPARE(settings.text(settings::FrontPageText), longest);
    QVERIFY(!box->isVisible());
    QVERIFY(editor.windowTitle().contains(modifiedMark()));
    // The edit line does not edit a text with line breaks: it would join its lines.
    QVERIFY(child<QLineEdit>(&w, "Sadarjanie")->isReadOnly());
}

void TestWorkbookWindow::formulaKeptAfterEditElsewhere()
{
    QFETCH(const Variant *, variant);
    EditorSession s;
    s.variant = variant;
    // H40 of the settings sheet counts the type names of the catalogue sheet: 3.
    Workbook &wb = s.site->workbook();
    int catalogueIndex = 0;
    while (wb.sheetAt(catalogueIndex).name() != variant->catalogueSheet)
        ++catalogueIndex;
    Cell &cell = s.site->settings(*variant).cellForWrite(40, 8);
    cell.formula = xls::countaFormula(xls::CellRange::row(2), catalogueIndex);
    cell.value = Value(3);
    const QString formula = QStringLiteral("=COUNTA(%1!A2:IV2)").arg(variant->catalogueSheet);

    EditorWindow &editor = s.open();
    WorkbookWindow &w = openGrid(editor);
    goTo(w, variant->settingsSheet + QStringLiteral("!H40"));
    auto *line = child<QLineEdit>(&w, "Sadarjanie");
    QCOMPARE(line->text(), formula);
    QVERIFY(line->isReadOnly());
    const QAbstractItemModel *model = w.currentView()->model();
    QCOMPARE(model->data(model->index(39, 7), Qt::DisplayRole).toString(), QStringLiteral("3"));
    QVERIFY(!(model->flags(model->index(39, 7)) & Qt::ItemIsEditable));
    QTest::keyClick(w.currentView(), Qt::Key_Delete); // not emptied either
    QVERIFY(s.site->settings(*variant).cell(40, 8)->formula);

    goTo(w, variant->settingsSheet + QStringLiteral("!H41"));
    typeInEditLine(w, QStringLiteral("до формулата"));
    press(&editor, "Command1");

    const GnumericBook book = readWithGnumeric(wb.path());
    const GnumericSheet *sheet = book.sheet(variant->settingsSheet);
    QVERIFY(sheet);
    QVERIFY(sheet->cell(40, 8).isFormula());
    QCOMPARE(sheet->cell(40, 8).text.toUpper(), formula.toUpper());
    QCOMPARE(sheet->cell(41, 8).text, QStringLiteral("до формулата"));
}

void TestWorkbookWindow::addressBox_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("reached"); // empty: refused with a message, the cell stays
    QTest::newRow("cell of the current sheet") << QStringLiteral("B11") << QStringLiteral("TABLICA!B11");
    QTest::newRow("cell of another sheet") << QStringLiteral("SABIRANE!A8") << QStringLiteral("SABIRANE!A8");
    QTest::newRow("letter case and dollars") << QStringLiteral("sabirane1!$c$3") << QStringLiteral("SABIRANE1!C3");
    QTest::newRow("quoted sheet name") << QStringLiteral("'TABLICA1'!F2") << QStringLiteral("TABLICA1!F2");
    QTest::newRow("last cell of the sheet") << QStringLiteral("IV65536") << QStringLiteral("TABLICA!IV65536");
    QTest::newRow("column past IV") << QStringLiteral("IW1") << QString();
    QTest::newRow("row past the sheet") << QStringLiteral("A65537") << QString();
    QTest::newRow("row 0") << QStringLiteral("A0") << QString();
    QTest::newRow("no such sheet") << QStringLiteral("NEMA!A1") << QString();
    QTest::newRow("not an address") << QStringLiteral("Мебели") << QString();
}

void TestWorkbookWindow::addressBox()
{
    QFETCH(QString, address);
    QFETCH(QString, reached);
    EditorSession s;
    EditorWindow &editor = s.open();
    WorkbookWindow &w = openGrid(editor);
    goTo(w, QStringLiteral("TABLICA!D4"));
    s.dialogs->takeCalls();
    goTo(w, address);
    const auto calls = s.dialogs->takeCalls();
    if (reached.isEmpty()) {
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls[0].title, QStringLiteral("АДРЕС"));
        QCOMPARE(w.currentAddress(), QStringLiteral("TABLICA!D4"));
        QCOMPARE(child<QLineEdit>(&w, "Adres")->text(), QStringLiteral("D4"));
    } else {
        QVERIFY(calls.isEmpty());
        QCOMPARE(w.currentAddress(), reached);
        QCOMPARE(child<QTabWidget>(&w, "Listove")->currentWidget(), w.currentView());
    }
}

void TestWorkbookWindow::findAcrossSheets()
{
    QFETCH(const Variant *, variant);
    EditorSession s;
    s.variant = variant;
    // "Лампион" is an object of both catalogue sheets (G4); one settings cell holds it too.
    s.site->sheet(QStringLiteral("SABIRANE")).setValue(30, 2, Value(QStringLiteral("голям ЛАМПИОН")));
    EditorWindow &editor = s.open();
    WorkbookWindow &w = openGrid(editor);
    goTo(w, QStringLiteral("TABLICA!A1"));

    QTest::keyClick(w.currentView(), Qt::Key_F, Qt::ControlModifier);
    auto *findBox = child<QLineEdit>(&w, "Tarsene");
    QVERIFY(findBox->isVisible());
    QVERIFY(findBox->hasFocus());
    typeText(findBox, QStringLiteral("лампион"));
    const QStringList forward = {QStringLiteral("TABLICA!G4"), QStringLiteral("SABIRANE!B30"),
                                 QStringLiteral("TABLICA1!G4"), QStringLiteral("TABLICA!G4")};
    for (const QString &expected : forward) {
        QTest::keyClick(findBox, Qt::Key_Return);
        QCOMPARE(w.currentAddress(), expected);
    }
    press(&w, "Predishen");
    QCOMPARE(w.currentAddress(), QStringLiteral("TABLICA1!G4")); // back round the start
    press(&w, "Predishen");
    QCOMPARE(w.currentAddress(), QStringLiteral("SABIRANE!B30"));
    press(&w, "Sledvasht");
    QCOMPARE(w.currentAddress(), QStringLiteral("TABLICA1!G4"));

    findBox->selectAll();
    typeText(findBox, QStringLiteral("няма го"));
    QTest::keyClick(findBox, Qt::Key_Return);
    QCOMPARE(w.currentAddress(), QStringLiteral("TABLICA1!G4"));
    QVERIFY(child<QLabel>(&w, "Belejka")->text().contains(QStringLiteral("не е намерено")));
}

void TestWorkbookWindow::editorListsFollowGrid()
{
    QFETCH(const Variant *, variant);
    EditorSession s;
    s.variant = variant;
    EditorWindow &editor = s.open();
    clickEntry(&editor, "ListTip", 1); // Лампи, at column 7
    clickEntry(&editor, "ListObekt", 1); // Лампион, row 4
    auto *types = child<ListBox>(&editor, "ListTip");
    auto *objects = child<ListBox>(&editor, "ListObekt");
    auto *title = child<QLineEdit>(&editor, "TextZaglavie");

    WorkbookWindow &w = openGrid(editor);
    goTo(w, variant->catalogueSheet + QStringLiteral("!G2"));
    typeInEditLine(w, QStringLiteral("Осветление"));
    goTo(w, variant->catalogueSheet + QStringLiteral("!G4"));
    typeInEditLine(w, QStringLiteral("Торшер"));
    goTo(w, variant->settingsSheet + QStringLiteral("!A2"));
    typeInEditLine(w, QStringLiteral("Ново заглавие"));
    QCOMPARE(types->entry(1), QStringLiteral("Лампи")); // nothing moves under the user's hands

    QApplication::setActiveWindow(&editor);
    QTRY_COMPARE(types->entry(1), QStringLiteral("Осветление"));
    QCOMPARE(types->listIndex(), 1);
    QCOMPARE(objects->entry(1), QStringLiteral("Торшер"));
    QCOMPARE(objects->listIndex(), 1);
    QCOMPARE(child<QLineEdit>(&editor, "TextTip")->text(), QStringLiteral("Осветление"));
    QCOMPARE(child<QLineEdit>(&editor, "TextObekt")->text(), QStringLiteral("Торшер"));
    QCOMPARE(title->text(), QStringLiteral("Ново заглавие"));
    QCOMPARE(s.cat().text(4, 7), QStringLiteral("Торшер"));
}

void TestWorkbookWindow::keyboardAndCopy()
{
    EditorSession s;
    Sheet &cat = s.site->catalogue(Variant::catalogue());
    const int text = 1 + catalogue::PictureText, main = 1 + catalogue::MainText;
    cat.setValue(3, text, Value(QStringLiteral("ред 1\r\nред \"2\"")));
    cat.setValue(4, main, Value(QStringLiteral("раздел\tпо средата")));
    EditorWindow &editor = s.open();
    WorkbookWindow &w = openGrid(editor);
    goTo(w, QStringLiteral("TABLICA!C5"));
    SheetView *view = w.currentView();
    view->setFocus();

    QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(w.currentAddress(), QStringLiteral("TABLICA!") + formatA1(cat.lastRow(), cat.lastColumn()));
    QTest::keyClick(view, Qt::Key_Home, Qt::ControlModifier);
    QCOMPARE(w.currentAddress(), QStringLiteral("TABLICA!A1"));
    QTest::keyClick(view, Qt::Key_Down);
    QTest::keyClick(view, Qt::Key_Right);
    QCOMPARE(w.currentAddress(), QStringLiteral("TABLICA!B2"));
    QTest::keyClick(view, Qt::Key_PageDown);
    const int pageRow = view->currentIndex().row() + 1;
    QVERIFY2(pageRow > 10, qPrintable(w.currentAddress()));
    QTest::keyClick(view, Qt::Key_PageUp);
    QCOMPARE(w.currentAddress(), QStringLiteral("TABLICA!B2"));

    // The rectangle from the picture text of row 3 to the main text of row 4.
    view->setCurrentIndex(view->model()->index(2, text - 1));
    QTest::keyClick(view, Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(view, Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(),
             QStringLiteral("\"ред 1\r\nред \"\"2\"\"\"\tосновен текст 3\r\nнад снимката 4\t\"раздел\tпо средата\"\r\n"));

    // The whole sheet: as far as it is used, without a cell per selected cell.
    QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
    const QString all = QApplication::clipboard()->text();
    QCOMPARE(all.count(QStringLiteral("\t\"раздел")), 1);
    QVERIFY(all.startsWith(s.cat().text(1, 1)));

    // A text with line breaks opens whole in the multi-line editor, not in the cell.
    view->setCurrentIndex(view->model()->index(2, text - 1));
    QTest::keyClick(view, Qt::Key_F2);
    auto *longEditor = child<MemoBox>(&w, "DalagTekst");
    QVERIFY(longEditor->isVisible());
    QCOMPARE(longEditor->text(), QStringLiteral("ред 1\r\nред \"2\""));
    QCOMPARE(QApplication::focusWidget(), longEditor);
}

void TestWorkbookWindow::cellsPaintedInTheirPlace_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("alignment"); // -1 from the left edge, 0 centred, 1 to the right edge
    QTest::newRow("text") << QStringLiteral("Маса") << -1;
    QTest::newRow("number") << QStringLiteral("12.5") << 1;
    QTest::newRow("logical") << QStringLiteral("TRUE") << 0;
    QTest::newRow("text wider than the cell")
        << QStringLiteral("Подробно описание на обекта с цена и размери, и още толкова") << -1;
    QTest::newRow("number wider than the cell") << QStringLiteral("1234567890123456") << -1;
    QTest::newRow("first line of several") << QStringLiteral("ред\r\nвтори ред, по-дълъг от клетката") << -1;
    QTest::newRow("letters with a combining mark") << QStringLiteral("Сто\u0301л") << -1;
    QTest::newRow("right-to-left script") << QStringLiteral("\u0645\u0631\u062D\u0628\u0627") << -1;
}

// What the grid paints of a cell: its text inside its own rectangle, placed as spreadsheets
// place it, never spilling into the empty cell beside it.
void TestWorkbookWindow::cellsPaintedInTheirPlace()
{
    QFETCH(QString, typed);
    QFETCH(int, alignment);
    EditorSession s;
    Sheet &settings = s.site->sheet(QStringLiteral("SABIRANE"));
    settings.setValue(40, 11, typedValue(typed)); // K40, with L40 empty beside it
    EditorWindow &editor = s.open();
    WorkbookWindow &w = openGrid(editor);
    goTo(w, QStringLiteral("SABIRANE!K44")); // the cursor elsewhere, K40 in sight
    SheetView *view = w.currentView();
    const QImage image = view->viewport()->grab().toImage();
    const QRect cell = view->visualRect(view->model()->index(39, 10));
    const QRect beside = view->visualRect(view->model()->index(39, 11));
    QVERIFY(image.rect().contains(cell) && image.rect().contains(beside));

    const QRect ink = inkIn(image, cell);
    QVERIFY2(!ink.isNull(), "nothing painted in the cell");
    QVERIFY2(inkIn(image, beside).isNull(), "the text spilled into the next cell");
    QVERIFY2(ink.top() > cell.top() && ink.bottom() < cell.bottom(), "the text is not inside the row");
    if (alignment < 0)
        QVERIFY2(ink.left() - cell.left() <= 6, qPrintable(QStringLiteral("starts at %1 of %2").arg(ink.left()).arg(cell.left())));
    else if (alignment > 0)
        QVERIFY2(cell.right() - ink.right() <= 6, qPrintable(QStringLiteral("ends at %1 of %2").arg(ink.right()).arg(cell.right())));
    else
        QVERIFY2(qAbs(ink.center().x() - cell.center().x()) <= 3, "not centred");
    QVERIFY2(alignment > 0 || ink.right() < cell.right() - 1, "the text runs onto the cell's edge");
}

// A workbook made by Gnumeric with set widths for columns A and B: the grid shows them in
// Gnumeric's proportion, every other column narrower.
void TestWorkbookWindow::storedColumnWidths()
{
    auto application = Application::create();
    const QString path = QStringLiteral(VELTOR_GNUMERIC_FIXTURES "/styled.xls");
    Workbook &wb = application->workbooks().add(Workbook::open(path, Workbook::OpenMode::ReadOnly));
    ScriptedDialogs dialogs;
    WorkbookWindow w(wb, dialogs, nullptr);
    w.show();
    QVERIFY(w.goTo(QStringLiteral("TABLICA!A1")));
    const GnumericBook book = readWithGnumeric(path);
    const GnumericSheet *gs = book.sheet(QStringLiteral("TABLICA"));
    QVERIFY(gs);
    SheetView *view = w.currentView();
    const double ours = double(view->columnWidth(0)) / view->columnWidth(1);
    const double theirs = gs->columnWidths.value(1) / gs->columnWidths.value(2);
    QVERIFY2(qAbs(ours - theirs) < 0.1 * theirs, qPrintable(QStringLiteral("%1 vs %2").arg(ours).arg(theirs)));
    QVERIFY(view->columnWidth(1) > view->columnWidth(2));
    QCOMPARE(view->columnWidth(2), view->columnWidth(200));
    application->quit();
}

void TestWorkbookWindow::headersSizedAsTheStyleSizesThem_data()
{
    QTest::addColumn<int>("orientation");
    QTest::addColumn<int>("hiddenFirst"); // sections hidden from the start
    QTest::addColumn<int>("hiddenLast");  // and from the end
    QTest::newRow("column letters") << int(Qt::Horizontal) << 0 << 0;
    QTest::newRow("row numbers") << int(Qt::Vertical) << 0 << 0;
    QTest::newRow("columns after IA hidden") << int(Qt::Horizontal) << 0 << 21;
    QTest::newRow("only the last 101 rows shown") << int(Qt::Vertical) << 65435 << 0;
}

// The grid's headers are as wide and as high as the header view would make them itself
// from the style, without asking it about every label.
void TestWorkbookWindow::headersSizedAsTheStyleSizesThem()
{
    QFETCH(int, orientation);
    QFETCH(int, hiddenFirst);
    QFETCH(int, hiddenLast);
    EditorSession s;
    WorkbookWindow &w = openGrid(s.open());
    SheetView *view = w.currentView();
    QHeaderView *ours = orientation == Qt::Horizontal ? view->horizontalHeader() : view->verticalHeader();
    QHeaderView plain{Qt::Orientation(orientation)};
    plain.setModel(view->model());
    plain.setFont(ours->font());
    plain.setHighlightSections(ours->highlightSections());
    const int count = ours->count();
    for (int i = 0; i < count; ++i)
        if (i < hiddenFirst || i >= count - hiddenLast) {
            ours->setSectionHidden(i, true);
            plain.setSectionHidden(i, true);
        }
    QCOMPARE(ours->sizeHint(), plain.sizeHint());
    QVERIFY(ours->sizeHint().height() > 0 && ours->sizeHint().width() > 0);
}

QTEST_MAIN(TestWorkbookWindow)
#include "test_workbookwindow.moc"
