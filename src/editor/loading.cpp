// Opening the editor, refilling its lists, and the timer that selects a new type.
#include "appearance/pictureframe.h"
#include "editor/cellvalues.h"
#include "editor/editorwindow.h"
#include "editor/failure.h"
#include "editor/twips.h"
#include "platform/commondialog.h"
#include "workbook/application.h"
#include "workbook/picturefolder.h"
#include "workbook/sheet.h"

#include <QScreen>
#include <cmath>
#include <QTimer>

namespace veltor {

void EditorWindow::loadWithSize(const QSize &size)
{
    m_sizeOverride = size;
    Form_Load();
}

void EditorWindow::Form_Load()
{
    if (m_startWindow) // 1
        m_startWindow->hide();
    m_loading = 1; // 2
    // 3: as wide and as high as the screen
    // On a desktop the window is maximised: the window manager then keeps its frame and
    // title bar inside the available area, and the layout follows the size it gets.
    const QSize screenSize = m_sizeOverride.isValid() ? m_sizeOverride
        : (screen() ? screen()->availableGeometry().size() : QSize(1024, 768));
    if (screen() && !m_sizeOverride.isValid()) {
        // Restored, the window keeps room for its frame and title bar.
        const QRect available = screen()->availableGeometry();
        QRect normal(QPoint(), available.size() * 0.9);
        normal.moveCenter(available.center());
        setGeometry(normal);
        setWindowState(windowState() | Qt::WindowMaximized);
    } else {
        resize(screenSize);
    }
    connectWorkbook(); // 4
    startJournal();
    m_excel->setVisible(false); // 5
    catalogue::ensurePlaceholderObject(*m_catalogue); // 6
    setTextTarget(TextTarget::FrontPage); // 7
    // 8: the catalogue sheet is addressed directly; there is no active sheet to set.
    fillTypeList(); // 9
    // 10: an empty catalogue sheet opens with empty lists.
    if (ListTip->count() > 0)
        ListTip->setListIndex(0);

    // From here a failing statement is skipped and loading goes on.
    const auto cell = [this](CellAddress address) { return m_settings->value(address); };
    skipOnFailure([&] { TextZaglavie->assign(cell(settings::SiteTitle).toText()); }); // 11
    skipOnFailure([&] { m_options.clearAll(); }); // 12
    skipOnFailure([&] { Text->assign(cell(settings::FrontPageText).toText()); }); // 13
    skipOnFailure([&] { ImgZnaiko->load(m_pictures->find(QStringLiteral("tranzit.") + cell(settings::LinkPictureExtension).toText())); }); // 14
    skipOnFailure([&] { TextBox4->assign(cell(settings::LinkAddress).toText()); }); // 15
    skipOnFailure([&] { TextBox5->assign(cell(settings::LinkHint).toText()); });
    if (!has(RT)) { // 16
        setCoordinate(RT, catalogue::NameRow);
        setCoordinate(KT, 1);
    }
    applyStoredLook(); // 17 to 20
    skipOnFailure([&] { UnPrevu(); }); // 21
    skipOnFailure([&] { podredi(); });
    placeDesignRows();
    skipOnFailure([&] { placeText2ByA24(); }); // 22
    skipOnFailure([&] { // 23
        Img->load(m_pictures->find(QStringLiteral("Osnova.JPG")));
        smali();
    });
    m_laidOut = true;
    m_loading = 0; // 24
    if (m_startWindow) // 25
        m_startWindow->hide();
    m_excel->setVisible(false);
    updateCaption();
}

void EditorWindow::applyStoredLook()
{
    const auto cell = [this](CellAddress address) { return m_settings->value(address); };
    applyStyleRow(Text, settings::MainTextStyle);
    applyStyleRow(TextZaglavie, settings::TitleStyle);
    applyStyleRow(Text2, settings::PictureTextStyle);
    skipOnFailure([&] {
        const QColor back = colourFromNumber(cellWholeNumber(cell(settings::BackgroundColour)));
        for (QWidget *w : {static_cast<QWidget *>(Text), static_cast<QWidget *>(TextZaglavie)}) {
            QPalette p = w->palette();
            p.setColor(QPalette::Base, back);
            w->setPalette(p);
        }
    });
    applyStyleRow(ListObekt, settings::ObjectListStyle);
    const std::pair<QWidget *, settings::StyleRow> textColours[] = {
        {Text, settings::MainTextStyle}, {TextZaglavie, settings::TitleStyle},
        {Text2, settings::PictureTextStyle}, {ListObekt, settings::ObjectListStyle}};
    for (const auto &[control, row] : textColours)
        skipOnFailure([&] {
            QPalette p = control->palette();
            p.setColor(QPalette::Text, colourFromNumber(cellWholeNumber(cell(row.colourNumber()))));
            control->setPalette(p);
        });
}

void EditorWindow::connectWorkbook()
{
    m_excel = Application::attach();
    m_excel->workbooks().activate(QStringLiteral("Baza.xls"));
    m_workbook = &m_excel->activeWorkbook();
    m_catalogue = &m_workbook->sheet(m_variant.catalogueSheet);
    m_settings = &m_workbook->sheet(m_variant.settingsSheet);
    m_otherSettings = &m_workbook->sheet(m_variant.otherSettingsSheet);
}

void EditorWindow::applyStyleRow(QWidget *control, const settings::StyleRow &row)
{
    const settings::Style style = row.read(*m_settings);
    QFont f = control->font();
    f.setFamily(style.fontName);
    const int size = int(std::floor(style.fontSize));
    if (size > 0)
        f.setPointSize(size);
    f.setBold(style.bold);
    f.setItalic(style.italic);
    control->setFont(f);
}

void EditorWindow::placeText2ByA24()
{
    const Value a24 = m_settings->value(settings::PictureTextLayout);
    bool one = false;
    skipOnFailure([&] { one = cellNumber(a24) == 1; });
    placeText2(one);
    Check1->setValue(one); // its click places the box again and stores A24
}

void EditorWindow::fillTypeList()
{
    catalogue::TypeListing listing = catalogue::listTypes(*m_catalogue);
    ListTip->clearList();
    ListTip->addEntries(listing.names);
    m_columnMap = listing.columns;
}

void EditorWindow::OBNOVI()
{
    fillTypeList();
}

void EditorWindow::listObjectsOf(int column)
{
    ListObekt->clearList();
    m_currentTypeColumn = column;
    ListObekt->addEntries(catalogue::listObjects(*m_catalogue, column));
}

void EditorWindow::zapalniTip()
{
    listObjectsOf(m_columnMap.column(ListTip->listIndex() + 1));
    setCoordinate(RT, catalogue::NameRow);
    setCoordinate(KT, m_currentTypeColumn);
    AdresClear();
    skipOnFailure([&] { ListObekt->setListIndex(0); });
    skipOnFailure([&] {
        const QListWidgetItem *selected = ListTip->currentItem();
        if (!selected)
            throw EditorFailure(QStringLiteral("Няма избран тип."));
        TextTip->assign(selected->text());
    });
    skipOnFailure([&] {
        if (m_typeAdded == 1 && !has(RO))
            TextObekt->assign(QString());
    });
}

void EditorWindow::Timer1_Timer()
{
    if (m_newType != 1)
        return;
    OBNOVI();
    const int p = (at(KT) - 1) / 6;
    // The entry must be the new type's own: with a free block between used ones, position p
    // holds the next type until the new name is stored, and selecting it would let the
    // typing rename that type.
    if (ListTip->entry(p).length() > 0 && m_columnMap.column(p + 1) == at(KT)) {
        ListTip->setListIndex(p);
        m_newType = 0;
        Timer1->stop();
    }
}

} // namespace veltor
