// Files the reader must refuse: each gives a clear error through Workbook::open, and the
// file is left exactly as it was.
#include "biffbuilder.h"

#include "workbook/error.h"
#include "workbook/workbook.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

using namespace veltor;
using biff::Body;
using biff::fixture;
using biff::Record;

namespace {

// Builds a one-sheet book named TABLICA from the given globals and cells and packs it into a
// compound file; xfCount sets the size of the format table.
QByteArray book(const QList<Record> &globals, const QList<Record> &cells, int xfCount = 16)
{
    biff::BookSpec spec;
    spec.globals = globals;
    spec.xfCount = xfCount;
    spec.sheets = {{QStringLiteral("TABLICA"), cells}};
    return biff::workbookFile(spec);
}

QByteArray flipped(QByteArray bytes, qsizetype at)
{
    // XOR with a nonzero constant always changes the byte, whatever it held.
    bytes[at] = char(bytes[at] ^ 0x5A);
    return bytes;
}

// The stream of a one-sheet book, changed by `edit`, put back into a compound file.
template<typename Edit>
QByteArray editedStream(Edit edit)
{
    biff::BookSpec spec;
    // Two NUMBER cells give the sheet substream a known tail: each NUMBER takes 4 + 14 bytes and
    // the EOF takes 4, and the edits below count on these sizes.
    spec.sheets = {{QStringLiteral("TABLICA"), {biff::number(0, 0, 1), biff::number(1, 0, 2)}}};
    QByteArray stream = biff::stream(spec);
    edit(stream);
    return biff::compoundFile({{"Workbook", stream}});
}

// The rows match these fragments with contains, so each fragment need only appear somewhere in the
// description.
const char *const Damaged = "Файлът е повреден";
const char *const NotAWorkbook = "не е работна книга на Excel 97–2003";
const char *const Password = "защитена с парола";
const char *const OldVersion = "стара версия на Excel";

} // namespace

class TestXlsDamage : public QObject {
    Q_OBJECT
private slots:
    void refused_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("message");
        const QByteArray good = fixture("catalogue.xls");
        const QString damaged = QString::fromUtf8(Damaged);

