// Test tables are easier to read with plain string literals.
#undef QT_NO_CAST_FROM_ASCII

#include "generator/composition.h"
#include "generator/finalmessage.h"
#include "variants/variant.h"

#include <QtTest>

using namespace veltor;

namespace {

// The line separator the composed page pieces put between entries.
const QString CR = QStringLiteral("\r\n");

// The link fields stay empty here; tests that need a link set them afterwards.
ObjectFields object(int row, int column, const QString &name, const QString &pictureText, const QString &mainText)
{
    ObjectFields o;
    o.row = row;
    o.column = column;
    o.name = name;
    o.pictureText = pictureText;
    o.mainText = mainText;
    return o;
}

const Variant &variantNamed(const QString &kind)
{
    // Any kind other than "advertising" gives the catalogue variant.
    return kind == QStringLiteral("advertising") ? Variant::advertising() : Variant::catalogue();
}

} // namespace

class TestComposition : public QObject {
    Q_OBJECT
private slots:
    // One type Мебели with Маса and Стол, only slot-1 pictures, no link, G14 = 800000.
    void workedExample()
    {
        // Neither object has slots 2 to 4, so all four of its picture references fall back to slot
        // 1. Slot 1 is the file in the column after the type's, so row 3 of column 1 gives 3_2 in
        // the variant's picture folder.
        const Variant &v = Variant::catalogue();
        const SlotReferences masa = slotReferences(v, 3, 1, false, false, false);
        const SlotReferences stol = slotReferences(v, 4, 1, false, false, false);
        const QStringList lines{
            objectLinkLine(v, object(3, 1, QStringLiteral("Маса"), QStringLiteral("Дъб"), QStringLiteral("Маса за хранене")), masa),
            objectLinkLine(v, object(4, 1, QStringLiteral("Стол"), QStringLiteral("Бук"), QStringLiteral("Стол с облегалка")), stol),
        };
        // colourLinks replaces each line's default link colour, "#008080" as objectLinkLineCases
        // asserts, with the given hex, which carries no "#".
        const QString layers = colourLinks(layerBlockEntry(layerMarkup(1), lines), QStringLiteral("800000"));

        // The block is a CR, the layer markup, an empty line, each object line followed by a CR,
        // and then the closing tags.
        const QString expectedLayers = CR
            + QStringLiteral("<div id=\"centerLayer1\" style=\"cursor: pointer\"  onmouseover='cherven(\"menu1\",ChBut)'>") + CR
            + CR
            + QStringLiteral(" <A id=\"3_1\" style=\"cursor: pointer; color: 800000\" onmouseup='Linkove(\"\"); "
                             "Slade(\"Kartini/3_2.JPG\",\"Kartini/3_2.JPG\",\"Kartini/3_2.JPG\",\"Kartini/3_2.JPG\");"
                             "MahniRed();Acvet(\"3_1\",\"1\"); ZVUKOVE(\"Kartini/whoosh.wav\"); Acvet(\"3_1\",\"0\"); "
                             "Acvet(\"3_1\",\"1\");Slade1();Sloi(\"Дъб\");changeText(\"TXTID\",\"Маса за хранене\") ' > "
                             "Маса</?><br><br>") + CR
            + QStringLiteral(" <A id=\"4_1\" style=\"cursor: pointer; color: 800000\" onmouseup='Linkove(\"\"); "
                             "Slade(\"Kartini/4_2.JPG\",\"Kartini/4_2.JPG\",\"Kartini/4_2.JPG\",\"Kartini/4_2.JPG\");"
                             "MahniRed();Acvet(\"4_1\",\"1\"); ZVUKOVE(\"Kartini/whoosh.wav\"); Acvet(\"4_1\",\"0\"); "
                             "Acvet(\"4_1\",\"1\");Slade1();Sloi(\"Бук\");changeText(\"TXTID\",\"Стол с облегалка\") ' > "
                             "Стол</?><br><br>") + CR
            + QStringLiteral("<A></А></div>");
        QCOMPARE(layers, expectedLayers);
        // The closing tag's letter is the Cyrillic capital А, not the Latin A.
        QVERIFY(layers.endsWith(QString::fromUtf8("</\xD0\x90></div>")));

        // The menu button of the first type, at column 1, clears the texts and shows 3_2, the
        // picture of the first object row.
        const QString menu = CR + menuButtonLine(v, 1, 1, QStringLiteral("Мебели"), QStringLiteral("Изберете обект"));
        const QString expectedMenu = CR
            + QStringLiteral("<input type=\"button\" id=menu1 class=\"b1\" value=\"Мебели\"  onclick='Sloi(\"\");"
                             "Slade(\"\",\"\",\"\",\"\"); Skri();setVisibility(\"centerLayer1\", \"inline\");"
                             "movepic(\"Kartini/3_2.JPG\");cherven(\"menu1\",ChBut) ;changeText(\"TXTID\",\"Изберете обект\")'>"
                             "<br><br>");
        QCOMPARE(menu, expectedMenu);
    }

