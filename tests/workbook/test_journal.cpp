// The edit journal on disk: replaying it on the saved workbook gives the cells just before
// the crash, whatever byte the crash cut the file at; the pictures of an action the crash
// cut short are put back; a declined journal puts the saved pictures back and is kept.
#include "workbook/editjournal.h"
#include "workbook/error.h"
#include "workbook/journalfile.h"
#include "workbook/picturefolder.h"
#include "workbook/workbook.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <QtTest>

using namespace veltor;

namespace {

QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void write(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QMap<QString, QByteArray> files(const QString &folder)
{
    QMap<QString, QByteArray> all;
    for (const QString &name : QDir(folder).entryList(QDir::Files))
        all.insert(name, bytesOf(folder + QLatin1Char('/') + name));
    return all;
}

QStringList cells(const Workbook &wb)
{
    QStringList all;
    for (int i = 0; i < wb.sheetCount(); ++i)
        wb.sheetAt(i).forEachCell([&](int r, int c, const Cell &cell) {
            if (cell.value.type() != Value::Type::Empty)
                all << QStringLiteral("%1!%2,%3=%4:%5").arg(wb.sheetAt(i).name()).arg(r).arg(c)
                           .arg(int(cell.value.type())).arg(cell.value.toText());
        });
    return all;
}

// A saved workbook and a picture folder, then four actions recorded in the journal; the
// state after each action (cells and files), and the journal's size after each.
struct Session {
    QTemporaryDir dir;
    QString workbookPath, pictures, journal;
    QList<QStringList> cellsAfter;
    QList<QMap<QString, QByteArray>> filesAfter;
    QList<qint64> journalSizeAfter;

    void run()
    {
        workbookPath = dir.filePath(QStringLiteral("Baza.xls"));
        pictures = dir.filePath(QStringLiteral("Kartini"));
        journal = EditJournal::journalPath(workbookPath);
        QDir().mkpath(pictures);
        write(pictures + QStringLiteral("/3_2.JPG"), "first picture");
        write(pictures + QStringLiteral("/4_2.JPG"), "second picture");
        write(dir.filePath(QStringLiteral("new.jpg")), "chosen picture");
        {
            auto wb = Workbook::createNew({QStringLiteral("TABLICA"), QStringLiteral("SABIRANE")});
            wb->setPath(workbookPath);
            wb->sheet(QStringLiteral("TABLICA")).setValue(3, 1, Value(QStringLiteral("Стол")));
            wb->sheet(QStringLiteral("TABLICA")).setValue(4, 1, Value(QStringLiteral("Маса")));
            wb->save();
        }
        auto wb = Workbook::open(workbookPath);
        PictureFolder folder(pictures);
        auto journalShare = wb->editJournal();
        EditJournal &j = *journalShare;
        j.attach();
        folder.setJournal(&j);
        Sheet &cat = wb->sheet(QStringLiteral("TABLICA"));
        Sheet &set = wb->sheet(QStringLiteral("SABIRANE"));
        const auto record = [&] {
            j.sync();
            cellsAfter << cells(*wb);
            filesAfter << files(pictures);
            journalSizeAfter << QFileInfo(journal).size();
        };
        record(); // as saved
        j.beginAction(QStringLiteral("FormP"), QStringLiteral("TextZaglavie"));
        set.setValue(2, 1, Value(QStringLiteral("Заглавие")));
        set.setValue(13, 1, Value(QStringLiteral("Заглавие")));
        j.endAction();
        record();
        j.beginAction(QStringLiteral("FormP"));
        folder.copyInto(dir.filePath(QStringLiteral("new.jpg")), QStringLiteral("3_2.JPG")); // overwrites
        folder.copyInto(dir.filePath(QStringLiteral("new.jpg")), QStringLiteral("3_3.JPG")); // a new file
        set.setValue(18, 3, Value(10.5));
        j.endAction();
        record();
        j.beginAction(QStringLiteral("FormP"));
        // The first object deleted: the second moves up with its picture.
        cat.setValue(3, 1, Value(QStringLiteral("Маса")));
        cat.clearContents(4, 1, 4, 6);
        folder.remove(QStringLiteral("3_2.JPG"));
        folder.remove(QStringLiteral("3_3.JPG"));
        folder.rename(QStringLiteral("4_2.JPG"), QStringLiteral("3_2.JPG"));
        j.endAction();
        record();
        j.beginAction(QStringLiteral("FormP"));
        set.setValue(22, 1, Value::logical(true));
        j.endAction();
        record();
        // The crash: nothing saved, nothing closed.
    }
};

// A saved workbook whose journal records, and its picture folder (made empty) with the
// folder's failures gathered instead of thrown.
struct Journaled {
    QTemporaryDir dir;
    QString pictures = dir.filePath(QStringLiteral("Kartini"));
    std::unique_ptr<Workbook> wb;
    std::shared_ptr<EditJournal> journal;
    std::unique_ptr<PictureFolder> folder;
    QStringList reported;

    Journaled()
    {
        QDir().mkpath(pictures);
        wb = Workbook::createNew({QStringLiteral("TABLICA")});
        wb->setPath(dir.filePath(QStringLiteral("Baza.xls")));
        wb->save();
        journal = wb->editJournal();
        journal->attach();
        folder = std::make_unique<PictureFolder>(pictures);
        folder->setJournal(journal.get());
        folder->setFailureReport([this](const QString &d) { reported << d; });
    }
    ~Journaled()
    {
        folder->setJournal(nullptr);
        journal->detach(false);
    }
};

} // namespace

class TestJournal : public QObject {
    Q_OBJECT

private slots:
    // The journal cut at many points: every action whose end record is whole comes back;
    // pictures of a cut action are as before that action.
    void replayAfterCut_data()
    {
        QTest::addColumn<int>("completeActions");
        QTest::addColumn<int>("cutBack"); // bytes missing from the end of the journal
        for (int actions = 0; actions <= 4; ++actions)
            QTest::newRow(qPrintable(QStringLiteral("after %1 actions, whole").arg(actions))) << actions << 0;
        for (int actions = 0; actions < 4; ++actions)
            for (int cut : {1, 9, 40})
                QTest::newRow(qPrintable(QStringLiteral("in action %1, %2 bytes short").arg(actions + 1).arg(cut)))
                    << actions << cut;
    }
    void replayAfterCut()
    {
        QFETCH(int, completeActions);
        QFETCH(int, cutBack);
        Session s;
        s.run();
        // The file as it stood when the crash came: up to the end of action n + 1, less the
        // bytes the crash kept from reaching the disk.
        const QByteArray whole = bytesOf(s.journal);
        const qint64 end = cutBack == 0 ? s.journalSizeAfter[completeActions] : s.journalSizeAfter[completeActions + 1] - cutBack;
        QVERIFY(end > s.journalSizeAfter[completeActions] || cutBack == 0);
        write(s.journal, whole.left(end));
        if (cutBack > 0) {
            // The pictures stand as the cut action left them.
            QDir(s.pictures).removeRecursively();
            QDir().mkpath(s.pictures);
            for (auto it = s.filesAfter[completeActions + 1].begin(); it != s.filesAfter[completeActions + 1].end(); ++it)
                write(s.pictures + QLatin1Char('/') + it.key(), it.value());
        }

        const journalfile::Contents journal = journalfile::read(s.journal);
        QVERIFY(journal.readable);
        QCOMPARE(int(journal.actions.size()), completeActions);
        auto wb = Workbook::open(s.workbookPath);
        QCOMPARE(journalfile::apply(journal, *wb, s.dir.path()), completeActions);
        QCOMPARE(cells(*wb), s.cellsAfter[completeActions]);
        if (cutBack == 0)
            QCOMPARE(files(s.pictures), s.filesAfter.last()); // the pictures were never touched
        else if (cutBack <= 9) // only the end record lost: every file step of the action is undone
            QCOMPARE(files(s.pictures), s.filesAfter[completeActions]);
    }

