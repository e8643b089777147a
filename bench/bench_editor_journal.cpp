// The edit journal on a full catalogue (42 types x 998 objects; the type deleted below has
// pictures in slots 1 and 2):
// - one keystroke in the object name box with the journal recording, against the same
//   keystroke with the journal detached (rounds alternate, medians compared); and, apart,
//   the write of a round's keystrokes to the file, which typing pays once per WriteDelay;
// - deleting a full type with its pictures, then undoing that, in the same run; wall time
//   and the processor time the program spent.

#include "editor/editorwindow.h"
#include "editorbench.h"
#include "platform/scripteddialogs.h"
#include "workbook/application.h"
#include "workbook/catalogue.h"
#include "workbook/editjournal.h"
#include "workbook/workbook.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <ctime>

using namespace veltor;

namespace {

constexpr int Types = 42;
constexpr int ObjectsPerType = 998;
constexpr int DeletedType = 5; // list position 6, block at column 31

double ms(const QElapsedTimer &t) { return double(t.nsecsElapsed()) / 1e6; }

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir site;
    const Variant &variant = Variant::catalogue();
    const QString folder = site.filePath(variant.pictureFolder);
    QDir().mkpath(folder);
    const int deletedColumn = catalogue::blockColumn(DeletedType);
    for (int i = 0; i < ObjectsPerType; ++i)
        for (int slot : {1, 2}) {
            QFile f(folder + QStringLiteral("/%1_%2.JPG").arg(catalogue::objectRow(i)).arg(deletedColumn + slot));
            if (f.open(QIODevice::WriteOnly))
                f.write(QByteArray(20000 + i, char('a' + slot)));
        }

    auto application = Application::create();
    auto made = Workbook::createNew({QStringLiteral("TABLICA"), QStringLiteral("SABIRANE"), QStringLiteral("TABLICA1"),
                                     QStringLiteral("SABIRANE1")});
    made->setPath(site.filePath(QStringLiteral("Baza.xls")));
    Workbook &wb = application->workbooks().add(std::move(made));
    Sheet &cat = wb.sheet(variant.catalogueSheet);
    bench::fillCatalogue(cat, Types, ObjectsPerType);
    QThread::sleep(4); // the picture folder trusts its index only for files older than that

    ScriptedDialogs dialogs;
    EditorWindow editor(variant, dialogs, site.path());
    editor.loadWithSize(QSize(1280, 800));
    editor.show();
    QApplication::processEvents();
    const std::shared_ptr<EditJournal> journal = wb.editJournal();

    // Keystrokes, with and without the journal, in alternating rounds.
    auto *types = editor.findChild<ListBox *>(QStringLiteral("ListTip"));
    auto *objects = editor.findChild<ListBox *>(QStringLiteral("ListObekt"));
    auto *nameBox = editor.findChild<QLineEdit *>(QStringLiteral("TextObekt"));
    types->setListIndex(20);
    objects->setListIndex(497);
    nameBox->setFocus();
    constexpr int Rounds = 41, PerRound = 100;
    std::vector<double> with, without, writes, cpuWith, cpuWithout, ratios;
    int typed = 0;
    for (int round = 0; round < Rounds; ++round) {
        // Either mode first, in turn; each types into the same short name.
        for (const bool recording : {round % 2 == 1, round % 2 == 0}) {
            journal->detach(false);
            nameBox->setText(QStringLiteral("Обект"));
            if (recording)
                journal->attach();
            QElapsedTimer timer;
            timer.start();
            const std::clock_t cpu = std::clock();
            for (int k = 0; k < PerRound; ++k, ++typed)
                QTest::sendKeyEvent(QTest::Click, nameBox, Qt::Key_unknown, QString(QChar(u'а' + k % 20)), Qt::NoModifier);
            (recording ? cpuWith : cpuWithout).push_back(double(std::clock() - cpu) * 1000 / CLOCKS_PER_SEC / PerRound);
            (recording ? with : without).push_back(ms(timer) / PerRound);
            if (recording) {
                timer.restart();
                journal->sync(); // what the write timer does: the open step's cells, synced
                writes.push_back(ms(timer));
            } else {
                journal->attach();
            }
        }
        ratios.push_back(with.back() / without.back());
    }
    const double keyWith = median(with), keyWithout = median(without);
    std::printf("one keystroke in TextObekt: %.3f ms with the journal, %.3f ms without (median of %d rounds of "
                "%d): %+.1f %%\n",
                keyWith, keyWithout, Rounds, PerRound, (keyWith / keyWithout - 1) * 100);
    std::printf("spread: with %.3f-%.3f ms, without %.3f-%.3f ms; writing a round's keystrokes to the file and "
                "syncing it: %.3f ms (median; written once per %d ms of typing, synced at most every 500 ms)\n",
                *std::min_element(with.begin(), with.end()), *std::max_element(with.begin(), with.end()),
                *std::min_element(without.begin(), without.end()), *std::max_element(without.begin(), without.end()),
                median(writes), EditJournal::WriteDelay);
    // The machine may be shared: the processor time spent, and each round against its neighbour.
    std::printf("processor time per keystroke: %.4f ms with the journal, %.4f ms without (medians): %+.1f %%; "
                "median of the rounds' own ratios %+.1f %%; fastest rounds %+.1f %%\n",
                median(cpuWith), median(cpuWithout), (median(cpuWith) / median(cpuWithout) - 1) * 100,
                (median(ratios) - 1) * 100,
                (*std::min_element(with.begin(), with.end()) / *std::min_element(without.begin(), without.end()) - 1) * 100);

    // Deleting the full type with its pictures, then undoing it.
    types->setListIndex(DeletedType);
    dialogs.answerMessage(MessageAnswer::Ok);
    auto *remove = editor.findChild<QPushButton *>(QStringLiteral("IZTRIITIP"));
    QElapsedTimer timer;
    timer.start();
    std::clock_t cpu = std::clock();
    QTest::mouseClick(remove, Qt::LeftButton);
    const double deletion = ms(timer);
    const double deletionCpu = double(std::clock() - cpu) * 1000 / CLOCKS_PER_SEC;
    const int left = int(QDir(folder).entryList(QDir::Files).size());
    auto *undo = editor.findChild<QPushButton *>(QStringLiteral("Otmeni"));
    timer.restart();
    cpu = std::clock();
    QTest::mouseClick(undo, Qt::LeftButton);
    const double undoing = ms(timer);
    const double undoingCpu = double(std::clock() - cpu) * 1000 / CLOCKS_PER_SEC;
    const int back = int(QDir(folder).entryList(QDir::Files).size());
    if (cat.text(catalogue::objectRow(ObjectsPerType - 1), deletedColumn).isEmpty() || back != 2 * ObjectsPerType) {
        std::printf("the undo did not bring the type back (%d files)\n", back);
        return 1;
    }
    std::printf("deleting a type of %d objects with %d pictures: %.1f ms; undoing it: %.1f ms (ratio %.2f); "
                "files in the folder after deleting %d, after undoing %d\n",
                ObjectsPerType, 2 * ObjectsPerType, deletion, undoing, undoing / deletion, left, back);
    // On a shared machine the time waited for the processor and the disk swamps the work.
    std::printf("processor time: deleting %.1f ms, undoing %.1f ms (ratio %.2f)\n", deletionCpu, undoingCpu,
                undoingCpu / deletionCpu);
    return 0;
}
