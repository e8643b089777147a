/*
 * Builds and drives the workbook window: an address box, a one-line cell editor and a button for
 * the multi-line editor on top, a tab per sheet, a find bar and a status line below. Each tab
 * starts as a placeholder, and viewAt swaps it for a real SheetView and model the first time the
 * tab is shown. Moving the current cell calls showCurrentCell, which refills the address box and
 * edit line. Writes go through the model's setData: its written signal refreshes the window and
 * emits cellsChanged, and its refused signal shows a message. A one-second timer runs only while
 * the window is shown and keeps the status line and grid up to date.
 */
#include "workbookwindow/workbookwindow.h"

#include "editor/controls.h"
#include "platform/dialogs.h"
#include "workbook/address.h"
#include "workbook/error.h"
#include "workbook/workbook.h"
#include "workbook/xls/columnwidths.h"
#include "workbookwindow/flatstyle.h"
#include "workbookwindow/sheetmodel.h"
#include "workbookwindow/sheetview.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QShortcut>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace veltor {

namespace {

// Makes a QString from a UTF-8 literal; used for every non-ASCII text in this file.
QString S(const char *utf8) { return QString::fromUtf8(utf8); }

// Formats a byte count in the Bulgarian locale: below 1024 as whole bytes, then as KB or MB with
// one decimal place. For example, 1536 gives 1,5 KB, with the locale's decimal comma.
QString sizeText(qint64 bytes)
{
    const QLocale bg(QLocale::Bulgarian);
    if (bytes < 1024)
        return bg.toString(bytes) + S(" байта");
    if (bytes < 1024 * 1024)
        return bg.toString(bytes / 1024.0, 'f', 1) + S(" KB");
    return bg.toString(bytes / (1024.0 * 1024.0), 'f', 1) + S(" MB");
}

} // namespace

// Qt::Window makes this a separate top-level window that still belongs to owner. The tabs are
// added before viewAt is called, so the current tab gets a real grid, and showCurrentCell then
// fills the address and edit line from it.
WorkbookWindow::WorkbookWindow(Workbook &workbook, Dialogs &dialogs, QWidget *owner)
    : QWidget(owner, Qt::Window), m_workbook(workbook), m_dialogs(dialogs), m_owner(owner)
{
    setObjectName(QStringLiteral("RabotnaKniga"));
    setWindowTitle(workbook.name() + S(" — РАБОТНА КНИГА"));
    buildControls();
    for (int i = 0; i < workbook.sheetCount(); ++i)
        addSheetTab(workbook.sheetAt(i));
    viewAt(m_tabs->currentIndex());
    // Lets eventFilter hide this window when the owner is hidden or closed.
    if (owner)
        owner->installEventFilter(this);
    resize(1000, 640);
    showCurrentCell();
}

