// Pictures coming into the editor (the slot's dialog, a drop, a paste) are stored ready
// for the web: upright, within the limit, without location or personal tags.
#undef QT_NO_CAST_FROM_ASCII

#include "editordriver.h"
#include "sitefixture.h"

#include "../check/picturefixtures.h"
#include "appearance/pictureframe.h"
#include "editor/editorwindow.h"
#include "pictures/webpicture.h"
#include "platform/scripteddialogs.h"
#include "site/websettings.h"

#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QImage>
#include <QMimeData>
#include <QRadioButton>
#include <QTest>
#include <QUrl>

using namespace veltor;
using namespace veltor::driver;

class TestWebImport : public QObject {
    Q_OBJECT

private slots:
    void phonePhotoComesInWebReady_data();
    void phonePhotoComesInWebReady();
    void pastedImageIsScaled();
    void dropWithoutObjectStoresNothing();
};

namespace {

// Sends a drag enter and then a drop at (5, 5) with the same data. sendEvent delivers both at once
// and the events do not own the mime object, so it is deleted afterwards.
void drop(QWidget *target, const QString &file)
{
    auto *mime = new QMimeData;
    mime->setUrls({QUrl::fromLocalFile(file)});
    // As a drag does it: the widget that accepts the enter receives the drop.
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDropEvent event(QPointF(5, 5), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
    delete mime;
}

// The clipboard takes ownership of the mime data, so the caller does not delete it; Ctrl+V is sent
// straight to the frame.
void pasteOnto(QWidget *frame, QMimeData *mime)
{
    QApplication::clipboard()->setMimeData(mime);
    QKeyEvent key(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier);
    QApplication::sendEvent(frame, &key);
}

} // namespace

void TestWebImport::phonePhotoComesInWebReady_data()
{
    // The rows cover each way a picture can arrive with the site's prepare setting on, plus the
    // dialog route with the setting off.
    QTest::addColumn<QString>("way");
    QTest::addColumn<bool>("prepare"); // the site's setting
    QTest::newRow("slot button") << "button" << true;
    QTest::newRow("drop on the slot button") << "drop-button" << true;
    QTest::newRow("drop on the frame") << "drop-frame" << true;
    QTest::newRow("file pasted over the frame") << "paste-file" << true;
    QTest::newRow("setting off: as chosen") << "button" << false;
}

void TestWebImport::phonePhotoComesInWebReady()
{
    QFETCH(QString, way);
    QFETCH(bool, prepare);
    EditorSession s;
    WebSettings settings;
    // The setting is saved to the site folder before the editor opens.
    settings.prepareOnImport = prepare;
    settings.save(s.site->folder());
    const QString photo = s.site->folder() + "/telefon.jpg";
    // A 4000 by 3000 photo written by the fixture into the site folder, outside the picture
    // folder.
    fixtures::phonePhoto(photo, {4000, 3000});
    const QByteArray original = fileBytes(photo);
    QVERIFY(!original.isEmpty());

    EditorWindow &e = s.open();
    clickEntry(&e, "ListObekt", 1); // "Маса", row 4 of the block at column 1
    auto *frame = child<PictureFrame>(&e, "Img");
    if (way == "button") {
        s.dialogs->answerOpenFile(photo);
        press(&e, "CommandButton11");
    } else if (way == "drop-button") {
        drop(child<QWidget>(&e, "CommandButton11"), photo);
    } else if (way == "drop-frame") {
        // Op2 selects the slot that a drop or a paste on the frame fills; the button and the drop
        // on CommandButton11 need no such choice.
        QTest::mouseClick(child<QRadioButton>(&e, "Op2"), Qt::LeftButton);
        drop(frame, photo);
    } else {
        QTest::mouseClick(child<QRadioButton>(&e, "Op2"), Qt::LeftButton);
        auto *mime = new QMimeData;
        mime->setUrls({QUrl::fromLocalFile(photo)});
        pasteOnto(frame, mime);
    }

    // The file stored for row 4, column 3: the object selected above, in the slot Op2 stands for.
    const QString stored = s.picture(4, 3);
    QVERIFY(child<QRadioButton>(&e, "Op2")->isChecked());
    QCOMPARE(fileBytes(photo), original); // the user's own file stays as it was
    // With the setting off, the stored file must be an exact byte copy of the photo.
    if (!prepare) {
        QCOMPARE(fileBytes(stored), original);
        return;
    }
    const PictureFacts facts = inspectPictureFile(stored);
    QCOMPARE(facts.format, QString("jpeg"));
    // The 4000 by 3000 pixels must come out upright as 3000 by 4000, then scaled by 1600 / 4000 =
    // 0.4 to 1200 by 1600, with the long side at the limit.
    QCOMPARE(facts.size, QSize(1200, 1600)); // upright and within 1,600 pixels
    QVERIFY(!facts.isRotated());
    // After turning, the red corner must be at the top right, and no personal tags may remain.
    QVERIFY(fixtures::redCornerTopRight(stored));
    const QStringList tags = fixtures::personalTags(fixtures::exifTags(stored));
    QVERIFY2(tags.isEmpty(), qPrintable(tags.join(' ')));
    // The frame must show the user's chosen file, not the stored copy.
    QCOMPARE(frame->file(), photo);
}

void TestWebImport::pastedImageIsScaled()
{
    EditorSession s;
    EditorWindow &e = s.open();
    clickEntry(&e, "ListObekt", 1);
    // Op3 picks the slot whose file for row 4 is at column 4, where the pasted image must be
    // stored.
    QTest::mouseClick(child<QRadioButton>(&e, "Op3"), Qt::LeftButton);
    QImage image(3200, 2000, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    auto *mime = new QMimeData;
    // A transparent 3200 by 2000 image must be halved to 1600 by 1000 to fit the limit; its
    // centre, (800, 500), is checked for white.
    mime->setImageData(image);
    pasteOnto(child<PictureFrame>(&e, "Img"), mime);
    const PictureFacts facts = inspectPictureFile(s.picture(4, 4));
    QCOMPARE(facts.format, QString("jpeg"));
    QCOMPARE(facts.size, QSize(1600, 1000));
    // Transparency turns white, not black.
    QImage stored(s.picture(4, 4));
    QVERIFY(qGray(stored.pixel(800, 500)) > 240);
}

void TestWebImport::dropWithoutObjectStoresNothing()
{
    EditorSession s;
    EditorWindow &e = s.open();
    // Type row 2 has no objects, so a dropped picture has nowhere to go.
    clickEntry(&e, "ListTip", 2); // "Килими": no objects
    const QString photo = s.site->folder() + "/snimka.jpg";
    fixtures::drawPicture(photo, {100, 100});
    const QStringList before = QDir(s.pictures()).entryList(QDir::Files);
    // Earlier dialog calls are cleared, so only the drop's single information message is counted.
    s.dialogs->takeCalls();
    s.dialogs->answerMessage(MessageAnswer::Ok);
    drop(child<QWidget>(&e, "CommandButton10"), photo);
    QCOMPARE(QDir(s.pictures()).entryList(QDir::Files), before);
    QCOMPARE(s.dialogs->calls().size(), 1);
    QCOMPARE(s.dialogs->calls().first().title, QString("ИНФОРМАЦИЯ"));
}

QTEST_MAIN(TestWebImport)
#include "test_webimport.moc"
