// veltor: the start window, or a command without a window (--generate, --new-site, --check,
// --publish, --help).
#include "check/checkcommand.h"
#include "publish/publishcommand.h"
#include "site/commandline.h"
#include "site/sitefolder.h"
#include "workbook/error.h"

#include "start/startwindow.h"

#include <QApplication>
#include <QCoreApplication>
#include <QIcon>
#include <QMessageBox>
#include <QTextStream>

int main(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    veltor::setCheckRun(veltor::runCheck);
    veltor::setPublishRun(veltor::publish::runPublishCommand);
    const veltor::Command command = veltor::parseCommandLine(arguments);

    if (command.kind != veltor::Command::Kind::Window) {
        // No window, so no display is needed.
        QCoreApplication app(argc, argv);
        QTextStream out(stdout), err(stderr);
        out.setEncoding(QStringConverter::Utf8);
        err.setEncoding(QStringConverter::Utf8);
        return veltor::runWithoutWindow(command, out, err);
    }

    QApplication app(argc, argv);
    // The installed menu entry and icon: the desktop matches the window to them by this name.
    QGuiApplication::setDesktopFileName(QStringLiteral(VELTOR_APP_ID));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral(VELTOR_APP_ID)));
    QString siteFolder;
    try {
        siteFolder = veltor::prepareSiteFolder(command.site);
    } catch (const veltor::WorkbookError &e) {
        // Started from a desktop there is no terminal to read: say it in a window too.
        QTextStream(stderr) << e.description() << '\n';
        QMessageBox::critical(nullptr, QStringLiteral("САЙТ ВЕЛТОР"), e.description());
        return 1;
    }
    return veltor::runStartWindow(app, siteFolder);
}
