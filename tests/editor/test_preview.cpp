// The preview look and the editing look of the editor window: which controls each look hides
// and shows, the colour it paints, the buttons that switch between them, and that switching
// writes nothing into the workbook.
#include "editordriver.h"

#include "editor/cellvalues.h"
#include "workbook/catalogue.h"

#include <QCheckBox>
#include <QGroupBox>

using namespace veltor;
using namespace veltor::driver;

namespace {

// Hidden by the preview and shown again by the editing look.
const char *const editingControls[] = {
    "TextObekt", "TextTip", "DobaviObekt", "DobaviTip", "IztriiObekt", "IZTRIITIP", "CommandButton2",
    "CommandButton3", "CommandButton4", "CommandButton10", "CommandButton11", "CommandButton12",
    "CommandButton13", "CommandButton14", "Op1", "Op2", "Op3", "Op4", "OpZaglavna", "Label8", "Label9",
    "Label11", "Label12", "TextBox2", "TextBox3", "PutSarvar", "ImeFile", "CheckBox1", "Command4"};

// What the page shows stays in the preview.
const char *const pageControls[] = {"ListTip", "ListObekt", "Img", "TextZaglavie", "Text", "ImgZnaiko",
                                    "Command1", "CommandButton17", "CommandButton18"};

// Painted in the background colour by the preview.
const char *const previewPainted[] = {"ListTip", "ListObekt", "Text", "TextZaglavie", "Text2"};

// Painted in the background colour by the editing look.
const char *const editingPainted[] = {"ListTip",  "ListObekt", "Text2", "OpZaglavna", "CheckBox1", "Op1",
                                      "Op2",      "Op3",       "Op4",   "Frame3",     "TextBox2",  "TextBox3"};

QColor back(const QWidget *w) { return w->palette().color(QPalette::Window); }

// The colour number of the platform (blue-green-red) for a colour.
double colourNumber(const QColor &c) { return double(c.red() + (c.green() << 8) + (c.blue() << 16)); }

} // namespace

class TestPreview : public QObject {
    Q_OBJECT

    std::unique_ptr<EditorSession> s;

    Sheet &settings() { return s->site->settings(*s->variant); }
    QStringList workbookCells() { return cells(s->cat(), 30, 30) + cells(settings(), 30, 8); }

    // The picture text box shown and the format buttons up, as the user may leave them.
    void dirtyEditingLook(EditorWindow &e)
    {
        auto *box = child<QCheckBox>(&e, "CheckBox1");
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
        QVERIFY(box->isChecked());
        QVERIFY(child<QWidget>(&e, "Text2")->isVisible());
        QVERIFY(child<QWidget>(&e, "Check1")->isVisible());
        child<QWidget>(&e, "CommandButton16")->show();
    }

    void verifyPreviewLook(EditorWindow &e, const QColor &colour)
    {
        for (const char *name : editingControls)
            QVERIFY2(child<QWidget>(&e, name)->isHidden(), name);
        QVERIFY(child<QWidget>(&e, "Frame3")->isHidden());
        QVERIFY(child<QWidget>(&e, "CommandButton16")->isHidden());
        for (const char *name : pageControls)
            QVERIFY2(child<QWidget>(&e, name)->isVisible(), name);
        QVERIFY(!child<QCheckBox>(&e, "CheckBox1")->isChecked());
        QVERIFY(child<QWidget>(&e, "Text2")->isHidden());
        QVERIFY(child<QWidget>(&e, "Check1")->isHidden());
        QCOMPARE(back(&e), colour);
        for (const char *name : previewPainted)
            QCOMPARE(back(child<QWidget>(&e, name)), colour);
    }

    void verifyEditingLook(EditorWindow &e, const QColor &colour)
    {
        const bool links = s->variant->hasObjectLinks;
        QCOMPARE(child<QWidget>(&e, "Frame3")->isVisible(), links);
        for (const char *name : editingControls) {
            QWidget *w = child<QWidget>(&e, name);
            QVERIFY2(!w->isHidden(), name);
            // The link fields sit in the link frame: never visible in the advertising editor.
            const bool inLinkFrame = w->parentWidget() == child<QWidget>(&e, "Frame3");
            QVERIFY2(w->isVisible() == (!inLinkFrame || links), name);
        }
        QVERIFY(child<QWidget>(&e, "CommandButton18")->isHidden());
        // The format buttons come back only when a text area asks for them.
        QVERIFY(child<QWidget>(&e, "CommandButton16")->isHidden());
        QVERIFY(!child<QCheckBox>(&e, "CheckBox1")->isChecked());
        QVERIFY(child<QWidget>(&e, "Text2")->isHidden());
        QCOMPARE(back(&e), colour);
        for (const char *name : editingPainted)
            QCOMPARE(back(child<QWidget>(&e, name)), colour);
    }

private slots:
    void init() { s = std::make_unique<EditorSession>(); }

