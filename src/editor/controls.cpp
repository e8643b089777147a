/*
 * Implements the editor's controls. A change made by the program runs the control's handler
 * directly, while ListBox, MemoBox and OptionButton tell the window about user changes through
 * their signals. MemoBox and ListBox set a flag around their own Qt calls, and their signal
 * connections check that flag to tell the two kinds of change apart. The option buttons leave
 * exclusivity to OptionGroup.
 */
#include "editor/controls.h"

#include "editor/failure.h"
#include "workbook/catalogue.h"

#include <QTextCursor>
#include <algorithm>

namespace veltor {

void TextBox::assign(const QString &text)
{
    if (text == QLineEdit::text())
        return;
    setText(text); // emits textChanged, never textEdited: the user signal stays quiet
    if (onChange)
        onChange();
}

MemoBox::MemoBox(QWidget *parent) : QPlainTextEdit(parent)
{
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_assigning)
            emit userChanged();
    });
}

namespace {
QString lineFeedsOnly(QString text)
{
    // CR LF is replaced first, then lone CRs; the other order would turn each CR LF into two line
    // feeds. "a\r\nb" becomes "a\nb".
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}
} // namespace

QString MemoBox::text() const
{
    QString text = toPlainText();
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return text;
}

void MemoBox::assign(const QString &text)
{
    // The texts are compared in the shown LF form, so assigning "a\r\nb" to a box showing "a\nb"
    // runs no handler.
    if (lineFeedsOnly(text) == toPlainText())
        return;
    display(text);
    if (onChange)
        onChange();
}

void MemoBox::display(const QString &text)
{
    const QString shown = lineFeedsOnly(text);
    if (shown == toPlainText())
        return;
    // The flag is set only around setPlainText, so the textChanged it emits does not count as a
    // user change.
    m_assigning = true;
    setPlainText(shown);
    m_assigning = false;
}

void MemoBox::cleanQuotes()
{
    const QString plain = toPlainText();
    if (!plain.contains(QLatin1Char('"')))
        return;
    const int cursor = textCursor().position();
    // Each quote before the cursor grows by one character, as two backquotes do. A cursor at 5
    // with two quotes before it moves to 7, clamped to the new length.
    const int before = int(plain.left(cursor).count(QLatin1Char('"')));
    assign(catalogue::cleanQuotes(plain));
    QTextCursor c = textCursor();
    c.setPosition(std::min(cursor + before, int(toPlainText().size())));
    setTextCursor(c);
}

ListBox::ListBox(QWidget *parent) : QListWidget(parent)
{
    connect(this, &QListWidget::currentRowChanged, this, [this](int row) {
        // A program change marks the entry as not chosen by the user; a user change to no row (-1)
        // is ignored.
        if (m_programChange)
            m_userChosen = false;
        else if (row >= 0) {
            m_userChosen = true;
            emit userClicked();
        }
    });
    // An entry the program highlighted (the first object after opening) does not change the
    // current row when clicked; the user's first click on it still selects it.
    connect(this, &QListWidget::itemPressed, this, [this](QListWidgetItem *item) {
        if (!m_userChosen && row(item) == currentRow() && currentRow() >= 0) {
            m_userChosen = true;
            emit userClicked();
        }
    });
}

void ListBox::setListIndex(int index)
{
    // The message counts rows from 1.
    if (index < 0 || index >= count())
        throw EditorFailure(QStringLiteral("Списъкът няма ред %1.").arg(index + 1));
    if (index == currentRow())
        return;
    m_programChange = true;
    setCurrentRow(index);
    m_programChange = false;
    if (onClick)
        onClick();
}

void ListBox::showIndex(int index)
{
    m_programChange = true;
    // Any index outside the list clears the selection instead of failing.
    setCurrentRow(index >= 0 && index < count() ? index : -1);
    m_programChange = false;
}

void ListBox::clearList()
{
    m_programChange = true;
    clear();
    m_programChange = false;
}

void ListBox::addEntry(const QString &text)
{
    m_programChange = true;
    addItem(text);
    m_programChange = false;
}

void ListBox::addEntries(const QStringList &texts)
{
    m_programChange = true;
    addItems(texts);
    m_programChange = false;
}

QString ListBox::entry(int index) const
{
    const QListWidgetItem *it = item(index);
    return it ? it->text() : QString();
}

OptionButton::OptionButton(const QString &caption, QWidget *parent) : QRadioButton(caption, parent)
{
    // The button is not auto-exclusive, so a group may have every option clear; OptionGroup keeps
    // at most one selected.
    setAutoExclusive(false);
    // A click always leaves the option selected, as an option button does.
    connect(this, &QAbstractButton::clicked, this, [this] {
        setChecked(true);
        emit userClicked();
    });
}

void OptionGroup::add(OptionButton *b)
{
    m_buttons.append(b);
}

void OptionGroup::selectQuietly(OptionButton *b)
{
    // A null b clears every button.
    for (OptionButton *o : std::as_const(m_buttons))
        o->setChecked(o == b);
}

void OptionGroup::select(OptionButton *b)
{
    const bool was = b->isChecked();
    selectQuietly(b);
    if (!was && b->onClick)
        b->onClick();
}

void OptionGroup::clear(OptionButton *b)
{
    b->setChecked(false);
}

void OptionGroup::clearAll()
{
    for (OptionButton *o : std::as_const(m_buttons))
        o->setChecked(false);
}

OptionButton *OptionGroup::selected() const
{
    for (OptionButton *o : m_buttons)
        if (o->isChecked())
            return o;
    return nullptr;
}

void CheckBox::setValue(bool checked)
{
    if (checked == isChecked())
        return;
    // setChecked does not emit clicked, so the handler is called directly.
    setChecked(checked);
    if (onClick)
        onClick();
}

} // namespace veltor
