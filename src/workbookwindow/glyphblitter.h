#pragma once

#include <QList>
#include <QPointF>
#include <QRawFont>

class QColor;
class QImage;
class QPainter;
class QPoint;

namespace veltor {

// Glyphs of one font blended straight into the pixels under a raster painter, with the
// raster engine's own arithmetic but without its bookkeeping per glyph (cache look-ups,
// clipping and dispatch), which costs more than the blending of a small glyph itself.
// The coverage of each glyph is taken from the painter's own rendering of it, and the
// result is checked once against the painter's: where the two could differ (text drawn
// with subpixel colours or gamma-corrected, a transformed or clipped painter, another pixel
// format) nothing is drawn and the caller draws through the painter.
class GlyphBlitter {
public:
    explicit GlyphBlitter(const QRawFont &font);

    // Draws the glyphs at whole-pixel pen positions in an opaque colour. False, with nothing
    // drawn, when this painter cannot be matched pixel for pixel.
    bool draw(QPainter &painter, const QList<quint32> &glyphs, const QList<QPointF> &positions, const QColor &colour);

private:
    struct Tile {
        int left = 0, top = 0; // of the coverage, from the pen position
        int width = 0, height = 0;
        qsizetype offset = 0; // into m_coverage
        bool known = false;
    };
    bool known(quint32 glyph) const { return glyph < quint32(m_tiles.size()) && m_tiles.at(glyph).known; }
    bool makeTiles(const QList<quint32> &glyphs);
    bool matchesPainter(const QList<quint32> &glyphs);
    void blend(QImage &image, const QRect &clip, const QPoint &origin, const QList<quint32> &glyphs,
               const QList<QPointF> &positions, quint32 colour) const;

    QRawFont m_raw;
    bool m_usable = true; // false once the painter's text was seen to differ
    bool m_checked = false;
    QList<Tile> m_tiles; // by glyph index: a font has at most 65,536 glyphs
    QList<uchar> m_coverage;
};

} // namespace veltor
