/*
 * Builds the page's markup from cell texts. Stored fragments use "*" for a double quote, and
 * starsToQuotes turns each "*" into one. User text is escaped for where it lands: scriptText and
 * appendScriptText for script strings, attributeText for double-quoted attributes.
 * appendObjectLinkLine writes one object's anchor into a buffer the caller reuses, and
 * objectLinkLine wraps it for a single line. joinPage puts the pieces together, and finishPage
 * then applies pageSubstitutions over the whole page in list order.
 */
#include "generator/composition.h"

#include "variants/variant.h"
#include "workbook/picturefolder.h"

namespace veltor {

namespace {

QString number(int n)
{
    return QString::number(n);
}

// "Kartini/3_2.JPG": the page's name of a picture slot's file.
QString slotReference(const Variant &variant, int row, int column)
{
    return PictureFolder::pageReference(variant.pictureFolder, PictureFolder::objectPictureFile(row, column));
}

// User text inside a double-quoted script string of an apostrophe-quoted attribute: an
// apostrophe would end the attribute, a backslash would escape the string's closing quote
// and a double quote would end the string, each breaking the page's script. The browser
// turns &#39; back into an apostrophe before the script runs. The user's "*" still shows
// as a double quote, only escaped like a typed one.
QString scriptText(const QString &text)
{
    QString out = text;
    // Backslashes are doubled first; otherwise the backslashes added for double quotes would be
    // doubled too. For example, a\" becomes a\\\".
    out.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    out.replace(QLatin1Char('\''), QStringLiteral("&#39;"));
    out.replace(QLatin1Char('"'), QStringLiteral("\\\""));
    out.replace(QLatin1Char('*'), QStringLiteral("\\\""));
    return out;
}

// User text inside a double-quoted attribute: its double quotes would end the attribute.
QString attributeText(const QString &text)
{
    QString out = text;
    return out.replace(QLatin1Char('"'), QStringLiteral("&quot;"));
}

} // namespace

QString starsToQuotes(const QString &text)
{
    QString out = text;
    return out.replace(QLatin1Char('*'), QLatin1Char('"'));
}

QString replaceLineBreaks(const QString &text, const QString &with)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        // CR LF counts as one break. With "<br>", the text a CR LF b CR c becomes a<br>b<br>c.
        if (ch == QLatin1Char('\r')) {
            if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            out += with;
        } else if (ch == QLatin1Char('\n')) {
            out += with;
        } else {
            out += ch;
        }
    }
    return out;
}

QString layerMarkup(int n)
{
    // Only layer 1 gets the mouse-over handler.
    const QString mouseOver = n == 1 ? QStringLiteral(" onmouseover='cherven(*menu1*,ChBut)'") : QString();
    return starsToQuotes(QStringLiteral("<div id=*centerLayer") + number(n) + QStringLiteral("* style=*cursor: pointer* ")
                         + mouseOver + QStringLiteral(">"));
}

QString layerClosing()
{
    return QStringLiteral("<A></А></div>");
}

SlotReferences slotReferences(const Variant &variant, int row, int column,
                              bool slot2Exists, bool slot3Exists, bool slot4Exists)
{
    SlotReferences refs;
    refs.p1 = slotReference(variant, row, column + 1);
    // Slot 4 falls back to p2 after p2's own fallback, so with slots 2 and 4 missing, p4 is slot
    // 1's reference.
    refs.p2 = slot2Exists ? slotReference(variant, row, column + 2) : refs.p1;
    refs.p3 = slot3Exists ? slotReference(variant, row, column + 3) : refs.p1;
    refs.p4 = slot4Exists ? slotReference(variant, row, column + 4) : refs.p2;
    return refs;
}

QString objectLink(const QString &serverPath, const QString &fileName)
{
    // If either part is empty, no partial link is produced.
    if (serverPath.isEmpty() || fileName.isEmpty())
        return QString();
    return serverPath + fileName;
}

namespace {

void appendNumber(QString &out, int n)
{
    char16_t digits[12];
    int i = 12;
    // Negating in unsigned arithmetic also works for the most negative int. Twelve places hold its
    // ten digits and the sign.
    unsigned v = n < 0 ? 0u - unsigned(n) : unsigned(n);
    do {
        digits[--i] = char16_t(u'0' + v % 10);
        v /= 10;
    } while (v);
    if (n < 0)
        digits[--i] = u'-';
    // The digits were written from the end of the array, so the view starts at the last index
    // written.
    out.append(QStringView(digits + i, 12 - i));
}

// Appends `text` with every "*" as a double quote.
void appendStarsToQuotes(QString &out, QStringView text)
{
    // The text between stars is copied in runs, one append per run.
    qsizetype from = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != QLatin1Char('*'))
            continue;
        out.append(text.sliced(from, i - from));
        out.append(QLatin1Char('"'));
        from = i + 1;
    }
    out.append(text.sliced(from));
}

