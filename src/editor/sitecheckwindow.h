#pragma once

#include "check/sitecheck.h"

#include <QWidget>

class QCheckBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTreeWidget;
class QTreeWidgetItem;

namespace veltor {

class Dialogs;
class Workbook;
struct Variant;

// The site check of an editor: its findings in a list, "ПОПРАВИ" for what is safe to fix,
// the unused pictures moved aside on request, the fix undone, and the site's picture
// settings. A double click on a finding asks the editor to select its object.
class SiteCheckWindow : public QWidget {
    Q_OBJECT
public:
    SiteCheckWindow(const Workbook &workbook, const Variant &variant, const QString &siteFolder, Dialogs &dialogs,
                    QWidget *parent = nullptr);

    const CheckReport &report() const { return m_report; }

public slots:
    // Checks the site again as it is now.
    void Proverka();
    void Popravi();
    void PremestiNeizpolzvani();
    void VarniOriginali();

signals:
    // `row` 0: the type only; `slot` 0: no particular picture.
    void objectChosen(int typeColumn, int row, int slot);
    // The fix changed files of the picture folder.
    void picturesChanged();

private:
    void fill();
    // After a change to the folder: check again and tell what was done.
    void done(const QString &summary, bool clean);
    void saveSettings();
    void chosen(QTreeWidgetItem *item);

    const Workbook &m_workbook;
    const Variant &m_variant;
    QString m_siteFolder;
    Dialogs &m_dialogs;
    CheckReport m_report;
    QTreeWidget *m_list;
    QLabel *m_summary;
    QPushButton *m_fix, *m_orphans;
    QCheckBox *m_prepare;
    QSpinBox *m_side, *m_kilobytes;
};

} // namespace veltor