// The constructor calls this before any tab exists, so the currentChanged connection below is
// already in place when the first tab is added.
void WorkbookWindow::buildControls()
{
    m_flatStyle = new FlatStyle(this);
    auto *top = new QHBoxLayout;
    m_address = new QLineEdit(this);
    m_address->setObjectName(QStringLiteral("Adres"));
    m_address->setToolTip(S("Адрес на клетка: B11 или SABIRANE!A8, после Enter"));
    m_address->setFixedWidth(150);
    m_editLine = new QLineEdit(this);
    m_editLine->setObjectName(QStringLiteral("Sadarjanie"));
    // QLineEdit caps input at 32767 characters by default; raising the cap lets a cell's full text
    // be typed or shown.
    m_editLine->setMaxLength(std::numeric_limits<int>::max());
    m_longButton = new QPushButton(S("ТЕКСТ…"), this);
    m_longButton->setObjectName(QStringLiteral("DalagTekstButon"));
    m_longButton->setToolTip(S("Текстът на клетката в многоредов редактор"));
    m_address->setStyle(m_flatStyle);
    m_editLine->setStyle(m_flatStyle);
    top->addWidget(m_address);
    top->addWidget(m_editLine, 1);
    top->addWidget(m_longButton);

    // The multi-line editor panel holds a label with the cell's address, Save and Cancel buttons,
    // and a MemoBox; it stays hidden until openLongEditor.
    m_longPanel = new QWidget(this);
    {
        auto *l = new QVBoxLayout(m_longPanel);
        l->setContentsMargins(0, 0, 0, 0);
        auto *row = new QHBoxLayout;
        m_longCell = new QLabel(m_longPanel);
        auto *save = new QPushButton(S("ЗАПИСВА"), m_longPanel);
        save->setObjectName(QStringLiteral("ZapisTekst"));
        auto *cancel = new QPushButton(S("ОТКАЗ"), m_longPanel);
        cancel->setObjectName(QStringLiteral("OtkazTekst"));
        row->addWidget(m_longCell, 1);
        row->addWidget(save);
        row->addWidget(cancel);
        m_longText = new MemoBox(m_longPanel);
        m_longText->setObjectName(QStringLiteral("DalagTekst"));
        l->addLayout(row);
        l->addWidget(m_longText);
        connect(save, &QPushButton::clicked, this, &WorkbookWindow::writeLongEditor);
        connect(cancel, &QPushButton::clicked, this, &WorkbookWindow::closeLongEditor);
    }
    m_longPanel->hide();

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("Listove"));
    m_tabs->setDocumentMode(true);
    m_tabs->setTabPosition(QTabWidget::South);

    // The find bar starts hidden. The event filter on its text box turns Return into find forward,
    // Shift+Return into find backward and Escape into closing the bar.
    m_findBar = new QWidget(this);
    {
        auto *l = new QHBoxLayout(m_findBar);
        l->setContentsMargins(0, 0, 0, 0);
        m_findText = new QLineEdit(m_findBar);
        m_findText->setObjectName(QStringLiteral("Tarsene"));
        m_findText->setStyle(m_flatStyle);
        auto *previous = new QPushButton(S("◀ ПРЕДИШЕН"), m_findBar);
        previous->setObjectName(QStringLiteral("Predishen"));
        auto *next = new QPushButton(S("СЛЕДВАЩ ▶"), m_findBar);
        next->setObjectName(QStringLiteral("Sledvasht"));
        auto *close = new QPushButton(QStringLiteral("X"), m_findBar);
        close->setFixedWidth(28);
        l->addWidget(new QLabel(S("Търсене:"), m_findBar));
        l->addWidget(m_findText, 1);
        l->addWidget(previous);
        l->addWidget(next);
        l->addWidget(close);
        connect(next, &QPushButton::clicked, this, &WorkbookWindow::findNext);
        connect(previous, &QPushButton::clicked, this, &WorkbookWindow::findPrevious);
        connect(close, &QPushButton::clicked, m_findBar, &QWidget::hide);
        m_findText->installEventFilter(this);
    }
    m_findBar->hide();

    auto *bottom = new QHBoxLayout;
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("Sastoyanie"));
    m_note = new QLabel(this);
    m_note->setObjectName(QStringLiteral("Belejka"));
    bottom->addWidget(m_status, 1);
    bottom->addWidget(m_note);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 4);
    layout->addLayout(top);
    // Stretch factors 2 and 5 give the grid most of the height while the multi-line editor is
    // open.
    layout->addWidget(m_longPanel, 2);
    layout->addWidget(m_tabs, 5);
    layout->addWidget(m_findBar);
    layout->addLayout(bottom);

    // Focus goes back to the grid only when the address was accepted; on failure goTo has already
    // shown a message and reset the box.
    connect(m_address, &QLineEdit::returnPressed, this, [this] {
        if (goTo(m_address->text()) && currentView())
            currentView()->setFocus();
    });
    connect(m_editLine, &QLineEdit::returnPressed, this, &WorkbookWindow::writeEditLine);
    m_editLine->installEventFilter(this);
    connect(m_longButton, &QPushButton::clicked, this, &WorkbookWindow::openLongEditor);
    // Builds the newly current tab's grid if it is still a placeholder, then shows that grid's
    // current cell.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int index) {
        viewAt(index);
        showCurrentCell();
    });

    auto *findKey = new QShortcut(QKeySequence::Find, this);
    connect(findKey, &QShortcut::activated, this, &WorkbookWindow::openFind);
    auto *nextKey = new QShortcut(QKeySequence::FindNext, this);
    connect(nextKey, &QShortcut::activated, this, &WorkbookWindow::findNext);
    auto *previousKey = new QShortcut(QKeySequence::FindPrevious, this);
    connect(previousKey, &QShortcut::activated, this, &WorkbookWindow::findPrevious);

    // The editor writes the same cells and saves the file: what the grid and the status line
    // show is brought up to date while the window is open.
    m_statusTimer = new QTimer(this);
    m_statusTimer->setInterval(1000);
    connect(m_statusTimer, &QTimer::timeout, this, &WorkbookWindow::refreshStatus);
}

