/*
 * Makes a site's pictures web-ready while keeping a way back. fixSite converts the pictures named
 * by fixable findings in parallel batches, then, one by one, keeps each original in the
 * kept-originals folder, records the SHA-256 of the new bytes in a manifest there, and only then
 * overwrites the picture; it can also move orphan pictures into that folder, marked "moved".
 * restoreOriginals reads the same manifest and puts back only pictures whose current bytes still
 * match the recorded hash, and moved orphans whose name is free again. The manifest is the only
 * state the two share.
 */
#include "check/sitefix.h"

#include "pictures/parallel.h"
#include "site/websettings.h"
#include "variants/variant.h"
#include "workbook/error.h"
#include "workbook/safefile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSet>

namespace veltor {

namespace {

// The list of what the fix did, so that it can be undone: one line per picture, its name
// and either the SHA-256 of what the fix wrote or "moved" for an orphan moved out.
const QString ManifestName = QStringLiteral(".fixed");
const QString Moved = QStringLiteral("moved");

QString digest(const QByteArray &data)
{
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex());
}

QString quoted(const QString &text)
{
    return QStringLiteral("„") + text + QStringLiteral("“");
}

class Manifest {
public:
    // A missing or unreadable manifest leaves the entries empty, so a first fix starts from
    // nothing and a restore finds nothing to do.
    explicit Manifest(const QString &folder) : m_path(QDir(folder).filePath(ManifestName))
    {
        QFile f(m_path);
        if (!f.open(QIODevice::ReadOnly))
            return;
        for (const QByteArray &line : f.readAll().split('\n')) {
            const QList<QByteArray> parts = line.split('\t');
            // Only lines of exactly name, tab and value count; the empty piece after the final
            // newline and any line with another tab are dropped.
            if (parts.size() == 2)
                m_entries.insert(QString::fromUtf8(parts[0]), QString::fromUtf8(parts[1]));
        }
    }
    QMap<QString, QString> &entries() { return m_entries; }
    void save() const
    {
        QByteArray out;
        for (auto it = m_entries.begin(); it != m_entries.end(); ++it)
            out += it.key().toUtf8() + '\t' + it.value().toUtf8() + '\n';
        // The whole file is rewritten from the map each time, so it always holds every entry,
        // sorted by name as QMap keeps them.
        writeFileAtomically(m_path, out, false);
    }

private:
    QString m_path;
    QMap<QString, QString> m_entries;
};

// The original to the kept folder (unless it is the fix's own earlier output, whose original
// is there already), then the web form over the picture.
void keepAndReplace(const QString &picture, const QString &keptCopy, const QByteArray &original,
                    const QByteArray &web, Manifest &manifest, const QString &name)
{
    const auto entry = manifest.entries().constFind(name);
    // The picture is the fix's own earlier output when the manifest holds the hash of exactly
    // these bytes and the kept copy still exists; then the kept copy is the first original and
    // must not be overwritten with the web form.
    const bool ours = entry != manifest.entries().constEnd() && *entry == digest(original) && QFileInfo::exists(keptCopy);
    if (!ours) {
        writeFileAtomically(keptCopy, original, false);
        // The copy is read back before anything else changes: a mismatch throws and leaves the
        // picture and the manifest as they were.
        if (readWholeFile(keptCopy) != original)
            throw WorkbookError(QStringLiteral("копието на оригинала не съвпада с него"));
    }
    manifest.entries().insert(name, digest(web));
    manifest.save(); // before the picture changes, so the undo always knows it
    // Should this write fail, the manifest already names a hash the picture does not have, so
    // restoreOriginals treats the picture as changed and leaves it.
    writeFileAtomically(picture, web, false);
}

} // namespace

QString originalsFolder(const Variant &variant, const QString &siteFolder)
{
    return QDir(siteFolder).filePath(QString::fromUtf16(OriginalsFolderName) + QLatin1Char('/') + variant.pictureFolder);
}

