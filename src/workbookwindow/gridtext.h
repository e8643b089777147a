#pragma once

#include "workbookwindow/glyphblitter.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QList>
#include <QPointF>
#include <QRawFont>
#include <QRect>
#include <QString>
#include <array>

class QPainter;

namespace veltor {

// The one-line texts of a page of cells, laid out glyph by glyph from the font's own table
// and drawn in one glyph run per colour: a page of the catalogue is hundreds of short texts,
// and the painter's text path shapes and lays out each of them on its own.
// Texts the font cannot show alone (a missing glyph, marks that combine, right-to-left
// script, control characters) take the painter's full text path, so they look as anywhere.
class GridText {
public:
    explicit GridText(const QFont &font);
    const QFont &font() const { return m_font; }

    // Places `text` on one line in `cell`, with the font's ascent from the middle of the
    // cell's height, cut at the cell's edges as spreadsheets cut it.
    void add(const QString &text, const QRect &cell, Qt::Alignment alignment, const QColor &colour);
    // The width of `text` on one line from the glyphs' advances; below zero for a text that
    // needs the painter's full text path.
    qreal width(const QString &text);
    // Draws what was placed since the last draw.
    void draw(QPainter &painter);

private:
    struct Glyph {
        quint32 index = 0;
        float advance = -1; // below zero: not looked up yet
    };
    struct Run {
        QColor colour;
        QList<quint32> glyphs;
        QList<QPointF> positions;
        bool isEmpty() const { return glyphs.isEmpty(); }
    };
    struct Slow {
        QString text;
        QRect cell;
        Qt::Alignment alignment;
        QColor colour;
    };
    // False when the character needs the painter's full text path.
    bool glyph(QChar c, Glyph &out);
    Run &run(const QColor &colour);

    QFont m_font;
    QRawFont m_raw;
    GlyphBlitter m_blitter;
    qreal m_ascent, m_height;
    std::array<Glyph, 0x500> m_common; // Latin and Cyrillic, looked up once
    QHash<char16_t, Glyph> m_other;
    QList<Run> m_runs;
    QList<Slow> m_slow;
    QList<Glyph> m_line; // the text being placed
};

} // namespace veltor
