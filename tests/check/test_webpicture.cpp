// The web form of one picture: what changes, what is left alone.
#undef QT_NO_CAST_FROM_ASCII

#include "pictures/webpicture.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QRandomGenerator>
#include <QtTest>


using namespace veltor;

namespace {

// Encodes the image in memory; the noise row raises the quality to 100 to make the JPEG heavy.
QByteArray encoded(const QImage &image, const char *format, int quality = 90)
{
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    writer.write(image);
    return out;
}

// Noise compresses badly: a picture small in pixels and heavy in bytes.
QImage noise(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    // A fixed seed gives the same noise, and so the same bytes, on every run.
    QRandomGenerator random(7);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, random.generate() | 0xFF000000u);
    return image;
}

// A GIF's header and an empty frame of `size`: Qt reads GIF but does not write it, and the
// web form never decodes a GIF.
QByteArray gifOf(QSize size)
{
    QByteArray gif("GIF89a");
    // Appends a 16-bit value low byte first: 3200 becomes 0x80 and then 0x0C.
    auto le16 = [&](int v) { gif += char(v & 0xFF); gif += char(v >> 8); };
    // Writes the screen size first, then the frame at position 0,0 with the same size.
    le16(size.width());
    le16(size.height());
    gif += QByteArray("\x00\x00\x00,", 4);
    le16(0);
    le16(0);
    le16(size.width());
    le16(size.height());
    gif += QByteArray("\x00\x02\x02\x44\x01\x00;", 7);
    return gif;
}

} // namespace

// Each row gives makeWebPicture some bytes and a target name, then checks whether it changed them,
// the format it produced, the size and the limits.
class TestWebPicture : public QObject {
    Q_OBJECT

private slots:
    void webForm_data();
    void webForm();
};

void TestWebPicture::webForm_data()
{
    QTest::addColumn<QByteArray>("original");
    QTest::addColumn<QString>("target");
    // When nothing changes, the web data must be the original bytes exactly.
    QTest::addColumn<bool>("changed");
    QTest::addColumn<QString>("format");
    // An invalid QSize means the row does not check dimensions.
    QTest::addColumn<QSize>("size");

    QImage plain(800, 600, QImage::Format_RGB32);
    plain.fill(Qt::darkCyan);
    QImage wide(3200, 800, QImage::Format_RGB32);
    wide.fill(Qt::darkCyan);

    QTest::newRow("small JPEG untouched") << encoded(plain, "jpeg") << "3_2.JPG" << false << "jpeg" << QSize(800, 600);
    // Going by its long side, 3200 halves to 1600, so 800 becomes 400.
    QTest::newRow("wide JPEG scaled by its long side")
        << encoded(wide, "jpeg") << "3_2.JPG" << true << "jpeg" << QSize(1600, 400);
    QTest::newRow("PNG under a JPEG name becomes JPEG")
        << encoded(plain, "png") << "3_2.JPG" << true << "jpeg" << QSize(800, 600);
    // A PNG stays PNG under a .png name, yet becomes JPEG under .JPG, so the target name's
    // extension decides the output format.
    QTest::newRow("big PNG link picture stays PNG")
        << encoded(wide, "png") << "tranzit.png" << true << "png" << QSize(1600, 400);
    // The GIF is not changed even at 3200 wide, which is why the oversize check skips gif.
    QTest::newRow("GIF left as it is, animation and all")
        << gifOf({3200, 800}) << "tranzit.gif" << false << "gif" << QSize(3200, 800);
    // These pixel sizes are not checked; the picture still has to change to get under the byte
    // limit.
    QTest::newRow("heavy within the pixels: under the byte limit")
        << encoded(noise({1400, 1000}), "jpeg", 100) << "3_2.JPG" << true << "jpeg" << QSize();
    // Bytes that decode as nothing give no data and a problem text, and are reported as unchanged.
    QTest::newRow("not a picture") << QByteArray("plain text") << "3_2.JPG" << false << "" << QSize();
}

void TestWebPicture::webForm()
{
    QFETCH(QByteArray, original);
    QFETCH(QString, target);
    QFETCH(bool, changed);
    QFETCH(QString, format);
    QFETCH(QSize, size);

    const WebLimits limits;
    const WebPicture web = makeWebPicture(original, target, limits);
    QCOMPARE(web.changed, changed);
    if (format.isEmpty()) {
        QVERIFY(web.data.isEmpty() && !web.problem.isEmpty());
        return;
    }
    if (!changed)
        QCOMPARE(web.data, original);
    const PictureFacts facts = inspectPicture(web.data);
    QCOMPARE(facts.format, format);
    if (size.isValid())
        QCOMPARE(facts.size, size);
    // A GIF is passed on whatever its size, so it alone is spared the limits.
    if (format != "gif")
        QVERIFY2(!facts.isOversized(limits), qPrintable(QString::number(facts.bytes)));
}

// A GUI-less main: QImage and QImageWriter work without a display.
QTEST_GUILESS_MAIN(TestWebPicture)
#include "test_webpicture.moc"
