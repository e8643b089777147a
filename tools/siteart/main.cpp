// siteart: draws the default site's pictures and sound at build time, so that every file
// of the default site is made by our own code. Writes DIR/Kartini, DIR/KartiniReklama and
// DIR/siteart.qrc, which core embeds.
#include "draw.h"
#include "gif.h"
#include "wav.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <QImageWriter>
#include <QStringList>
#include <cstdio>

using namespace veltor::site;

namespace {

// Paths of files that were written in full, in the order written; main turns this list into the
// .qrc, so a file whose write failed is never listed.
QStringList g_files; // relative to the output folder, for the .qrc

bool writeBytes(const QString &root, const QString &relative, const QByteArray &bytes)
{
    QFile f(root + QLatin1Char('/') + relative);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "siteart: cannot write %s\n", qPrintable(f.fileName()));
        return false;
    }
    // Recorded only after the whole buffer is written; a short write counts as failure.
    g_files << relative;
    return true;
}

bool writeJpeg(const QString &root, const QString &relative, const QImage &img)
{
    // Encoding into memory first means a failed JPEG encode creates no file and adds nothing to
    // the list.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter w(&buffer, "jpeg");
    w.setQuality(86);
    w.setOptimizedWrite(true);
    w.setProgressiveScanWrite(true);
    if (!w.write(img)) {
        std::fprintf(stderr, "siteart: jpeg: %s\n", qPrintable(w.errorString()));
        return false;
    }
    return writeBytes(root, relative, bytes);
}

bool makeFolder(const QString &root, const QString &folder, bool advertising)
{
    if (!QDir(root).mkpath(folder))
        return false;
    const SampleSite &site = sampleSite(advertising);
    bool ok = writeJpeg(root, folder + QStringLiteral("/P.jpg"), siteart::placeholderPicture())
        && writeJpeg(root, folder + QStringLiteral("/Osnova.JPG"), siteart::headerPicture(site, advertising));

    const QByteArray gif = siteart::encodeGif(siteart::linkPicture());
    // Our own encoder, read back by an independent decoder before it ships.
    QBuffer check(const_cast<QByteArray *>(&gif));
    check.open(QIODevice::ReadOnly);
    QImageReader reader(&check, "gif");
    const QImage back = reader.read();
    // Only a null result or a different size counts as failure; pixel values are not compared.
    // Returning here skips writing both the GIF and the WAV.
    if (back.isNull() || back.size() != siteart::linkPicture().size()) {
        std::fprintf(stderr, "siteart: the GIF does not read back: %s\n", qPrintable(reader.errorString()));
        return false;
    }
    // Because of the short-circuit, once one write fails no later file in this folder is written,
    // but the loops still run to the end.
    ok = ok && writeBytes(root, folder + QStringLiteral("/tranzit.gif"), gif);
    ok = ok && writeBytes(root, folder + QStringLiteral("/whoosh.wav"), siteart::synthesiseWhoosh());

    for (int t = 0; t < int(site.types.size()); ++t) {
        const int c = sampleTypeColumn(t);
        for (int o = 0; o < int(site.types[size_t(t)].objects.size()); ++o) {
            const SampleObject &object = site.types[size_t(t)].objects[size_t(o)];
            // Names are row_column: with c = 4, object 1's second picture (slot 2) becomes
            // folder/4_6.JPG, since r = 1 + 3 and c + slot = 6.
            const int r = o + 3;
            for (int slot = 1; slot <= object.pictureCount; ++slot)
                ok = ok && writeJpeg(root, QStringLiteral("%1/%2_%3.JPG").arg(folder).arg(r).arg(c + slot),
                                     siteart::productPicture(object, slot - 1));
        }
    }
    return ok;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    // Exit code 2 means wrong usage, and 1 means a write failed.
    if (argc != 2) {
        std::fprintf(stderr, "usage: siteart OUTPUT_DIR\n");
        return 2;
    }
    const QString root = QString::fromLocal8Bit(argv[1]);
    // The advertising folder is attempted only if Kartini succeeded, and the .qrc is written only
    // if both folders succeed.
    if (!makeFolder(root, QStringLiteral("Kartini"), false) || !makeFolder(root, QStringLiteral("KartiniReklama"), true))
        return 1;
    QByteArray qrc("<RCC>\n  <qresource prefix=\"/siteart\">\n");
    // Entries are relative to the .qrc's own folder and appear under the /siteart prefix.
    for (const QString &f : g_files)
        qrc += "    <file>" + f.toUtf8() + "</file>\n";
    qrc += "  </qresource>\n</RCC>\n";
    QFile out(root + QStringLiteral("/siteart.qrc"));
    if (!out.open(QIODevice::WriteOnly) || out.write(qrc) != qrc.size())
        return 1;
    return 0;
}