    // Declined: the pictures go back to what they were at the last save, the workbook is
    // not touched, and the journal is kept under another name.
    void declinePutsSavedPicturesBack()
    {
        Session s;
        s.run();
        const QByteArray saved = bytesOf(s.workbookPath);
        const journalfile::Contents journal = journalfile::read(s.journal);
        QCOMPARE(int(journal.actions.size()), 4);
        const QString kept = journalfile::decline(journal, s.workbookPath, s.dir.path());
        QCOMPARE(files(s.pictures), s.filesAfter.first());
        QCOMPARE(bytesOf(s.workbookPath), saved);
        QVERIFY(!QFile::exists(s.journal));
        QVERIFY(QFile::exists(kept));
        QCOMPARE(int(journalfile::read(kept).actions.size()), 4);
    }

    // A picture that cannot be moved back (here a folder took the name it goes back to) is
    // named in the failure, the other moves still happen, and the journal stays in place.
    void declineNamesPictureItCannotPutBack()
    {
        Session s;
        s.run();
        const QByteArray saved = bytesOf(s.workbookPath);
        QVERIFY(QDir().mkpath(s.pictures + QStringLiteral("/4_2.JPG/inside")));
        const journalfile::Contents journal = journalfile::read(s.journal);
        try {
            journalfile::decline(journal, s.workbookPath, s.dir.path());
            QFAIL("the blocked move was not reported");
        } catch (const WorkbookError &e) {
            QVERIFY2(e.description().contains(QStringLiteral("4_2.JPG")), qPrintable(e.description()));
        }
        QVERIFY(QFile::exists(s.journal));
        QCOMPARE(bytesOf(s.workbookPath), saved);
        // Every other picture is as saved; the one that could not go back waits aside.
        QMap<QString, QByteArray> expected = s.filesAfter.first();
        expected.remove(QStringLiteral("4_2.JPG"));
        QCOMPARE(files(s.pictures), expected);
        QVERIFY(files(EditJournal::asideFolder(s.dir.path())).values().contains("second picture"));
    }

