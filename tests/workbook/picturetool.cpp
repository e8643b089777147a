// One operation of a picture folder, for the tests that run it with failing system calls:
//   picturetool copy FOLDER SOURCE NAME | remove FOLDER NAME | rename FOLDER FROM TO
// Exit 0: done; 1: failed, the description on standard error; 2: nothing to do.
#include "workbook/error.h"
#include "workbook/picturefolder.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() < 3) {
        std::fputs("usage: picturetool copy|remove|rename FOLDER ...\n", stderr);
        return 64;
    }
    veltor::PictureFolder folder(args.at(1));
    try {
        bool done = false;
        if (args.at(0) == QLatin1String("copy") && args.size() == 4)
            done = folder.copyInto(args.at(2), args.at(3));
        else if (args.at(0) == QLatin1String("remove") && args.size() == 3)
            done = folder.remove(args.at(2));
        else if (args.at(0) == QLatin1String("rename") && args.size() == 4)
            done = folder.rename(args.at(2), args.at(3));
        else
            return 64;
        return done ? 0 : 2;
    } catch (const veltor::WorkbookError &e) {
        std::fputs(e.description().toUtf8().constData(), stderr);
        std::fputc('\n', stderr);
        return 1;
    }
}
