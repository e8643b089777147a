// iconpng SVG DIR NAME SIZE...: renders the icon SVG into DIR/SIZExSIZE/apps/NAME.png for
// each size, as the hicolor icon theme lays them out.
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QTextStream>

// Argument index 4 onward holds the sizes, so the SVG, DIR and NAME come first. Each size is
// checked only when the loop reaches it. If a size is bad or a write fails, the tool stops, and
// the PNGs already written for earlier sizes stay on disk.
int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    QTextStream err(stderr);
    // The argument list includes the program name, so five entries is the minimum: program, SVG,
    // DIR, NAME and at least one size.
    if (args.size() < 5) {
        err << "usage: iconpng SVG DIR NAME SIZE...\n";
        return 2;
    }
    QSvgRenderer svg(args[1]);
    if (!svg.isValid()) {
        err << "iconpng: cannot read " << args[1] << '\n';
        return 1;
    }
    for (qsizetype i = 4; i < args.size(); ++i) {
        bool ok = false;
        const int size = args[i].toInt(&ok);
        // Only whole sizes from 1 to 1024 are accepted; text such as "48px", 0 or 2048 ends the
        // run with status 2.
        if (!ok || size <= 0 || size > 1024) {
            err << "iconpng: not a size: " << args[i] << '\n';
            return 2;
        }
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        // The image is cleared to transparent first, so any area the SVG leaves undrawn stays
        // see-through in the PNG.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        svg.render(&painter);
        painter.end();
        // Both %2 markers take the same size, so DIR "out" with size 48 gives "out/48x48/apps".
        const QString folder = QStringLiteral("%1/%2x%2/apps").arg(args[2]).arg(size);
        const QString file = folder + u'/' + args[3] + QStringLiteral(".png");
        if (!QDir().mkpath(folder) || !image.save(file, "PNG")) {
            err << "iconpng: cannot write " << file << '\n';
            return 1;
        }
    }
    return 0;
}
