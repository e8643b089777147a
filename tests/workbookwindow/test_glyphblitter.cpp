// The grid's own glyph blending against the painter's: where it draws, every pixel is the
// painter's; where it cannot promise that, it draws nothing and says so.
#include "workbookwindow/glyphblitter.h"

#include <QApplication>
#include <QGlyphRun>
#include <QPaintEngine>
#include <QPainter>
#include <QRawFont>
#include <QTest>

using namespace veltor;

namespace {

// Glyph indexes with one position for each glyph, at the same index.
struct Line {
    QList<quint32> glyphs;
    QList<QPointF> positions;
};

// A text laid out on one line at whole pixels, as the grid lays out a cell.
Line layOut(const QRawFont &raw, const QString &text, QPointF pen)
{
    Line line;
    line.glyphs = raw.glyphIndexesForString(text);
    QList<QPointF> advances = raw.advancesForGlyphIndexes(line.glyphs);
    qreal x = pen.x();
    for (const QPointF &a : std::as_const(advances)) {
        // Each glyph is placed at its rounded x, while x keeps adding the unrounded advances, so
        // the rounding errors do not pile up. With advances of 7.4 from 4, the glyphs land at 4,
        // 11 and 19 (from 4, 11.4 and 18.8).
        line.positions.append(QPointF(qRound(x), pen.y()));
        x += a.x();
    }
    return line;
}

// The application's font at an exact pixel size, so both renderers rasterise the same glyphs.
QFont fontFor(int pixels, bool italic)
{
    QFont f = QApplication::font();
    f.setPixelSize(pixels);
    f.setItalic(italic);
    return f;
}

} // namespace

// Each test slot has a `_data` slot that declares its columns and rows.
class TestGlyphBlitter : public QObject {
    Q_OBJECT
private slots:
    void samePixelsAsThePainter_data();
    void samePixelsAsThePainter();
    void refusesWhatItCannotMatch_data();
    void refusesWhatItCannotMatch();
};

void TestGlyphBlitter::samePixelsAsThePainter_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("pixels");
    QTest::addColumn<bool>("italic");
    QTest::addColumn<QColor>("ink");
    QTest::addColumn<QColor>("background");
    QTest::addColumn<int>("format");
    QTest::addColumn<QRect>("paintedArea"); // the region a widget would be asked to paint; null: all

    const QColor black(Qt::black), white(Qt::white), highlight(48, 140, 198);
    // Image formats are stored as int in the data column and turned back into QImage::Format when
    // the test runs.
    const auto rgb = int(QImage::Format_RGB32), premultiplied = int(QImage::Format_ARGB32_Premultiplied);
    QTest::newRow("Cyrillic, black on white") << QStringLiteral("Маса с размери 120×60") << 13 << false << black << white << rgb << QRect();
    QTest::newRow("number, white on the highlight") << QStringLiteral("12 345,50 лв.") << 13 << false << white << highlight << rgb << QRect();
    // Italic glyphs overhang, so neighbouring glyphs cover the same pixels and the blending of
    // overlaps must also match.
    QTest::newRow("italic glyphs over each other") << QStringLiteral("ffjjyy///ƒƒ") << 22 << true << QColor(120, 30, 30) << QColor(255, 250, 230) << rgb << QRect();
    QTest::newRow("premultiplied target") << QStringLiteral("Обява №7 — Agjy") << 15 << false << black << white << premultiplied << QRect();
    QTest::newRow("cut by the painted area") << QStringLiteral("Подробно описание") << 18 << false << black << white << rgb << QRect(23, 6, 47, 9);
}

