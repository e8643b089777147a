/*
 * The start window Form2 and the program's run. runStartWindow builds the window, calls start() to
 * make the site if needed and connect to the workbook, and only then shows it and runs the event
 * loop. Each button makes the shared application visible and opens an editor through openEditor,
 * kept in a QPointer that empties itself when that editor deletes itself on close. closeEvent
 * closes the editors first, then quits the application.
 */
#include "start/startwindow.h"

#include "editor/editorwindow.h"
#include "platform/qtdialogs.h"
#include "site/defaultsite.h"
#include "start/connection.h"
#include "start/shutdown.h"
#include "variants/variant.h"
#include "workbook/application.h"
#include "workbook/error.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QVBoxLayout>

namespace veltor {

namespace {
const QString Title = QStringLiteral("САЙТ ВЕЛТОР");

// A WorkbookError's own description is preferred over the generic what() text.
QString describe(const std::exception &e)
{
    if (const auto *w = dynamic_cast<const WorkbookError *>(&e))
        return w->description();
    return QString::fromUtf8(e.what());
}

void colourButton(QPushButton *b, const QColor &c)
{
    QPalette p = b->palette();
    p.setColor(QPalette::Button, c);
    p.setColor(QPalette::ButtonText, Qt::black);
    b->setPalette(p);
    b->setAutoFillBackground(true);
}
} // namespace

// makeSite may be empty; start() then never offers to create a site.
StartWindow::StartWindow(const QString &siteFolder, Dialogs &dialogs, SiteMaker makeSite)
    : m_siteFolder(siteFolder), m_dialogs(dialogs), m_makeSite(std::move(makeSite))
{
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(Title);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(255, 128, 0));
    setPalette(p);
    setAutoFillBackground(true);

    Command1 = new QPushButton(QStringLiteral("ПРИЛОЖЕН  САЙТ  С  АКТИВНИ  ЛИНКОВЕ"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    colourButton(Command1, QColor(255, 255, 192));
    Command2 = new QPushButton(QStringLiteral("РЕКЛАМЕН  САЙТ "), this);
    Command2->setObjectName(QStringLiteral("Command2"));
    colourButton(Command2, QColor(128, 255, 255));
    for (QPushButton *b : {Command1, Command2}) {
        b->setMinimumHeight(56);
        QFont f = b->font();
        f.setBold(true);
        b->setFont(f);
    }
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(16);
    layout->addWidget(Command1);
    layout->addWidget(Command2);
    resize(440, 180);

    connect(Command1, &QPushButton::clicked, this, &StartWindow::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &StartWindow::Command2_Click);
}

StartWindow::~StartWindow()
{
    delete m_formP;
    delete m_formR;
}

bool StartWindow::start()
{
    const QString workbookPath = QDir(m_siteFolder).filePath(QStringLiteral("Baza.xls"));
    // Only the exact name Baza.xls is looked for here.
    if (!QFileInfo::exists(workbookPath) && m_makeSite) {
        // A folder without a workbook is most likely a first start: offer to make the site.
        const QString prompt = QStringLiteral("В папката „%1“ няма работна книга Baza.xls.\n"
                                              "Да бъде ли създаден там нов сайт с примерни типове и обекти?")
                                   .arg(QDir::toNativeSeparators(m_siteFolder));
        // Cancel or dismissing the question ends start-up with false and no further message.
        if (m_dialogs.message(prompt, Title, MessageButtons::OkCancel, MessageIcon::Question) != MessageAnswer::Ok)
            return false;
        try {
            m_makeSite(m_siteFolder);
        } catch (const std::exception &e) {
            m_dialogs.message(QStringLiteral("Новият сайт не можа да бъде създаден.\n") + describe(e), Title,
                              MessageButtons::Ok, MessageIcon::Critical);
            return false;
        }
    }
    try {
        // Only the application is kept; the workbook stays open inside it, and the editors attach
        // to that instance.
        m_excel = connectToWorkbook(m_siteFolder).application;
    } catch (const std::exception &e) {
        m_dialogs.message(QStringLiteral("Програмата не може да започне работа.\n") + describe(e), Title,
                          MessageButtons::Ok, MessageIcon::Critical);
        return false;
    }
    return true;
}

EditorWindow *StartWindow::openEditor(const Variant &variant)
{
    auto *editor = new EditorWindow(variant, m_dialogs, m_siteFolder, this);
    // The editor deletes itself when closed, which nulls the QPointer that holds it.
    editor->setAttribute(Qt::WA_DeleteOnClose);
    try {
        editor->Form_Load();
    } catch (const std::exception &e) {
        // The editor cannot reach its sheets: say why and stay at the start window.
        delete editor;
        // The start window is shown again, so the message has a visible window behind it even if a
        // catalogue editor had hidden it earlier.
        show();
        m_dialogs.message(QStringLiteral("Редакторът не може да бъде отворен.\n") + describe(e), Title,
                          MessageButtons::Ok, MessageIcon::Critical);
        return nullptr;
    }
    editor->show();
    return editor;
}

void StartWindow::Command1_Click()
{
    // m_excel is set only by a successful start(), so the buttons rely on start() having returned
    // true.
    m_excel->setVisible(true);
    m_formP = openEditor(Variant::catalogue());
    // Only the catalogue editor takes the start window's place; the advertising editor opens
    // beside it.
    if (m_formP)
        hide();
}

void StartWindow::Command2_Click()
{
    m_excel->setVisible(true);
    m_formR = openEditor(Variant::advertising());
}

void StartWindow::closeEvent(QCloseEvent *event)
{
    // Each editor saves the workbook as it closes; one kept open because its save failed
    // keeps the program running with it.
    for (QPointer<EditorWindow> *editor : {&m_formP, &m_formR}) {
        // A hidden or already deleted editor is skipped; close() returns false when the editor
        // refuses to close.
        if (*editor && (*editor)->isVisible() && !(*editor)->close()) {
            event->ignore();
            return;
        }
    }
    if (m_excel) {
        // Alerts are turned off first, then quit closes every workbook without saving.
        m_excel->setDisplayAlerts(false);
        m_excel->quit();
        m_excel.reset();
    }
    event->accept();
}

int runStartWindow(QApplication &app, const QString &siteFolder)
{
    installBulgarianTranslations(app);
    // The save hooks are installed before any editor can exist.
    saveOnSessionEnd(app);
    QtDialogs dialogs;
    StartWindow window(siteFolder, dialogs, createDefaultSite);
    // A failed start returns 1 without running the event loop; start() has already shown the
    // reason.
    if (!window.start())
        return 1;
    window.show();
    return app.exec();
}

} // namespace veltor
