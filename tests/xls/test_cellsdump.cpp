// veltor-cells dump on a workbook Gnumeric wrote: the exact lines scripts rely on.
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

class TestCellsDump : public QObject {
    Q_OBJECT
private slots:
    // Runs the built tool on the committed fixture and compares standard output line by line;
    // standard error must stay empty and the exit code must be zero.
    void dumpsEveryCellInOrder()
    {
        QProcess tool;
        tool.start(QStringLiteral(VELTOR_CELLS_BIN), {QStringLiteral("dump"), QStringLiteral(VELTOR_TEST_DATA "/catalogue.xls")});
        QVERIFY(tool.waitForFinished(60000));
        QCOMPARE(tool.readAllStandardError(), QByteArray());
        QCOMPARE(tool.exitCode(), 0);
        // Splitting on line feeds leaves an empty last element when the output ends with a line
        // feed, which the expected list accounts for.
        const QStringList lines = QString::fromUtf8(tool.readAllStandardOutput()).split(QLatin1Char('\n'));
        // Each line has four tab-separated fields: sheet, cell, kind and value. Tabs, backslashes,
        // line feeds and carriage returns inside the text appear as the escapes \t, \\, \n and \r,
        // so a cell never spans two lines. Formula cells show their cached result, and E5's is
        // empty.
        const QStringList expected = {
            u"TABLICA\tA1\ttext\tред\\tтаб\\\\наклонена\\nнов ред\\rвръщане"_qs,
            u"TABLICA\tA2\ttext\tМаси"_qs,
            u"TABLICA\tB2\ttext\tÜnïcödé Latin-1"_qs,
            u"TABLICA\tA3\ttext\t"_qs + QStringLiteral("Дълга редица ").repeated(500),
            u"TABLICA\tB3\tnumber\t255"_qs,
            u"TABLICA\tC3\tnumber\t10.5"_qs,
            u"TABLICA\tD3\tnumber\t0.1"_qs,
            u"TABLICA\tE3\tnumber\t-3.25"_qs,
            u"TABLICA\tF3\tnumber\t16777215"_qs,
            u"TABLICA\tG3\tnumber\t1234567890123"_qs,
            u"TABLICA\tA4\tlogical\tTRUE"_qs,
            u"TABLICA\tB4\tlogical\tFALSE"_qs,
            u"TABLICA\tA5\tformula\t510"_qs,
            u"TABLICA\tB5\tformula\tМаси-x"_qs,
            u"TABLICA\tC5\tformula\tTRUE"_qs,
            u"TABLICA\tD5\tformula\t#DIV/0!"_qs,
            u"TABLICA\tE5\tformula\t"_qs,
            u"TABLICA\tA6\ttext\t"_qs + QStringLiteral("абвгдежзий").repeated(2000),
            u"SABIRANE\tA1\ttext\tНастройки на сайта"_qs,
            u"SABIRANE\tA8\ttext\tindex"_qs,
            u"SABIRANE\tA23\tnumber\t16777215"_qs,
            u"TABLICA1\tA2\ttext\tРеклами"_qs,
            u"TABLICA1\tA3\ttext\tОбява"_qs,
            u"SABIRANE1\tA8\ttext\treklama"_qs,
            QString(), // the last line ends with a line feed
        };
        QCOMPARE(lines, expected);
    }

    void libraryMessagesStayOutOfTheUsersWay_data()
    {
        // Negative values count from the whole file's size instead of giving a byte count.
        QTest::addColumn<int>("keep"); // bytes of the fixture kept; the rest is cut off
        QTest::newRow("4 KiB") << 4096;
        // -2 stands for half the file; any other negative value cuts that many bytes from the end.
        QTest::newRow("half") << -2;
        QTest::newRow("all but 512 bytes") << -512;
    }
    void libraryMessagesStayOutOfTheUsersWay()
    {
        // libgsf complains through GLib's log about a cut-off file before it fails; the
        // user sees our message alone.
        QFETCH(int, keep);
        QFile fixture(QStringLiteral(VELTOR_TEST_DATA "/catalogue.xls"));
        QVERIFY(fixture.open(QIODevice::ReadOnly));
        const QByteArray whole = fixture.readAll();
        // For a 20480-byte fixture, -2 keeps 10240 bytes and -512 keeps 19968.
        const qsizetype size = keep == -2 ? whole.size() / 2 : keep < 0 ? whole.size() + keep : keep;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("cut.xls"));
        QFile cut(path);
        QVERIFY(cut.open(QIODevice::WriteOnly));
        cut.write(whole.left(size));
        cut.close();
        QProcess tool;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Removing QT_LOGGING_RULES keeps the caller's environment from turning the library's
        // messages on in this first run.
        env.remove(QStringLiteral("QT_LOGGING_RULES"));
        tool.setProcessEnvironment(env);
        tool.start(QStringLiteral(VELTOR_CELLS_BIN), {QStringLiteral("dump"), path});
        QVERIFY(tool.waitForFinished(60000));
        // The tool exits with 1 when it cannot open the workbook.
        QCOMPARE(tool.exitCode(), 1);
        const QString errors = QString::fromUtf8(tool.readAllStandardError());
        QVERIFY2(errors.startsWith(QStringLiteral("Работната книга „cut.xls“ не може да бъде отворена. Файлът е повреден")),
                 qPrintable(errors));
        // A single line feed means the tool's own message is the only line written to standard
        // error.
        QCOMPARE(errors.count(u'\n'), 1);

        // A debug run still gets them.
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("veltor.libgsf.debug=true"));
        // Reuses the same path and process object; this time standard error must mention libgsf.
        tool.setProcessEnvironment(env);
        tool.start(QStringLiteral(VELTOR_CELLS_BIN), {QStringLiteral("dump"), path});
        QVERIFY(tool.waitForFinished(60000));
        QVERIFY(QString::fromUtf8(tool.readAllStandardError()).contains(QStringLiteral("libgsf")));
    }

    void refusesADamagedFile()
    {
        QProcess tool;
        // The test binary itself is the input, a file that is not a workbook; nothing may reach
        // standard output.
        tool.start(QStringLiteral(VELTOR_CELLS_BIN), {QStringLiteral("dump"), QStringLiteral(VELTOR_CELLS_BIN)});
        QVERIFY(tool.waitForFinished(60000));
        QCOMPARE(tool.exitCode(), 1);
        QCOMPARE(tool.readAllStandardOutput(), QByteArray());
        QVERIFY(QString::fromUtf8(tool.readAllStandardError()).contains(u"не е работна книга на Excel 97–2003"_qs));
    }
};

QTEST_GUILESS_MAIN(TestCellsDump)
#include "test_cellsdump.moc"