// Appends scriptText(text), its line breaks replaced by `lineBreak` when one is given.
void appendScriptText(QString &out, QStringView text, QLatin1StringView lineBreak = {})
{
    qsizetype from = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        QLatin1StringView with;
        switch (u) {
        case u'\\': with = QLatin1StringView("\\\\"); break;
        case u'\'': with = QLatin1StringView("&#39;"); break;
        case u'"':
        case u'*': with = QLatin1StringView("\\\""); break;
        case u'\r':
        case u'\n':
            // With no lineBreak given, CR and LF stay in the current run and are copied unchanged.
            if (lineBreak.isNull())
                continue;
            with = lineBreak;
            break;
        default: continue;
        }
        out.append(text.sliced(from, i - from));
        out.append(with);
        // CR LF is replaced once, not twice.
        if (u == u'\r' && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
            ++i;
        from = i + 1;
    }
    out.append(text.sliced(from));
}

} // namespace

void appendObjectLinkLine(QString &out, const Variant &variant, const ObjectFields &object, const SlotViews &pictures)
{
    const auto id = [&] {
        appendNumber(out, object.row);
        out.append(QLatin1Char('_'));
        appendNumber(out, object.column);
    };
    out.append(QLatin1StringView(" <A id=\""));
    id();
    out.append(QLatin1StringView("\" style=\"cursor: pointer; color: #008080\" onmouseup='"));
    if (variant.hasObjectLinks) {
        out.append(QLatin1StringView("Linkove(\""));
        // When either link part is empty, Linkove gets an empty string, just as objectLink returns
        // one.
        if (!object.linkServerPath.isEmpty() && !object.linkFileName.isEmpty()) {
            appendScriptText(out, object.linkServerPath);
            appendScriptText(out, object.linkFileName);
        }
        out.append(QLatin1StringView("\"); "));
    }
    out.append(QLatin1StringView("Slade("));
    // The slides are passed in the order slot 2, 3, 4, then slot 1.
    const QStringView slides[] = {pictures.p2, pictures.p3, pictures.p4, pictures.p1};
    for (int k = 0; k < 4; ++k) {
        out.append(k == 0 ? QLatin1StringView("\"") : QLatin1StringView(",\""));
        appendStarsToQuotes(out, slides[k]);
        out.append(QLatin1Char('"'));
    }
    out.append(QLatin1StringView(");MahniRed();Acvet(\""));
    id();
    out.append(QLatin1StringView("\",\"1\"); ZVUKOVE(\""));
    appendStarsToQuotes(out, pictures.sound);
    out.append(QLatin1StringView("\"); Acvet(\""));
    id();
    out.append(QLatin1StringView("\",\"0\"); Acvet(\""));
    id();
    out.append(QLatin1StringView("\",\"1\");Slade1();Sloi(\""));
    // Line breaks in the picture text become <br>. The main text below keeps its line breaks
    // unchanged here.
    appendScriptText(out, object.pictureText, QLatin1StringView("<br>"));
    out.append(QLatin1StringView("\");changeText(\"TXTID\",\""));
    appendScriptText(out, object.mainText);
    out.append(QLatin1StringView("\") ' > "));
    appendStarsToQuotes(out, object.name);
    out.append(QLatin1StringView("</?><br><br>"));
}

QString objectLinkLine(const Variant &variant, const ObjectFields &object, const SlotReferences &pictures)
{
    QString line;
    // The sound reference is kept in a local so the view passed below stays valid during the call.
    const QString sound = variant.soundReference();
    appendObjectLinkLine(line, variant, object, {pictures.p1, pictures.p2, pictures.p3, pictures.p4, sound});
    return line;
}

QString menuButtonLine(const Variant &variant, int n, int column, const QString &typeName, const QString &typeText)
{
    const QString picture = slotReference(variant, 3, column + 1);
    // scriptText runs first, so the "\n" inserted for each line break is not itself escaped.
    const QString text = replaceLineBreaks(scriptText(typeText), QStringLiteral("\\n"));
    // A star in the type name becomes a double quote and then &quot;, because the value attribute
    // is double-quoted.
    return starsToQuotes(QStringLiteral("<input type=*button* id=menu") + number(n) + QStringLiteral(" class=*b1* value=*")
                         + attributeText(starsToQuotes(typeName))
                         + QStringLiteral("*  onclick='Sloi(**);Slade(**,**,**,**); Skri();setVisibility(*centerLayer")
                         + number(n) + QStringLiteral("*, *inline*);movepic(*") + picture + QStringLiteral("*);cherven(*menu")
                         + number(n) + QStringLiteral("*,ChBut) ;changeText(*TXTID*,*") + text
                         + QStringLiteral("*)'><br><br>"));
}

