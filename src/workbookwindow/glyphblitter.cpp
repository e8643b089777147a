#include "workbookwindow/glyphblitter.h"

#include <QColor>
#include <QGlyphRun>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QSet>
#include <array>
#include <cmath>

namespace veltor {

namespace {

// Room around each glyph where it is rendered alone: its outline's box may miss a pixel
// of smoothing at either side.
constexpr int Margin = 3;
// Glyphs rendered at once, so that one strip stays a small image.
constexpr qsizetype Batch = 256;

// The raster engine's multiplication of the four channels of `x` by a / 255.
inline quint32 byteMul(quint32 x, quint32 a)
{
    quint64 t = ((quint64(x) | (quint64(x) << 24)) & 0x00ff00ff00ff00ffULL) * a;
    t = (t + ((t >> 8) & 0x00ff00ff00ff00ffULL) + 0x0080008000800080ULL) >> 8;
    t &= 0x00ff00ff00ff00ffULL;
    return quint32(t) | quint32(t >> 24);
}

bool whole(qreal v) { return v == std::floor(v); }

bool supportedFormat(QImage::Format f)
{
    return f == QImage::Format_RGB32 || f == QImage::Format_ARGB32_Premultiplied;
}

QList<quint32> distinct(const QList<quint32> &glyphs, qsizetype most)
{
    QList<quint32> out;
    QSet<quint32> seen;
    for (const quint32 g : glyphs) {
        if (out.size() == most)
            break;
        if (!seen.contains(g)) {
            seen.insert(g);
            out.append(g);
        }
    }
    return out;
}

} // namespace

GlyphBlitter::GlyphBlitter(const QRawFont &font) : m_raw(font)
{
    m_usable = m_raw.isValid();
}

bool GlyphBlitter::draw(QPainter &painter, const QList<quint32> &glyphs, const QList<QPointF> &positions,
                        const QColor &colour)
{
    if (!m_usable || colour.alpha() != 255 || glyphs.size() != positions.size())
        return false;
    QPaintEngine *engine = painter.paintEngine();
    if (!engine || engine->type() != QPaintEngine::Raster)
        return false;
    auto *image = dynamic_cast<QImage *>(engine->paintDevice());
    if (!image || !supportedFormat(image->format()) || !image->isDetached())
        return false;
    if (painter.hasClipping() || painter.opacity() < 1.0
        || painter.compositionMode() != QPainter::CompositionMode_SourceOver)
        return false;
    const QTransform &t = painter.deviceTransform();
    if (t.type() > QTransform::TxTranslate || !whole(t.dx()) || !whole(t.dy()))
        return false;
    for (const QPointF &p : positions)
        if (!whole(p.x()) || !whole(p.y()))
            return false;

    QList<quint32> missing;
    {
        QSet<quint32> seen;
        for (const quint32 g : glyphs) {
            if (g > 0xffff)
                return false;
            if (!known(g) && !seen.contains(g)) {
                seen.insert(g);
                missing.append(g);
            }
        }
    }
    for (qsizetype from = 0; from < missing.size(); from += Batch)
        if (!makeTiles(missing.mid(from, Batch))) {
            m_usable = false;
            return false;
        }
    if (!m_checked) {
        m_checked = true;
        if (!matchesPainter(glyphs)) {
            m_usable = false;
            return false;
        }
    }

    const QPoint origin(int(t.dx()), int(t.dy()));
    const quint32 c = colour.rgb() | 0xff000000u;
    const QRegion clip = engine->systemClip();
    if (clip.isEmpty()) {
        blend(*image, image->rect(), origin, glyphs, positions, c);
    } else {
        for (const QRect &r : clip)
            blend(*image, r & image->rect(), origin, glyphs, positions, c);
    }
    return true;
}

bool GlyphBlitter::makeTiles(const QList<quint32> &glyphs)
{
    // Each glyph rendered by the painter alone, white on black, in its own slot of a strip:
    // what the painter blends is exactly the coverage it writes there.
    QList<QRect> places;
    QList<QPointF> origins;
    int width = 0, height = 1;
    for (const quint32 g : glyphs) {
        const QRectF box = m_raw.boundingRect(g);
        const int w = int(std::ceil(box.width())) + 2 * Margin + 2, h = int(std::ceil(box.height())) + 2 * Margin + 2;
        places.append(QRect(width, 0, w, h));
        origins.append(QPointF(width + Margin + 1 - std::floor(box.left()), Margin + 1 - std::floor(box.top())));
        width += w;
        height = std::max(height, h);
    }
    QImage strip(std::max(width, 1), height, QImage::Format_RGB32);
    strip.fill(Qt::black);
    {
        QPainter p(&strip);
        QGlyphRun run;
        run.setRawFont(m_raw);
        run.setGlyphIndexes(glyphs);
        run.setPositions(origins);
        p.setPen(Qt::white);
        p.drawGlyphRun(QPointF(0, 0), run);
    }
    for (qsizetype i = 0; i < glyphs.size(); ++i) {
        const QRect slot = places.at(i);
        QRect ink;
        for (int y = slot.top(); y <= slot.bottom(); ++y) {
            const auto *line = reinterpret_cast<const quint32 *>(strip.constScanLine(y));
            for (int x = slot.left(); x <= slot.right(); ++x) {
                const quint32 p = line[x] & 0xffffff;
                if (!p)
                    continue;
                if (qRed(p) != qBlue(p) || qGreen(p) != qBlue(p))
                    return false; // subpixel colours: not a coverage this blending can reproduce
                ink |= QRect(x, y, 1, 1);
            }
        }
        Tile tile;
        tile.known = true;
        if (!ink.isNull()) {
            // Ink on the slot's edge may have run on past it.
            if (ink.left() == slot.left() || ink.right() == slot.right() || ink.top() == slot.top()
                || ink.bottom() == slot.bottom())
                return false;
            const QPoint origin = origins.at(i).toPoint();
            tile.left = ink.left() - origin.x();
            tile.top = ink.top() - origin.y();
            tile.width = ink.width();
            tile.height = ink.height();
            tile.offset = m_coverage.size();
            for (int y = ink.top(); y <= ink.bottom(); ++y) {
                const auto *line = reinterpret_cast<const quint32 *>(strip.constScanLine(y));
                for (int x = ink.left(); x <= ink.right(); ++x)
                    m_coverage.append(uchar(qBlue(line[x])));
            }
        }
        const quint32 g = glyphs.at(i);
        if (g >= quint32(m_tiles.size()))
            m_tiles.resize(qsizetype(g) + 1);
        m_tiles[g] = tile;
    }
    return true;
}

bool GlyphBlitter::matchesPainter(const QList<quint32> &glyphs)
{
    // The first glyphs drawn, as a line of text and once more in another colour a pixel to
    // the right, so that smoothed edges fall on smoothed edges: the painter's pixels and
    // these must be the same, or gamma or another blending is at work.
    const QList<quint32> sample = distinct(glyphs, 64);
    QList<QPointF> advances(sample.size());
    if (!m_raw.advancesForGlyphIndexes(sample.constData(), advances.data(), int(sample.size())))
        return false;
    QList<QPointF> first, second;
    qreal x = 2 * Margin;
    const qreal baseline = std::ceil(m_raw.ascent()) + Margin;
    for (qsizetype i = 0; i < sample.size(); ++i) {
        first.append(QPointF(std::round(x), baseline));
        second.append(QPointF(std::round(x) + 1, baseline));
        x += advances.at(i).x();
    }
    const QSize size(int(std::ceil(x)) + 4 * Margin, int(std::ceil(m_raw.ascent() + m_raw.descent())) + 2 * Margin + 2);
    const QColor background(250, 238, 204), ink(24, 96, 201), overInk(201, 40, 120);
    QImage theirs(size, QImage::Format_RGB32);
    theirs.fill(background);
    QImage ours = theirs;
    {
        QPainter p(&theirs);
        QGlyphRun run;
        run.setRawFont(m_raw);
        run.setGlyphIndexes(sample);
        run.setPositions(first);
        p.setPen(ink);
        p.drawGlyphRun(QPointF(0, 0), run);
        run.setPositions(second);
        p.setPen(overInk);
        p.drawGlyphRun(QPointF(0, 0), run);
    }
    blend(ours, ours.rect(), QPoint(), sample, first, ink.rgb());
    blend(ours, ours.rect(), QPoint(), sample, second, overInk.rgb());
    return ours == theirs;
}

void GlyphBlitter::blend(QImage &image, const QRect &clip, const QPoint &origin, const QList<quint32> &glyphs,
                         const QList<QPointF> &positions, quint32 colour) const
{
    if (clip.isEmpty())
        return;
    uchar *bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    const auto pixel = [bits, stride](int x, int y) { return reinterpret_cast<quint32 *>(bits + y * stride) + x; };
    // Nearly every pixel a glyph covers lies on the one colour of the background (the one
    // under the first glyph): its blends with each coverage are worked out once, and the
    // loop below stays free of branches on the coverage. A coverage of 0 gives back the
    // background and one of 255 the colour, as the engine leaves and writes them.
    std::array<quint32, 256> onBackground;
    quint32 background = 0;
    bool knownBackground = false;
    const uchar *coverage = m_coverage.constData();
    for (qsizetype i = 0; i < glyphs.size(); ++i) {
        const quint32 g = glyphs.at(i);
        if (g >= quint32(m_tiles.size()) || m_tiles.at(g).width == 0)
            continue;
        const Tile &tile = m_tiles.at(g);
        const int x0 = origin.x() + int(positions.at(i).x()) + tile.left;
        const int y0 = origin.y() + int(positions.at(i).y()) + tile.top;
        const int left = std::max(x0, clip.left()), top = std::max(y0, clip.top());
        const int right = std::min(x0 + tile.width, clip.right() + 1), bottom = std::min(y0 + tile.height, clip.bottom() + 1);
        if (left >= right || top >= bottom)
            continue;
        if (!knownBackground) {
            background = *pixel(left, top);
            for (quint32 a = 0; a < 256; ++a)
                onBackground[a] = byteMul(colour, a) + byteMul(background, 255 - a);
            knownBackground = true;
        }
        for (int y = top; y < bottom; ++y) {
            const uchar *from = coverage + tile.offset + qsizetype(y - y0) * tile.width + (left - x0);
            quint32 *to = pixel(left, y);
            for (int x = 0; x < right - left; ++x) {
                const quint32 a = from[x], under = to[x];
                to[x] = under == background ? onBackground[a] : byteMul(colour, a) + byteMul(under, 255 - a);
            }
        }
    }
}

} // namespace veltor
