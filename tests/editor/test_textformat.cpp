// The format buttons over the four text areas, the page background colour and the "EXCEL"
// button: what each writes into the settings sheet, what it leaves alone, and what the
// editor's controls and the generated page show afterwards.
#include "editordriver.h"

#include "editor/titlebox.h"
#include "generator/generate.h"
#include "generator/page.h"
#include "workbook/application.h"
#include "workbook/catalogue.h"
#include "workbook/picturefolder.h"
#include "workbook/workbook.h"

#include <QTemporaryDir>

using namespace veltor;
using namespace veltor::driver;

namespace {

// Every cell of the settings rows a format command could touch.
QStringList settingsCells(const Sheet &settings) { return cells(settings, 30, 8); }

// The expected settings after a command: the snapshot with the given cells replaced.
QStringList withCells(QStringList snapshot, const QList<std::pair<CellAddress, QString>> &changed)
{
    for (const auto &[address, text] : changed)
        snapshot[(address.row - 1) * 8 + (address.column - 1)] = text;
    return snapshot;
}

struct Target {
    const char *area;  // clicked in to show the format buttons
    const char *styled; // the control that takes the font and colour
    int row;
};

} // namespace

class TestTextFormat : public QObject {
    Q_OBJECT

    std::unique_ptr<EditorSession> s;

    Sheet &settings() { return s->site->settings(*s->variant); }

    static void addTargets()
    {
        QTest::addColumn<const Variant *>("variant");
        QTest::addColumn<int>("target");
        const std::pair<const char *, const Variant *> editors[] = {{"FormP", &Variant::catalogue()},
                                                                     {"FormR", &Variant::advertising()}};
        for (const auto &[name, v] : editors)
            for (int t = 1; t <= 4; ++t)
                QTest::newRow(QStringLiteral("%1 target %2").arg(QLatin1String(name)).arg(t).toLatin1()) << v << t;
    }

    static Target target(int t)
    {
        static const Target targets[] = {{"Text", "Text", 18}, {"TextZaglavie", "TextZaglavie", 12},
                                         {"Text2", "Text2", 16}, {"TextObekt", "ListObekt", 14}};
        return targets[t - 1];
    }

    // The editor of the row's variant, opened; the row's format target.
    Target openForRow()
    {
        QFETCH(const Variant *, variant);
        QFETCH(int, target);
        s->variant = variant;
        s->open();
        return this->target(target);
    }

    // The mouse moves onto a format button, which then takes the focus from the text area.
    static void hoverAndFocus(QPushButton *b)
    {
        QTest::mouseMove(b);
        QEvent enter(QEvent::Enter);
        QApplication::sendEvent(b, &enter);
        b->setFocus();
    }

    // A mouse click into the area, as the user selects it; the memo boxes take it on their
    // viewport.
    void clickInto(EditorWindow &e, const char *area)
    {
        QWidget *w = child<QWidget>(&e, area);
        if (auto *memo = qobject_cast<QPlainTextEdit *>(w)) {
            memo->show();
            w = memo->viewport();
        }
        QTest::mouseClick(w, Qt::LeftButton);
    }

    // The mouse goes onto the button and clicks it; the text area loses the focus to it.
    void useFormatButton(EditorWindow &e, const char *button)
    {
        auto *b = child<QPushButton>(&e, button);
        QVERIFY(b->isVisible());
        hoverAndFocus(b);
        QTest::mouseClick(b, Qt::LeftButton);
        QVERIFY(!child<QPushButton>(&e, "CommandButton16")->isVisible());
        QVERIFY(!child<QPushButton>(&e, "CommandButton19")->isVisible());
    }

private slots:
    void init() { s = std::make_unique<EditorSession>(); }

