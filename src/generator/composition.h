#pragma once

#include "generator/pageencoder.h"
#include "workbook/catalogue.h"

#include <QString>
#include <QStringList>

namespace veltor {

struct Variant;

// The markup the system composes itself: pure functions from cell texts to page text.
// The editor's handlers and the generator call the same functions so that both store
// and write the same bytes. Stored fragments use "*" for a double quote; every function
// here returns its text with the quotes already put in. A "*" or a double quote of the
// user's own text that lands inside a script string or an attribute is escaped there, so
// that it shows as a double quote without ending the string or the attribute.

// The page's line break wherever the system joins pieces.
inline QString crlf() { return QStringLiteral("\r\n"); }

// Every "*" becomes a double quote, also those typed by the user.
QString starsToQuotes(const QString &text);

// Each line break (CR LF, or a lone CR or LF as another editor may store it) replaced by
// `with`: a raw line break inside a script string literal would break the page's script.
QString replaceLineBreaks(const QString &text, const QString &with);

// Row 1 of a type block: the opening tag of the type's layer, n its 1-based list position.
QString layerMarkup(int n);

// The closing of each type's layer; the "А" of the closing tag is the Cyrillic capital.
QString layerClosing();

// The page references of an object's four picture slots, after the fallbacks for missing
// files: slot 2 or 3 missing -> slot 1's reference, slot 4 missing -> slot 2's as substituted.
struct SlotReferences {
    QString p1, p2, p3, p4;
};
// Slot 1 is never tested: every listed object is given a slot-1 picture.
SlotReferences slotReferences(const Variant &variant, int row, int column,
                              bool slot2Exists, bool slot3Exists, bool slot4Exists);

// The cells of one object (row r of the block starting at column c).
struct ObjectFields {
    int row = 0;
    int column = 0;
    QString name;           // column c
    QString linkServerPath; // column c+2
    QString linkFileName;   // column c+3
    QString pictureText;    // column c+4, shown over the picture
    QString mainText;       // column c+5
};

// The object's link target: server path and file name, or empty when either is empty.
QString objectLink(const QString &serverPath, const QString &fileName);

// Column c+1 of the object's row: its anchor in the type's layer. The advertising site's
// line has no Linkove call and plays its own folder's sound.
QString objectLinkLine(const Variant &variant, const ObjectFields &object, const SlotReferences &pictures);
// The same line appended to `out`, the references given as views (and the variant's sound
// reference with them): the refresh builds every object's line in one reused buffer.
struct SlotViews {
    QStringView p1, p2, p3, p4, sound;
};
void appendObjectLinkLine(QString &out, const Variant &variant, const ObjectFields &object, const SlotViews &pictures);

// One type's menu button. `column` is the type block's first column (its picture is the
// first object's slot 1), `typeText` the text of settings A12.
QString menuButtonLine(const Variant &variant, int n, int column, const QString &typeName,
                       const QString &typeText);

// One type's part of the layers block: its layer markup, its objects' lines in row order
// (line breaks inside them become backslash and n) and the closing.
QString layerBlockEntry(const QString &layerMarkup, const QStringList &objectLines);

// Every "color: #008080" of the layers block takes the object list's colour (settings G14).
Substitution linkColour(const QString &colour);
QString colourLinks(QString layersBlock, const QString &linkColour);

// The numbered blocks never grow beyond this many lines.
inline constexpr int NumberedLinesCap = 150;

// Settings A4: the first layer's fixed style line, then C4 · n · D4 for each further type.
QString layerStyleBlock(int typeCount, const QString &prefix, const QString &suffix);
// Settings A6, A7, A9, A10: CR LF · prefix · n · suffix for each type.
QString numberedBlock(int typeCount, const QString &prefix, const QString &suffix);
// Settings A11: B11 · C11 · D11 with the shipped mouse-over phrase replaced by E11. The
// link and the mouse-over text stand inside double-quoted attributes, so their double
// quotes go in as &quot;. The block's "tranzit.gif" names the link picture the editor
// stored, "tranzit." + A21, when A21 holds an extension.
QString linkToOtherSiteBlock(const QString &b11, const QString &c11, const QString &d11, const QString &e11,
                             const QString &a21 = QString());

// The placeholders of a styled block replaced by the values of its style row (12, 14, 16
// or 18, as settings::StyleRow::read gives them): the font size goes in as pixels, the
// colour (G) unchanged. `row` chooses the font-size placeholder and, for row 18, the
// spacing of font-style.
QString applyStyle(const QString &block, int row, const settings::Style &style);

// The nineteen pieces of the page in page order.
struct PagePieces {
    QString a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a13, a14;
    QString layers;
    QString a16;
    QString menu;
    QString a18, a19, a20;
};
// The pieces joined by CR LF, nothing before the first or after the last.
QString joinPage(const PagePieces &pieces);

// The substitutions over the whole page, in order: the server path before every
// picture-folder reference, the background colour (A22) for "lightblue", and
// "background:# " closed up.
QList<Substitution> pageSubstitutions(const Variant &variant, const QString &serverPath, const QString &background);
QString finishPage(QString page, const Variant &variant, const QString &serverPath,
                   const QString &background);

} // namespace veltor
