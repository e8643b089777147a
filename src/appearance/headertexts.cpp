// The site title, the big text box and the header view: where the texts of the window go.
#include "appearance/pictureframe.h"
#include "editor/editorwindow.h"
#include "editor/failure.h"
#include "platform/dialogs.h"
#include "workbook/picturefolder.h"
#include "workbook/sheet.h"

namespace veltor {

void EditorWindow::TextZaglavie_Change()
{
    // The title is stored as typed, quotes included.
    const Value title(TextZaglavie->text());
    m_settings->setValue(settings::SiteTitle, title);
    m_settings->setValue(settings::SiteTitleCopy, title);
}

void EditorWindow::Text_Change()
{
    Text->cleanQuotes();
    const Value text(Text->text());
    // A write that cannot be made (no object selected) is skipped.
    skipOnFailure([&] {
        switch (m_textTarget) {
        case TextTarget::FrontPage:
            m_settings->setValue(settings::FrontPageText, text);
            break;
        case TextTarget::Type:
            m_settings->setValue(settings::TypeText, text);
            break;
        case TextTarget::Object:
            m_catalogue->setValue(at(RI), at(KI), text);
            break;
        case TextTarget::None:
            break;
        }
    });
}

void EditorWindow::setTextTarget(TextTarget target)
{
    m_textTarget = target;
    if (target == TextTarget::None)
        Text->assign(QString());
    Text->setEnabled(target != TextTarget::None);
}

void EditorWindow::OpZaglavna_Click()
{
    setTextTarget(TextTarget::FrontPage);
    skipOnFailure([this] {
        Img->load(m_pictures->find(QStringLiteral("Osnova.JPG")));
        smali();
    });
    skipOnFailure([this] { Text->assign(m_settings->value(settings::FrontPageText).toText()); });
    Text2->hide();
    m_dialogs.message(QStringLiteral("СЕГА МОЖЕТЕ ДА ПРОМЕНИТЕ ЗАГЛАВНИЯ ТЕКСТ, ПОД ЗАГЛАВНАТА СНИМКА!"),
                      QStringLiteral("ИНФОРМАЦИЯ"), MessageButtons::Ok, MessageIcon::None);
    for (OptionButton *op : m_slotOptions)
        m_options.clear(op);
}

} // namespace veltor
