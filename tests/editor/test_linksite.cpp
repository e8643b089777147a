// The link to another site (its frame, the link and mouse-over texts, the link picture) and
// the replacement of the header picture: what reaches the settings cells, the picture folder
// and the generated page.
#include "editordriver.h"

#include "appearance/pictureframe.h"
#include "generator/generate.h"
#include "workbook/catalogue.h"
#include "workbook/picturefolder.h"

#include <QDir>
#include <QGroupBox>
#include <QImage>
#include <QImageReader>
#include <QRadioButton>
#include <QStringDecoder>
#include <QTemporaryDir>

using namespace veltor;
using namespace veltor::driver;

namespace {

const QString HeaderPrompt = QStringLiteral("От тук ще промените снимката на заглавната страница!");
const QString HeaderTitle = QStringLiteral("ПРОМЯНА НА ЗАГЛАВНА СТРАНИЦА");
const QString JpegFilter = QStringLiteral("JPEG Изображение|*.jpg|Всички файлове|*.*");

const Variant &otherVariant(const Variant &v)
{
    return v.isAdvertising() ? Variant::catalogue() : Variant::advertising();
}

// Every file of a folder with its bytes: "nothing changed here" in one comparison.
QMap<QString, QByteArray> folderContent(const QString &path)
{
    QMap<QString, QByteArray> content;
    const QDir dir(path);
    for (const QString &name : dir.entryList(QDir::Files))
        content.insert(name, fileBytes(dir.filePath(name)));
    return content;
}

// A small picture of the given colour under any name (PNG content; the reader finds it by
// its content, as the editor must for a "*.gif" name).
QString writeSource(const QTemporaryDir &dir, const QString &name, Qt::GlobalColor colour)
{
    const QString path = dir.filePath(name);
    QImage image(30, 12, QImage::Format_RGB32);
    image.fill(colour);
    image.save(path, "PNG");
    return path;
}

} // namespace

class TestLinkSite : public QObject {
    Q_OBJECT

    std::unique_ptr<EditorSession> s;
    QTemporaryDir sources; // files the user picks, outside both picture folders

    Sheet &settings() { return s->site->settings(*s->variant); }
    Sheet &otherSettings() { return s->site->settings(otherVariant(*s->variant)); }
    QString otherPictures() { return s->site->pictureFolder(otherVariant(*s->variant)); }

private slots:
    void init() { s = std::make_unique<EditorSession>(); }
    void cleanup() { s.reset(); }

    // Each keystroke is stored; an emptied box stores empty text; the other site and the
    // other box's cell are untouched.
    void linkTextsAreWrittenThrough_data()
    {
        QTest::addColumn<const Variant *>("variant");
        QTest::addColumn<QString>("box");
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("otherColumn");
        for (const Variant *v : {&Variant::catalogue(), &Variant::advertising()}) {
            const char *editor = v->isAdvertising() ? "FormR" : "FormP";
            QTest::addRow("%s TextBox4 -> C11", editor) << v << QStringLiteral("TextBox4") << settings::LinkAddress.column
                                                       << settings::LinkHint.column;
            QTest::addRow("%s TextBox5 -> E11", editor) << v << QStringLiteral("TextBox5") << settings::LinkHint.column
                                                       << settings::LinkAddress.column;
        }
    }
    void linkTextsAreWrittenThrough()
    {
        QFETCH(const Variant *, variant);
        QFETCH(QString, box);
        QFETCH(int, column);
        QFETCH(int, otherColumn);
        s->variant = variant;
        settings().setValue(11, otherColumn, Value(QStringLiteral("непокътнато")));
        const QStringList otherBefore = cells(otherSettings(), 24, 8);
        EditorWindow &e = s->open();
        QTest::mouseClick(child<PictureFrame>(&e, "ImgZnaiko"), Qt::LeftButton);
        auto *edit = child<QLineEdit>(&e, box.toLatin1().constData());
        QVERIFY(edit->isVisible());

        const QString typed = QStringLiteral("http://друг.bg/?a=1&b=\"2\"");
        edit->setFocus();
        for (int n = 1; n <= typed.size(); ++n) {
            typeText(edit, typed.mid(n - 1, 1));
            QCOMPARE(settings().text(11, column), typed.left(n));
        }
        QCOMPARE(settings().text(11, otherColumn), QStringLiteral("непокътнато"));

        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QCOMPARE(settings().value(11, column).toText(), QString());
        QCOMPARE(cells(otherSettings(), 24, 8), otherBefore);
    }