// m_sheets is appended before addTab because adding the first tab makes it current. That runs
// viewAt through currentChanged, and viewAt reads m_sheets.at(index).
void WorkbookWindow::addSheetTab(Sheet &sheet)
{
    // A sheet's grid is made when its tab is first shown: a grid over 65,536 rows costs
    // milliseconds to set up, and most sheets are never looked at.
    m_sheets.append(&sheet);
    // The empty widget marks the tab as not yet built; viewAt recognises it because it is not a
    // SheetView.
    m_tabs->addTab(new QWidget(m_tabs), sheet.name());
}

// Returns null for an index outside the tabs, for example -1 when no sheet is open in the long
// editor. Otherwise it returns the tab's grid, building it on first use with the column widths
// stored in the file.
SheetView *WorkbookWindow::viewAt(int index)
{
    if (index < 0 || index >= m_tabs->count())
        return nullptr;
    if (auto *view = qobject_cast<SheetView *>(m_tabs->widget(index)))
        return view;
    Sheet &sheet = *m_sheets.at(index);
    auto *model = new SheetModel(m_workbook, sheet, this);
    auto *view = new SheetView(model, m_tabs);
    view->verticalScrollBar()->setStyle(m_flatStyle);
    view->horizontalScrollBar()->setStyle(m_flatStyle);
    const xls::ColumnWidths widths = xls::storedColumnWidths(m_workbook, sheet.name());
    view->applyStoredWidths(widths.columns, widths.standard);
    {
        // Blocks currentChanged while the placeholder is swapped. Removing and re-inserting the
        // current tab would otherwise move the current index and re-enter viewAt through the
        // connection in buildControls. The current index is therefore restored by hand, and the
        // placeholder is deleted because removeTab does not delete it.
        const QSignalBlocker quiet(m_tabs);
        const bool current = m_tabs->currentIndex() == index;
        QWidget *placeholder = m_tabs->widget(index);
        m_tabs->removeTab(index);
        m_tabs->insertTab(index, view, sheet.name());
        if (current)
            m_tabs->setCurrentIndex(index);
        delete placeholder;
    }
    // These connections are made only once per view, since a view that is already built is
    // returned early above.
    connect(view->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { showCurrentCell(); });
    connect(view, &SheetView::longTextRequested, this, [this] { openLongEditor(); });
    connect(model, &SheetModel::refused, this, &WorkbookWindow::refused);
    // After each accepted write, the edit line, status and grid are refreshed and the editor is
    // told which sheet changed.
    connect(model, &SheetModel::written, this, [this, model] {
        showCurrentCell();
        refreshStatus();
        emit cellsChanged(&model->sheet());
    });
    return view;
}

SheetView *WorkbookWindow::currentView() const
{
    return qobject_cast<SheetView *>(m_tabs->currentWidget());
}

