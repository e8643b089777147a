/*
 * Paints the pictures for a sample shop site with QPainter: product pictures in three views, a
 * header picture, a placeholder and a small link button. drawMotif draws every object in a fixed
 * 400 by 300 design space. Callers place a motif by translating and scaling the painter between
 * save and restore, so one drawing serves both a full 800 by 600 product picture and a small slot
 * in the header row. softBackground gives the hue-tinted backdrop and floor. The helpers shadow,
 * rect and wood share one outline colour and one family of wood tones. Pen and brush carry over
 * between drawing steps, so each step sets the ones it needs.
 */
#include "draw.h"

#include <QFont>
#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <algorithm>
#include <cmath>

using veltor::site::Motif;

namespace siteart {

namespace {

// Copies the UTF-16 view into a QString; the length is passed explicitly, so the view need not be
// null-terminated.
QString text(std::u16string_view s) { return QString::fromUtf16(s.data(), qsizetype(s.size())); }

// Wraps any hue into 0..359 before QColor sees it, so shifted hues stay valid: -20 becomes 340 and
// 400 becomes 40. This matters because callers add offsets such as view * 35 and +25 to a base
// hue.
QColor hsv(int h, int s, int v, int a = 255) { return QColor::fromHsv(((h % 360) + 360) % 360, s, v, a); }

void softBackground(QPainter &p, const QRectF &r, int hue)
{
    // The diagonal gradient runs from a pale tint of the hue to a darker, more saturated colour 25
    // degrees further round the wheel.
    QLinearGradient g(r.topLeft(), r.bottomRight());
    g.setColorAt(0, hsv(hue, 40, 252));
    g.setColorAt(1, hsv(hue + 25, 110, 215));
    p.fillRect(r, g);
    // A few blurred light spots, like a shop window out of focus.
    const QPointF spots[] = {{0.18, 0.22}, {0.82, 0.15}, {0.7, 0.78}, {0.3, 0.85}};
    const double sizes[] = {0.28, 0.2, 0.32, 0.18};
    for (int i = 0; i < 4; ++i) {
        const QPointF c(r.left() + spots[i].x() * r.width(), r.top() + spots[i].y() * r.height());
        // The spot radius scales with the width only, so on an 800-wide picture the largest spot
        // (0.32) has a radius of 256 px. Each spot fades from translucent white at its centre to
        // nothing at the edge.
        const double rad = sizes[i] * r.width();
        QRadialGradient rg(c, rad);
        rg.setColorAt(0, QColor(255, 255, 255, 90));
        rg.setColorAt(1, QColor(255, 255, 255, 0));
        p.setBrush(rg);
        p.setPen(Qt::NoPen);
        p.drawEllipse(c, rad, rad);
    }
    // The floor the thing stands on.
    QLinearGradient floor(0, r.top() + r.height() * 0.72, 0, r.bottom());
    floor.setColorAt(0, hsv(hue + 10, 60, 200, 120));
    floor.setColorAt(1, hsv(hue + 10, 80, 150, 160));
    p.fillRect(QRectF(r.left(), r.top() + r.height() * 0.72, r.width(), r.height() * 0.28), floor);
}

// Gives a vertical brush over r, lighter at the top. `shade` darkens both stops equally, so a
// larger shade value marks a part set further back, such as legs behind a top.
QBrush wood(const QRectF &r, int shade)
{
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, QColor::fromHsv(28, 150, 200 - shade));
    g.setColorAt(1, QColor::fromHsv(24, 170, 150 - shade));
    return g;
}

void shadow(QPainter &p, QPointF centre, double rx, double ry)
{
    // A radial fade of radius rx is squashed vertically by ry/rx about its own centre, which turns
    // the circle into an rx by ry ellipse. save/restore keeps that transform from leaking into
    // later drawing.
    QRadialGradient g(centre, rx);
    g.setColorAt(0, QColor(0, 0, 0, 80));
    g.setColorAt(1, QColor(0, 0, 0, 0));
    p.save();
    p.translate(centre);
    p.scale(1.0, ry / rx);
    p.translate(-centre);
    p.setBrush(g);
    p.setPen(Qt::NoPen);
    p.drawEllipse(centre, rx, rx);
    p.restore();
}

// Draws a rounded box with the shared dark, half-transparent outline. It changes the painter's pen
// and brush and leaves them set for later steps.
void rect(QPainter &p, QRectF r, const QBrush &b, double radius = 4)
{
    p.setBrush(b);
    p.setPen(QPen(QColor(60, 35, 20, 90), 1.5));
    p.drawRoundedRect(r, radius, radius);
}

// Every motif is drawn in a 400 x 300 box standing on y = 250.
void drawMotif(QPainter &p, Motif motif)
{
    // Each case starts with a soft shadow centred on (200, 252), just under the floor line, and
    // then draws back parts before front parts so that overlaps read correctly.
    switch (motif) {
    case Motif::Table:
        shadow(p, {200, 252}, 170, 16);
        for (double x : {95.0, 291.0})
            rect(p, {x, 130, 14, 120}, wood({x, 130, 14, 120}, 20), 3);
        rect(p, {100, 128, 200, 18}, wood({100, 128, 200, 18}, 30), 2);
        // The top is drawn after the legs and apron, so it covers their upper ends.
        rect(p, {70, 108, 260, 22}, wood({70, 108, 260, 22}, 0), 6);
        break;
    case Motif::RoundTable:
        shadow(p, {200, 252}, 110, 14);
        p.setBrush(wood({150, 236, 100, 20}, 25));
        p.setPen(QPen(QColor(60, 35, 20, 90), 1.5));
        p.drawEllipse(QPointF(200, 245), 55, 9);
        rect(p, {190, 120, 20, 125}, wood({190, 120, 20, 125}, 15), 4);
        // The wood brush's gradient rectangle only needs to span the ellipse's height (y 96 to
        // 136) so that the top shades from light to dark across it.
        p.setBrush(wood({80, 96, 240, 40}, 0));
        p.drawEllipse(QPointF(200, 112), 125, 24);
        p.setBrush(QColor(255, 240, 220, 60));
        p.drawEllipse(QPointF(190, 106), 90, 12);
        break;
    case Motif::Chair:
        shadow(p, {200, 252}, 90, 12);
        for (double x : {150.0, 240.0})
            rect(p, {x, 160, 10, 90}, wood({x, 160, 10, 90}, 25), 3);
        rect(p, {150, 40, 12, 130}, wood({150, 40, 12, 130}, 10), 3);
        rect(p, {238, 40, 12, 130}, wood({238, 40, 12, 130}, 10), 3);
        for (int i = 0; i < 3; ++i)
            rect(p, {162, 55.0 + i * 28, 76, 9}, wood({162, 55.0 + i * 28, 76, 9}, 5), 3);
        rect(p, {140, 150, 120, 20}, QColor::fromHsv(140, 60, 170), 8);
        break;
    case Motif::Stool:
        shadow(p, {200, 252}, 70, 10);
        p.setPen(QPen(QColor::fromHsv(26, 160, 150), 9, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(180, 110), QPointF(150, 250));
        p.drawLine(QPointF(220, 110), QPointF(250, 250));
        p.drawLine(QPointF(200, 112), QPointF(200, 252));
        p.setPen(QPen(QColor::fromHsv(26, 160, 130), 6, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(163, 195), QPointF(237, 195));
        p.setBrush(wood({140, 90, 120, 30}, 0));
        p.setPen(QPen(QColor(60, 35, 20, 90), 1.5));
        p.drawEllipse(QPointF(200, 104), 62, 14);
        break;
    case Motif::Bench:
        shadow(p, {200, 252}, 175, 12);
        for (double x : {70.0, 316.0})
            rect(p, {x, 160, 14, 90}, wood({x, 160, 14, 90}, 25), 3);
        rect(p, {50, 142, 300, 22}, wood({50, 142, 300, 22}, 0), 6);
        p.setPen(QPen(QColor(80, 45, 20, 70), 1));
        for (int i = 0; i < 5; ++i)
            p.drawLine(QPointF(70 + i * 58, 148), QPointF(110 + i * 58, 158));
        break;
    case Motif::Cake: {
        shadow(p, {200, 252}, 130, 14);
        p.setBrush(QColor(235, 235, 240));
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPointF(200, 243), 125, 14);
        const QColor tiers[] = {QColor(92, 52, 36), QColor(110, 64, 44), QColor(130, 78, 54)};
        // The tiers stack upward and narrow. Heights are 52, 46 and 40 and half-widths are 100, 78
        // and 56. With bottom 242 the tops come out at 190, 148 and 112. Each next tier's base
        // sits 4 px below the previous top so the joint is hidden. `top` keeps the last tier's top
        // for the cherries.
        double bottom = 242, half = 100, top = bottom;
        for (int i = 0; i < 3; ++i) {
            const double h = 52 - i * 6;
            top = bottom - h;
            p.setBrush(tiers[i]);
            p.drawRect(QRectF(200 - half, top, half * 2, h));
            p.drawEllipse(QPointF(200, bottom), half, 12);
            p.setBrush(tiers[i].lighter(125));
            p.drawEllipse(QPointF(200, top), half, 12);
            // drips of ganache
            p.setBrush(QColor(70, 38, 25));
            for (int d = 0; d < 7; ++d) {
                // Seven drips are spread evenly between 12 px inside each edge. On the bottom tier
                // they run from x = 112 to 288, 29.3 apart. The lengths cycle through 14, 21 and
                // 28.
                const double x = 200 - half + 12 + d * (half * 2 - 24) / 6.0;
                p.drawRoundedRect(QRectF(x - 5, top, 10, 14 + (d % 3) * 7), 5, 5);
            }
            bottom = top + 4;
            half -= 22;
        }
        p.setBrush(QColor(200, 30, 60));
        for (int i = 0; i < 5; ++i)
            p.drawEllipse(QPointF(170 + i * 15, top - 4 - (i % 2) * 4), 7, 7);
        break;
    }
    case Motif::Tart: {
        shadow(p, {200, 252}, 150, 14);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(214, 160, 90));
        QPainterPath edge;
        // 73 points round an ellipse squashed to 0.28 of its height. The radius alternates between
        // 140 and 146, giving a scalloped crust. Point 72 repeats point 0 and closes the outline.
        for (int i = 0; i <= 72; ++i) {
            const double a = i * 2 * M_PI / 72;
            const double rr = 140 + (i % 2) * 6;
            const QPointF pt(200 + rr * std::cos(a), 200 + rr * 0.28 * std::sin(a));
            i == 0 ? edge.moveTo(pt) : edge.lineTo(pt);
        }
        p.drawPath(edge);
        // The rectangle and the lower ellipse give the crust its side and rounded underside below
        // the fluted rim.
        p.drawRect(QRectF(60, 200, 280, 30));
        p.drawEllipse(QPointF(200, 230), 140, 39);
        p.setBrush(QColor(250, 236, 200));
        p.drawEllipse(QPointF(200, 200), 126, 34);
        const QColor berries[] = {QColor(120, 20, 60), QColor(40, 40, 110), QColor(200, 30, 50)};
        for (int i = 0; i < 28; ++i) {
            // Each berry turns 2.399 rad further round, and its radius 20 + (i*37 % 100) runs from
            // 20 to 119, scattering 28 berries over the filling without a visible ring. The 0.26
            // vertical squash keeps them inside the 126 by 34 filling.
            const double a = i * 2.399;
            const double rr = 20 + (i * 37 % 100);
            p.setBrush(berries[i % 3]);
            p.drawEllipse(QPointF(200 + rr * std::cos(a), 200 + rr * 0.26 * std::sin(a)), 9, 7);
        }
        break;
    }
    case Motif::Baklava: {
        shadow(p, {200, 252}, 170, 14);
        rect(p, {40, 130, 320, 110}, QColor(170, 170, 178), 10);
        p.setBrush(QColor(214, 150, 60));
        p.setPen(Qt::NoPen);
        p.drawRect(QRectF(52, 140, 296, 90));
        p.save();
        // The crossing diagonals start well left of the tray (i from -4) so the diamond pattern
        // covers it fully. The clip then trims the lines to the tray's inner area.
        p.setClipRect(QRectF(52, 140, 296, 90));
        p.setPen(QPen(QColor(140, 80, 25), 2));
        for (int i = -4; i < 12; ++i) {
            p.drawLine(QPointF(52 + i * 40, 140), QPointF(52 + i * 40 + 90, 230));
            p.drawLine(QPointF(52 + i * 40 + 90, 140), QPointF(52 + i * 40, 230));
        }
        p.restore();
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(120, 90, 40));
        for (int i = 0; i < 16; ++i)
            p.drawEllipse(QPointF(72 + (i % 8) * 37, 163 + (i / 8) * 45), 4, 3);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(170, 170, 178), 12));
        // A thick frame in the tray colour is drawn last, over the clipped pattern's edges.
        p.drawRect(QRectF(46, 134, 308, 102));
        break;
    }
    case Motif::Eclair:
        shadow(p, {200, 252}, 150, 12);
        for (int i = 0; i < 3; ++i) {
            // Three éclairs, each 12 px further right and 30 px lower, with tops at y = 100, 130
            // and 160. Later ones are painted over earlier ones, so the lowest appears in front.
            const QRectF body(70 + i * 12, 150 + i * 30 - 50, 260, 48);
            rect(p, body, QColor(222, 170, 100), 24);
            p.setBrush(QColor(72, 40, 26));
            p.setPen(Qt::NoPen);
            // The glaze covers the top 22 px of the 48-px body, inset 6 px at each end.
            p.drawRoundedRect(body.adjusted(6, 0, -6, -26), 18, 12);
            p.setBrush(QColor(255, 255, 255, 60));
            p.drawRoundedRect(body.adjusted(40, 4, -120, -38), 4, 4);
        }
        break;
    }
}

