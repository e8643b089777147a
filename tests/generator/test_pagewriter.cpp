/*
 * Tests the page-writing side: Windows-1251 encoding with numeric references for characters
 * outside the code page, the streaming PageEncoder that runs substitutions while it encodes, and
 * the saving of page files by name. Each data-driven slot pairs a _data method that fills rows
 * with a test method that fetches them. File tests run inside a QTemporaryDir and compare exact
 * file bytes and folder listings, so stray files or partial writes show up. Refused names and
 * failed writes must throw WorkbookError and leave an existing page as it was; the failure rows
 * use POSIX permissions and file-size limits and are skipped on other systems.
 */
#include "generator/finalmessage.h"
#include "generator/composition.h"
#include "generator/pageencoder.h"
#include "generator/pagewriter.h"
#include "variants/variant.h"
#include "workbook/error.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QtTest>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#endif

using namespace veltor;
// Registers Substitution with Qt's meta-type system so a data column can carry
// QList<Substitution>.
Q_DECLARE_METATYPE(veltor::Substitution)

namespace {

// Returns a marker instead of an empty array when the file cannot be opened, so a missing file
// never compares equal to empty content.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray("<missing>");
    return f.readAll();
}

// Hidden and system entries are included so that a leftover temporary file, which may be
// dot-named, still shows up; sorting by name keeps list comparisons independent of directory
// order.
QStringList folderEntries(const QString &path)
{
    return QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

class TestPageWriter : public QObject {
    Q_OBJECT
private slots:
    void encoding_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("Мебели") << QStringLiteral("Мебели") << QByteArray::fromHex("cce5e1e5ebe8");
        QTest::newRow("whole alphabet ends") << QStringLiteral("АЯаяЁёЎў") << QByteArray::fromHex("c0dfe0ffa8b8a1a2");
        QTest::newRow("punctuation of the upper half") << QStringLiteral("€№„“–…")
                                                       << QByteArray::fromHex("88b9849396" "85");
        // Plain ASCII, quotes and CR LF pass through byte for byte.
        QTest::newRow("ascii and CR LF unchanged") << QStringLiteral("<a href=\"x\">\r\n'") << QByteArray("<a href=\"x\">\r\n'");
        // Characters that the code page lacks become decimal numeric references, while the
        // Cyrillic letters around them stay single bytes.
        QTest::newRow("Bulgarian ѝ as a reference") << QStringLiteral("тя ѝ каза") << QByteArray("\xf2\xff &#1117; \xea\xe0\xe7\xe0");
        // A character outside the BMP becomes a single reference to its full code point, not one
        // reference per surrogate half.
        QTest::newRow("emoji is one reference") << QString::fromUtf8("a\xF0\x9F\x98\x80z") << QByteArray("a&#128512;z");
        QTest::newRow("Latin letter outside the code page") << QStringLiteral("café") << QByteArray("caf&#233;");
        // An unpaired surrogate is written as a reference to U+FFFD, the replacement character.
        QTest::newRow("lone surrogate") << (QStringLiteral("a") + QChar(0xD83D) + QStringLiteral("b"))
                                        << QByteArray("a&#65533;b");
    }
    void encoding()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QCOMPARE(encodeWindows1251(text), bytes);
    }

    // The encoder's bytes equal the text with each substitution run over it in order and
    // then encoded, however the text is cut into appends: also between the halves of a
    // surrogate pair, and in a text long enough to be processed in several chunks.
    void encoderMatchesTextSubstitutions_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<Substitution>>("substitutions");
        // The substitutions chain: the second pattern matches the output of the first, and the
        // fourth matches the output of the third, so the result depends on running them in list
        // order. Some replacements hold ѝ or an emoji, which encode as references.
        const QList<Substitution> server{{QStringLiteral("Kartini/"), QStringLiteral("kartini/")},
                                         {QStringLiteral("kartini/"), QStringLiteral("http://ѝ.bg/Kartini/")},
                                         {QStringLiteral("lightblue"), QStringLiteral(" background:# 😀")},
                                         {QStringLiteral("background:# "), QStringLiteral("background:#")}};
        QTest::newRow("server path, background")
            << QStringLiteral("<img src=\"Kartini/a.JPG\">ѝkartini/b\r\nbody{background:# lightblue}") << server;
        QTest::newRow("no match") << QStringLiteral("Мебели ѝ\r\n") << server;
        QTest::newRow("emoji beside every pattern")
            << QString::fromUtf8("\xF0\x9F\x98\x80Kartini/\xF0\x9F\x98\x80lightblue\xF0\x9F\x98\x80") << server;
        QTest::newRow("lone surrogates") << (QStringLiteral("a") + QChar(0xD83D) + QStringLiteral("Kartini/") + QChar(0xDE00))
                                         << server;
        // Forty thousand lines make the text far longer than any single append, so the encoder has
        // to work across many internal chunks.
        QString lines;
        for (int i = 0; i < 40000; ++i)
            lines += QStringLiteral("<a style=\"color: #008080\">Kartini/%1.JPG ѝ lightblue</a>\r\n").arg(i);
        QTest::newRow("many chunks") << lines
                                     << (QList<Substitution>{{QStringLiteral("color: #008080"), QStringLiteral("color: red")}}
                                         + server);
        // The same text with its line breaks removed, so no chunk can end at a line boundary.
        QTest::newRow("one long line") << QString(lines).remove(QLatin1Char('\n')).remove(QLatin1Char('\r')) << server;
    }
    void encoderMatchesTextSubstitutions()
    {
        QFETCH(QString, text);
        QFETCH(QList<Substitution>, substitutions);
        // The expected bytes come from plain QString replacement in list order, followed by one
        // encode of the whole result.
        QString replaced = text;
        for (const Substitution &s : substitutions)
            replaced.replace(s.from, s.to);
        const QByteArray expected = encodeWindows1251(replaced);
        // Piece sizes 1 and 3 cut between the halves of surrogate pairs and through patterns. 4099
        // gives large uneven pieces, and text.size() appends the whole text at once. A fresh
        // encoder is used for each size.
        for (const qsizetype piece : {qsizetype(1), qsizetype(3), qsizetype(4099), text.size()}) {
            if (piece == 1 && text.size() > 10000)
                continue; // one character at a time adds nothing over 3 on a long text
            PageEncoder encoder(substitutions);
            for (qsizetype at = 0; at < text.size(); at += piece)
                encoder.append(QStringView(text).sliced(at, std::min(piece, text.size() - at)));
            QCOMPARE(encoder.take(), expected);
        }
    }

    // Every substitution the page runs is one the encoder can run on bytes.
    void pageSubstitutionsAreSafeOnBytes()
    {
        for (const Variant *v : {&Variant::catalogue(), &Variant::advertising()}) {
            // The arguments mix ѝ with the characters of a numeric reference, so the check also
            // covers whatever pageSubstitutions builds from such input.
            QList<Substitution> all = pageSubstitutions(*v, QStringLiteral("http://ѝ/&;"), QStringLiteral("&#1;"));
            all.append(linkColour(QStringLiteral("ѝ;&")));
            for (const Substitution &s : all)
                QVERIFY2(PageEncoder::isSafePattern(s.from), qPrintable(s.from));
        }
        // isSafePattern rejects a numeric reference, a fragment beginning with '#', a character
        // outside the code page and a CR LF sequence.
        QVERIFY(!PageEncoder::isSafePattern(QStringLiteral("&#1117;")));
        QVERIFY(!PageEncoder::isSafePattern(QStringLiteral("#123")));
        QVERIFY(!PageEncoder::isSafePattern(QStringLiteral("ѝa")));
        QVERIFY(!PageEncoder::isSafePattern(QStringLiteral("a\r\nb")));
    }

    // A page file that already holds the bytes is not written again.
    void samePageIsLeftAsItIs()
    {
        QTemporaryDir dir;
        const QByteArray bytes = encodeWindows1251(QStringLiteral("<p>Мебели</p>\r\n"));
        bool unchanged = true;
        const QString path = writePageBytes(dir.path(), QStringLiteral("index"), bytes, &unchanged);
        // unchanged starts as true, so this asserts that writePageBytes sets it to false when the
        // file did not exist yet.
        QVERIFY(!unchanged);
        // The modification time is moved back so that any rewrite of the file would show up as a
        // changed time.
        const QDateTime old(QDate(2020, 1, 2), QTime(3, 4, 5), Qt::UTC);
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(old, QFileDevice::FileModificationTime));
        }
        // Writing the same bytes again must report unchanged and leave the old modification time
        // in place.
        writePageBytes(dir.path(), QStringLiteral("index"), bytes, &unchanged);
        QVERIFY(unchanged);
        QCOMPARE(QFileInfo(path).lastModified().toUTC(), old);
        const QByteArray other = encodeWindows1251(QStringLiteral("<p>Столове</p>\r\n"));
        writePageBytes(dir.path(), QStringLiteral("index"), other, &unchanged);
        QVERIFY(!unchanged);
        QCOMPARE(fileBytes(path), other);
    }

    // Our table checked against the system's converter where one is available.
    void tableAgreesWithSystemConverter()
    {
        // Whether a named Windows-1251 converter exists depends on how Qt was built.
        QStringDecoder decoder("windows-1251");
        if (!decoder.isValid())
            QSKIP("this Qt has no Windows-1251 converter to compare with");
        int compared = 0;
        for (int b = 0x80; b <= 0xFF; ++b) {
            const QByteArray one(1, char(b));
            // A new decoder for each byte keeps an error from one byte from carrying over to the
            // next.
            QStringDecoder d("windows-1251");
            const QString ch = d.decode(one);
            // Bytes that the converter does not map to exactly one non-ASCII character are
            // skipped, and so are any that leave it in an error state.
            if (ch.size() != 1 || ch.at(0) == QChar(0xFFFD) || ch.at(0).unicode() < 0x80 || d.hasError())
                continue;
            QCOMPARE(encodeWindows1251(ch).toHex(), one.toHex());
            ++compared;
        }
        // All 128 bytes from 0x80 to 0xFF must have been compared, so the test also fails if any
        // byte was skipped.
        QCOMPARE(compared, 128);
    }

    void writesPageWithoutBom()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = writePage(dir.path(), QStringLiteral("index"), QStringLiteral("<html>Мебели\r\n</html>"));
        QCOMPARE(path, dir.filePath(QStringLiteral("index.html")));
        // The file starts directly with the page bytes, with no byte order mark.
        QCOMPARE(fileBytes(path), QByteArray("<html>\xcc\xe5\xe1\xe5\xeb\xe8\r\n</html>"));
        // A second run overwrites.
        writePage(dir.path(), QStringLiteral("index"), QStringLiteral("ново"));
        QCOMPARE(fileBytes(path), QByteArray("\xed\xee\xe2\xee"));
        // After the overwrite only the page remains, so no temporary or backup file may be left
        // beside it.
        QCOMPARE(folderEntries(dir.path()), QStringList{QStringLiteral("index.html")});
    }

    void acceptedNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("Cyrillic") << QStringLiteral("магазин");
        QTest::newRow("spaces kept as typed") << QStringLiteral(" my shop ");
        QTest::newRow("dots inside") << QStringLiteral("shop.v2");
        QTest::newRow("device name only as a part") << QStringLiteral("console");
        // 195 bytes plus the five of ".html" reach exactly 200 bytes. One more character is
        // refused in refusedNames.
        QTest::newRow("195 ascii bytes plus .html") << QString(195, QLatin1Char('a'));
    }
    void acceptedNames()
    {
        QFETCH(QString, name);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        writePage(dir.path(), name, QStringLiteral("x"));
        QCOMPARE(fileBytes(dir.filePath(name + QStringLiteral(".html"))), QByteArray("x"));
    }

    void htmlEndingIsNotDoubled_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("file");
        QTest::newRow("plain") << QStringLiteral("index") << QStringLiteral("index.html");
        QTest::newRow("with .html") << QStringLiteral("index.html") << QStringLiteral("index.html");
        QTest::newRow("any case") << QStringLiteral("Shop.HTML") << QStringLiteral("Shop.HTML");
        // Only the exact ending ".html" is kept, in any letter case. ".htm" and a bare "html"
        // still get ".html" appended.
        QTest::newRow(".htm is no .html") << QStringLiteral("index.htm") << QStringLiteral("index.htm.html");
        QTest::newRow("only the ending") << QStringLiteral("html") << QStringLiteral("html.html");
    }
    void htmlEndingIsNotDoubled()
    {
        QFETCH(QString, name);
        QFETCH(QString, file);
        QTemporaryDir dir;
        // The returned path, the only folder entry and the final message must all name the same
        // file.
        QCOMPARE(writePage(dir.path(), name, QStringLiteral("x")), dir.filePath(file));
        QCOMPARE(folderEntries(dir.path()), QStringList{file});
        // The final message ends with the file name inside doubled single quotes, followed by a
        // full stop.
        QVERIFY(finalMessageText(Variant::catalogue(), name).endsWith(QStringLiteral("''") + file + QStringLiteral("''.")));
    }

    void refusedNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("reason"); // a word the message must contain
        QTest::newRow("empty") << QString() << QStringLiteral("празно");
        QTest::newRow("only spaces") << QStringLiteral("   ") << QStringLiteral("празно");
        QTest::newRow("slash") << QStringLiteral("sub/index") << QStringLiteral("папки");
        QTest::newRow("backslash") << QStringLiteral("sub\\index") << QStringLiteral("папки");
        QTest::newRow("parent folder") << QStringLiteral("../index") << QStringLiteral("папки");
        QTest::newRow("two dots") << QStringLiteral("..") << QStringLiteral("..");
        QTest::newRow("absolute path") << QStringLiteral("/tmp/index") << QStringLiteral("папки");
        QTest::newRow("line break") << QStringLiteral("in\ndex") << QStringLiteral("управляващ");
        QTest::newRow("tab") << QStringLiteral("in\tdex") << QStringLiteral("управляващ");
        QTest::newRow("colon") << QStringLiteral("c:index") << QStringLiteral("„:“");
        QTest::newRow("question mark") << QStringLiteral("index?") << QStringLiteral("„?“");
        QTest::newRow("asterisk") << QStringLiteral("*") << QStringLiteral("„*“");
        QTest::newRow("quote") << QStringLiteral("a\"b") << QStringLiteral("позволен");
        QTest::newRow("less than") << QStringLiteral("a<b") << QStringLiteral("позволен");
        QTest::newRow("bar") << QStringLiteral("a|b") << QStringLiteral("позволен");
        QTest::newRow("device CON") << QStringLiteral("CON") << QStringLiteral("устройство");
        QTest::newRow("device nul, lower case") << QStringLiteral("nul") << QStringLiteral("устройство");
        QTest::newRow("device before a dot") << QStringLiteral("com1.page") << QStringLiteral("устройство");
        QTest::newRow("196 ascii bytes plus .html") << QString(196, QLatin1Char('a')) << QStringLiteral("200 байта");
        // Each of these letters takes two bytes in UTF-8, so 101 letters make 202 bytes and go
        // over the 200-byte limit even before the ending is added.
        QTest::newRow("101 Cyrillic letters are 202 bytes") << QString(101, QChar(0x0416)) << QStringLiteral("200 байта");
        QTest::newRow("lone surrogate") << QString(QChar(0xDC00)) << QStringLiteral("непълен");
    }
    void refusedNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, reason);
        // The site lives one level down so that a name escaping upward, such as "../index", would
        // show up in the parent's listing.
        QTemporaryDir parent;
        QVERIFY(parent.isValid());
        const QString site = parent.filePath(QStringLiteral("site"));
        // The sub folder exists so that "sub/index" would succeed if it were not refused; it must
        // stay empty.
        QVERIFY(QDir().mkpath(site + QStringLiteral("/sub")));
        // An existing page must keep its "old" content when a name is refused.
        writePage(site, QStringLiteral("index"), QStringLiteral("old"));
        const QStringList before = folderEntries(site);
        const QStringList parentBefore = folderEntries(parent.path());

        // pageNameProblem reports the problem on its own, without attempting a write.
        QVERIFY(!pageNameProblem(name).isEmpty());
        try {
            writePage(site, name, QStringLiteral("new"));
            QFAIL("the name was accepted");
        } catch (const WorkbookError &e) {
            QVERIFY2(e.description().contains(reason), qPrintable(e.description()));
            // Every refusal message starts with the same sentence, and the reason follows it.
            QVERIFY(e.description().startsWith(QStringLiteral("Страницата не е записана.")));
        }
        QCOMPARE(folderEntries(site), before);
        QCOMPARE(folderEntries(site + QStringLiteral("/sub")), QStringList());
        QCOMPARE(folderEntries(parent.path()), parentBefore);
        QCOMPARE(fileBytes(site + QStringLiteral("/index.html")), QByteArray("old"));
    }

    void failedWriteKeepsOldPage_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("read-only folder") << QStringLiteral("read-only");
        QTest::newRow("the disk takes only part of the page") << QStringLiteral("size limit");
    }
    void failedWriteKeepsOldPage()
    {
#ifndef Q_OS_UNIX
        QSKIP("needs POSIX permissions and resource limits");
#else
        QFETCH(QString, how);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        writePage(dir.path(), QStringLiteral("index"), QStringLiteral("old page"));
        // 65536 characters, far beyond the 4096-byte file-size limit that the size-limit row sets.
        const QString big = QString(64 * 1024, QChar(0x0416));

        const QFile::Permissions permissions = QFile::permissions(dir.path());
        rlimit oldLimit{};
        // The current limit is saved so that it can be restored after the test.
        getrlimit(RLIMIT_FSIZE, &oldLimit);
        // The guard restores permissions and the limit even when a QVERIFY, QFAIL or QSKIP returns
        // early from the slot.
        auto restore = qScopeGuard([&] {
            QFile::setPermissions(dir.path(), permissions);
            setrlimit(RLIMIT_FSIZE, &oldLimit);
        });
        if (how == QStringLiteral("read-only")) {
            // Owner read and execute without write, so no file can be created or replaced in the
            // folder.
            QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
            QFile probe(dir.filePath(QStringLiteral("probe")));
            // A successful probe means this user bypasses permission checks, so the read-only row
            // cannot fail the write.
            if (probe.open(QIODevice::WriteOnly)) {
                probe.remove();
                QSKIP("this user writes into read-only folders (root); the size-limit row covers the failure");
            }
        } else {
            // By default, going past RLIMIT_FSIZE sends SIGXFSZ, which ends the process. With the
            // signal ignored, the write call fails instead.
            std::signal(SIGXFSZ, SIG_IGN);
            rlimit small = oldLimit;
            // Only the soft limit is lowered, so the hard limit still allows raising it back.
            small.rlim_cur = 4096;
            QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        }
        try {
            writePage(dir.path(), QStringLiteral("index"), big);
            QFAIL("the failed write was reported as success");
        } catch (const WorkbookError &e) {
            QVERIFY2(e.description().startsWith(QStringLiteral("Страницата не е записана")), qPrintable(e.description()));
        }
        // Limits and permissions are restored by hand before the final checks, so those checks run
        // under normal conditions; the guard is dismissed because its work is already done.
        restore.dismiss();
        QFile::setPermissions(dir.path(), permissions);
        setrlimit(RLIMIT_FSIZE, &oldLimit);
        // The failed write must leave the old page whole and no partial or temporary file beside
        // it.
        QCOMPARE(fileBytes(dir.filePath(QStringLiteral("index.html"))), QByteArray("old page"));
        QCOMPARE(folderEntries(dir.path()), QStringList{QStringLiteral("index.html")});
#endif
    }
};

// Runs the test class without creating a GUI application object.
QTEST_GUILESS_MAIN(TestPageWriter)
#include "test_pagewriter.moc"
