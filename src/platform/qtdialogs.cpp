/*
 * Implements Dialogs with Qt's standard modal dialogs, each opened over parent(). Each method maps
 * Qt's result to the interface's convention: a cancelled file, colour or font dialog gives an
 * empty optional, and a cancelled input box gives empty text. qtFileFilter converts the
 * bar-separated filter form to Qt's. installBulgarianTranslations loads Qt's own Bulgarian texts.
 */
#include "platform/qtdialogs.h"

#include <QApplication>
#include <QColorDialog>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QInputDialog>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QTranslator>
#include <QUrl>

namespace veltor {

QString qtFileFilter(const QString &barFilter)
{
    const QStringList parts = barFilter.split(QLatin1Char('|'));
    QStringList filters;
    // Reads description and pattern pairs; a trailing description with no pattern is dropped, so
    // "A|*.a|B" gives only "A (*.a)".
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts.at(i + 1);
        // Qt separates patterns with spaces: "Pictures|*.jpg;*.png" becomes "Pictures (*.jpg
        // *.png)".
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        filters << parts.at(i) + QStringLiteral(" (") + patterns.trimmed() + QLatin1Char(')');
    }
    return filters.join(QStringLiteral(";;"));
}

QWidget *QtDialogs::parent() const
{
    if (QWidget *w = QApplication::activeWindow())
        return w;
    // m_fallbackParent is a QPointer, so it reads null once its widget is destroyed, and the
    // dialog then opens with no parent.
    return m_fallbackParent;
}

namespace {
void setIcon(QMessageBox &box, MessageIcon icon)
{
    switch (icon) {
    case MessageIcon::None: box.setIcon(QMessageBox::NoIcon); break;
    case MessageIcon::Critical: box.setIcon(QMessageBox::Critical); break;
    case MessageIcon::Question: box.setIcon(QMessageBox::Question); break;
    // Qt has no exclamation icon; Warning stands for it.
    case MessageIcon::Exclamation: box.setIcon(QMessageBox::Warning); break;
    case MessageIcon::Information: box.setIcon(QMessageBox::Information); break;
    }
}
} // namespace

MessageAnswer QtDialogs::message(const QString &prompt, const QString &title, MessageButtons buttons,
                                 MessageIcon icon)
{
    QMessageBox box(parent());
    box.setWindowTitle(title);
    box.setText(prompt);
    setIcon(box, icon);
    if (buttons == MessageButtons::OkCancel) {
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        // Escape and closing the box count as Cancel here, but as OK for the single-button box, as
        // the interface promises.
        box.setEscapeButton(QMessageBox::Cancel);
    } else {
        box.setStandardButtons(QMessageBox::Ok);
        box.setEscapeButton(QMessageBox::Ok);
    }
    box.setDefaultButton(QMessageBox::Ok);
    // Any result other than OK, including closing the box, is Cancel.
    return box.exec() == QMessageBox::Ok ? MessageAnswer::Ok : MessageAnswer::Cancel;
}

bool QtDialogs::messageWithAction(const QString &prompt, const QString &title, MessageIcon icon,
                                  const QString &action)
{
    QMessageBox box(parent());
    box.setWindowTitle(title);
    box.setText(prompt);
    setIcon(box, icon);
    QPushButton *ok = box.addButton(QMessageBox::Ok);
    QPushButton *other = box.addButton(action, QMessageBox::ActionRole);
    box.setDefaultButton(ok);
    // Escape or closing is treated as OK, so only a click on the action button returns true.
    box.setEscapeButton(ok);
    box.exec();
    return box.clickedButton() == other;
}

bool QtDialogs::openInBrowser(const QString &filePath)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(filePath));
}

QString QtDialogs::input(const QString &prompt, const QString &title, const QString &defaultText)
{
    bool ok = false;
    const QString text = QInputDialog::getText(parent(), title, prompt, QLineEdit::Normal, defaultText, &ok);
    // A cancel returns empty text, even when a default was offered.
    return ok ? text : QString();
}

std::optional<QString> QtDialogs::openFile(const QString &title, const QString &filter, const QString &fileName)
{
    const QString chosen = QFileDialog::getOpenFileName(parent(), title, fileName, qtFileFilter(filter));
    // QFileDialog signals a cancel with an empty name.
    if (chosen.isEmpty())
        return std::nullopt;
    return chosen;
}

std::optional<QColor> QtDialogs::colour(const QColor &initial)
{
    const QColor chosen = QColorDialog::getColor(initial, parent());
    // QColorDialog signals a cancel with an invalid colour.
    if (!chosen.isValid())
        return std::nullopt;
    return chosen;
}

std::optional<FontChoice> QtDialogs::font(const FontChoice &preset)
{
    QFont initial(preset.name);
    // A size of 0 means no preset, so the font keeps its default size.
    if (preset.size > 0)
        initial.setPointSizeF(preset.size);
    initial.setBold(preset.bold);
    initial.setItalic(preset.italic);
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, initial, parent());
    if (!ok)
        return std::nullopt;
    return FontChoice{chosen.family(), chosen.pointSizeF(), chosen.bold(), chosen.italic()};
}

bool installBulgarianTranslations(QCoreApplication &app)
{
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    auto *translator = new QTranslator(&app);
    // Looks in Qt's translations folder for the Bulgarian "qtbase" file.
    if (!translator->load(QLocale(QLocale::Bulgarian, QLocale::Bulgaria), QStringLiteral("qtbase"),
                          QStringLiteral("_"), folder)) {
        // A translator that failed to load is freed rather than left as a child of the
        // application.
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    // The default locale changes only after the texts loaded, so formatting and wording switch
    // together.
    QLocale::setDefault(QLocale(QLocale::Bulgarian, QLocale::Bulgaria));
    return true;
}

} // namespace veltor