void nameBand(QPainter &p, const QRectF &canvas, const QString &name)
{
    QFont f(QStringLiteral("DejaVu Serif"));
    // The name's pixel size is 6.5% of the canvas height, 39 px on a 600-high picture. The band
    // fills the lowest 14% (y 516 to 600), and the text starts 4% of the width in from the left.
    f.setPixelSize(int(canvas.height() * 0.065));
    f.setBold(true);
    p.setFont(f);
    const QRectF band(0, canvas.height() * 0.86, canvas.width(), canvas.height() * 0.14);
    p.fillRect(band, QColor(255, 255, 255, 175));
    p.setPen(QColor(50, 35, 30));
    p.drawText(band.adjusted(canvas.width() * 0.04, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, name);
}

} // namespace

// Builds one picture of an object in the 800 by 600 format. The view number shifts the hue by 35
// degrees per view and enlarges the motif.
QImage productPicture(const veltor::site::SampleObject &object, int view)
{
    QImage img(800, 600, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // Hue offsets may pass 360; hsv wraps them.
    const int hue = object.hue + view * 35;
    softBackground(p, img.rect(), hue);
    p.save();
    // Closer views: bigger and to one side, as a second photograph would be.
    const double zoom = 2.0 + view * 0.45;
    p.translate(400 - 200 * zoom + (view == 1 ? -90 : view == 2 ? 90 : 0), 40 - view * 60);
    p.scale(zoom, zoom);
    // View 1 is also mirrored inside the motif's own space: motif x becomes 400 - x, so the object
    // stays in its box but faces the other way.
    if (view == 1) {
        p.translate(400, 0);
        p.scale(-1, 1);
    }
    drawMotif(p, object.motif);
    p.restore();
    // The band is painted after restore, in unscaled picture coordinates.
    nameBand(p, img.rect(), text(object.name));
    return img;
}

QImage headerPicture(const veltor::site::SampleSite &site, bool advertising)
{
    QImage img(1200, 600, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const int hue = advertising ? 340 : 30;
    softBackground(p, img.rect(), hue);
    // The site's things in a row along the bottom.
    int count = 0;
    for (const auto &type : site.types)
        count += int(type.objects.size());
    // Every object of every type gets an equal slot of the 1120-px row. std::max keeps the
    // division valid when there are no objects; the loop then draws nothing.
    const double slot = 1120.0 / std::max(count, 1);
    // The scale is capped at 0.75 so a few objects don't grow too large. With 8 objects, the slot
    // is 140 and the scale 0.35, so each 140-px motif fills its slot. With 2 objects, the slot is
    // 560 and the scale 0.75, so each motif is 300 px wide and centred with 130 px either side.
    const double scale = std::min(0.75, slot / 400.0);
    int i = 0;
    for (const auto &type : site.types) {
        for (const auto &object : type.objects) {
            p.save();
            // Shifting by 470 - 250 * scale puts each motif's floor line (y = 250) on y = 470, so
            // objects of every scale stand on one line.
            p.translate(40 + i * slot + (slot - 400 * scale) / 2, 470 - 250 * scale);
            p.scale(scale, scale);
            drawMotif(p, object.motif);
            p.restore();
            ++i;
        }
    }
    QFont title(QStringLiteral("DejaVu Serif"));
    title.setBold(true);
    // As large as fits the width.
    for (int px = 66; px > 20; px -= 2) {
        title.setPixelSize(px);
        if (QFontMetrics(title).horizontalAdvance(text(site.title)) < 1060)
            break;
    }
    p.setFont(title);
    p.setPen(QColor(255, 255, 255, 200));
    const QRectF titleBox(60, 60, 1080, 110);
    // A translucent white copy drawn 3 px down and right, then the coloured text over it, gives a
    // light drop shadow.
    p.drawText(titleBox.translated(3, 3), Qt::AlignLeft | Qt::AlignVCenter, text(site.title));
    p.setPen(hsv(hue, 200, 90));
    p.drawText(titleBox, Qt::AlignLeft | Qt::AlignVCenter, text(site.title));
    QFont sub(QStringLiteral("DejaVu Sans"));
    sub.setPixelSize(34);
    p.setFont(sub);
    p.setPen(hsv(hue, 120, 70));
    p.drawText(QRectF(64, 170, 1080, 60), Qt::AlignLeft | Qt::AlignVCenter, text(site.subtitle));
    return img;
}

QImage placeholderPicture()
{
    QImage img(800, 600, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // The placeholder uses its own grey gradient rather than softBackground, so it carries no hue.
    QLinearGradient g(0, 0, 0, 600);
    g.setColorAt(0, QColor(236, 236, 232));
    g.setColorAt(1, QColor(206, 206, 200));
    p.fillRect(img.rect(), g);
    // A framed landscape: the usual sign for "a picture goes here".
    p.setPen(QPen(QColor(150, 150, 145), 10, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(QColor(245, 245, 242));
    p.drawRoundedRect(QRectF(280, 170, 240, 180), 18, 18);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(170, 170, 165));
    QPainterPath hills;
    hills.moveTo(295, 335);
    hills.lineTo(370, 250);
    hills.lineTo(420, 300);
    hills.lineTo(455, 265);
    hills.lineTo(505, 335);
    hills.closeSubpath();
    p.drawPath(hills);
    p.drawEllipse(QPointF(465, 215), 20, 20);
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(36);
    p.setFont(f);
    p.setPen(QColor(120, 120, 115));
    p.drawText(QRectF(0, 380, 800, 60), Qt::AlignCenter, QStringLiteral("Снимката предстои"));
    return img;
}

QImage linkPicture()
{
    // Format_ARGB32 with a transparent fill keeps the area outside the rounded button clear,
    // unlike the RGB32 pictures above.
    QImage img(LinkPictureWidth, 52, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, 52);
    g.setColorAt(0, QColor(38, 128, 120));
    g.setColorAt(1, QColor(24, 92, 88));
    p.setBrush(g);
    p.setPen(Qt::NoPen);
    // The corner radius of 25 on a 50-px-high shape makes the ends fully round.
    p.drawRoundedRect(QRectF(1, 1, LinkPictureWidth - 2, 50), 25, 25);
    const QString caption = QStringLiteral("Другият ни сайт");
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setBold(true);
    // The caption size shrinks from 18 px to no less than 10 px until it fits in LinkPictureWidth
    // - 58 px (152 px at width 210). That leaves room on the right for the arrow, which starts at
    // LinkPictureWidth - 30.
    for (int px = 18; px > 9; --px) {
        f.setPixelSize(px);
        if (QFontMetrics(f).horizontalAdvance(caption) <= LinkPictureWidth - 58)
            break;
    }
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRectF(18, 0, LinkPictureWidth - 58, 52), Qt::AlignVCenter | Qt::AlignLeft, caption);
    QPainterPath arrow;
    const double ax = LinkPictureWidth - 30;
    arrow.moveTo(ax, 17);
    arrow.lineTo(ax + 12, 26);
    arrow.lineTo(ax, 35);
    p.setPen(QPen(Qt::white, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(arrow);
    return img;
}

} // namespace siteart