// Returns an empty string when no grid is shown. Otherwise the model's 0-based row and column
// become the 1-based A1 form: row 10, column 1 gives SHEET!B11.
QString WorkbookWindow::currentAddress() const
{
    const SheetView *view = currentView();
    if (!view)
        return QString();
    const QModelIndex i = view->currentIndex();
    return view->sheetModel()->sheet().name() + QLatin1Char('!') + formatA1(i.row() + 1, i.column() + 1);
}

void WorkbookWindow::showCurrentCell()
{
    const SheetView *view = currentView();
    if (!view)
        return;
    // Does nothing without a current cell; the model's indexes are 0-based, the A1 address
    // 1-based.
    const QModelIndex i = view->currentIndex();
    if (!i.isValid())
        return;
    const int row = i.row() + 1, column = i.column() + 1;
    const SheetModel *model = view->sheetModel();
    m_address->setText(formatA1(row, column));
    const QString text = model->cellText(row, column);
    const bool formula = model->isFormula(row, column);
    const bool longText = SheetView::needsLongEditor(text);
    // A formula is shown, not edited; a text with line breaks is edited in the multi-line
    // editor, since the edit line would join its lines.
    m_editLine->setReadOnly(formula || longText);
    // A long text is shown at most 200 characters long, with each line break (\r\n, \n or \r)
    // shown as a pilcrow, so a\r\nb shows as a ¶ b. The read-only flag keeps this display form
    // from being written back to the cell.
    m_editLine->setText(longText && !formula ? text.left(200).replace(QRegularExpression(QStringLiteral("\r?\n|\r")), QStringLiteral(" ¶ ")) : text);
    m_editLine->setCursorPosition(0);
    // A formula cell cannot be opened in the multi-line editor.
    m_longButton->setEnabled(!formula);
}

// Enter in the edit line writes its text to the current cell. A read-only line holds a formula or
// a shortened long text, and neither may be written back.
void WorkbookWindow::writeEditLine()
{
    SheetView *view = currentView();
    if (!view || m_editLine->isReadOnly())
        return;
    // The result of setData is not checked here; focus returns to the grid either way.
    view->model()->setData(view->currentIndex(), m_editLine->text(), Qt::EditRole);
    view->setFocus();
}

// Only an editable cell opens. The tab index and the 1-based cell are kept, so Save writes to this
// cell even if another tab or cell is chosen while the panel is open.
void WorkbookWindow::openLongEditor()
{
    SheetView *view = currentView();
    if (!view)
        return;
    const QModelIndex i = view->currentIndex();
    if (!(view->model()->flags(i) & Qt::ItemIsEditable))
        return;
    m_longSheet = m_tabs->currentIndex();
    m_longEditing = QPoint(i.column() + 1, i.row() + 1);
    m_longCell->setText(currentAddress());
    m_longText->assign(view->sheetModel()->cellText(i.row() + 1, i.column() + 1));
    m_longPanel->show();
    m_longText->setFocus();
}

void WorkbookWindow::writeLongEditor()
{
    // viewAt builds the grid if needed; with m_longSheet at -1 it returns null and nothing is
    // written.
    SheetView *view = viewAt(m_longSheet);
    if (!view)
        return;
    // m_longEditing holds the column as x and the row as y, both 1-based, hence the minus one on
    // each.
    const QModelIndex i = view->model()->index(m_longEditing.y() - 1, m_longEditing.x() - 1);
    // A refused text stays in the editor, so that it can be shortened.
    if (view->model()->setData(i, m_longText->text(), Qt::EditRole))
        closeLongEditor();
}

void WorkbookWindow::closeLongEditor()
{
    m_longPanel->hide();
    // Resetting m_longSheet to -1 makes a later save do nothing until the editor is opened again.
    m_longSheet = -1;
    if (currentView())
        currentView()->setFocus();
}