    // The background-colour button enters the preview in the chosen colour; the return button
    // leaves it. Only the two background cells are written.
    void backgroundButtonPreviewsAndReturns_data() { bothEditors(); }
    void backgroundButtonPreviewsAndReturns()
    {
        QFETCH(const Variant *, variant);
        s->variant = variant;
        const QColor old(0x10, 0x80, 0x30), chosen(0x20, 0x60, 0xA0);
        settings().setValue(settings::BackgroundColour, Value(colourNumber(old)));
        EditorWindow &e = s->open();
        verifyEditingLook(e, old);
        dirtyEditingLook(e);
        QStringList expected = workbookCells();
        s->dialogs->answerColour(chosen);
        press(&e, "CommandButton17");
        QCOMPARE(s->dialogs->unusedAnswers(), 0);
        QCOMPARE(settings().value(settings::BackgroundColour).number(), colourNumber(chosen));
        QCOMPARE(settings().text(settings::BackgroundHex), QStringLiteral("2060A0"));
        const int catalogueCells = 30 * 30;
        expected[catalogueCells + 21 * 8] = QStringLiteral("2060A0");
        expected[catalogueCells + 22 * 8] = settings().text(settings::BackgroundColour);
        QCOMPARE(workbookCells(), expected);
        verifyPreviewLook(e, chosen);
        e.grab().save(QStringLiteral("%1-preview.png").arg(e.objectName()));

        press(&e, "CommandButton18");
        verifyEditingLook(e, chosen);
        QCOMPARE(workbookCells(), expected);
    }

    // A cancelled colour dialog leaves the window in the preview, in the stored colour.
    void cancelledColourStaysInPreview()
    {
        const QColor old(0xC0, 0xC0, 0xF0);
        settings().setValue(settings::BackgroundColour, Value(colourNumber(old)));
        EditorWindow &e = s->open();
        const QStringList before = workbookCells();
        e.commonDialog().cancelError = true;
        s->dialogs->answerColour(std::nullopt);
        press(&e, "CommandButton17");
        verifyPreviewLook(e, old);
        QCOMPARE(workbookCells(), before);
    }

    // A background cell that is no number stops the first preview at its first colour; the
    // button goes on to the dialog, and the chosen colour then gives the whole preview look.
    void unreadableBackgroundIsReplacedByTheChoice()
    {
        settings().setValue(settings::BackgroundColour, Value(QStringLiteral("синьо")));
        EditorWindow &e = s->open();
        const QColor chosen(0x30, 0x30, 0x30);
        s->dialogs->answerColour(chosen);
        press(&e, "CommandButton17");
        QCOMPARE(s->dialogs->unusedAnswers(), 0);
        QCOMPARE(settings().value(settings::BackgroundColour).number(), colourNumber(chosen));
        verifyPreviewLook(e, chosen);
    }

    // The procedures themselves: a second preview only repaints in the colour stored since,
    // and the editing look restores everything the preview hid; no cell is written.
    void previewTwiceThenEditing_data()
    {
        QTest::addColumn<const Variant *>("variant");
        QTest::addColumn<double>("first");
        QTest::addColumn<double>("second");
        QTest::newRow("FormP") << &Variant::catalogue() << colourNumber(QColor(0xFF, 0xFF, 0xE0))
                               << colourNumber(QColor(0x40, 0x00, 0x80));
        QTest::newRow("FormR") << &Variant::advertising() << colourNumber(QColor(0x00, 0x80, 0x00))
                               << colourNumber(QColor(0xFF, 0xEE, 0x01));
        QTest::newRow("FormP black") << &Variant::catalogue() << 0.0 << 0.0;
        QTest::newRow("FormR empty cell is black") << &Variant::advertising() << -1.0 << -1.0;
    }
    void previewTwiceThenEditing()
    {
        QFETCH(const Variant *, variant);
        QFETCH(double, first);
        QFETCH(double, second);
        s->variant = variant;
        auto store = [&](double n) {
            settings().setValue(settings::BackgroundColour, n < 0 ? Value() : Value(n));
        };
        auto colour = [](double n) { return colourFromNumber(n < 0 ? 0 : long(n)); };
        EditorWindow &e = s->open();
        dirtyEditingLook(e);
        store(first);
        const QStringList before = workbookCells();
        child<QWidget>(&e, "CommandButton18")->show(); // its caller shows it
        e.Prevu();
        verifyPreviewLook(e, colour(first));
        store(second);
        const QStringList stored = workbookCells();
        e.Prevu();
        verifyPreviewLook(e, colour(second));
        QCOMPARE(workbookCells(), stored);
        e.UnPrevu();
        verifyEditingLook(e, colour(second));
        QCOMPARE(workbookCells(), stored);
        if (first == second)
            QCOMPARE(stored, before);
    }
};

QTEST_MAIN(TestPreview)
#include "test_preview.moc"
