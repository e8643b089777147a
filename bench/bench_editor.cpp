// The editor window on a full catalogue (42 types x 998 objects, pictures in slots 1 and 2):
// one keystroke in the object name box, and selecting every object of every type in turn,
// as the refresh walk before generation does. Selecting reads picture headers only; the
// number of pictures decoded is counted.
// References, measured in the same run: one object line composed directly (slot lookups
// and composition, no window) for the keystroke, and the shared refresh of every markup
// cell without a window for the walk.
// Last, the "СЪЗДАВА HTML" button on the full catalogue against the generation without a
// window of the same catalogue: their times, whether the pages are equal, and the longest
// stretch in which the window processed no event (a timer ticking every 20 ms measures it).

#include "appearance/pictureframe.h"
#include "editor/editorwindow.h"
#include "editorbench.h"
#include "generator/composition.h"
#include "generator/generate.h"
#include "generator/page.h"
#include "generator/refresh.h"
#include "platform/scripteddialogs.h"
#include "workbook/application.h"
#include "workbook/catalogue.h"
#include "workbook/picturefolder.h"
#include "workbook/workbook.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <cstdio>

using namespace veltor;

namespace {

constexpr int Types = 42;
constexpr int ObjectsPerType = 998;

double ms(const QElapsedTimer &t) { return double(t.nsecsElapsed()) / 1e6; }

QByteArray jpeg(const QSize &size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    return bytes;
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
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

    QElapsedTimer timer;
    timer.start();
    const QByteArray picture = jpeg(QSize(640, 480));
    for (int t = 0; t < Types; ++t)
        for (int i = 0; i < ObjectsPerType; ++i)
            for (int slot : {1, 2})
                writeFile(folder + QStringLiteral("/%1_%2.JPG").arg(catalogue::objectRow(i)).arg(catalogue::blockColumn(t) + slot),
                          picture);
    writeFile(folder + QStringLiteral("/P.jpg"), jpeg(QSize(40, 30)));
    writeFile(folder + QStringLiteral("/Osnova.JPG"), jpeg(QSize(800, 600)));
    std::printf("picture files made:        %9.1f ms (%d files)\n", ms(timer), Types * ObjectsPerType * 2);

    auto application = Application::create();
    auto made = Workbook::createNew({QStringLiteral("TABLICA"), QStringLiteral("SABIRANE"), QStringLiteral("TABLICA1"),
                                     QStringLiteral("SABIRANE1")});
    made->setPath(site.filePath(QStringLiteral("Baza.xls")));
    Workbook &wb = application->workbooks().add(std::move(made));
    Sheet &cat = wb.sheet(variant.catalogueSheet);
    bench::fillCatalogue(cat, Types, ObjectsPerType);
    // The picture folder trusts its index only for files older than a few seconds.
    QThread::sleep(4);

    ScriptedDialogs dialogs;
    EditorWindow editor(variant, dialogs, site.path());
    timer.restart();
    editor.loadWithSize(QSize(1024, 768));
    editor.show();
    QApplication::processEvents();
    std::printf("editor opened:             %9.1f ms\n", ms(timer));

    // Reference for one keystroke: the object's line composed without the window.
    PictureFolder pictures(folder);
    constexpr int Keystrokes = 200;
    const int row = 500, column = catalogue::blockColumn(20);
    pictures.exists(QStringLiteral("P.jpg")); // the first lookup indexes the folder, as the editor's did
    timer.restart();
    for (int k = 0; k < Keystrokes; ++k) {
        const auto has = [&](int slot) {
            return pictures.exists(PictureFolder::pictureName(row, column + slot) + QStringLiteral(".JPG"));
        };
        ObjectFields object{row, column, cat.text(row, column), cat.text(row, column + 2), cat.text(row, column + 3),
                            cat.text(row, column + 4), cat.text(row, column + 5)};
        cat.setValue(row, column + 1,
                     Value(objectLinkLine(variant, object, slotReferences(variant, row, column, has(2), has(3), has(4)))));
    }
    const double lineReference = ms(timer) / Keystrokes;

    auto *types = editor.findChild<ListBox *>(QStringLiteral("ListTip"));
    auto *objects = editor.findChild<ListBox *>(QStringLiteral("ListObekt"));
    auto *nameBox = editor.findChild<QLineEdit *>(QStringLiteral("TextObekt"));
    types->setListIndex(20);
    objects->setListIndex(row - catalogue::FirstObjectRow);
    nameBox->setFocus();
    timer.restart();
    for (int k = 0; k < Keystrokes; ++k)
        QTest::sendKeyEvent(QTest::Click, nameBox, Qt::Key_unknown, QString(QChar(u'а' + k % 20)), Qt::NoModifier);
    const double keystroke = ms(timer) / Keystrokes;
    if (cat.text(row, column).size() != QStringLiteral("Обект 498 от тип 21").size() + Keystrokes) {
        std::printf("the keystrokes did not reach the name cell\n");
        return 1;
    }
    std::printf("one keystroke in TextObekt: %8.3f ms  (line composed alone: %.3f ms, ratio %.1f)\n", keystroke,
                lineReference, keystroke / lineReference);

    // Selecting every object of every type in turn.
    const int decodesBefore = PictureFrame::decodeCount();
    timer.restart();
    int selected = 0;
    for (int t = 0; t < Types; ++t) {
        types->setListIndex(t);
        for (int i = 0; i < objects->count(); ++i, ++selected)
            objects->setListIndex(i);
    }
    const double walk = ms(timer);
    const int decodes = PictureFrame::decodeCount() - decodesBefore;
    QApplication::processEvents(); // the frame paints the last picture once
    const int decodesAfterPaint = PictureFrame::decodeCount() - decodesBefore;

    timer.restart();
    refreshMarkup(cat, variant, pictures, false);
    const double refresh = ms(timer);
    std::printf("selecting every object:    %9.1f ms for %d objects, %.3f ms each (shared refresh without "
                "window: %.1f ms, ratio %.1f)\n",
                walk, selected, walk / selected, refresh, walk / refresh);
    std::printf("pictures decoded while selecting: %d; after one paint: %d\n", decodes, decodesAfterPaint);

    // The generate button, from the first type, as a user presses it.
    types->setListIndex(0);
    const bench::GeneratePress press = bench::pressGenerate(editor);
    const double window = press.ms;
    const qint64 longestGap = press.longestGapMs;
    const bool progressShown = press.progressShown;
    const QByteArray windowPage = [&] {
        QFile f(site.filePath(QStringLiteral("index.html")));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();

    QTemporaryDir headlessFolder;
    timer.restart();
    const QString headlessPath = generateSite(wb, variant, pictures, headlessFolder.path(), QStringLiteral("index"),
                                              layoutCheckFromSettings(wb.sheet(variant.settingsSheet)));
    const double headless = ms(timer);
    QFile headlessFile(headlessPath);
    const bool same = headlessFile.open(QIODevice::ReadOnly) && headlessFile.readAll() == windowPage && !windowPage.isEmpty();
    std::printf("generate button, full walk: %8.1f ms (without window: %.1f ms, ratio %.1f); pages %s; "
                "longest time without events %lld ms; progress shown: %s\n",
                window, headless, window / headless, same ? "equal" : "DIFFERENT", longestGap,
                progressShown ? "yes" : "no");
    return decodes == 0 && same ? 0 : 1;
}