void WorkbookWindow::refused(const QString &description)
{
    m_dialogs.message(description, S("ГРЕШКА"), MessageButtons::Ok, MessageIcon::Critical);
    // After the message, showCurrentCell replaces the refused text in the edit line with the
    // cell's stored text.
    showCurrentCell();
}

void WorkbookWindow::note(const QString &text)
{
    m_note->setText(text);
}

// Expects a valid sheet index and a 1-based row and column. Changing the tab runs viewAt through
// currentChanged, so currentView returns a built grid here; a tab that was already current had its
// grid built when it became current.
void WorkbookWindow::select(int sheetIndex, int row, int column)
{
    m_tabs->setCurrentIndex(sheetIndex);
    SheetView *view = currentView();
    const QModelIndex i = view->model()->index(row - 1, column - 1);
    view->setCurrentIndex(i);
    view->scrollTo(i, QAbstractItemView::PositionAtCenter);
    showCurrentCell();
}

bool WorkbookWindow::goTo(const QString &address)
{
    QString cell = address.trimmed();
    int sheetIndex = m_tabs->currentIndex();
    // Splits at the last '!', so a quoted sheet name may itself hold '!'.
    const qsizetype bang = cell.lastIndexOf(QLatin1Char('!'));
    if (bang >= 0) {
        QString name = cell.left(bang).trimmed();
        // A quoted name loses its outer quotes, and each doubled quote becomes one, so 'Q1''s'!C3
        // looks for sheet Q1's.
        if (name.size() >= 2 && name.startsWith(QLatin1Char('\'')) && name.endsWith(QLatin1Char('\'')))
            name = name.mid(1, name.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
        sheetIndex = -1;
        // Names match without regard to letter case, and the loop has no break, so a later match
        // overrides an earlier one.
        for (int i = 0; i < m_workbook.sheetCount(); ++i)
            if (m_workbook.sheetAt(i).name().compare(name, Qt::CaseInsensitive) == 0)
                sheetIndex = i;
        cell = cell.mid(bang + 1);
        // Every failure shows a message, resets the address box through showCurrentCell and
        // returns false.
        if (sheetIndex < 0) {
            m_dialogs.message(S("В работната книга няма лист „%1“.").arg(name), S("АДРЕС"), MessageButtons::Ok,
                              MessageIcon::Exclamation);
            showCurrentCell();
            return false;
        }
    }
    CellAddress a;
    try {
        a = parseA1(cell);
        // An out-of-range address is thrown as a WorkbookError so it reaches the same message as a
        // failure from parseA1.
        if (a.row > Sheet::MaxRows || a.column > Sheet::MaxColumns)
            throw WorkbookError(S("Клетка „%1“ е извън листа: той има %2 реда и колони от A до IV.")
                                    .arg(cell.trimmed().toUpper())
                                    .arg(Sheet::MaxRows));
    } catch (const WorkbookError &e) {
        m_dialogs.message(e.description() + S("\nПишете адрес като B11 или SABIRANE!A8."), S("АДРЕС"),
                          MessageButtons::Ok, MessageIcon::Exclamation);
        showCurrentCell();
        return false;
    }
    select(sheetIndex, a.row, a.column);
    return true;
}

// find also calls this when the box is empty, so the user is put back in the box.
void WorkbookWindow::openFind()
{
    m_findBar->show();
    m_findText->setFocus();
    m_findText->selectAll();
}

bool WorkbookWindow::findNext()
{
    return find(1);
}

bool WorkbookWindow::findPrevious()
{
    return find(-1);
}

// direction is 1 or -1. Each call scans all sheets afresh, so the matches reflect any edits made
// since the last search.
bool WorkbookWindow::find(int direction)
{
    const QString wanted = m_findText->text();
    if (wanted.isEmpty()) {
        openFind();
        return false;
    }
    // Cells in workbook order: sheet, then row, then column, as the grid reads.
    struct Place {
        int sheet, row, column;
        // The defaulted comparison orders places by sheet, then row, then column, following the
        // member order; the searches below treat found as ascending in that order.
        auto operator<=>(const Place &) const = default;
    };
    QList<Place> found;
    for (int s = 0; s < m_workbook.sheetCount(); ++s)
        m_workbook.sheetAt(s).forEachCell([&](int row, int column, const Cell &cell) {
            if (cell.value.toText().contains(wanted, Qt::CaseInsensitive))
                found.append({s, row, column});
        });
    if (found.isEmpty()) {
        note(S("„%1“ не е намерено в работната книга.").arg(wanted));
        return false;
    }
    const QModelIndex current = currentView()->currentIndex();
    // here is the current cell in 1-based form; tab indexes equal workbook sheet indexes because
    // the tabs are added in workbook order.
    const Place here{m_tabs->currentIndex(), current.row() + 1, current.column() + 1};
    // Forward picks the first match strictly after here, and backward picks the last match
    // strictly before it; if there is none, the search wraps. With matches (0,2,1), (0,5,3),
    // (1,1,1) and here (0,5,3), forward gives (1,1,1), noted as 3 of 3, and backward gives
    // (0,2,1), noted as 1 of 3. Forward again from (1,1,1) wraps to (0,2,1).
    Place target = direction > 0 ? found.first() : found.last(); // past the end, round again
    if (direction > 0) {
        for (const Place &p : found)
            if (here < p) {
                target = p;
                break;
            }
    } else {
        for (auto it = found.crbegin(); it != found.crend(); ++it)
            if (*it < here) {
                target = *it;
                break;
            }
    }
    // The target's 1-based position among all matches, for the note.
    const auto position = std::find(found.cbegin(), found.cend(), target) - found.cbegin() + 1;
    select(target.sheet, target.row, target.column);
    note(S("„%1“: %2 от %3").arg(wanted).arg(position).arg(found.size()));
    return true;
}

// The timer runs this every second while the window is shown, and it also runs after each write.
// The size and time come from the file on disk; the viewport update repaints cells changed from
// outside this window.
void WorkbookWindow::refreshStatus()
{
    const QFileInfo file(m_workbook.path());
    QString status = file.fileName();
    if (file.exists()) {
        status += S("   ·   ") + sizeText(file.size()) + S("   ·   записана ")
                  + QLocale(QLocale::Bulgarian).toString(file.lastModified(), QStringLiteral("dd.MM.yyyy HH:mm:ss"));
    } else {
        status += S("   ·   още не е записана");
    }
    if (m_workbook.isModified())
        status += S("   ·   незаписани промени");
    m_status->setText(status);
    if (SheetView *view = currentView())
        view->viewport()->update();
}

// Refreshes the status and current cell at once instead of waiting for the first tick, then runs
// the timer only while the window is visible.
void WorkbookWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    refreshStatus();
    showCurrentCell();
    m_statusTimer->start();
    emit shownChanged(true);
}

void WorkbookWindow::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_statusTimer->stop();
    emit shownChanged(false);
}

bool WorkbookWindow::eventFilter(QObject *watched, QEvent *event)
{
    // Owner events are passed on rather than consumed, so the owner still handles its own hide and
    // close.
    if (watched == m_owner && (event->type() == QEvent::Hide || event->type() == QEvent::Close)) {
        hide(); // the window lives and hides with its editor
    } else if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (watched == m_findText && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            find(key->modifiers() & Qt::ShiftModifier ? -1 : 1);
            // Returning true keeps the key from reaching the line edit.
            return true;
        }
        if (watched == m_findText && key->key() == Qt::Key_Escape) {
            m_findBar->hide();
            if (currentView())
                currentView()->setFocus();
            return true;
        }
        // Escape in the edit line throws away what was typed by reloading the stored text, then
        // returns to the grid.
        if (watched == m_editLine && key->key() == Qt::Key_Escape) {
            showCurrentCell();
            if (currentView())
                currentView()->setFocus();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace veltor