    void layerMarkupByPosition_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("markup");
        // Only the first layer carries the mouse-over handler; every later layer ends with a space
        // before ">".
        QTest::newRow("first carries the mouse-over")
            << 1 << QStringLiteral("<div id=\"centerLayer1\" style=\"cursor: pointer\"  onmouseover='cherven(\"menu1\",ChBut)'>");
        QTest::newRow("second ends with a space") << 2 << QStringLiteral("<div id=\"centerLayer2\" style=\"cursor: pointer\" >");
        QTest::newRow("forty-third") << 43 << QStringLiteral("<div id=\"centerLayer43\" style=\"cursor: pointer\" >");
    }
    void layerMarkupByPosition()
    {
        QFETCH(int, n);
        QFETCH(QString, markup);
        QCOMPARE(layerMarkup(n), markup);
    }

    void pictureFallbacks_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<bool>("has2");
        QTest::addColumn<bool>("has3");
        QTest::addColumn<bool>("has4");
        QTest::addColumn<QStringList>("slade"); // P2, P3, P4, P1 as the page calls Slade
        // Slot k of an object in row r of a type at column c is file r_(c + k). A missing slot 2,
        // 3 or 4 falls back to slot 1: row 5 with slot 3 only gives P2 = 5_2, P3 = 5_4, P4 = 5_2
        // and P1 = 5_2.
        QTest::newRow("only slot 1") << 3 << 1 << false << false << false
                                     << QStringList{"3_2", "3_2", "3_2", "3_2"};
        QTest::newRow("slots 1 and 2: P2,P1,P2,P1") << 3 << 1 << true << false << false
                                                     << QStringList{"3_3", "3_2", "3_3", "3_2"};
        QTest::newRow("slots 1 and 3: slot 4 falls back to slot 1") << 5 << 1 << false << true << false
                                                                     << QStringList{"5_2", "5_4", "5_2", "5_2"};
        QTest::newRow("all four") << 4 << 7 << true << true << true << QStringList{"4_9", "4_10", "4_11", "4_8"};
        QTest::newRow("slot 4 without 2 and 3") << 3 << 13 << false << false << true
                                                << QStringList{"3_14", "3_14", "3_17", "3_14"};
        // Row 1500 of the type at column 253 uses columns 254 to 257 for slots 1 to 4.
        QTest::newRow("last block, last row") << 1500 << 253 << true << true << true
                                              << QStringList{"1500_255", "1500_256", "1500_257", "1500_254"};
    }
    void pictureFallbacks()
    {
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(bool, has2);
        QFETCH(bool, has3);
        QFETCH(bool, has4);
        QFETCH(QStringList, slade);
        // Each case runs in both variants; only the folder prefix differs between them.
        for (const QString &kind : {QStringLiteral("catalogue"), QStringLiteral("advertising")}) {
            const Variant &v = variantNamed(kind);
            const SlotReferences r = slotReferences(v, row, column, has2, has3, has4);
            QStringList expected;
            for (const QString &name : slade)
                expected << v.pictureFolder + QLatin1Char('/') + name + QStringLiteral(".JPG");
            QCOMPARE((QStringList{r.p2, r.p3, r.p4, r.p1}), expected);
            // The line calls Slade with exactly these, in this order.
            const QString line = objectLinkLine(v, object(row, column, QStringLiteral("x"), {}, {}), r);
            QVERIFY2(line.contains(QStringLiteral("Slade(\"") + expected.join(QStringLiteral("\",\"")) + QStringLiteral("\");")),
                     qPrintable(line));
        }
    }

    void objectLinkLineCases_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("serverPath");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("pictureText");
        QTest::addColumn<QString>("mainText");
        QTest::addColumn<QStringList>("contains");
        QTest::addColumn<QStringList>("lacks");

        // A link is the server path followed by the file name, and it is made only when both are
        // given; otherwise Linkove receives an empty string.
        QTest::newRow("link joins server path and file name")
            << "catalogue" << "Маса" << "http://example.bg/" << "masa.html" << "" << ""
            << QStringList{"onmouseup='Linkove(\"http://example.bg/masa.html\"); Slade("} << QStringList{};
        QTest::newRow("server path without file name gives an empty link")
            << "catalogue" << "Маса" << "http://example.bg/" << "" << "" << ""
            << QStringList{"Linkove(\"\"); "} << QStringList{"example.bg"};
        QTest::newRow("file name without server path gives an empty link")
            << "catalogue" << "Маса" << "" << "masa.html" << "" << ""
            << QStringList{"Linkove(\"\"); "} << QStringList{"masa.html"};
        // The advertising line has no Linkove call at all, takes its sound and pictures from its
        // own folder, and never names the catalogue folder.
        QTest::newRow("advertising: no link, its own sound")
            << "advertising" << "Оферта" << "http://example.bg/" << "x.html" << "" << ""
            << QStringList{"color: #008080\" onmouseup='Slade(\"KartiniReklama/3_2.JPG\"",
                           "ZVUKOVE(\"KartiniReklama/whoosh.wav\")"}
            << QStringList{"Linkove", "example.bg", "\"Kartini/"};
        // In Sloi's argument, a CR LF and a lone LF each become <br>, so no raw LF is left in the
        // line.
        QTest::newRow("picture text breaks become <br>")
            << "catalogue" << "Маса" << "" << "" << "ред 1\r\nред 2\nред 3" << ""
            << QStringList{"Sloi(\"ред 1<br>ред 2<br>ред 3\")"} << QStringList{"\n"};
        // The main text keeps its CR LF at this stage; layerBlockEntry turns such breaks into
        // backslash n later.
        QTest::newRow("main text keeps its breaks for the generator")
            << "catalogue" << "Маса" << "" << "" << "" << "първи\r\nвтори"
            << QStringList{"changeText(\"TXTID\",\"първи\r\nвтори\")"} << QStringList{};
        // A "*" becomes a double quote: a plain quote after ">", and \" inside script strings.
        QTest::newRow("asterisks in user text become quotes, escaped in script strings")
            << "catalogue" << "Маса *Дъб*" << "" << "" << "a*b" << "c*d"
            << QStringList{"' > Маса \"Дъб\"</?><br><br>", "Sloi(\"a\\\"b\")", "changeText(\"TXTID\",\"c\\\"d\")"}
            << QStringList{"*"};
        // An apostrophe in the name after ">" is HTML text and stays as typed; backquotes stay as
        // typed in every field.
        QTest::newRow("apostrophes and backquotes stay as typed")
            << "catalogue" << "Д'Артанян" << "" << "" << "``x``" << ""
            << QStringList{"> Д'Артанян</?>", "Sloi(\"``x``\")"} << QStringList{};
        // An apostrophe would end the onmouseup attribute and a backslash would escape the
        // string's closing quote: either breaks the page's script.
        QTest::newRow("apostrophes and backslashes in script texts are made safe")
            << "catalogue" << "Маса" << "http://x.bg/it's/" << "a.html" << "Mom's\\" << "Д'Артанян C:\\new"
            << QStringList{"Linkove(\"http://x.bg/it&#39;s/a.html\")", "Sloi(\"Mom&#39;s\\\\\")",
                           "changeText(\"TXTID\",\"Д&#39;Артанян C:\\\\new\")"}
            << QStringList{"s'", "Д'"};
    }
    void objectLinkLineCases()
    {
        QFETCH(QString, kind);
        QFETCH(QString, name);
        QFETCH(QString, serverPath);
        QFETCH(QString, fileName);
        QFETCH(QString, pictureText);
        QFETCH(QString, mainText);
        QFETCH(QStringList, contains);
        QFETCH(QStringList, lacks);
        const Variant &v = variantNamed(kind);
        ObjectFields o = object(3, 1, name, pictureText, mainText);
        o.linkServerPath = serverPath;
        o.linkFileName = fileName;
        const QString line = objectLinkLine(v, o, slotReferences(v, 3, 1, false, false, false));
        // Every line opens the anchor with id "row_column", the default colour and onmouseup, and
        // ends with "</?><br><br>".
        QVERIFY(line.startsWith(QStringLiteral(" <A id=\"3_1\" style=\"cursor: pointer; color: #008080\" onmouseup='")));
        QVERIFY(line.endsWith(QStringLiteral("</?><br><br>")));
        for (const QString &part : contains)
            QVERIFY2(line.contains(part), qPrintable(QStringLiteral("missing %1 in %2").arg(part, line)));
        for (const QString &part : lacks)
            QVERIFY2(!line.contains(part), qPrintable(QStringLiteral("unexpected %1 in %2").arg(part, line)));
    }

    void menuButtonLineCases_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("n");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("typeText");
        QTest::addColumn<QStringList>("contains");
        // The third type of block 5, at column 25, shows picture 3_26: row 3, the first object
        // row, and column 25 + 1.
        QTest::newRow("third type in block 5")
            << "catalogue" << 3 << 25 << "Лампи" << ""
            << QStringList{"id=menu3 class=\"b1\" value=\"Лампи\"  onclick=", "setVisibility(\"centerLayer3\", \"inline\")",
                           "movepic(\"Kartini/3_26.JPG\")", "cherven(\"menu3\",ChBut) ;changeText(\"TXTID\",\"\")'><br><br>"};
        // Breaks in the type text become backslash n, so the button line stays a single line.
        QTest::newRow("A12 line breaks become backslash n")
            << "catalogue" << 1 << 1 << "Мебели" << "Изберете\r\nобект\nсега"
            << QStringList{"changeText(\"TXTID\",\"Изберете\\nобект\\nсега\")"};
        // A quote is written as &quot; in the value attribute and as \" in the changeText
        // argument.
        QTest::newRow("asterisks in name and A12 become quotes that end neither value nor string")
            << "catalogue" << 1 << 1 << "*Нови*" << "a*b"
            << QStringList{"value=\"&quot;Нови&quot;\"", "changeText(\"TXTID\",\"a\\\"b\")"};
        QTest::newRow("apostrophe and backslash in A12 are made safe")
            << "catalogue" << 1 << 1 << "Мебели" << "Изберете' \\ обект"
            << QStringList{"changeText(\"TXTID\",\"Изберете&#39; \\\\ обект\")'><br><br>"};
        // In the advertising variant, column 7 gives 3_8 in that variant's own folder.
        QTest::newRow("advertising picture") << "advertising" << 2 << 7 << "Оферти" << ""
                                              << QStringList{"movepic(\"KartiniReklama/3_8.JPG\")"};
    }
    void menuButtonLineCases()
    {
        QFETCH(QString, kind);
        QFETCH(int, n);
        QFETCH(int, column);
        QFETCH(QString, name);
        QFETCH(QString, typeText);
        QFETCH(QStringList, contains);
        const QString line = menuButtonLine(variantNamed(kind), n, column, name, typeText);
        // No button line may keep a "*" or a raw LF.
        QVERIFY(line.startsWith(QStringLiteral("<input type=\"button\" id=menu")));
        QVERIFY(!line.contains(QLatin1Char('*')));
        QVERIFY(!line.contains(QLatin1Char('\n')));
        for (const QString &part : contains)
            QVERIFY2(line.contains(part), qPrintable(QStringLiteral("missing %1 in %2").arg(part, line)));
    }

    // Whatever the seller types, each field lands in the line so that the attribute and the
    // script string around it stay whole: in script strings a double quote (typed, or a "*"
    // shown as one) is \", after the backslash doubling and the apostrophe's &#39;; in the
    // button's value attribute it is &quot;; the object name after the anchor's ">" is HTML
    // text and keeps its bytes, its "*" a plain double quote.
    void userTextInEveryField_data()
    {
        // Each row gives one typed text and how it must look in every place it can land.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("name");        // after the anchor's ">"
        QTest::addColumn<QString>("script");      // the link, and the main text as stored
        QTest::addColumn<QString>("pictureText"); // Sloi's argument
        QTest::addColumn<QString>("typeName");    // the button's value attribute
        QTest::addColumn<QString>("typeText");    // the button's changeText argument (A12)

        // row adds a case with an expected form for each place. same is for texts that change only
        // by line breaks: the name, the script fields and the button value keep the text
        // unchanged, while Sloi and the type text each get their own break forms.
        auto row = [](const char *title, const QString &text, const QString &name, const QString &script,
                      const QString &pictureText, const QString &typeName, const QString &typeText) {
            QTest::newRow(title) << text << name << script << pictureText << typeName << typeText;
        };
        // Texts in which nothing changes but the line breaks: one expected value for most fields.
        auto same = [&](const char *title, const QString &text, const QString &pictureText, const QString &typeText) {
            row(title, text, text, text, pictureText, text, typeText);
        };
        // "160*90" shows the three quote forms side by side: a plain " after ">", \" in script
        // strings, and &quot; in the value attribute.
        row("asterisk", "Размер 160*90 см", "Размер 160\"90 см", R"(Размер 160\"90 см)", R"(Размер 160\"90 см)",
            "Размер 160&quot;90 см", R"(Размер 160\"90 см)");
        row("asterisks around a word", "*Родопа*", "\"Родопа\"", R"(\"Родопа\")", R"(\"Родопа\")",
            "&quot;Родопа&quot;", R"(\"Родопа\")");
        row("raw double quotes", "Маса \"Вита\"", "Маса \"Вита\"", R"(Маса \"Вита\")", R"(Маса \"Вита\")",
            "Маса &quot;Вита&quot;", R"(Маса \"Вита\")");
        row("apostrophe", "Д'Артанян", "Д'Артанян", "Д&#39;Артанян", "Д&#39;Артанян", "Д'Артанян", "Д&#39;Артанян");
        // In script strings the backslash is doubled before the quote is escaped, so a\"b becomes
        // a\\\"b: a doubled backslash and then \". The name keeps its single backslash and only
        // turns "*" into a quote.
        row("backslash before a quote and before an asterisk", R"(a\"b\*c)", R"(a\"b\"c)", R"(a\\\"b\\\"c)",
            R"(a\\\"b\\\"c)", R"(a\&quot;b\&quot;c)", R"(a\\\"b\\\"c)");
        row("backslash at the end", R"(C:\)", R"(C:\)", R"(C:\\)", R"(C:\\)", R"(C:\)", R"(C:\\)");
        row("apostrophe, quote and backslash together", R"('*\)", R"('"\)", R"(&#39;\"\\)", R"(&#39;\"\\)",
            R"('&quot;\)", R"(&#39;\"\\)");
        row("editor's backquotes stay", "``x``", "``x``", "``x``", "``x``", "``x``", "``x``");
        same("closing anchor tag", "a</A>b", "a</A>b", "a</A>b");
        same("bold tag", "<b>нов</b>", "<b>нов</b>", "<b>нов</b>");
        same("emoji", "Торта 🎂", "Торта 🎂", "Торта 🎂");
        same("letter outside the code page", "ѝ", "ѝ", "ѝ");
        same("CR LF", "ред 1\r\nред 2", "ред 1<br>ред 2", R"(ред 1\nред 2)");
        same("lone CR", "ред 1\rред 2", "ред 1<br>ред 2", R"(ред 1\nред 2)");
        same("lone LF", "ред 1\nред 2", "ред 1<br>ред 2", R"(ред 1\nред 2)");
        // With a break between asterisks, script strings keep the raw CR LF, Sloi gets <br> and
        // the type text gets backslash n; both asterisks become quotes in every form.
        row("asterisk across a line break", "a*\r\n*b", "a\"\r\n\"b", "a\\\"\r\n\\\"b", R"(a\"<br>\"b)",
            "a&quot;\r\n&quot;b", R"(a\"\n\"b)");
    }
    void userTextInEveryField()
    {
        QFETCH(QString, text);
        QFETCH(QString, name);
        QFETCH(QString, script);
        QFETCH(QString, pictureText);
        QFETCH(QString, typeName);
        QFETCH(QString, typeText);

        // All field checks use object row 3, column 1, with no slot beyond slot 1.
        const Variant &v = Variant::catalogue();
        const SlotReferences pictures = slotReferences(v, 3, 1, false, false, false);
        // The line of the worked example's Маса with one field replaced.
        auto line = [](const QString &n, const QString &link, const QString &u, const QString &main) -> QString {
            return " <A id=\"3_1\" style=\"cursor: pointer; color: #008080\" onmouseup='Linkove(\"" + link + "\"); "
                   "Slade(\"Kartini/3_2.JPG\",\"Kartini/3_2.JPG\",\"Kartini/3_2.JPG\",\"Kartini/3_2.JPG\");"
                   "MahniRed();Acvet(\"3_1\",\"1\"); ZVUKOVE(\"Kartini/whoosh.wav\"); Acvet(\"3_1\",\"0\"); "
                   "Acvet(\"3_1\",\"1\");Slade1();Sloi(\"" + u + "\");changeText(\"TXTID\",\"" + main + "\") ' > "
                   + n + "</?><br><br>";
        };
        // The link joins the server path and the file name. Each part is escaped on its own before
        // they are joined, as the two link checks below expect.
        const QString link = "http://x.bg/a.html";
        auto masa = [&] {
            ObjectFields o = object(3, 1, "Маса", "Дъб", "Маса за хранене");
            o.linkServerPath = "http://x.bg/";
            o.linkFileName = "a.html";
            return o;
        };

        // Each field is replaced in turn on a fresh copy and the whole line is compared, so the
        // text may change only its own place in the line.
        ObjectFields o = masa();
        o.name = text;
        QCOMPARE(objectLinkLine(v, o, pictures), line(name, link, "Дъб", "Маса за хранене"));
        o = masa();
        o.linkServerPath = text;
        QCOMPARE(objectLinkLine(v, o, pictures), line("Маса", script + "a.html", "Дъб", "Маса за хранене"));
        o = masa();
        o.linkFileName = text;
        QCOMPARE(objectLinkLine(v, o, pictures), line("Маса", "http://x.bg/" + script, "Дъб", "Маса за хранене"));
        o = masa();
        o.pictureText = text;
        QCOMPARE(objectLinkLine(v, o, pictures), line("Маса", link, pictureText, "Маса за хранене"));
        o = masa();
        o.mainText = text;
        QCOMPARE(objectLinkLine(v, o, pictures), line("Маса", link, "Дъб", script));

        // The advertising line escapes its texts the same way.
        o = masa();
        // Only the end of the advertising line is compared, since it begins differently from the
        // catalogue line.
        o.mainText = text;
        QVERIFY(objectLinkLine(Variant::advertising(), o, slotReferences(Variant::advertising(), 3, 1, false, false, false))
                    .endsWith(";changeText(\"TXTID\",\"" + script + "\") ' > Маса</?><br><br>"));

        auto button = [](const QString &n, const QString &t) -> QString {
            return "<input type=\"button\" id=menu1 class=\"b1\" value=\"" + n + "\"  onclick='Sloi(\"\");"
                   "Slade(\"\",\"\",\"\",\"\"); Skri();setVisibility(\"centerLayer1\", \"inline\");"
                   "movepic(\"Kartini/3_2.JPG\");cherven(\"menu1\",ChBut) ;changeText(\"TXTID\",\"" + t + "\")'><br><br>";
        };
        // Used as the type name, the text lands in the value attribute; used as the type text, it
        // lands in the changeText argument.
        QCOMPARE(menuButtonLine(v, 1, 1, text, "Изберете обект"), button(typeName, "Изберете обект"));
        QCOMPARE(menuButtonLine(v, 1, 1, "Мебели", text), button("Мебели", typeText));
    }

    void layersBlockEntry_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("expected");
        // A type without objects still gets its markup, the empty line and the closing tags.
        QTest::newRow("type without objects: markup, two breaks, closing")
            << QStringList{} << CR + QStringLiteral("<H>") + CR + CR + QStringLiteral("<A></А></div>");
        // In object lines, CR LF, LF and a lone CR each become backslash n: " c\nd\re" gives "
        // c\\nd\\ne".
        QTest::newRow("object line breaks become backslash n")
            << QStringList{QStringLiteral(" a\r\nb"), QStringLiteral(" c\nd\re")}
            << CR + QStringLiteral("<H>") + CR + CR + QStringLiteral(" a\\nb") + CR + QStringLiteral(" c\\nd\\ne") + CR
                   + QStringLiteral("<A></А></div>");
    }
    void layersBlockEntry()
    {
        QFETCH(QStringList, lines);
        QFETCH(QString, expected);
        QCOMPARE(layerBlockEntry(QStringLiteral("<H>"), lines), expected);
    }

    void numberedBlocks_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("a4");
        QTest::addColumn<QString>("a6");
        // The style block always starts with the first layer's fixed rule, even when there are no
        // types, and adds prefix, number and suffix for layers from 2 on, joined by CR. The
        // numbered block puts a CR before each entry from 1 on and is empty for zero.
        const QString first = QStringLiteral("#centerLayer1 {position: absolute; overflow: auto;display: inline;}");
        QTest::newRow("no types") << 0 << first << QString();
        QTest::newRow("one type") << 1 << first << CR + QStringLiteral("<1>");
        QTest::newRow("three types") << 3 << first + CR + QStringLiteral("#L2{}") + CR + QStringLiteral("#L3{}")
                                     << CR + QStringLiteral("<1>") + CR + QStringLiteral("<2>") + CR + QStringLiteral("<3>");
    }
    void numberedBlocks()
    {
        QFETCH(int, count);
        QFETCH(QString, a4);
        QFETCH(QString, a6);
        QCOMPARE(layerStyleBlock(count, QStringLiteral("#L"), QStringLiteral("{}")), a4);
        QCOMPARE(numberedBlock(count, QStringLiteral("<"), QStringLiteral(">")), a6);
    }

    void numberedBlocksStopAt150()
    {
        // Both blocks stop at 150 entries: 400 types give 150 rules joined by 149 CRs, and 151
        // give 150 entries, each after a CR.
        const QString a4 = layerStyleBlock(400, QStringLiteral("#L"), QStringLiteral("{}"));
        QCOMPARE(a4.count(CR), 149);
        QVERIFY(a4.endsWith(QStringLiteral("#L150{}")));
        const QString a6 = numberedBlock(151, QStringLiteral("<"), QStringLiteral(">"));
        QCOMPARE(a6.count(CR), 150);
        QVERIFY(a6.endsWith(QStringLiteral("<150>")));
    }

    void linkToOtherSite()
    {
        // The four-argument form replaces the middle piece's own title text with the hint and
        // closes the tag right after it.
        QCOMPARE(linkToOtherSiteBlock(QStringLiteral("<a href=\""), QStringLiteral("http://drug.bg"),
                                      QStringLiteral("\" title=\"При избор от тук - доставка до 7 дни !\">"),
                                      QStringLiteral("Вижте и нас")),
                 QStringLiteral("<a href=\"http://drug.bg\" title=\"Вижте и нас\">"));
    }

    // The user's link and mouse-over text cannot end their attributes, and the block names
    // the link picture file the editor stored under A21's extension.
    void linkToOtherSiteKeepsItsMarkup_data()
    {
        // Quotes in the link and the hint become &quot;, so neither attribute ends early. The
        // image name takes the stored extension with its case kept, uses ".js" just as given, and
        // falls back to gif when nothing is stored.
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("expected");
        const QString end = QStringLiteral("\"><img src=\"Kartini/tranzit.%1\"></a>");
        QTest::newRow("plain, gif") << QStringLiteral("http://drug.bg") << QStringLiteral("Вижте и нас")
                                    << QStringLiteral("gif")
                                    << QStringLiteral("<a href=\"http://drug.bg\" title=\"Вижте и нас") + end.arg(QStringLiteral("gif"));
        QTest::newRow("quotes") << QStringLiteral("http://x.bg/?q=\"a\"") << QStringLiteral("Нашият \"друг\" сайт")
                                << QStringLiteral("gif")
                                << QStringLiteral("<a href=\"http://x.bg/?q=&quot;a&quot;\" title=\"Нашият &quot;друг&quot; сайт")
                + end.arg(QStringLiteral("gif"));
        QTest::newRow("upper-case GIF") << QStringLiteral("l") << QStringLiteral("h") << QStringLiteral("GIF")
                                        << QStringLiteral("<a href=\"l\" title=\"h") + end.arg(QStringLiteral("GIF"));
        QTest::newRow("short name") << QStringLiteral("l") << QStringLiteral("h") << QStringLiteral(".js")
                                    << QStringLiteral("<a href=\"l\" title=\"h") + end.arg(QStringLiteral(".js"));
        QTest::newRow("no extension stored") << QStringLiteral("l") << QStringLiteral("h") << QString()
                                             << QStringLiteral("<a href=\"l\" title=\"h") + end.arg(QStringLiteral("gif"));
    }
    void linkToOtherSiteKeepsItsMarkup()
    {
        QFETCH(QString, link);
        QFETCH(QString, hint);
        QFETCH(QString, extension);
        QFETCH(QString, expected);
        QCOMPARE(linkToOtherSiteBlock(QStringLiteral("<a href=\""), link,
                                      QStringLiteral("\" title=\"При избор от тук - доставка до 7 дни !\"><img src=\"Kartini/tranzit.gif\"></a>"),
                                      hint, extension),
                 expected);
    }

    void styles_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<bool>("italic");
        QTest::addColumn<QString>("expected");
        // The expected style is font, size in px, colour without "#", weight and style; only row
        // 18 writes a space after "font-style:".
        const QString b = QStringLiteral("font-family:Verdana;font-size:12.5px;color: 8000FF;");
        QTest::newRow("row 12 bold and italic") << 12 << true << true << b + "font-weight: Bold;font-style:italic;";
        QTest::newRow("row 14 bold") << 14 << true << false << b + "font-weight: Bold;font-style:normal;";
        QTest::newRow("row 16 plain") << 16 << false << false << b + "font-weight: normal;font-style:normal;";
        QTest::newRow("row 18 spaces font-style") << 18 << false << true << b + "font-weight: normal;font-style: italic;";
        QTest::newRow("row 18 plain keeps the space") << 18 << false << false
                                                      << b + "font-weight: normal;font-style: normal;";
    }
    void styles()
    {
        QFETCH(int, row);
        QFETCH(bool, bold);
        QFETCH(bool, italic);
        QFETCH(QString, expected);
        // Each row's block holds its own size placeholder: 15 for row 16, 14 for row 18 and 20
        // otherwise, the same sizes styleRowsKeepOtherSizes uses.
        const QString size = row == 16 ? QStringLiteral("15") : row == 18 ? QStringLiteral("14") : QStringLiteral("20");
        const QString block = QStringLiteral("font-family:arial;font-size:") + size
            + QStringLiteral("px;color: black;font-weight: normal;font-style:normal;");
        // A size of 12.5 must appear as "12.5px".
        settings::Style style;
        style.fontName = QStringLiteral("Verdana");
        style.fontSize = 12.5;
        style.bold = bold;
        style.italic = italic;
        style.colourHex = QStringLiteral("8000FF");
        QCOMPARE(applyStyle(block, row, style), expected);
    }

    void styleRowsKeepOtherSizes()
    {
        // Each row replaces only its own size placeholder.
        settings::Style style;
        style.fontSize = 30;
        const QString block = QStringLiteral("font-size:20px font-size:15px font-size:14px");
        QCOMPARE(applyStyle(block, 12, style), QStringLiteral("font-size:30px font-size:15px font-size:14px"));
        QCOMPARE(applyStyle(block, 16, style), QStringLiteral("font-size:20px font-size:30px font-size:14px"));
        QCOMPARE(applyStyle(block, 18, style), QStringLiteral("font-size:20px font-size:15px font-size:30px"));
    }

    void pageOrder()
    {
        // A distinct value in each field shows that joinPage keeps the field order and puts only
        // CR between pieces.
        PagePieces p{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "13", "14",
                     "L", "16", "M", "18", "19", "20"};
        QCOMPARE(joinPage(p), QStringList({"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "13", "14",
                                           "L", "16", "M", "18", "19", "20"})
                                  .join(CR));
    }

    void wholePageSubstitutions_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("serverPath");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("expected");
        // In the catalogue variant, lower-case "kartini/" is rewritten as "Kartini/"; with a
        // server path, both spellings get the path in front.
        QTest::newRow("no server path: both spellings become Kartini/")
            << "catalogue" << "" << "a Kartini/1.JPG b kartini/2.JPG" << "a Kartini/1.JPG b Kartini/2.JPG";
        QTest::newRow("server path before both spellings")
            << "catalogue" << "http://s.bg/" << "Kartini/whoosh.wav kartini/2.JPG KartiniReklama/x"
            << "http://s.bg/Kartini/whoosh.wav http://s.bg/Kartini/2.JPG KartiniReklama/x";
        // The advertising variant prefixes only its own folder and leaves the catalogue's
        // spellings as they are.
        QTest::newRow("advertising prefixes only its folder")
            << "advertising" << "http://s.bg/" << "KartiniReklama/3_2.JPG kartini/2.JPG Kartini/1.JPG"
            << "http://s.bg/KartiniReklama/3_2.JPG kartini/2.JPG Kartini/1.JPG";
        // "# lightblue", space included, becomes "#FFEEDD", and a bare lightblue becomes the hex
        // without "#".
        QTest::newRow("background colour and its space")
            << "catalogue" << "" << "body{background:# lightblue} p{color:lightblue}"
            << "body{background:#FFEEDD} p{color:FFEEDD}";
    }
    void wholePageSubstitutions()
    {
        QFETCH(QString, kind);
        QFETCH(QString, serverPath);
        QFETCH(QString, page);
        QFETCH(QString, expected);
        QCOMPARE(finishPage(page, variantNamed(kind), serverPath, QStringLiteral("FFEEDD")), expected);
    }

    void finalMessage_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("folder");
        QTest::newRow("catalogue") << "catalogue" << "Kartini";
        QTest::newRow("advertising") << "advertising" << "KartiniReklama";
    }
    void finalMessage()
    {
        QFETCH(QString, kind);
        QFETCH(QString, folder);
        QCOMPARE(finalMessageTitle(), QStringLiteral("СВЪРШЕНА РАБОТА!"));
        // The message names the variant's picture folder and the page file, which is the given
        // name plus ".html".
        QCOMPARE(finalMessageText(variantNamed(kind), QStringLiteral("shop")),
                 QStringLiteral("ВАШИЯТ  САЙТ  БЕ  УСПЕШНО  СЪЗДАДЕН !\r\n\r\n  Качете на сървара папката:   ''") + folder
                     + QStringLiteral("''\r\n            и файла:  ''shop.html''."));
    }

    // What a run found is told after the usual lines, which stay as they are.
    void finalMessageOutcome_data()
    {
        QTest::addColumn<bool>("cellsChanged");
        QTest::addColumn<bool>("pageSame");
        QTest::addColumn<QString>("note");
        // A note is added only when the page is the same: the short note when cells changed, the
        // longer note when nothing changed. It follows a blank line after the usual text.
        QTest::newRow("new page, cells changed") << true << false << QString();
        QTest::newRow("new page, no cell changed") << false << false << QString();
        QTest::newRow("same page, cells changed") << true << true << QStringLiteral("Страницата е същата като досега.");
        QTest::newRow("nothing changed") << false << true
                                         << QStringLiteral("Няма промени след последното създаване: страницата е "
                                                           "същата, а работната книга не е променена.");
    }
    void finalMessageOutcome()
    {
        QFETCH(bool, cellsChanged);
        QFETCH(bool, pageSame);
        QFETCH(QString, note);
        const Variant &v = Variant::catalogue();
        const QString usual = finalMessageText(v, QStringLiteral("shop"));
        GenerationOutcome outcome;
        outcome.cellsChanged = cellsChanged;
        outcome.pageSame = pageSame;
        // Without a note, the text must equal the two-argument form exactly.
        QCOMPARE(finalMessageText(v, QStringLiteral("shop"), outcome),
                 note.isEmpty() ? usual : usual + QStringLiteral("\r\n\r\n") + note);
    }
};

QTEST_GUILESS_MAIN(TestComposition)
#include "test_composition.moc"
