/*
 * Shows the site check's findings in a list, one row each, with a detail label and a summary line.
 * It offers buttons that fix the flagged pictures, move unused files aside, and restore originals.
 * The constructor runs the first check. Each action goes through `done`, which emits
 * `picturesChanged`, checks again and then reports. The item data on column 0 carries type column,
 * row and slot, so a double click can emit `objectChosen`. The size limits shown in the spin boxes
 * are written to the site's web settings on each edit. Each check and fix reloads those limits
 * from disk.
 */
#include "editor/sitecheckwindow.h"

#include "check/sitefix.h"
#include "platform/dialogs.h"
#include "site/websettings.h"
#include "variants/variant.h"
#include "workbook/error.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace veltor {

namespace {
// Stored on column 0 of every item. They start at Qt::UserRole so they stay clear of Qt's own
// roles: RowRole is UserRole + 1 and SlotRole is UserRole + 2.
enum Role { TypeColumnRole = Qt::UserRole, RowRole, SlotRole };

QPushButton *namedButton(const char *name, const QString &text, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}
} // namespace

SiteCheckWindow::SiteCheckWindow(const Workbook &workbook, const Variant &variant, const QString &siteFolder,
                                 Dialogs &dialogs, QWidget *parent)
    : QWidget(parent, Qt::Window), m_workbook(workbook), m_variant(variant), m_siteFolder(siteFolder),
      m_dialogs(dialogs)
{
    setObjectName(QStringLiteral("ProverkaSait"));
    setWindowTitle(QStringLiteral("ПРОВЕРКА НА САЙТА – ") + variant.pictureFolder);

    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("ListNamereni"));
    m_list->setHeaderLabels({QStringLiteral("Вид"), QStringLiteral("Обект"), QStringLiteral("Какво"),
                             QStringLiteral("Какво да направите")});
    m_list->setRootIsDecorated(false);
    m_list->setWordWrap(true);
    m_list->setUniformRowHeights(false);
    m_list->header()->setSectionResizeMode(QHeaderView::Interactive);
    m_list->header()->setStretchLastSection(true);
    m_list->setColumnWidth(0, 130);
    m_list->setColumnWidth(1, 160);
    m_list->setColumnWidth(2, 380);
    // Only a double click selects an object. A single click just moves the current item and so
    // updates the detail label.
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item) { chosen(item); });

    // The chosen finding in full: the list's columns cut long sentences short.
    auto *details = new QLabel(this);
    details->setObjectName(QStringLiteral("LabelPodrobno"));
    details->setWordWrap(true);
    details->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The list's clear() leaves no current item, so `item` is null and the label empties.
    connect(m_list, &QTreeWidget::currentItemChanged, details, [details](QTreeWidgetItem *item) {
        details->setText(item ? item->text(2) + QLatin1Char('\n') + item->text(3) : QString());
    });

    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("LabelObobshtenie"));
    m_summary->setWordWrap(true);

    auto *check = namedButton("Proverka", QStringLiteral("ПРОВЕРКА"), this);
    m_fix = namedButton("Popravi", QStringLiteral("ПОПРАВИ"), this);
    m_orphans = namedButton("PremestiNeizpolzvani", QStringLiteral("ПРЕМЕСТИ НЕИЗПОЛЗВАНИТЕ"), this);
    auto *undo = namedButton("VarniOriginali", QStringLiteral("ВРЪЩА ОРИГИНАЛИТЕ"), this);
    connect(check, &QPushButton::clicked, this, &SiteCheckWindow::Proverka);
    connect(m_fix, &QPushButton::clicked, this, &SiteCheckWindow::Popravi);
    connect(m_orphans, &QPushButton::clicked, this, &SiteCheckWindow::PremestiNeizpolzvani);
    connect(undo, &QPushButton::clicked, this, &SiteCheckWindow::VarniOriginali);

    const WebSettings settings = WebSettings::load(siteFolder);
    m_prepare = new QCheckBox(QStringLiteral("Снимките се подготвят за уеб при добавяне"), this);
    m_prepare->setObjectName(QStringLiteral("CheckPodgotvi"));
    m_prepare->setChecked(settings.prepareOnImport);
    m_side = new QSpinBox(this);
    m_side->setObjectName(QStringLiteral("NaiMnogoTochki"));
    // The spin box ranges bound what can be saved: 16 to 20000 points for the longest side, and 10
    // to 100000 KB for the file.
    m_side->setRange(16, 20000);
    m_side->setValue(settings.limits.longestSide);
    m_side->setSuffix(QStringLiteral(" точки"));
    m_kilobytes = new QSpinBox(this);
    m_kilobytes->setObjectName(QStringLiteral("NaiMnogoKB"));
    m_kilobytes->setRange(10, 100000);
    // The limit is kept in bytes and shown in whole KB, so it is truncated. For example, 150000
    // bytes shows as 146 and is saved back as 149504.
    m_kilobytes->setValue(int(settings.limits.maxBytes / 1024));
    m_kilobytes->setSuffix(QStringLiteral(" KB"));
    // All three controls save together. `saveSettings` starts from a default WebSettings, so only
    // these three values come from the window.
    connect(m_prepare, &QCheckBox::toggled, this, &SiteCheckWindow::saveSettings);
    connect(m_side, &QSpinBox::editingFinished, this, &SiteCheckWindow::saveSettings);
    connect(m_kilobytes, &QSpinBox::editingFinished, this, &SiteCheckWindow::saveSettings);

    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {check, m_fix, m_orphans, undo})
        buttons->addWidget(b);
    buttons->addStretch();
    auto *limits = new QHBoxLayout;
    limits->addWidget(m_prepare);
    limits->addSpacing(12);
    limits->addWidget(new QLabel(QStringLiteral("Граница: дългата страна до"), this));
    limits->addWidget(m_side);
    limits->addWidget(new QLabel(QStringLiteral("файлът до"), this));
    limits->addWidget(m_kilobytes);
    limits->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_list, 1);
    layout->addWidget(details);
    layout->addWidget(m_summary);
    layout->addLayout(limits);
    layout->addLayout(buttons);
    resize(980, 520);
    // The window opens already filled with a fresh check.
    Proverka();
}