QString layerBlockEntry(const QString &layerMarkup, const QStringList &objectLines)
{
    QString lines;
    for (const QString &line : objectLines)
        lines += crlf() + replaceLineBreaks(line, QStringLiteral("\\n"));
    // There is always a blank line after the markup. One line L gives CR LF, markup, CR LF, CR LF,
    // L, CR LF, closing; with no lines there is nothing between the blank line and the closing.
    return crlf() + layerMarkup + crlf() + lines + crlf() + layerClosing();
}

Substitution linkColour(const QString &colour)
{
    return {QStringLiteral("color: #008080"), QStringLiteral("color: ") + colour};
}

QString colourLinks(QString layersBlock, const QString &linkColour)
{
    const Substitution s = veltor::linkColour(linkColour);
    return layersBlock.replace(s.from, s.to);
}

QString layerStyleBlock(int typeCount, const QString &prefix, const QString &suffix)
{
    QString block = QStringLiteral("#centerLayer1 {position: absolute; overflow: auto;display: inline;}");
    // The loop starts at 2, so a typeCount of 0 or 1 leaves only the fixed first-layer line.
    for (int n = 2; n <= typeCount && n <= NumberedLinesCap; ++n)
        block += crlf() + prefix + number(n) + suffix;
    return block;
}

QString numberedBlock(int typeCount, const QString &prefix, const QString &suffix)
{
    QString block;
    // A typeCount of 0 or less gives an empty block.
    for (int n = 1; n <= typeCount && n <= NumberedLinesCap; ++n)
        block += crlf() + prefix + number(n) + suffix;
    return block;
}

QString linkToOtherSiteBlock(const QString &b11, const QString &c11, const QString &d11, const QString &e11,
                             const QString &a21)
{
    // Only C11 is escaped here; B11 and D11 are used as stored.
    QString block = b11 + attributeText(c11) + d11;
    // If the block no longer contains the shipped phrase, E11 is not inserted.
    block.replace(QStringLiteral("При избор от тук - доставка до 7 дни !"), attributeText(e11));
    // A picture chosen with another extension is a file of another name; the page must
    // not go on showing the old one (or nothing, on a server that tells case apart).
    if (!a21.isEmpty())
        block.replace(QStringLiteral("tranzit.gif"), QStringLiteral("tranzit.") + a21, Qt::CaseInsensitive);
    return block;
}

QString applyStyle(const QString &block, int row, const settings::Style &style)
{
    // Rows other than 16 and 18 use the 20px placeholder. A block that lacks its row's placeholder
    // keeps its size.
    QString sizePlaceholder = QStringLiteral("font-size:20px");
    if (row == 16)
        sizePlaceholder = QStringLiteral("font-size:15px");
    else if (row == 18)
        sizePlaceholder = QStringLiteral("font-size:14px");
    const QString italicPrefix = row == 18 ? QStringLiteral("font-style: ") : QStringLiteral("font-style:");

    QString out = block;
    out.replace(QStringLiteral("font-family:arial"), QStringLiteral("font-family:") + style.fontName);
    out.replace(sizePlaceholder, QStringLiteral("font-size:") + Value::numberText(style.fontSize) + QStringLiteral("px"));
    out.replace(QStringLiteral("color: black"), QStringLiteral("color: ") + style.colourHex);
    // When bold is off, the text is replaced by the same text, so it stays as it was.
    out.replace(QStringLiteral("font-weight: normal"),
                QStringLiteral("font-weight: ") + (style.bold ? QStringLiteral("Bold") : QStringLiteral("normal")));
    out.replace(QStringLiteral("font-style:normal"),
                italicPrefix + (style.italic ? QStringLiteral("italic") : QStringLiteral("normal")));
    return out;
}

QString joinPage(const PagePieces &p)
{
    const QStringList pieces{p.a1, p.a2, p.a3, p.a4, p.a5, p.a6, p.a7, p.a8, p.a9, p.a10,
                             p.a11, p.a13, p.a14, p.layers, p.a16, p.menu, p.a18, p.a19, p.a20};
    // Every piece adds a CR LF, empty pieces too, so an empty piece leaves an empty line.
    return pieces.join(crlf());
}

QList<Substitution> pageSubstitutions(const Variant &variant, const QString &serverPath, const QString &background)
{
    QList<Substitution> out;
    // The server-path replacements come first in the list.
    for (const auto &[from, to] : serverPathReplacements(variant.pictureFolder, serverPath))
        out.append({from, to});
    out.append({QStringLiteral("lightblue"), background});
    // This runs after the background substitution, so it also closes up any "background:# " that
    // the background text produced.
    out.append({QStringLiteral("background:# "), QStringLiteral("background:#")});
    return out;
}

QString finishPage(QString page, const Variant &variant, const QString &serverPath, const QString &background)
{
    // Each substitution runs over the whole page, so a later one sees the text produced by the
    // earlier ones.
    for (const Substitution &s : pageSubstitutions(variant, serverPath, background))
        page.replace(s.from, s.to);
    return page;
}

} // namespace veltor
