// manpage FILE: writes the manual page veltor(1), made from the command line's option list.
#include "site/manpage.h"

#include <QFile>
#include <QSaveFile>
#include <QTextStream>

int main(int argc, char **argv)
{
    if (argc != 2) {
        QTextStream(stderr) << "usage: manpage FILE\n";
        return 2;
    }
    QSaveFile file(QFile::decodeName(argv[1]));
    if (!file.open(QIODevice::WriteOnly) || file.write(veltor::manPage().toUtf8()) < 0 || !file.commit()) {
        QTextStream(stderr) << "manpage: cannot write " << file.fileName() << ": " << file.errorString() << '\n';
        return 1;
    }
    return 0;
}
