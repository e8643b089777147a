#pragma once

#include <QString>

namespace veltor {

// How big a picture of the site may be before it slows the page down on a phone.
struct WebLimits {
    int longestSide = 1600;        // pixels
    qint64 maxBytes = 500 * 1024;  // file size
};

// The site's settings for pictures, kept in a small file of the site folder
// (WebSettingsFileName) rather than in the workbook: every cell of the settings sheet may
// be used by a workbook's own page blocks.
struct WebSettings {
    WebLimits limits;
    bool prepareOnImport = true; // pictures are made web-ready as they are copied in

    // Missing file or keys give the defaults; values out of sense are ignored.
    static WebSettings load(const QString &siteFolder);
    // Throws WorkbookError when the file cannot be written.
    void save(const QString &siteFolder) const;
};

inline constexpr char16_t WebSettingsFileName[] = u"veltor-site.ini";

// The site folder's folder of kept originals: pictures as they were before the check's
// fix changed them, and pictures moved out of the picture folder. It lies beside the
// picture folders, so the page never refers to it and publishing, which uploads the page
// and the picture folder, never uploads it.
inline constexpr char16_t OriginalsFolderName[] = u".veltor-originals";

} // namespace veltor