    void fontGoesIntoItsOwnRow_data() { addTargets(); }
    void fontGoesIntoItsOwnRow()
    {
        const Target t = openForRow();
        EditorWindow &e = *s->editor;
        const QStringList before = settingsCells(settings());
        clickInto(e, t.area);
        s->dialogs->answerFont(FontChoice{QStringLiteral("Georgia"), 10.5, true, true});
        useFormatButton(e, "CommandButton16");

        const settings::StyleRow row(t.row);
        QCOMPARE(settingsCells(settings()),
                 withCells(before, {{row.fontName(), QStringLiteral("Georgia")},
                                    {row.fontSize(), QStringLiteral("10.5")},
                                    {row.bold(), settings().text(row.bold())},
                                    {row.italic(), settings().text(row.italic())}}));
        QCOMPARE(settings().value(row.fontSize()).number(), 10.5);
        QVERIFY(settings().value(row.bold()) == Value::logical(true));
        QVERIFY(settings().value(row.italic()) == Value::logical(true));
        const QFont f = child<QWidget>(&e, t.styled)->font();
        QCOMPARE(f.family(), QStringLiteral("Georgia"));
        QCOMPARE(f.pointSize(), 10);
        QVERIFY(f.bold() && f.italic());
        QCOMPARE(s->dialogs->unusedAnswers(), 0);
    }

    // The dialog opens preset with the area's font and the size cell.
    void fontDialogIsPreset()
    {
        EditorWindow &e = s->open();
        settings().setValue(settings::TitleStyle.fontSize(), Value(13.5));
        QWidget *title = child<QWidget>(&e, "TextZaglavie");
        QFont f = title->font();
        f.setFamily(QStringLiteral("Verdana"));
        f.setBold(true);
        f.setItalic(false);
        title->setFont(f);
        clickInto(e, "TextZaglavie");
        s->dialogs->answerFont(std::nullopt);
        useFormatButton(e, "CommandButton16");
        QCOMPARE(e.commonDialog().font, (FontChoice{QStringLiteral("Verdana"), 13.5, true, false}));
    }

    // An empty name or a size of 1 or less from the dialog leaves those cells alone.
    void fontWithoutNameOrSizeKeepsThoseCells()
    {
        EditorWindow &e = s->open();
        const settings::StyleRow row = settings::MainTextStyle;
        settings().setValue(row.fontName(), Value(QStringLiteral("Tahoma")));
        settings().setValue(row.fontSize(), Value(12.0));
        const QStringList before = settingsCells(settings());
        clickInto(e, "Text");
        s->dialogs->answerFont(FontChoice{QString(), 0, true, false});
        useFormatButton(e, "CommandButton16");
        QCOMPARE(settingsCells(settings()),
                 withCells(before, {{row.bold(), settings().text(row.bold())}, {row.italic(), settings().text(row.italic())}}));
        QVERIFY(settings().value(row.bold()) == Value::logical(true));
        QVERIFY(settings().value(row.italic()) == Value::logical(false));
    }

    // A size cell that is not a number: the font command does nothing, the dialog stays shut.
    void textInSizeCellStopsTheFontCommand()
    {
        EditorWindow &e = s->open();
        settings().setValue(settings::PictureTextStyle.fontSize(), Value(QStringLiteral("голям")));
        const QStringList before = settingsCells(settings());
        const QFont font = child<QWidget>(&e, "Text2")->font();
        clickInto(e, "Text2");
        s->dialogs->answerFont(FontChoice{QStringLiteral("Georgia"), 30, true, true});
        useFormatButton(e, "CommandButton16");
        QCOMPARE(s->dialogs->unusedAnswers(), 1);
        QCOMPARE(settingsCells(settings()), before);
        QCOMPARE(child<QWidget>(&e, "Text2")->font(), font);
    }

