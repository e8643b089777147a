#pragma once

#include "editor/editorwindow.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

class QApplication;
class QPushButton;

namespace veltor {

class Application;
class Dialogs;
class EditorWindow;
struct Variant;

// The start window and the program's run: shows Form2 for the site folder and runs the
// event loop until it closes. Returns the program's exit status.
int runStartWindow(QApplication &app, const QString &siteFolder);

// Makes the default site (Baza.xls and the picture folders) in a folder.
using SiteMaker = std::function<void(const QString &folder)>;

// Form2: connects to the workbook, offers the two kinds of site, and ends the program when
// it closes.
class StartWindow : public QWidget {
    Q_OBJECT
public:
    StartWindow(const QString &siteFolder, Dialogs &dialogs, SiteMaker makeSite = {});
    ~StartWindow() override;

    // Start-up: the default site when the folder has no workbook (if the user agrees), then
    // the connection. False when start-up ends; the reason has been shown.
    bool start();

    EditorWindow *catalogueEditor() const { return m_formP; }
    EditorWindow *advertisingEditor() const { return m_formR; }
    const std::shared_ptr<Application> &application() const { return m_excel; }

    void Command1_Click();
    void Command2_Click();

    QPushButton *Command1, *Command2;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    EditorWindow *openEditor(const Variant &variant);

    QString m_siteFolder;
    Dialogs &m_dialogs;
    SiteMaker m_makeSite;
    std::shared_ptr<Application> m_excel;
    QPointer<EditorWindow> m_formP, m_formR;
};

} // namespace veltor