void SiteCheckWindow::Proverka()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        // The limits come from the saved settings, not the spin boxes. `saveSettings` writes them
        // on every edit.
        m_report = checkSite(m_workbook, m_variant, m_siteFolder, WebSettings::load(m_siteFolder).limits);
    } catch (const WorkbookError &e) {
        // On failure the report is emptied, so fill() shows an empty list and disables both action
        // buttons.
        m_report = CheckReport();
        // The cursor is restored before the dialog, so the message does not show a wait cursor.
        QApplication::restoreOverrideCursor();
        m_dialogs.message(e.description(), QStringLiteral("ПРОВЕРКА"), MessageButtons::Ok, MessageIcon::Critical);
        fill();
        return;
    }
    QApplication::restoreOverrideCursor();
    fill();
}

void SiteCheckWindow::fill()
{
    m_list->clear();
    // Indexed by int(f.severity), in the same order as the icons below and the summary's numbers:
    // errors, warnings, information.
    int counts[3] = {};
    bool fixable = false;
    const QIcon icons[3] = {style()->standardIcon(QStyle::SP_MessageBoxCritical),
                            style()->standardIcon(QStyle::SP_MessageBoxWarning),
                            style()->standardIcon(QStyle::SP_MessageBoxInformation)};
    for (const Finding &f : std::as_const(m_report.findings)) {
        ++counts[int(f.severity)];
        fixable = fixable || f.fixable();
        // A finding with typeColumn 0 belongs to the site as a whole and is shown as "(сайтът)".
        auto *item = new QTreeWidgetItem(m_list, {f.typeColumn ? f.typeName : QStringLiteral("(сайтът)"),
                                                  f.objectName, f.what, f.todo});
        item->setIcon(0, icons[int(f.severity)]);
        item->setData(0, TypeColumnRole, f.typeColumn);
        item->setData(0, RowRole, f.row);
        item->setData(0, SlotRole, f.slot);
        for (int c = 0; c < 4; ++c)
            item->setToolTip(c, f.what + QLatin1Char('\n') + f.todo);
    }
    // ПОПРАВИ is enabled as soon as any one finding is fixable.
    m_fix->setEnabled(fixable);
    m_orphans->setEnabled(!m_report.orphans.isEmpty());
    m_summary->setText(m_report.needsFixing()
                           ? QStringLiteral("Грешки: %1, предупреждения: %2, сведения: %3. Двойно щракване избира обекта.")
                                 .arg(counts[0]).arg(counts[1]).arg(counts[2])
                           : QStringLiteral("Няма какво да се поправя. Сведения: %1.").arg(counts[2]));
}