    // Cancelled font and colour dialogs store nothing and change no control, on a fresh editor
    // (cancellation setting off) as well as after a font dialog has switched it on.
    void cancelledDialogsWriteNothing_data()
    {
        QTest::addColumn<const Variant *>("variant");
        QTest::addColumn<int>("target");
        QTest::addColumn<bool>("afterFontDialog");
        const std::pair<const char *, const Variant *> editors[] = {{"FormP", &Variant::catalogue()},
                                                                     {"FormR", &Variant::advertising()}};
        for (const auto &[name, v] : editors)
            for (int t = 1; t <= 4; ++t)
                for (const bool after : {false, true})
                    QTest::newRow(QStringLiteral("%1 target %2%3").arg(QLatin1String(name)).arg(t)
                                      .arg(after ? QStringLiteral(" after font") : QString()).toLatin1())
                        << v << t << after;
    }
    void cancelledDialogsWriteNothing()
    {
        QFETCH(bool, afterFontDialog);
        const Target t = openForRow();
        EditorWindow &e = *s->editor;
        const QStringList before = settingsCells(settings());
        const QFont font = child<QWidget>(&e, t.styled)->font();
        const QColor colour = child<QWidget>(&e, t.styled)->palette().color(QPalette::Text);
        if (afterFontDialog) {
            clickInto(e, t.area);
            s->dialogs->answerFont(std::nullopt);
            useFormatButton(e, "CommandButton16");
        }
        QCOMPARE(e.commonDialog().cancelError, afterFontDialog);
        clickInto(e, t.area);
        s->dialogs->answerColour(std::nullopt);
        useFormatButton(e, "CommandButton19");
        QCOMPARE(s->dialogs->unusedAnswers(), 0);
        QCOMPARE(settingsCells(settings()), before);
        QCOMPARE(child<QWidget>(&e, t.styled)->font(), font);
        QCOMPARE(child<QWidget>(&e, t.styled)->palette().color(QPalette::Text), colour);
    }

    void colourGoesIntoItsOwnRow_data()
    {
        QTest::addColumn<const Variant *>("variant");
        QTest::addColumn<int>("target");
        QTest::addColumn<QColor>("chosen");
        QTest::addColumn<double>("number");
        QTest::addColumn<QString>("hex");
        const std::pair<const char *, const Variant *> editors[] = {{"FormP", &Variant::catalogue()},
                                                                     {"FormR", &Variant::advertising()}};
        for (const auto &[name, v] : editors)
            for (int t = 1; t <= 4; ++t)
                QTest::newRow(QStringLiteral("%1 target %2 red").arg(QLatin1String(name)).arg(t).toLatin1())
                    << v << t << QColor(255, 0, 0) << 255.0 << QStringLiteral("FF0000");
        // Fewer than six hexadecimal digits are padded before the pairs are reordered.
        QTest::newRow("green 4096") << &Variant::catalogue() << 2 << QColor(0, 16, 0) << 4096.0 << QStringLiteral("001000");
        QTest::newRow("blue") << &Variant::advertising() << 1 << QColor(0, 0, 255) << 16711680.0 << QStringLiteral("0000FF");
        QTest::newRow("mixed") << &Variant::catalogue() << 3 << QColor(0x12, 0x34, 0xAB) << double(0xAB3412)
                               << QStringLiteral("1234AB");
    }
    void colourGoesIntoItsOwnRow()
    {
        QFETCH(QColor, chosen);
        QFETCH(double, number);
        QFETCH(QString, hex);
        const Target t = openForRow();
        EditorWindow &e = *s->editor;
        const QStringList before = settingsCells(settings());
        clickInto(e, t.area);
        s->dialogs->answerColour(chosen);
        useFormatButton(e, "CommandButton19");
        const settings::StyleRow row(t.row);
        QCOMPARE(settingsCells(settings()),
                 withCells(before, {{row.colourNumber(), Value::numberText(number)}, {row.colourHex(), hex}}));
        QCOMPARE(settings().value(row.colourNumber()).number(), number);
        QCOMPARE(child<QWidget>(&e, t.styled)->palette().color(QPalette::Text), chosen);
        QCOMPARE(s->dialogs->unusedAnswers(), 0);
    }