    // The link picture opens and closes the frame; ОК and X close it.
    void frameOpensAndCloses_data() { bothEditors(); }
    void frameOpensAndCloses()
    {
        QFETCH(const Variant *, variant);
        s->variant = variant;
        EditorWindow &e = s->open();
        auto *frame = child<QGroupBox>(&e, "Frame1");
        auto *picture = child<PictureFrame>(&e, "ImgZnaiko");
        QVERIFY(!frame->isVisible());
        QTest::mouseClick(picture, Qt::LeftButton);
        QVERIFY(frame->isVisible());
        QCOMPARE(frame->title(), QStringLiteral("НАСТРОЙКА НА ЛИНКА КЪМ ДРУГ САЙТ"));
        QTest::mouseClick(picture, Qt::LeftButton);
        QVERIFY(!frame->isVisible());
        for (const char *closer : {"CommandButton9", "Command2"}) {
            QTest::mouseClick(picture, Qt::LeftButton);
            QVERIFY(frame->isVisible());
            press(&e, closer);
            QVERIFY2(!frame->isVisible(), closer);
        }
    }

    // The chosen file is copied as "tranzit." + the last three characters of its name as
    // typed, A21 holds them, the link picture shows the choice and does again on the next
    // opening; the earlier link picture stays; the other site's folder and cells are untouched.
    void linkPictureIsCopiedUnderItsExtension_data()
    {
        QTest::addColumn<const Variant *>("variant");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("extension");
        for (const Variant *v : {&Variant::catalogue(), &Variant::advertising()}) {
            const char *editor = v->isAdvertising() ? "FormR" : "FormP";
            QTest::addRow("%s gif", editor) << v << QStringLiteral("znak.gif") << QStringLiteral("gif");
            QTest::addRow("%s GIF kept upper-case", editor) << v << QStringLiteral("logo.GIF") << QStringLiteral("GIF");
            QTest::addRow("%s short extension", editor) << v << QStringLiteral("a.js") << QStringLiteral(".js");
        }
        QTest::newRow("FormP name shorter than three") << &Variant::catalogue() << QStringLiteral("ab") << QStringLiteral("ab");
    }
    void linkPictureIsCopiedUnderItsExtension()
    {
        QFETCH(const Variant *, variant);
        QFETCH(QString, name);
        QFETCH(QString, extension);
        s->variant = variant;
        const QString source = writeSource(sources, name, Qt::red);
        const auto otherBefore = folderContent(otherPictures());
        const QStringList otherCellsBefore = cells(otherSettings(), 24, 8);
        const QByteArray oldLink = fileBytes(s->pictures() + QStringLiteral("/tranzit.png"));
        EditorWindow &e = s->open();
        s->dialogs->takeCalls();
        s->dialogs->answerOpenFile(source);
        QTest::mouseClick(child<PictureFrame>(&e, "ImgZnaiko"), Qt::LeftButton);
        press(&e, "Command3");

        const auto calls = s->dialogs->calls();
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls[0].kind, ScriptedDialogs::Kind::OpenFile);
        QCOMPARE(calls[0].title, QStringLiteral("Open"));
        QCOMPARE(calls[0].filter, variant->linkPictureFilter);
        const QString target = QStringLiteral("tranzit.") + extension;
        QVERIFY2(QDir(s->pictures()).entryList(QDir::Files).contains(target), qPrintable(target));
        QCOMPARE(fileBytes(s->pictures() + QLatin1Char('/') + target), fileBytes(source));
        QCOMPARE(settings().text(settings::LinkPictureExtension), extension);
        QCOMPARE(child<PictureFrame>(&e, "ImgZnaiko")->file(), source);
        QCOMPARE(fileBytes(s->pictures() + QStringLiteral("/tranzit.png")), oldLink);
        QCOMPARE(folderContent(otherPictures()), otherBefore);
        QCOMPARE(cells(otherSettings(), 24, 8), otherCellsBefore);

