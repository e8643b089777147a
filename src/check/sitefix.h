#pragma once

#include "check/sitecheck.h"

namespace veltor {

struct Variant;

// What the fix did, for the user.
struct FixResult {
    int picturesFixed = 0;
    int orphansMoved = 0;
    QStringList failures; // one Bulgarian sentence per picture left as it was

    QString summary() const;
};

// Puts right what is safe to put right from `report`: every picture with a fixable finding
// is made web-ready (upright, within `limits`, without personal metadata, JPEG under a
// JPEG name) under its own name, so the page does not change. The original goes first to
// the site's folder of kept originals (OriginalsFolderName/<picture folder>/), byte for
// byte; a picture already fixed once keeps its first original there. With `moveOrphans`,
// the pictures no object refers to are moved there too. A picture that cannot be written
// stays as it was and is named in the failures.
FixResult fixSite(const CheckReport &report, const Variant &variant, const QString &siteFolder,
                  const WebLimits &limits, bool moveOrphans);

struct RestoreResult {
    int restored = 0;
    QStringList skipped; // Bulgarian sentences: pictures changed since the fix stay as they are
};

// Undoes the fix: every picture the fix wrote and nobody changed since gets its original
// back, every moved orphan returns to the picture folder unless a file of its name is
// there again.
RestoreResult restoreOriginals(const Variant &variant, const QString &siteFolder);

// The kept originals of the variant's picture folder.
QString originalsFolder(const Variant &variant, const QString &siteFolder);

} // namespace veltor
