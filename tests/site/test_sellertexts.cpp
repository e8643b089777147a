// Default sites whose every type name, object text, link and A12 holds text a seller might
// type (quotes, asterisks, apostrophes, backslashes, tags, emoji, line breaks), written into
// the cells as another spreadsheet program would, then both pages generated without a
// window. Beside each page goes what it must show, computed from the texts alone; headless
// Chromium then presses every button and object (site_sellertexts_browser).
// Test tables are easier to read with plain string literals.
#undef QT_NO_CAST_FROM_ASCII

#include "site/defaultsite.h"
#include "site/generatesite.h"
#include "variants/variant.h"
#include "workbook/catalogue.h"
#include "workbook/workbook.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QtTest>

#include "testfiles.h"

using namespace veltor;

namespace {

constexpr int TypesPerSite = 8;
constexpr int ObjectsPerSite = 20;

// Pieces of what sellers write. Names are single lines; a name is HTML text on the page, so
// it holds no comment opener that would swallow the rest of the page.
const QStringList NamePieces{
    "Маса", "стол", "Размер 160*90 см", "*ново*", "Маса \"Вита\"", "Д'Артанян", "It's", "C:\\папка\\",
    "a\\\"b", "a\\*b", "</A>", "<b>лукс</b>", "🙂", "ѝ", "(по поръчка)", "x);alert(1);(", "`шаблон`",
    "``цитат``", "${цена}", "</script>", "50%", "Смит & син", "\\", "'", "\"", "*", "'; ", "\\'",
};
const QStringList LineBreaks{"\r\n", "\r", "\n"};

QString pick(QRandomGenerator &random, const QStringList &from)
{
    return from.at(int(random.bounded(quint32(from.size()))));
}

// Two to five pieces; texts also break lines. Every text starts with a word, so that the
// page has something to show.
QString sellerText(QRandomGenerator &random, bool multiline)
{
    QString text = pick(random, {"Маса", "Торта", "Стол", "Оферта"});
    const int pieces = 2 + int(random.bounded(4u));
    for (int i = 0; i < pieces; ++i) {
        const bool lineBreak = multiline && random.bounded(4u) == 0;
        text += lineBreak ? pick(random, LineBreaks) : QStringLiteral(" ");
        text += pick(random, NamePieces);
    }
    return text;
}

// A link a catalogue object opens: relative, so that it stays beside the page.
QString sellerLinkPart(QRandomGenerator &random)
{
    return pick(random, {"str", "stranica"}) + pick(random, {"*1", "\"a\"", "'b'", "\\c", "*", ""});
}

// What the page must show for a stored text: each "*" as a double quote, line breaks as the
// script's "\n" in the text areas and as <br> in the picture text.
QString shownText(QString text)
{
    text.replace('*', '"');
    return text.replace(QRegularExpression("\r\n|\r|\n"), "\n");
}
QString shownMarkup(QString text)
{
    text.replace('*', '"');
    return text.replace(QRegularExpression("\r\n|\r|\n"), "<br>");
}

// Replaces the site's catalogue by TypesPerSite types and ObjectsPerSite objects of seller
// texts; returns what the page must show.
QJsonObject fillSite(Workbook &workbook, const Variant &variant, QRandomGenerator &random)
{
    Sheet &types = workbook.sheet(variant.catalogueSheet);
    const QString typeText = sellerText(random, true);
    workbook.sheet(variant.settingsSheet).setValue(settings::TypeText, Value(typeText));

    QJsonArray buttons;
    int objectsLeft = ObjectsPerSite;
    for (int k = 0; k < TypesPerSite; ++k) {
        const int c = catalogue::blockColumn(k);
        for (int r = 1; r <= 20; ++r)
            for (int f = 0; f < catalogue::BlockWidth; ++f)
                types.setValue(r, c + f, Value());
        const QString name = sellerText(random, false);
        types.setValue(catalogue::NameRow, c, Value(name));

        const int count = k + 1 == TypesPerSite ? objectsLeft : 1 + int(random.bounded(2u));
        objectsLeft -= count;
        QJsonArray objects;
        for (int i = 0; i < count; ++i) {
            using namespace catalogue;
            const int r = objectRow(i);
            const QString pictureText = sellerText(random, true);
            const QString mainText = sellerText(random, true);
            types.setValue(r, c + ObjectName, Value(sellerText(random, false)));
            types.setValue(r, c + PictureText, Value(pictureText));
            types.setValue(r, c + MainText, Value(mainText));
            if (variant.hasObjectLinks) {
                types.setValue(r, c + LinkServerPath, Value(sellerLinkPart(random) + "/"));
                types.setValue(r, c + LinkFileName, Value(sellerLinkPart(random) + ".html"));
            }
            objects.append(QJsonObject{{"pictureHtml", shownMarkup(pictureText)}, {"text", shownText(mainText)}});
        }
        buttons.append(QJsonObject{{"label", shownText(name)}, {"text", shownText(typeText)}, {"objects", objects}});
    }
    return QJsonObject{{"buttons", buttons}};
}

} // namespace

class TestSellerTexts : public QObject {
    Q_OBJECT
private slots:
    void sitesFilledWithSellerTexts_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("page");
        QTest::newRow("catalogue") << "catalogue" << "index";
        QTest::newRow("advertising") << "advertising" << "reklama";
    }
    void sitesFilledWithSellerTexts()
    {
        QFETCH(QString, kind);
        QFETCH(QString, page);
        const Variant &variant = kind == "advertising" ? Variant::advertising() : Variant::catalogue();
        const QString folder = QStringLiteral(VELTOR_SELLERTEXTS_SITE) + "/" + kind;
        QDir(folder).removeRecursively();
        createDefaultSite(folder);

        // The same texts on every run, so that a failure can be looked at again.
        QRandomGenerator random(variant.isAdvertising() ? 1502u : 1501u);
        QJsonObject shown;
        {
            const auto workbook = Workbook::open(folder + "/Baza.xls");
            shown = fillSite(*workbook, variant, random);
            workbook->save();
        }
        generateSite(folder, variant, page);

        const QJsonArray buttons = shown.value("buttons").toArray();
        QCOMPARE(buttons.size(), TypesPerSite);
        const QByteArray html = readFile(folder + "/" + page + ".html");
        QVERIFY(html.contains(QByteArray("id=menu" + QByteArray::number(TypesPerSite) + " ")));
        // The generator's refresh listed every object the fill wrote, down to the last block's.
        const QJsonArray lastObjects = buttons.last().toObject().value("objects").toArray();
        QVERIFY(!lastObjects.isEmpty());
        const QByteArray lastId = QByteArray::number(catalogue::objectRow(int(lastObjects.size()) - 1)) + "_"
            + QByteArray::number(catalogue::blockColumn(TypesPerSite - 1));
        QVERIFY(html.contains(QByteArray("<A id=\"" + lastId + "\"")));
        writeFile(folder + "/shows.json", QJsonDocument(shown).toJson());
    }
};

QTEST_GUILESS_MAIN(TestSellerTexts)
#include "test_sellertexts.moc"