    // Clicking into the title and straight onto the colour button: the title box loses the
    // focus to the button, the buttons stay up and the colour goes to the title's row.
    void titleThenColourButton()
    {
        EditorWindow &e = s->open();
        clickInto(e, "TextZaglavie");
        auto *colour = child<QPushButton>(&e, "CommandButton19");
        hoverAndFocus(colour);
        QVERIFY(colour->isVisible());
        s->dialogs->answerColour(QColor(255, 0, 0));
        QTest::mouseClick(colour, Qt::LeftButton);
        QCOMPARE(settings().value(settings::TitleStyle.colourNumber()).number(), 255.0);
        QCOMPARE(settings().text(settings::TitleStyle.colourHex()), QStringLiteral("FF0000"));
        QCOMPARE(child<QWidget>(&e, "TextZaglavie")->palette().color(QPalette::Text), QColor(Qt::red));
    }

    // Leaving a text area for anything but the format buttons hides them.
    void leavingTheAreaHidesTheButtons_data()
    {
        QTest::addColumn<QString>("area");
        QTest::newRow("Text") << QStringLiteral("Text");
        QTest::newRow("TextZaglavie") << QStringLiteral("TextZaglavie");
        QTest::newRow("Text2") << QStringLiteral("Text2");
    }
    void leavingTheAreaHidesTheButtons()
    {
        QFETCH(QString, area);
        EditorWindow &e = s->open();
        QWidget *w = child<QWidget>(&e, area.toLatin1().constData());
        w->show();
        w->setFocus();
        clickInto(e, area.toLatin1().constData());
        auto *font = child<QPushButton>(&e, "CommandButton16");
        auto *colour = child<QPushButton>(&e, "CommandButton19");
        QVERIFY(font->isVisible() && colour->isVisible());
        QCOMPARE(font->y() + font->height(), w->y());
        QCOMPARE(font->x() + font->width(), w->x() + w->width());
        QCOMPARE(colour->x() + colour->width(), font->x());
        child<QLineEdit>(&e, "TextTip")->setFocus();
        QVERIFY(!font->isVisible() && !colour->isVisible());
    }

    void backgroundColour_data()
    {
        QTest::addColumn<const Variant *>("variant");
        QTest::addColumn<bool>("afterFontDialog"); // switches the cancellation setting on
        QTest::addColumn<std::optional<QColor>>("chosen");
        QTest::addColumn<QString>("a22");
        QTest::addColumn<QString>("a23"); // empty: A23 as it was
        QTest::newRow("FormP black") << &Variant::catalogue() << false << std::optional<QColor>(Qt::black)
                                     << QStringLiteral("black") << QStringLiteral("0");
        QTest::newRow("FormR black") << &Variant::advertising() << false << std::optional<QColor>(Qt::black)
                                     << QStringLiteral("black") << QStringLiteral("0");
        QTest::newRow("black after a font dialog") << &Variant::catalogue() << true << std::optional<QColor>(Qt::black)
                                                   << QStringLiteral("000000") << QString();
        QTest::newRow("FormP blue") << &Variant::catalogue() << false << std::optional<QColor>(QColor(0, 0, 255))
                                    << QStringLiteral("0000FF") << QStringLiteral("16711680");
        QTest::newRow("FormR light") << &Variant::advertising() << false
                                     << std::optional<QColor>(QColor(0xFF, 0xEE, 0x01)) << QStringLiteral("FFEE01")
                                     << Value::numberText(double(0x01EEFF));
        QTest::newRow("blue after a font dialog") << &Variant::advertising() << true
                                                  << std::optional<QColor>(QColor(0, 0, 255))
                                                  << QStringLiteral("0000FF") << QString();
    }
    void backgroundColour()
    {
        QFETCH(const Variant *, variant);
        QFETCH(bool, afterFontDialog);
        QFETCH(std::optional<QColor>, chosen);
        QFETCH(QString, a22);
        QFETCH(QString, a23);
        s->variant = variant;
        EditorWindow &e = s->open();
        settings().setValue(settings::BackgroundColour, Value(123.0));
        if (afterFontDialog) {
            clickInto(e, "Text");
            s->dialogs->answerFont(std::nullopt);
            useFormatButton(e, "CommandButton16");
        }
        const QStringList before = settingsCells(settings());
        s->dialogs->answerColour(chosen);
        press(&e, "CommandButton17");
        const QString expectedA23 = a23.isEmpty() ? QStringLiteral("123") : a23;
        QCOMPARE(settingsCells(settings()),
                 withCells(before, {{settings::BackgroundHex, a22}, {settings::BackgroundColour, expectedA23}}));
        QVERIFY(child<QPushButton>(&e, "CommandButton18")->isVisible());
        QCOMPARE(e.palette().color(QPalette::Window),
                 colourFromNumber(long(settings().value(settings::BackgroundColour).number())));
        press(&e, "CommandButton18");
        QVERIFY(!child<QPushButton>(&e, "CommandButton18")->isVisible());
    }