FixResult fixSite(const CheckReport &report, const Variant &variant, const QString &siteFolder,
                  const WebLimits &limits, bool moveOrphans)
{
    FixResult result;
    QStringList toFix;
    // Names come from every fixable finding, each once, in the order first met, so a picture named
    // by several findings is converted a single time.
    for (const Finding &f : report.findings)
        if (f.fixable())
            for (const QString &name : f.files)
                if (!toFix.contains(name))
                    toFix << name;
    if (toFix.isEmpty() && (!moveOrphans || report.orphans.isEmpty()))
        return result;

    const QDir pictures(QDir(siteFolder).filePath(variant.pictureFolder));
    const QString keptPath = originalsFolder(variant, siteFolder);
    // Failing here ends the fix before any picture is touched, since no original could be kept.
    if (!QDir().mkpath(keptPath)) {
        result.failures << QStringLiteral("Папката за оригиналите %1 не може да бъде създадена: нищо не е променено.")
                               .arg(quoted(QDir::toNativeSeparators(keptPath)));
        return result;
    }
    const QDir kept(keptPath);
    Manifest manifest(keptPath);

    // Decoding and scaling run side by side, a batch at a time so that only a few photos
    // are held in memory; the files are written one after the other.
    for (qsizetype first = 0; first < toFix.size(); first += parallelBatch()) {
        const QStringList batch = toFix.mid(first, parallelBatch());
        QList<QByteArray> originals(batch.size());
        QList<WebPicture> web(batch.size());
        QStringList readFailures(batch.size());
        // Each task writes only slot i of the three lists, so the tasks share no element. A
        // WorkbookError from reading or converting becomes that picture's failure text.
        parallelFor(batch.size(), [&](qsizetype i) {
            try {
                originals[i] = readWholeFile(pictures.filePath(batch[i]));
                web[i] = makeWebPicture(originals[i], batch[i], limits);
            } catch (const WorkbookError &e) {
                readFailures[i] = e.description();
            }
        });
        for (qsizetype i = 0; i < batch.size(); ++i) {
            const QString &name = batch[i];
            if (!readFailures[i].isEmpty()) {
                result.failures << quoted(name) + QStringLiteral(" остава както беше: ") + readFailures[i];
                continue;
            }
            if (!web[i].problem.isEmpty()) {
                result.failures << quoted(name) + QStringLiteral(": ") + web[i].problem;
                continue;
            }
            if (!web[i].changed)
                continue;
            try {
                keepAndReplace(pictures.filePath(name), kept.filePath(name), originals[i], web[i].data, manifest, name);
                ++result.picturesFixed;
            } catch (const WorkbookError &e) {
                result.failures << quoted(name) + QStringLiteral(" остава както беше: ") + e.description();
            }
        }
    }

    if (moveOrphans) {
        for (const QString &name : report.orphans) {
            // QFile::rename and QFile::copy do not overwrite an existing file, so an older kept
            // file of this name is removed first.
            if (QFileInfo::exists(kept.filePath(name)))
                QFile::remove(kept.filePath(name));
            // Rename is tried first. When it fails, as it can across file systems, the picture is
            // copied and then deleted. Only a completed move is recorded.
            if (QFile::rename(pictures.filePath(name), kept.filePath(name))
                || (QFile::copy(pictures.filePath(name), kept.filePath(name)) && QFile::remove(pictures.filePath(name)))) {
                manifest.entries().insert(name, Moved);
                ++result.orphansMoved;
            } else {
                result.failures << QStringLiteral("%1 не можа да бъде преместен.").arg(quoted(name));
            }
        }
        try {
            // The manifest is saved once, after all moves. A failure is reported rather than
            // thrown, because the moves have already happened.
            manifest.save();
        } catch (const WorkbookError &e) {
            result.failures << e.description();
        }
    }
    return result;
}

RestoreResult restoreOriginals(const Variant &variant, const QString &siteFolder)
{
    RestoreResult result;
    const QString keptPath = originalsFolder(variant, siteFolder);
    if (!QFileInfo(keptPath).isDir())
        return result;
    const QDir kept(keptPath);
    const QDir pictures(QDir(siteFolder).filePath(variant.pictureFolder));
    Manifest manifest(keptPath);
    for (auto it = manifest.entries().begin(); it != manifest.entries().end();) {
        const QString name = it.key();
        const QString target = pictures.filePath(name);
        bool done = false;
        try {
            // A moved orphan goes back only when no file has taken its name; otherwise it stays
            // kept and listed.
            if (*it == Moved) {
                if (QFileInfo::exists(target))
                    result.skipped << QStringLiteral("%1 не е върнат: в папката вече има файл с това име.").arg(quoted(name));
                else
                    done = QFile::rename(kept.filePath(name), target);
            } else if (!QFileInfo::exists(target) || digest(readWholeFile(target)) != *it) {
                // The picture was deleted, or its bytes differ from what the fix wrote, so
                // restoring it would lose a later change.
                result.skipped << QStringLiteral("%1 е сменена след поправката и остава каквато е.").arg(quoted(name));
            } else {
                // The original goes over the picture first and the kept copy is removed after, so
                // a failed write leaves both the kept copy and the entry.
                writeFileAtomically(target, readWholeFile(kept.filePath(name)), false);
                QFile::remove(kept.filePath(name));
                done = true;
            }
        } catch (const WorkbookError &e) {
            result.skipped << quoted(name) + QStringLiteral(": ") + e.description();
        }
        if (done) {
            ++result.restored;
            // erase returns the next entry. Entries not done stay in the manifest, so a later
            // restore can try them again.
            it = manifest.entries().erase(it);
        } else {
            ++it;
        }
    }
    manifest.save();
    return result;
}

QString FixResult::summary() const
{
    QString s = QStringLiteral("Поправени снимки: %1.").arg(picturesFixed);
    if (orphansMoved)
        s += QStringLiteral(" Преместени неизползвани файлове: %1.").arg(orphansMoved);
    if (picturesFixed || orphansMoved)
        s += QStringLiteral(" Оригиналите са в папката %1 на сайта.").arg(quoted(QString::fromUtf16(OriginalsFolderName)));
    for (const QString &f : failures)
        s += QLatin1Char('\n') + f;
    return s;
}

} // namespace veltor
