/*
 * Lays out one-line cell texts glyph by glyph from the raw font's character table and draws them
 * in batches. Each character's glyph index and advance are looked up once and cached, whether the
 * lookup succeeds or fails. `add` turns a text into whole-pixel pen positions and appends them to
 * the run of its colour. A text with any character that needs shaping goes whole to a slow list.
 * `draw` hands each run to the blitter, falls back to a glyph run through the painter, then draws
 * the slow list with `drawText`, and clears everything placed.
 */
#include "workbookwindow/gridtext.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPainter>

namespace veltor {

namespace {

// Characters whose look depends on their neighbours or on the direction of the line.
bool needsShaping(QChar c)
{
    if (c.isSurrogate())
        return true;
    switch (c.category()) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return true;
    default:
        break;
    }
    const QChar::Direction d = c.direction();
    return d == QChar::DirR || d == QChar::DirAL || d == QChar::DirAN;
}

} // namespace

GridText::GridText(const QFont &font) : m_font(font), m_raw(QRawFont::fromFont(font)), m_blitter(m_raw)
{
    const QFontMetricsF metrics(font);
    m_ascent = metrics.ascent();
    m_height = metrics.height();
}

bool GridText::glyph(QChar c, Glyph &out)
{
    const char16_t u = c.unicode();
    // Code points below 0x500 use the fixed array, where an advance below zero means not yet
    // looked up; all others go through the hash.
    Glyph *slot = u < m_common.size() ? &m_common[u] : nullptr;
    if (slot && slot->advance >= 0) {
        out = *slot;
        return out.index != 0;
    }
    if (!slot) {
        const auto it = m_other.constFind(u);
        if (it != m_other.constEnd()) {
            out = *it;
            return out.index != 0;
        }
    }
    Glyph g;
    // An advance of 0 marks the character as looked up, so a failed lookup is cached too and not
    // repeated.
    g.advance = 0;
    if (m_raw.isValid() && !needsShaping(c)) {
        quint32 index = 0;
        int count = 1;
        // Index 0 is the font's missing glyph; `count == 1` requires exactly one glyph for this
        // one UTF-16 unit.
        if (m_raw.glyphIndexesForChars(&c, 1, &index, &count) && count == 1 && index != 0) {
            QPointF advance;
            if (m_raw.advancesForGlyphIndexes(&index, &advance, 1)) {
                g.index = index;
                g.advance = float(advance.x());
            }
        }
    }
    if (slot)
        *slot = g;
    else
        m_other.insert(u, g);
    out = g;
    return g.index != 0;
}

GridText::Run &GridText::run(const QColor &colour)
{
    // Runs are found by a linear search and kept across draws, so a page's few colours each reuse
    // their slot.
    for (Run &r : m_runs)
        if (r.colour == colour)
            return r;
    m_runs.append(Run{colour, {}, {}});
    return m_runs.last();
}

void GridText::add(const QString &text, const QRect &cell, Qt::Alignment alignment, const QColor &colour)
{
    if (text.isEmpty() || cell.width() <= 0)
        return;
    const qreal room = cell.width();
    qreal width = 0;
    bool cut = false;
    m_line.clear();
    for (QChar c : text) {
        Glyph g;
        // Nothing has reached a run yet, so dropping `m_line` and sending the whole text to the
        // slow path leaves no partial glyphs behind.
        if (!glyph(c, g)) {
            m_slow.append(Slow{text, cell, alignment, colour});
            return;
        }
        if (width + g.advance > room) { // a glyph that would cross the cell's edge is left out
            cut = true;
            break;
        }
        m_line.append(g);
        width += g.advance;
    }
    // For a cell 50 wide and a text 30 wide, right alignment starts at left + 20 and centring at
    // left + 10.
    qreal x = cell.left();
    // A text wider than its cell shows its start, whatever its alignment.
    if (!cut && (alignment & Qt::AlignRight))
        x = cell.left() + room - width;
    else if (!cut && (alignment & Qt::AlignHCenter))
        x = cell.left() + (room - width) / 2;
    // For a cell at top 0 and 24 high, with a font height of 16 and an ascent of 12, the baseline
    // is 0 + 4 + 12 = 16.
    const qreal baseline = qRound(cell.top() + (cell.height() - m_height) / 2 + m_ascent);
    Run &r = run(colour);
    for (const Glyph &g : std::as_const(m_line)) {
        r.glyphs.append(g.index);
        // `x` stays fractional and only each pen position is rounded, so rounding does not build
        // up along the line.
        r.positions.append(QPointF(qRound(x), baseline));
        x += g.advance;
    }
}

qreal GridText::width(const QString &text)
{
    qreal w = 0;
    for (QChar c : text) {
        Glyph g;
        if (!glyph(c, g))
            return -1;
        w += g.advance;
    }
    return w;
}

void GridText::draw(QPainter &painter)
{
    for (Run &r : m_runs) {
        if (r.isEmpty())
            continue;
        // Positions are absolute, so the fallback glyph run is drawn from the origin.
        if (!m_blitter.draw(painter, r.glyphs, r.positions, r.colour)) {
            QGlyphRun glyphs;
            glyphs.setRawFont(m_raw);
            glyphs.setGlyphIndexes(r.glyphs);
            glyphs.setPositions(r.positions);
            painter.setPen(r.colour);
            painter.drawGlyphRun(QPointF(0, 0), glyphs);
        }
        r.glyphs.clear();
        r.positions.clear();
    }
    if (m_slow.isEmpty())
        return;
    painter.save();
    painter.setFont(m_font);
    const QFontMetrics metrics(m_font);
    for (const Slow &s : std::as_const(m_slow)) {
        // Slow texts are centred vertically and shown from their start when too wide, by the same
        // rule `add` follows.
        Qt::Alignment alignment = (s.alignment & ~Qt::AlignVertical_Mask) | Qt::AlignVCenter;
        if (metrics.horizontalAdvance(s.text) > s.cell.width())
            alignment = (alignment & ~Qt::AlignHorizontal_Mask) | Qt::AlignLeft;
        painter.setClipRect(s.cell);
        painter.setPen(s.colour);
        painter.drawText(s.cell, int(alignment) | Qt::TextSingleLine, s.text);
    }
    // Restores the font, clip and pen changed for the slow texts.
    painter.restore();
    m_slow.clear();
}

} // namespace veltor