    // A cancelled background dialog stores nothing, whatever the cancellation setting: on a
    // fresh editor it used to store black.
    void cancelledBackgroundWritesNothing_data()
    {
        QTest::addColumn<const Variant *>("variant");
        QTest::addColumn<bool>("afterFontDialog");
        QTest::newRow("FormP fresh") << &Variant::catalogue() << false;
        QTest::newRow("FormR fresh") << &Variant::advertising() << false;
        QTest::newRow("FormP after font") << &Variant::catalogue() << true;
    }
    void cancelledBackgroundWritesNothing()
    {
        QFETCH(const Variant *, variant);
        QFETCH(bool, afterFontDialog);
        s->variant = variant;
        EditorWindow &e = s->open();
        if (afterFontDialog) {
            clickInto(e, "Text");
            s->dialogs->answerFont(std::nullopt);
            useFormatButton(e, "CommandButton16");
        }
        const QStringList before = settingsCells(settings());
        s->dialogs->answerColour(std::nullopt);
        press(&e, "CommandButton17");
        QCOMPARE(s->dialogs->unusedAnswers(), 0);
        QCOMPARE(settingsCells(settings()), before);
    }

    void excelButtonTogglesTheApplication()
    {
        EditorWindow &e = s->open();
        const auto app = s->site->application();
        const bool initially = app->isVisible();
        const QString caption = e.windowTitle();
        press(&e, "Command4");
        QCOMPARE(app->isVisible(), !initially);
        QCOMPARE(e.windowTitle(), caption);
        press(&e, "Command4");
        QCOMPARE(app->isVisible(), initially);
    }

    // A bold font chosen for the title in the window reaches the generated page.
    void boldTitleReachesThePage_data() { bothEditors(); }
    void boldTitleReachesThePage()
    {
        QFETCH(const Variant *, variant);
        s->variant = variant;
        // The title block as a new site holds it, with the placeholders the style row fills.
        settings().setValue(settings::LinkAfter,
                            Value(QStringLiteral("<h1 id=\"zaglavie\" style=\"font-family:arial, Georgia, serif; "
                                                 "font-size:20px; color: black; font-weight: normal; "
                                                 "font-style:normal\">")));
        settings::TitleStyle.writeFont(settings(), QStringLiteral("Verdana"), 18, false, false);
        EditorWindow &e = s->open();
        auto page = [&] {
            QTemporaryDir dir;
            PictureFolder pictures(s->pictures());
            const QString path = generateSite(s->site->workbook(), *variant, pictures, dir.path(), QStringLiteral("stranica"),
                                              layoutCheckFromSettings(settings()));
            return QString::fromLatin1(fileBytes(path));
        };
        const QString before = page();
        QVERIFY(before.contains(QStringLiteral("font-weight: normal")));
        QVERIFY(!before.contains(QStringLiteral("font-weight: Bold")));
        clickInto(e, "TextZaglavie");
        s->dialogs->answerFont(FontChoice{QStringLiteral("Georgia"), 22, true, false});
        useFormatButton(e, "CommandButton16");
        const QString after = page();
        QVERIFY(after.contains(QStringLiteral("font-weight: Bold")));
        QVERIFY(after.contains(QStringLiteral("font-family:Georgia")));
        QVERIFY(after.contains(QStringLiteral("font-size:22px")));
    }

