// Fonts and text colours of the four text areas, the page background colour and the button
// that shows or hides the spreadsheet application. Each text area stands for a block of the
// page: what is chosen for it goes into its style row, which the generator turns into styles.
#include "editor/cellvalues.h"
#include "editor/editorwindow.h"
#include "editor/failure.h"
#include "editor/twips.h"
#include "platform/commondialog.h"
#include "workbook/application.h"
#include "workbook/error.h"
#include "workbook/sheet.h"

#include <QPalette>
#include <cmath>
#include <array>
#include <optional>

namespace veltor {

using namespace twips;

namespace {

// A colour number (blue-green-red) as six digits in red-green-blue order: the upper-case
// hexadecimal form padded to six digits, its three pairs reversed.
QString rgbDigits(long number)
{
    const QString bgr = QString::number(number, 16).toUpper().rightJustified(6, QLatin1Char('0'));
    return bgr.mid(4, 2) + bgr.mid(2, 2) + bgr.mid(0, 2);
}

void setTextColour(QWidget *area, const QColor &colour)
{
    QPalette p = area->palette();
    p.setColor(QPalette::Text, colour);
    area->setPalette(p);
}

} // namespace

void EditorWindow::showFormatButtons(QWidget *area, int target)
{
    CommandButton16->show();
    setTop(CommandButton16, top(area) - twips::height(CommandButton16));
    setLeft(CommandButton16, right(area) - twips::width(CommandButton16));
    CommandButton16->raise();
    CommandButton19->show();
    setTop(CommandButton19, top(area) - twips::height(CommandButton19));
    setLeft(CommandButton19, right(area) - twips::width(CommandButton16) - twips::width(CommandButton19));
    CommandButton19->raise();
    m_formatTarget = target;
}

// A click on a format button takes the focus from the text area; the flag keeps the buttons
// up so that the click reaches them.
void EditorWindow::hideFormatButtons()
{
    if (m_overFormatButtons != 0)
        return;
    CommandButton16->hide();
    CommandButton19->hide();
}

void EditorWindow::Fontt(QWidget *area, const settings::StyleRow &row)
{
    m_dialog.cancelError = true;
    QFont current = area->font();
    try {
        m_dialog.font = {current.family(), double(float(cellNumber(m_settings->value(row.fontSize())))),
                         current.bold(), current.italic()};
    } catch (const EditorFailure &) {
        return; // a size cell that is not a number: the command does nothing
    }
    try {
        m_dialog.showFont();
    } catch (const DialogCancelled &) {
        return;
    }
    const FontChoice chosen = m_dialog.font;
    try {
        if (!chosen.name.isEmpty())
            m_settings->setValue(row.fontName(), Value(chosen.name));
        current.setFamily(chosen.name);
        area->setFont(current);
        if (chosen.size > 1)
            m_settings->setValue(row.fontSize(), Value(double(float(chosen.size))));
        const int points = int(std::floor(chosen.size));
        if (points > 0)
            current.setPointSize(points);
        current.setBold(chosen.bold);
        area->setFont(current);
        m_settings->setValue(row.bold(), Value::logical(area->font().bold()));
        current.setItalic(chosen.italic);
        area->setFont(current);
        m_settings->setValue(row.italic(), Value::logical(area->font().italic()));
    } catch (const WorkbookError &) {
        // What was stored before the failure stays; the rest is left as it was.
    }
    // The title box's height follows its font, and the rows under it follow the box.
    if (area == TextZaglavie)
        relayout();
}

void EditorWindow::BukviCvet(QWidget *area, const settings::StyleRow &row)
{
    if (!m_dialog.showColour())
        return;
    const long k = m_dialog.colourNumber;
    row.writeColour(*m_settings, k, rgbDigits(k));
    setTextColour(area, colourFromNumber(cellWholeNumber(m_settings->value(row.colourNumber()))));
}

namespace {
struct FormatArea {
    QWidget *area;
    settings::StyleRow row;
};

// `areas`: the big text box, the title, the picture text, the object list.
std::optional<FormatArea> formatArea(const std::array<QWidget *, 4> &areas, int target)
{
    static const settings::StyleRow rows[] = {settings::MainTextStyle, settings::TitleStyle,
                                              settings::PictureTextStyle, settings::ObjectListStyle};
    if (target < 1 || target > 4)
        return std::nullopt;
    return FormatArea{areas[size_t(target - 1)], rows[target - 1]};
}
} // namespace

void EditorWindow::CommandButton16_Click()
{
    const std::optional<FormatArea> a = formatArea({Text, TextZaglavie, Text2, ListObekt}, m_formatTarget);
    if (a)
        Fontt(a->area, a->row);
    CommandButton16->hide();
    CommandButton19->hide();
}

void EditorWindow::CommandButton19_Click()
{
    const std::optional<FormatArea> a = formatArea({Text, TextZaglavie, Text2, ListObekt}, m_formatTarget);
    if (a)
        BukviCvet(a->area, a->row);
    CommandButton16->hide();
    CommandButton19->hide();
}

void EditorWindow::CommandButton17_Click()
{
    auto step = [this](const std::function<void()> &f) {
        try {
            f();
        } catch (const WorkbookError &) {
        } catch (const EditorFailure &) {
        }
    };
    CommandButton18->show();
    step([this] { Prevu(); });
    // A cancelled dialog stores nothing, whatever the cancellation setting: it would otherwise
    // store the colour offered (black on a fresh editor) as the page's background.
    if (!m_dialog.showColour())
        return;
    const long k = m_dialog.colourNumber;
    step([&] { m_settings->setValue(settings::BackgroundHex, Value(rgbDigits(k))); });
    if (!m_dialog.cancelError) {
        step([&] { m_settings->setValue(settings::BackgroundColour, Value(double(k))); });
        if (k == 0)
            step([&] { m_settings->setValue(settings::BackgroundHex, Value(QStringLiteral("black"))); });
    }
    // The preview again, now in the chosen colour.
    step([this] { Prevu(); });
}

} // namespace veltor
