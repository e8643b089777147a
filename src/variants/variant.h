#pragma once

#include <QString>

namespace veltor {

// What distinguishes the advertising editor from the catalogue editor. Both editors are
// the same code built from one of these two records.
struct Variant {
    enum class Kind { Catalogue, Advertising };
    Kind kind;
    QString caption;            // the window caption's fixed beginning
    QString catalogueSheet;     // TABLICA / TABLICA1
    QString settingsSheet;      // SABIRANE / SABIRANE1
    QString otherSettingsSheet; // held for A8 only
    QString pictureFolder;      // Kartini / KartiniReklama
    QString killPicturesProcedure;
    QString serverFrameCaption; // Frame2
    QString serverFrameLabel2;
    QString serverFrameLabel1;
    QString linkPictureFilter;  // open dialog of the link picture
    bool hasObjectLinks;        // Linkove call and the link frame Frame3
    bool setsNameTwice;         // selecting an object always rebuilds its line

    bool isAdvertising() const { return kind == Kind::Advertising; }
    // "Kartini/" or "KartiniReklama/": how the page refers to the folder.
    QString pageFolderPrefix() const { return pictureFolder + QLatin1Char('/'); }
    // Sound reference inside each object line.
    QString soundReference() const { return pageFolderPrefix() + QStringLiteral("whoosh.wav"); }
    // Second line of the generator's final message.
    QString uploadFolderLine() const
    {
        return QStringLiteral("  Качете на сървара папката:   ''") + pictureFolder + QStringLiteral("''");
    }

    static const Variant &catalogue();
    static const Variant &advertising();
};

} // namespace veltor