    // A copy or rename whose last step fails leaves the folder as it was, although it had
    // already set the target's other spelling aside; undo and redo of the action around it
    // then neither lose nor resurrect anything.
    void failedOperationPutsTargetBack_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::newRow("copy") << "copy";
        QTest::newRow("rename") << "rename";
    }
    void failedOperationPutsTargetBack()
    {
        QFETCH(QString, operation);
        Journaled t;
        EditJournal &j = *t.journal;
        QDir().mkpath(t.pictures + QStringLiteral("/3_2.JPG/inside")); // the name is a folder's
        write(t.pictures + QStringLiteral("/3_2.jpg"), "lower");
        write(t.pictures + QStringLiteral("/4_2.JPG"), "source");
        const QString chosen = t.dir.filePath(QStringLiteral("new.jpg"));
        write(chosen, "new");
        const QMap<QString, QByteArray> before = files(t.pictures);
        const QString owner = QStringLiteral("FormP");
        j.beginAction(owner);
        if (operation == QLatin1String("copy"))
            QVERIFY(!t.folder->copyInto(chosen, QStringLiteral("3_2.JPG")));
        else
            QVERIFY(!t.folder->rename(QStringLiteral("4_2.JPG"), QStringLiteral("3_2.JPG")));
        QCOMPARE(t.reported.size(), 1);
        QCOMPARE(files(t.pictures), before);
        QVERIFY(t.folder->copyInto(chosen, QStringLiteral("5_2.JPG")));
        j.endAction();
        const QMap<QString, QByteArray> after = files(t.pictures);
        QVERIFY(j.undo(owner));
        QCOMPARE(files(t.pictures), before);
        QVERIFY(j.redo(owner));
        QCOMPARE(files(t.pictures), after);
        QCOMPARE(t.reported.size(), 1);
    }

    // Undo that cannot bring a picture back says so, naming it, and still undoes the rest.
    void undoReportsPictureItCannotBringBack()
    {
        Journaled t;
        EditJournal &j = *t.journal;
        write(t.pictures + QStringLiteral("/3_2.JPG"), "picture");
        const QString owner = QStringLiteral("FormP");
        j.beginAction(owner);
        t.wb->sheet(QStringLiteral("TABLICA")).setValue(3, 1, Value(QStringLiteral("Стол")));
        QVERIFY(t.folder->remove(QStringLiteral("3_2.JPG")));
        j.endAction();
        QVERIFY(QDir().mkpath(t.pictures + QStringLiteral("/3_2.JPG/inside"))); // the name is taken
        QVERIFY(j.undo(owner));
        QCOMPARE(t.reported.size(), 1);
        QVERIFY2(t.reported.first().contains(QStringLiteral("3_2.JPG"))
                     && t.reported.first().contains(QStringLiteral("не е върната")),
                 qPrintable(t.reported.first()));
        QVERIFY(t.wb->sheet(QStringLiteral("TABLICA")).text(3, 1).isEmpty());
    }

    // Keystrokes in one box: the first opens an undo step and is in the file as it ends;
    // those that join the open step reach the file within a second, while the step stays
    // open (the next key still joins it), and the step keeps each cell's value before it.
    void typingReachesTheFileWithinASecond()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Baza.xls"));
        {
            auto wb = Workbook::createNew({QStringLiteral("SABIRANE")});
            wb->setPath(path);
            wb->sheet(QStringLiteral("SABIRANE")).setValue(2, 1, Value(QStringLiteral("Стар")));
            wb->save();
        }
        auto wb = Workbook::open(path);
        auto share = wb->editJournal();
        EditJournal &j = *share;
        j.attach();
        Sheet &set = wb->sheet(QStringLiteral("SABIRANE"));
        const QString owner = QStringLiteral("FormP"), box = QStringLiteral("TextZaglavie");
        const QString typed = QStringLiteral("Нов сайт");
        const auto key = [&](int n) {
            j.beginAction(owner, box);
            set.setValue(2, 1, Value(typed.left(n)));
            set.setValue(13, 1, Value(typed.left(n))); // the handler's second copy of the title
            j.endAction();
        };
        const auto inFile = [&] {
            const journalfile::Contents c = journalfile::read(EditJournal::journalPath(path));
            QStringList titles;
            for (const auto &action : c.actions)
                for (const journalfile::Record &r : action)
                    if (r.place == QLatin1String("SABIRANE") && r.row == 2 && r.column == 1)
                        titles << r.value.toText();
            return titles;
        };