void TestGlyphBlitter::samePixelsAsThePainter()
{
    QFETCH(QString, text);
    QFETCH(int, pixels);
    QFETCH(bool, italic);
    QFETCH(QColor, ink);
    QFETCH(QColor, background);
    QFETCH(int, format);
    QFETCH(QRect, paintedArea);

    const QRawFont raw = QRawFont::fromFont(fontFor(pixels, italic));
    QVERIFY(raw.isValid());
    // The pen starts 4 pixels in, and its baseline sits 3 pixels below the rounded-up ascent, so
    // the tallest glyph stays inside the image.
    const Line line = layOut(raw, text, QPointF(4, std::ceil(raw.ascent()) + 3));
    // The width leaves three pixel-sizes past the last glyph's origin for that glyph, and the
    // height is twice the pixel size.
    QImage theirs(QSize(int(line.positions.last().x()) + 3 * pixels, pixels * 2), QImage::Format(format));
    theirs.fill(background);
    // Both images start as identical copies, so any difference comes from the drawing.
    QImage ours = theirs.copy();
    {
        // As a widget's paint event gets it: the area to paint, set before painting starts.
        if (!paintedArea.isNull())
            theirs.paintEngine()->setSystemClip(QRegion(paintedArea));
        QPainter p(&theirs);
        QGlyphRun run;
        run.setRawFont(raw);
        run.setGlyphIndexes(line.glyphs);
        run.setPositions(line.positions);
        p.setPen(ink);
        // The origin is (0, 0) because the run's positions are already absolute image coordinates.
        p.drawGlyphRun(QPointF(0, 0), run);
    }
    GlyphBlitter blitter(raw);
    {
        // As a widget's paint event gets it: the area to paint, set before painting starts.
        if (!paintedArea.isNull())
            ours.paintEngine()->setSystemClip(QRegion(paintedArea));
        QPainter p(&ours);
        // Every row here is a case the blitter must draw itself, so draw must return true.
        QVERIFY2(blitter.draw(p, line.glyphs, line.positions, ink), "drew through the painter instead");
    }
    QImage blank(theirs.size(), theirs.format());
    blank.fill(background);
    // If the reference image were blank, matching it would prove nothing. This can happen when the
    // font yields no visible glyphs.
    QVERIFY2(theirs != blank, "the painter drew nothing to compare with");
    // Every pixel is compared. The first difference fails the test and reports both colours as
    // eight hex digits.
    for (int y = 0; y < theirs.height(); ++y)
        for (int x = 0; x < theirs.width(); ++x)
            if (theirs.pixel(x, y) != ours.pixel(x, y))
                QFAIL(qPrintable(QStringLiteral("pixel %1,%2: %3 instead of %4")
                                     .arg(x)
                                     .arg(y)
                                     .arg(ours.pixel(x, y), 8, 16)
                                     .arg(theirs.pixel(x, y), 8, 16)));
}

void TestGlyphBlitter::refusesWhatItCannotMatch_data()
{
    QTest::addColumn<QString>("setting");
    QTest::newRow("scaled painter") << QStringLiteral("scale");
    QTest::newRow("clipped painter") << QStringLiteral("clip");
    QTest::newRow("half-transparent painter") << QStringLiteral("opacity");
    QTest::newRow("translucent ink") << QStringLiteral("ink");
    QTest::newRow("half-pixel position") << QStringLiteral("position");
    QTest::newRow("16-bit image") << QStringLiteral("format");
}

void TestGlyphBlitter::refusesWhatItCannotMatch()
{
    QFETCH(QString, setting);
    const QRawFont raw = QRawFont::fromFont(fontFor(14, false));
    Line line = layOut(raw, QStringLiteral("Маса"), QPointF(3, 16));
    // Only the "format" row uses a 16-bit image. Every other row refuses because of the painter,
    // the ink or the positions.
    QImage image(80, 24, setting == QLatin1String("format") ? QImage::Format_RGB16 : QImage::Format_RGB32);
    image.fill(Qt::white);
    // A copy taken before drawing, to show that a refusal writes no pixel.
    const QImage before = image.copy();
    QColor ink(Qt::black);
    GlyphBlitter blitter(raw);
    {
        QPainter p(&image);
        if (setting == QLatin1String("scale"))
            p.scale(2, 2);
        else if (setting == QLatin1String("clip"))
            p.setClipRect(0, 0, 40, 24);
        else if (setting == QLatin1String("opacity"))
            p.setOpacity(0.5);
        else if (setting == QLatin1String("ink"))
            ink.setAlpha(128);
        else if (setting == QLatin1String("position"))
            line.positions[1].rx() += 0.5;
        // draw must return false for every setting in the table.
        QVERIFY(!blitter.draw(p, line.glyphs, line.positions, ink));
    }
    QCOMPARE(image, before);

    // The same blitter still draws where it can.
    QImage plain(80, 24, QImage::Format_RGB32);
    plain.fill(Qt::white);
    // The run is laid out again because the "position" row moved a glyph in `line`.
    const Line whole = layOut(raw, QStringLiteral("Маса"), QPointF(3, 16));
    QPainter p(&plain);
    QVERIFY(blitter.draw(p, whole.glyphs, whole.positions, Qt::black));
}

// QTEST_MAIN creates a QApplication, which QApplication::font in fontFor needs.
QTEST_MAIN(TestGlyphBlitter)
#include "test_glyphblitter.moc"