    // A title wider than its box is shown whole in its font made smaller; the stored size
    // stays, and the box keeps the height of the stored font. One too long even for the
    // smallest size starts at its beginning, with the whole title in the tool tip.
    void titleShownWhole_data()
    {
        QTest::addColumn<const Variant *>("variant");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("smaller");
        QTest::addColumn<bool>("whole");
        const std::pair<const char *, const Variant *> editors[] = {{"FormP", &Variant::catalogue()},
                                                                     {"FormR", &Variant::advertising()}};
        const QString phrase = QStringLiteral("Сладкарница „Захарно петле“");
        for (const auto &[name, v] : editors) {
            QTest::newRow(QStringLiteral("%1 short").arg(QLatin1String(name)).toLatin1()) << v << QStringLiteral("Мебели") << false << true;
            QTest::newRow(QStringLiteral("%1 wide").arg(QLatin1String(name)).toLatin1()) << v << phrase << true << true;
            QTest::newRow(QStringLiteral("%1 far too wide").arg(QLatin1String(name)).toLatin1())
                << v << QStringList(80, phrase).join(QLatin1Char(' ')) << true << false;
        }
    }
    void titleShownWhole()
    {
        QFETCH(const Variant *, variant);
        QFETCH(QString, text);
        QFETCH(bool, smaller);
        QFETCH(bool, whole);
        s->variant = variant;
        constexpr double Stored = 28;
        settings::TitleStyle.writeFont(settings(), QStringLiteral("DejaVu Sans"), Stored, true, false);
        settings().setValue(settings::SiteTitle, Value(text));
        EditorWindow &e = s->open(QSize(1024, 768));
        auto *title = child<QLineEdit>(&e, "TextZaglavie");
        QCOMPARE(title->text(), text);
        // The stored font: in the cells, and the height the box asks for.
        QCOMPARE(settings().value(settings::TitleStyle.fontSize()).number(), Stored);
        QLineEdit probe;
        QFont stored = title->font();
        stored.setPointSizeF(Stored);
        probe.setFont(stored);
        QCOMPARE(title->sizeHint().height(), probe.sizeHint().height());

        const auto fits = [&] {
            return QFontMetrics(title->font()).horizontalAdvance(title->text()) < title->contentsRect().width();
        };
        QCOMPARE(title->font().pointSizeF() < Stored, smaller);
        QCOMPARE(fits(), whole);
        QCOMPARE(title->toolTip(), smaller ? text : QString());
        if (!whole) {
            QCOMPARE(title->font().pointSizeF(), TitleBox::SmallestSize);
            QCOMPARE(title->cursorPosition(), 0);
        }
        // Typing keeps it so; back to a short title, the stored size shows again.
        typeInto(&e, "TextZaglavie", QStringLiteral("!"));
        QCOMPARE(fits(), whole);
        title->selectAll();
        typeText(title, QStringLiteral("Кратко"));
        QCOMPARE(title->text(), QStringLiteral("Кратко"));
        QCOMPARE(title->font().pointSizeF(), Stored);
        QVERIFY(title->toolTip().isEmpty());
        QCOMPARE(settings().text(settings::SiteTitle), QStringLiteral("Кратко"));
    }
};

QTEST_MAIN(TestTextFormat)
#include "test_textformat.moc"