void SiteCheckWindow::chosen(QTreeWidgetItem *item)
{
    // Site-wide findings store column 0, and double-clicking them does nothing.
    const int column = item->data(0, TypeColumnRole).toInt();
    if (column > 0)
        emit objectChosen(column, item->data(0, RowRole).toInt(), item->data(0, SlotRole).toInt());
}

void SiteCheckWindow::Popravi()
{
    if (m_dialogs.message(QStringLiteral("Снимките с отбелязани проблеми ще бъдат смалени, изправени и изчистени от "
                                         "лични данни. Оригиналите остават в папката %1 на сайта.")
                              .arg(QString::fromUtf16(OriginalsFolderName)),
                          QStringLiteral("ПОПРАВИ"), MessageButtons::OkCancel, MessageIcon::Question)
        != MessageAnswer::Ok)
        return;
    const FixResult result = fixSite(m_report, m_variant, m_siteFolder, WebSettings::load(m_siteFolder).limits, false);
    done(result.summary(), result.failures.isEmpty());
}

void SiteCheckWindow::PremestiNeizpolzvani()
{
    if (m_report.orphans.isEmpty())
        return;
    if (m_dialogs.message(QStringLiteral("%1 неизползвани файла (%2) ще бъдат преместени в папката %3 на сайта.")
                              .arg(m_report.orphans.size())
                              .arg(byteSizeText(m_report.orphanBytes), QString::fromUtf16(OriginalsFolderName)),
                          QStringLiteral("ПРЕМЕСТВАНЕ"), MessageButtons::OkCancel, MessageIcon::Question)
        != MessageAnswer::Ok)
        return;
    // A report holding only the orphans, so fixSite moves those files and touches no flagged
    // picture.
    CheckReport orphansOnly;
    orphansOnly.orphans = m_report.orphans;
    const FixResult result = fixSite(orphansOnly, m_variant, m_siteFolder, WebSettings::load(m_siteFolder).limits, true);
    done(result.summary(), result.failures.isEmpty());
}

void SiteCheckWindow::VarniOriginali()
{
    if (m_dialogs.message(QStringLiteral("Поправените снимки ще получат обратно оригиналите си, а преместените "
                                         "файлове ще се върнат в папката %1.").arg(m_variant.pictureFolder),
                          QStringLiteral("ВРЪЩАНЕ"), MessageButtons::OkCancel, MessageIcon::Question)
        != MessageAnswer::Ok)
        return;
    // The skipped entries are listed under the count, but the result is always reported as clean.
    const RestoreResult result = restoreOriginals(m_variant, m_siteFolder);
    QString text = QStringLiteral("Върнати файлове: %1.").arg(result.restored);
    for (const QString &s : result.skipped)
        text += QLatin1Char('\n') + s;
    done(text, true);
}

void SiteCheckWindow::done(const QString &summary, bool clean)
{
    // The signal goes out before the recheck, and the list is refilled before the summary dialog
    // appears.
    emit picturesChanged();
    Proverka();
    m_dialogs.message(summary, QStringLiteral("СВЪРШЕНА РАБОТА!"), MessageButtons::Ok,
                      clean ? MessageIcon::Information : MessageIcon::Exclamation);
}

void SiteCheckWindow::saveSettings()
{
    WebSettings s;
    s.prepareOnImport = m_prepare->isChecked();
    s.limits.longestSide = m_side->value();
    // Converted back to bytes in 64 bits before the multiplication.
    s.limits.maxBytes = qint64(m_kilobytes->value()) * 1024;
    try {
        s.save(m_siteFolder);
    } catch (const WorkbookError &e) {
        // A failed save is only reported: the spin boxes keep the values that are not on disk.
        m_dialogs.message(e.description(), QStringLiteral("НАСТРОЙКИ"), MessageButtons::Ok, MessageIcon::Critical);
    }
}

} // namespace veltor
