// Copying a picture in, removing and renaming pictures with a system call made to fail
// (strace's fault injection, so that it also runs as root): each failure is reported with
// the file and its cause, and the folder stays as it was.
#undef QT_NO_CAST_FROM_ASCII

#include "runprogram.h"
#include "testfiles.h"

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString Tool = QStringLiteral(PICTURETOOL_BIN);

// Every file of the folder, hidden ones too, with its content.
QMap<QString, QByteArray> snapshot(const QString &folder)
{
    QMap<QString, QByteArray> files;
    for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System))
        files.insert(name, readFile(folder + QLatin1Char('/') + name));
    return files;
}

Run traced(const QStringList &inject, const QStringList &arguments)
{
    return runProgram(QStringLiteral("strace"), QStringList{QStringLiteral("-f"), QStringLiteral("-qq"), QStringLiteral("-o"),
                                                           QStringLiteral("/dev/null")}
                                                    + inject + QStringList{QStringLiteral("--"), Tool} + arguments);
}

} // namespace

class TestPictureFaults : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("strace")).isEmpty())
            QFAIL("strace is needed (scripts/test installs it)");
        if (traced({QStringLiteral("-e"), QStringLiteral("trace=none")}, {QStringLiteral("remove"), QStringLiteral("/nonexistent"), QStringLiteral("x")}).exitCode != 2)
            QSKIP("strace cannot trace here");
    }

    void failuresAreReported_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("calls");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("message");
        // name, operation, calls, error, the report's words (the picture's name is what the user knows)
        const QList<QStringList> rows = {
            {"copy, disk full", "copy", "write", "ENOSPC", "„<folder>/3_2.JPG“: дискът е пълен"},
            {"copy, new file not on the disk", "copy", "fdatasync", "EIO", "„<folder>/3_2.JPG“: грешка при запис на диска"},
            {"copy, no rights to replace", "copy", "rename,renameat,renameat2", "EACCES", "„<folder>/3_2.JPG“: няма права"},
            {"copy, source unreadable", "copy", "read", "EIO", "chosen.jpg“: грешка при четене от диска"},
            {"removal, no rights", "remove", "unlink,unlinkat", "EACCES", "Снимката „<folder>/3_2.JPG“ не е изтрита: няма права"},
            {"removal, disk error", "remove", "unlink,unlinkat", "EIO",
             "Снимката „<folder>/3_2.JPG“ не е изтрита: грешка при запис на диска"},
            {"rename, disk full", "rename", "rename,renameat,renameat2", "ENOSPC",
             "Снимката „<folder>/4_2.JPG“ не е преименувана на „3_2.JPG“: дискът е пълен"},
        };
        for (const QStringList &row : rows)
            QTest::newRow(qPrintable(row[0])) << row[1] << row[2] << row[3] << row[4];
    }
    void failuresAreReported()
    {
        QFETCH(QString, operation);
        QFETCH(QString, calls);
        QFETCH(QString, error);
        QFETCH(QString, message);
        QTemporaryDir site;
        const QString folder = site.filePath(QStringLiteral("Kartini"));
        QVERIFY(QDir().mkpath(folder));
        writeFile(folder + QStringLiteral("/3_2.JPG"), "old picture");
        writeFile(folder + QStringLiteral("/4_2.JPG"), "next picture");
        writeFile(site.filePath(QStringLiteral("chosen.jpg")), "chosen picture");
        const auto before = snapshot(folder);
        QStringList arguments{operation, folder};
        if (operation == QLatin1String("copy"))
            arguments << site.filePath(QStringLiteral("chosen.jpg")) << QStringLiteral("3_2.JPG");
        else if (operation == QLatin1String("remove"))
            arguments << QStringLiteral("3_2.jpg");
        else
            arguments << QStringLiteral("4_2.JPG") << QStringLiteral("3_2.JPG");
        // The source's read is followed only: the loader reads the program's libraries.
        QStringList inject{QStringLiteral("-e"), QStringLiteral("inject=%1:error=%2:when=1").arg(calls, error)};
        if (calls == QLatin1String("read"))
            inject << QStringLiteral("-P") << site.filePath(QStringLiteral("chosen.jpg"));

        const Run r = traced(inject, arguments);
        QVERIFY2(r.exitCode == 1, qPrintable(QString::number(r.exitCode) + r.err));
        const QString expected = QString(message).replace(QStringLiteral("<folder>"), folder);
        QVERIFY2(r.err.contains(expected), qPrintable(r.err));
        QCOMPARE(snapshot(folder), before);

        // With nothing failing the same operation does its work.
        const Run again = traced({QStringLiteral("-e"), QStringLiteral("trace=none")}, arguments);
        QVERIFY2(again.exitCode == 0, qPrintable(again.err));
        QVERIFY(snapshot(folder) != before);
    }

    // The folder entry of a new picture that the disk does not confirm: the picture is in
    // place, and the report says it is not confirmed rather than that it was copied.
    void unconfirmedCopy()
    {
        QTemporaryDir site;
        const QString folder = site.filePath(QStringLiteral("Kartini"));
        QVERIFY(QDir().mkpath(folder));
        writeFile(site.filePath(QStringLiteral("chosen.jpg")), "chosen picture");
        const Run r = traced({QStringLiteral("-e"), QStringLiteral("inject=fsync:error=EIO:when=1")},
                             {QStringLiteral("copy"), folder, site.filePath(QStringLiteral("chosen.jpg")), QStringLiteral("3_2.JPG")});
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(QStringLiteral("не е потвърден от диска: грешка при запис на диска")), qPrintable(r.err));
        QCOMPARE(snapshot(folder), (QMap<QString, QByteArray>{{QStringLiteral("3_2.JPG"), "chosen picture"}}));
    }
};

QTEST_GUILESS_MAIN(TestPictureFaults)
#include "test_picturefaults.moc"
