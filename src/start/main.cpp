// veltor: the start window, or a command without a window (--generate, --new-site).
#include "site/commandline.h"
#include "site/sitefolder.h"
#include "workbook/error.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTextStream>
#include <cstdio>

#if __has_include("start/startwindow.h")
#include "start/startwindow.h"
#define VELTOR_HAS_START_WINDOW 1
#endif

int main(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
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
#ifdef VELTOR_HAS_START_WINDOW
    QString siteFolder;
    try {
        siteFolder = veltor::prepareSiteFolder(command.site);
    } catch (const veltor::WorkbookError &e) {
        QTextStream(stderr) << e.description() << '\n';
        return 1;
    }
    using namespace veltor; // whichever namespace the window lives in
    return runStartWindow(app, siteFolder);
#else
    QTextStream err(stderr);
    err.setEncoding(QStringConverter::Utf8);
    err << QStringLiteral("Прозорецът на програмата не е част от тази компилация. Използвайте --generate или --new-site.\n")
        << veltor::usageText();
    return 2;
#endif
}