        key(1);
        QCOMPARE(inFile(), QStringList{typed.left(1)});
        QElapsedTimer clock;
        clock.start();
        for (int n = 2; n <= typed.size(); ++n)
            key(n);
        QTRY_COMPARE_WITH_TIMEOUT(inFile().value(inFile().size() - 1), typed, 1000);
        QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(inFile().size(), 2); // the joined keys went as one action, each cell once

        // The step is still open: one more key joins it, and one undo takes back the lot.
        j.beginAction(owner, box);
        set.setValue(2, 1, Value(typed + QLatin1Char('!')));
        j.endAction();
        QVERIFY(j.undo(owner));
        QCOMPARE(set.text(2, 1), QStringLiteral("Стар"));
        QCOMPARE(set.text(13, 1), QString());
        QVERIFY(!j.canUndo(owner));
        QVERIFY(j.redo(owner));
        QCOMPARE(set.text(2, 1), typed + QLatin1Char('!'));
        QCOMPARE(set.text(13, 1), typed);
        j.sync();
        QCOMPARE(inFile().last(), typed + QLatin1Char('!'));
        j.detach(false);
    }

    // A picture renamed, moved or copied onto a name that exists in another letter case:
    // undo brings back each file under the very name it had, redo the state after.
    void undoKeepsLetterCase_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::newRow("rename onto lower case") << "rename" << "3_2.JPG" << "4_2.JPG";
        QTest::newRow("rename given in lower case") << "rename" << "3_2.jpg" << "4_2.jpg";
        QTest::newRow("rename onto its own other case") << "rename" << "3_2.JPG" << "3_2.jpg";
        QTest::newRow("copy onto lower case") << "copy" << "3_2.JPG" << "4_2.JPG";
        QTest::newRow("remove in upper case") << "remove" << "4_2.JPG" << "";
    }
    void undoKeepsLetterCase()
    {
        QFETCH(QString, operation);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QTemporaryDir dir;
        const QString pictures = dir.filePath(QStringLiteral("Kartini"));
        QDir().mkpath(pictures);
        write(pictures + QStringLiteral("/3_2.JPG"), "upper");
        write(pictures + QStringLiteral("/4_2.jpg"), "lower");
        write(pictures + QStringLiteral("/5_2.Jpg"), "mixed");
        const QMap<QString, QByteArray> before = files(pictures);
        auto wb = Workbook::createNew({QStringLiteral("TABLICA")});
        wb->setPath(dir.filePath(QStringLiteral("Baza.xls")));
        wb->save();
        auto share = wb->editJournal();
        EditJournal &j = *share;
        j.attach();
        PictureFolder folder(pictures);
        folder.setJournal(&j);
        const QString owner = QStringLiteral("FormP");
        j.beginAction(owner);
        if (operation == QLatin1String("rename"))
            QVERIFY(folder.rename(from, to));
        else if (operation == QLatin1String("copy"))
            QVERIFY(folder.copyInto(pictures + QLatin1Char('/') + from, to));
        else
            QVERIFY(folder.remove(from));
        j.endAction();
        const QMap<QString, QByteArray> after = files(pictures);
        QVERIFY(after != before);
        QVERIFY(j.undo(owner));
        QCOMPARE(files(pictures), before);
        QVERIFY(j.redo(owner));
        QCOMPARE(files(pictures), after);
        QVERIFY(j.undo(owner));
        QCOMPARE(files(pictures), before);
        // The folder's own lookups agree with the disk after the journal's moves.
        for (auto it = before.begin(); it != before.end(); ++it)
            QCOMPARE(QFileInfo(folder.find(it.key().toUpper())).fileName(), it.key());
        folder.setJournal(nullptr);
        j.detach(false);
    }

    // Damage that is not a cut: a flipped byte in the middle ends the reading there.
    void flippedByteEndsReading()
    {
        Session s;
        s.run();
        QByteArray bytes = bytesOf(s.journal);
        const qint64 inSecond = (s.journalSizeAfter[1] + s.journalSizeAfter[2]) / 2;
        bytes[inSecond] = char(bytes[inSecond] ^ 0x20);
        write(s.journal, bytes);
        const journalfile::Contents journal = journalfile::read(s.journal);
        QVERIFY(journal.torn);
        QCOMPARE(int(journal.actions.size()), 1);
        write(s.journal, "not a journal at all");
        QVERIFY(!journalfile::read(s.journal).readable);
    }
};

QTEST_MAIN(TestJournal)
#include "test_journal.moc"