        s->editor.reset();
        EditorWindow &again = s->open();
        QVERIFY(child<PictureFrame>(&again, "ImgZnaiko")->file().endsWith(QLatin1Char('/') + target));
    }

    // A cancelled dialog changes no cell, no file and not the link picture.
    void cancelledLinkPictureChangesNothing_data() { bothEditors(); }
    void cancelledLinkPictureChangesNothing()
    {
        QFETCH(const Variant *, variant);
        s->variant = variant;
        EditorWindow &e = s->open();
        const auto before = folderContent(s->pictures());
        const QStringList cellsBefore = cells(settings(), 24, 8);
        const QString shown = child<PictureFrame>(&e, "ImgZnaiko")->file();
        s->dialogs->answerOpenFile(std::nullopt);
        press(&e, "Command3");
        QCOMPARE(s->dialogs->unusedAnswers(), 0);
        QCOMPARE(folderContent(s->pictures()), before);
        QCOMPARE(cells(settings(), 24, 8), cellsBefore);
        QCOMPARE(child<PictureFrame>(&e, "ImgZnaiko")->file(), shown);
    }

    // A file that cannot be copied (gone since it was chosen) leaves A21 naming the link
    // picture that is still in the folder, and the user is told.
    void uncopiedLinkPictureKeepsTheOldOne_data() { bothEditors(); }
    void uncopiedLinkPictureKeepsTheOldOne()
    {
        QFETCH(const Variant *, variant);
        s->variant = variant;
        EditorWindow &e = s->open();
        const auto before = folderContent(s->pictures());
        const QString shown = child<PictureFrame>(&e, "ImgZnaiko")->file();
        s->dialogs->takeCalls();
        s->dialogs->answerOpenFile(sources.filePath(QStringLiteral("nyama.gif")));
        press(&e, "Command3");
        QCOMPARE(settings().text(settings::LinkPictureExtension), QStringLiteral("png"));
        QCOMPARE(folderContent(s->pictures()), before);
        QCOMPARE(child<PictureFrame>(&e, "ImgZnaiko")->file(), shown);
        const auto calls = s->dialogs->calls();
        QCOMPARE(calls.size(), 2);
        QCOMPARE(calls[1].kind, ScriptedDialogs::Kind::Message);
        QVERIFY(calls[1].prompt.contains(QStringLiteral("не можа да бъде копирана")));
        QVERIFY(calls[1].prompt.contains(variant->pictureFolder));
    }

    // The header picture: confirmation, the JPEG dialog, the copy as Osnova.JPG, then the
    // header view with the new picture, the slot options clear and its message shown once.
    void headerPictureIsReplaced_data() { bothEditors(); }
    void headerPictureIsReplaced()
    {
        QFETCH(const Variant *, variant);
        s->variant = variant;
        const QString source = writeSource(sources, QStringLiteral("nova.jpg"), Qt::magenta);
        const auto otherBefore = folderContent(otherPictures());
        EditorWindow &e = s->open();
        clickEntry(&e, "ListObekt", 1); // an object and its text in view
        child<QRadioButton>(&e, "Op2")->click();
        s->dialogs->takeCalls();
        s->dialogs->answerMessage(MessageAnswer::Ok);
        s->dialogs->answerOpenFile(source);
        press(&e, "CommandButton14");

        const auto calls = s->dialogs->calls();
        QCOMPARE(calls.size(), 3);
        QCOMPARE(calls[0].kind, ScriptedDialogs::Kind::Message);
        QCOMPARE(calls[0].prompt, HeaderPrompt);
        QCOMPARE(calls[0].title, HeaderTitle);
        QCOMPARE(calls[0].buttons, MessageButtons::OkCancel);
        QCOMPARE(calls[1].kind, ScriptedDialogs::Kind::OpenFile);
        QCOMPARE(calls[1].title, QStringLiteral("Open"));
        QCOMPARE(calls[1].filter, JpegFilter);
        QCOMPARE(calls[2].kind, ScriptedDialogs::Kind::Message);
        QCOMPARE(calls[2].title, QStringLiteral("ИНФОРМАЦИЯ"));

        // The chosen PNG comes in as the JPEG its page name promises, the same picture.
        const QString header = s->pictures() + QStringLiteral("/Osnova.JPG");
        QCOMPARE(QImageReader(header).format(), QByteArray("jpeg"));
        QCOMPARE(QImage(header).size(), QImage(source).size());
        QVERIFY(QFileInfo(child<PictureFrame>(&e, "Img")->file()).fileName().compare(QStringLiteral("Osnova.JPG"),
                                                                                      Qt::CaseInsensitive) == 0);
        QCOMPARE(child<PictureFrame>(&e, "Img")->naturalSize(), QSize(30, 12));
        QVERIFY(child<QRadioButton>(&e, "OpZaglavna")->isChecked());
        for (const char *op : {"Op1", "Op2", "Op3", "Op4"})
            QVERIFY2(!child<QRadioButton>(&e, op)->isChecked(), op);
        QCOMPARE(e.textTarget(), EditorWindow::TextTarget::FrontPage);
        QCOMPARE(child<QPlainTextEdit>(&e, "Text")->toPlainText(), QStringLiteral("Текст на първата страница"));
        QCOMPARE(folderContent(otherPictures()), otherBefore);
    }

    // Cancelling the confirmation or the dialog leaves the header picture and the view.
    void headerPictureCancelled_data()
    {
        QTest::addColumn<const Variant *>("variant");
        QTest::addColumn<bool>("confirm");
        QTest::newRow("FormP confirmation cancelled") << &Variant::catalogue() << false;
        QTest::newRow("FormR confirmation cancelled") << &Variant::advertising() << false;
        QTest::newRow("FormP dialog cancelled") << &Variant::catalogue() << true;
        QTest::newRow("FormR dialog cancelled") << &Variant::advertising() << true;
    }
    void headerPictureCancelled()
    {
        QFETCH(const Variant *, variant);
        QFETCH(bool, confirm);
        s->variant = variant;
        EditorWindow &e = s->open();
        child<QRadioButton>(&e, "Op1")->click();
        const auto before = folderContent(s->pictures());
        const QStringList cellsBefore = cells(settings(), 24, 8);
        s->dialogs->takeCalls();
        s->dialogs->answerMessage(confirm ? MessageAnswer::Ok : MessageAnswer::Cancel);
        s->dialogs->answerOpenFile(std::nullopt);
        press(&e, "CommandButton14");
        const auto calls = s->dialogs->calls();
        QCOMPARE(calls.size(), confirm ? 2 : 1);
        QCOMPARE(folderContent(s->pictures()), before);
        QCOMPARE(cells(settings(), 24, 8), cellsBefore);
        QVERIFY(child<QRadioButton>(&e, "Op1")->isChecked());
        QVERIFY(!child<QRadioButton>(&e, "OpZaglavna")->isChecked());
    }

    // What is typed into the link boxes is what the generated page links to and shows, and
    // the page shows the link picture chosen in the window.
    void typedLinkReachesThePage_data() { bothEditors(); }
    void typedLinkReachesThePage()
    {
        QFETCH(const Variant *, variant);
        s->variant = variant;
        const QString picture = variant->pageFolderPrefix() + QStringLiteral("tranzit.");
        settings().setValue(settings::LinkBefore, Value(QStringLiteral("<a href=\"")));
        settings().setValue(settings::LinkAfter, Value(QStringLiteral("\" title=\"При избор от тук - доставка до 7 дни !\">"
                                                                      "<img src=\"%1gif\"></a>").arg(picture)));
        EditorWindow &e = s->open();
        QTest::mouseClick(child<PictureFrame>(&e, "ImgZnaiko"), Qt::LeftButton);
        typeInto(&e, "TextBox4", QStringLiteral("http://drug-sait.bg/"));
        typeInto(&e, "TextBox5", QStringLiteral("Вижте и \"другия\" ни сайт"));
        s->dialogs->answerOpenFile(writeSource(sources, QStringLiteral("logo.GIF"), Qt::cyan));
        press(&e, "Command3");

        QTemporaryDir out;
        PictureFolder pictures(s->pictures());
        const QString page = generateSite(s->site->workbook(), *variant, pictures, out.path(),
                                          QStringLiteral("index"), false);
        QStringDecoder cp1251("windows-1251");
        const QString text = cp1251.decode(fileBytes(page));
        QVERIFY(text.contains(QStringLiteral("<a href=\"http://drug-sait.bg/\" title=\"Вижте и &quot;другия&quot; ни сайт\">"
                                             "<img src=\"%1GIF\"></a>").arg(picture)));
        QVERIFY(!text.contains(QStringLiteral("доставка до 7 дни")));
        QVERIFY(QFileInfo::exists(s->pictures() + QStringLiteral("/tranzit.GIF")));
    }
};

QTEST_MAIN(TestLinkSite)
#include "test_linksite.moc"