        QTest::newRow("empty file") << QByteArray() << QString::fromUtf8(NotAWorkbook);
        QTest::newRow("text file") << QByteArray("Име;Цена\r\nМаса;10\r\n") << QString::fromUtf8(NotAWorkbook);
        QByteArray noise(4096, '\0');
        // A fixed seed keeps the noise the same on every run; the 4096 bytes hold 1024 32-bit
        // words.
        QRandomGenerator(7).fillRange(reinterpret_cast<quint32 *>(noise.data()), noise.size() / 4);
        QTest::newRow("random bytes") << noise << QString::fromUtf8(NotAWorkbook);
        // A ZIP local-file header followed by filler; the message must name .xlsx.
        QTest::newRow("xlsx") << QByteArray("PK\x03\x04\x14\0\0\0", 8) + QByteArray(600, 'x') << QStringLiteral(".xlsx");
        QTest::newRow("signature flipped") << flipped(good, 3) << QString::fromUtf8(NotAWorkbook);
        // Offset 0x1E of the compound-file header holds the sector size shift, so the signature
        // still matches but the layout does not.
        QTest::newRow("sector size flipped") << flipped(good, 0x1E) << damaged;
        // Each cut keeps at least the 8-byte compound-file signature, so these files count as
        // damaged rather than foreign.
        for (qsizetype cut : {qsizetype(8), qsizetype(100), qsizetype(512), qsizetype(2048), good.size() / 2, good.size() - 512})
            QTest::addRow("truncated to %lld bytes", qint64(cut)) << good.left(cut) << damaged;
        // Found by the fuzzer: a directory whose entries point back at one another.
        QTest::newRow("fuzz: directory loop") << fixture("fuzz-directory-loop.xls") << QStringLiteral("липсва потокът „Workbook“");
        QTest::newRow("no Workbook stream") << biff::compoundFile({{"Other", QByteArray(100, 'a')}})
                                            << QStringLiteral("липсва потокът „Workbook“");
        // An EncryptionInfo and EncryptedPackage pair is reported as password protection, not as a
        // missing Workbook stream.
        QTest::newRow("encrypted package") << biff::compoundFile({{"EncryptionInfo", QByteArray(100, 'a')},
                                                                  {"EncryptedPackage", QByteArray(100, 'a')}})
                                           << QString::fromUtf8(Password);
        QTest::newRow("FILEPASS") << book({{0x002F, Body().u16(1).raw(QByteArray(52, 'k'))}}, {}) << QString::fromUtf8(Password);
        biff::BookSpec biff5;
        // Only the BOF's version field changes; the records are otherwise laid out as in BIFF8.
        biff5.version = 0x0500;
        biff5.sheets = {{QStringLiteral("A"), {}}};
        QTest::newRow("BIFF5 BOF") << biff::workbookFile(biff5) << QString::fromUtf8(OldVersion);
        // The version is the BOF's, whatever the stream is called.
        QTest::newRow("BIFF5 Book stream") << biff::compoundFile({{"Book", biff::stream(biff5)}}) << QString::fromUtf8(OldVersion);
        QTest::newRow("BIFF5 Workbook stream") << biff::compoundFile({{"Workbook", biff::stream(biff5)}})
                                               << QString::fromUtf8(OldVersion);
        // This BOF has another record type and a 6-byte body, shorter than the BIFF8 one.
        QTest::newRow("BIFF4 BOF") << biff::compoundFile({{"Workbook", biff::record(0x0409, Body().u16(0).u16(0x10).u16(0))}})
                                   << QString::fromUtf8(OldVersion);
        QTest::newRow("stream without BOF") << biff::compoundFile({{"Workbook", biff::record(0x0203, QByteArray(14, 0))}})
                                            << QStringLiteral("няма начало на лист");
        // Chopping 22 bytes removes the EOF (4) and the last NUMBER (4 + 14), so the sheet
        // substream ends without its EOF.
        QTest::newRow("sheet stream cut short") << editedStream([](QByteArray &s) { s.chop(4 + 14 + 4); })
                                                << QStringLiteral("листа „TABLICA“");
        // Six bytes take the EOF (4) and the last 2 bytes of the second NUMBER, so that record's
        // length runs past the end.
        QTest::newRow("record longer than the stream") << editedStream([](QByteArray &s) { s.chop(6); })
                                                       << QStringLiteral("излиза извън края на потока");
        QTest::newRow("BOUNDSHEET offset past the end") << editedStream([](QByteArray &s) {
            // Finds the BOUNDSHEET header by its little-endian type and skips the 4-byte header to
            // reach the offset field.
            const qsizetype at = s.indexOf(QByteArray("\x85\x00", 2)) + 4;
            qToLittleEndian<quint32>(quint32(s.size() + 100), s.data() + at);
        }) << QStringLiteral("след края на потока");
        QTest::newRow("two sheets on one substream") << editedStream([](QByteArray &s) {
            // A second BOUNDSHEET right before the globals' EOF, naming the same offset.
            const qsizetype at = s.indexOf(QByteArray("\x85\x00", 2));
            // The body size is read back from the header's length field.
            const quint16 size = qFromLittleEndian<quint16>(s.constData() + at + 2);
            QByteArray copy = s.mid(at, 4 + size);
            // Index 12 is the first name character, past the 4-byte header and 8 body bytes, so
            // the copy's name becomes XABLICA.
            copy[4 + 8] = 'X';
            // Inserted right after the original, the copy is the last record before the globals'
            // EOF.
            s.insert(at + 4 + size, copy);
            // The insertion moved the sheet's BOF by the copy's size, so both offsets are shifted
            // by that amount and point at the one substream.
            const quint32 offset = qFromLittleEndian<quint32>(s.constData() + at + 4) + quint32(copy.size());
            qToLittleEndian<quint32>(offset, s.data() + at + 4);
            qToLittleEndian<quint32>(offset, s.data() + at + 4 + size + 4);
        }) << QStringLiteral("заемат едни и същи данни");
        // The table declares 1000 strings but holds one.
        QTest::newRow("SST count that lies") << book({biff::sst(1000, Body().string16(QStringLiteral("a"), false))}, {})
                                             << QStringLiteral("обявява 1000 текста");
        // The header claims 40 characters, but only 3 follow.
        QTest::newRow("SST string longer than its data") << book({biff::sst(1, Body().u16(40).u8(0).latin1(QStringLiteral("abc")))}, {})
                                                         << QStringLiteral("свършват преди края на текста");
        // Four wide characters are declared but only two are given, and the next record is not a
        // CONTINUE that could carry the rest.
        QTest::newRow("SST string continued without a CONTINUE")
            << book({biff::sst(1, Body().u16(4).u8(1).utf16(QStringLiteral("аб"))), {0x0042, Body().u16(1200)}}, {})
            << QStringLiteral("свършват преди края на текста");
        // Option bit 0x08 adds a 16-bit run count; 500 runs are announced, yet none follow the
        // text.
        QTest::newRow("rich runs past the data")
            << book({biff::sst(1, Body().u16(1).u8(0x08).u16(500).latin1(QStringLiteral("a")))}, {})
            << QStringLiteral("свършват преди края на текста");
        // Indexes start at zero, so index 1 in a one-string table is one past the end.
        QTest::newRow("LABELSST index past the table")
            << book({biff::sst(1, Body().string16(QStringLiteral("a"), false))}, {biff::labelSst(0, 0, 1)})
            << QStringLiteral("сочи текст № 1, а таблицата на текстовете има 1");
        QTest::newRow("LABELSST without a table") << book({}, {biff::labelSst(0, 0, 0)}) << QStringLiteral("сочи текст № 0");
        // With the default 16 XF records, the valid format indexes are 0 to 15.
        QTest::newRow("format index past the formats") << book({}, {biff::number(0, 0, 1, 16)})
                                                       << QStringLiteral("сочи формат № 16, а книгата има 16");
        // Column index 256 is the 257th column, and the message counts from one.
        QTest::newRow("column 257") << book({}, {biff::number(0, 256, 1)}) << QStringLiteral("колона 257");
        QTest::newRow("MULRK past column 256")
            << book({}, {{0x00BD, Body().u16(0).u16(255).u16(15).u32(2).u16(15).u32(2).u16(256)}}) << QStringLiteral("колона 257");
        QTest::newRow("MULRK length and columns disagree")
            << book({}, {{0x00BD, Body().u16(0).u16(0).u16(15).u32(2).u16(15).u32(2).u16(5)}}) << QStringLiteral("не съвпада по дължина");
        // Only row and first column are present: 4 bytes of body.
        QTest::newRow("MULBLANK too short") << book({}, {{0x00BE, Body().u16(0).u16(0)}}) << QStringLiteral("е по-къс от нужното");
        // The body is 10 bytes, 4 short of the 14 a NUMBER needs, and the message names the record
        // type.
        QTest::newRow("NUMBER too short") << book({}, {{0x0203, Body().u16(0).u16(0).u16(15).u32(0)}})
                                          << QStringLiteral("запис 0x0203");
        // A short LABEL gives the characters it has; a short RSTRING has lost its runs as well.
        QTest::newRow("RSTRING text longer than the record")
            << book({}, {{0x00D6, Body().u16(0).u16(0).u16(15).u16(300).u8(0).latin1(QStringLiteral("abc"))}})
            << QStringLiteral("свършват преди края на текста");
        QTest::newRow("formula tokens longer than the record")
            << book({}, {{0x0006, Body().u16(0).u16(0).u16(15).f64(1).u16(0).u32(0).u16(50).u8(0x1E)}})
            << QStringLiteral("по-дълъг от записа");
        QTest::newRow("text result without STRING")
            << book({}, {{0x0006, Body().u16(0).u16(1).u16(15).u32(0).u16(0).u16(0xFFFF).u16(0).u32(0).u16(0)}, biff::number(1, 0, 1)})
            << QStringLiteral("текстовият резултат на формулата в клетка B1");
        // A SHRFMLA appears with no formula record before it.
        QTest::newRow("SHRFMLA without a formula") << book({}, {{0x04BC, QByteArray(10, 0)}}) << QStringLiteral("не следва формула");
        QTest::newRow("unknown result kind")
            << book({}, {{0x0006, Body().u16(0).u16(1).u16(15).u32(9).u16(0).u16(0xFFFF).u16(0).u32(0).u16(0)}})
            << QStringLiteral("непознат вид на резултата");
    }

    // Writes the row's bytes to a fresh directory and expects Workbook::open to throw
    // WorkbookError with the fixed prefix and the row's fragment. It then checks that the file is
    // byte-for-byte unchanged and still the only file there.
    void refused()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Baza.xls"));
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(file);
        out.close();
        try {
            Workbook::open(path);
            // Reached only if open returns instead of throwing.
            QFAIL("the damaged file was opened");
        } catch (const WorkbookError &e) {
            QVERIFY2(e.description().startsWith(QStringLiteral("Работната книга „Baza.xls“ не може да бъде отворена. ")),
                     qPrintable(e.description()));
            QVERIFY2(e.description().contains(message), qPrintable(e.description()));
        }
        QFile back(path);
        QVERIFY(back.open(QIODevice::ReadOnly));
        QCOMPARE(back.readAll(), file);
        // Nothing was written beside it either: no backup, no temporary file, the lock released.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("Baza.xls")});
    }
};

QTEST_GUILESS_MAIN(TestXlsDamage)
#include "test_xlsdamage.moc"
