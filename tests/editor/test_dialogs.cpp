// The shared dialog's state and the filter conversion.
#include "platform/commondialog.h"
#include "platform/qtdialogs.h"
#include "platform/scripteddialogs.h"

#include <QApplication>
#include <QTest>

using namespace veltor;

// Exercises CommonDialog through ScriptedDialogs, which supplies queued answers and records each
// call's prompt, so no real window opens.
class TestDialogs : public QObject {
    Q_OBJECT

private slots:
    void filterConversion_data()
    {
        QTest::addColumn<QString>("bars");
        QTest::addColumn<QString>("qt");
        // Each "name|patterns" pair becomes "name (patterns)", with pairs joined by ";;".
        QTest::newRow("two choices") << QStringLiteral("JPEG Изображение|*.jpg|Всички файлове|*.*")
                                     << QStringLiteral("JPEG Изображение (*.jpg);;Всички файлове (*.*)");
        // A trailing bar must not add an empty filter entry.
        QTest::newRow("trailing bar") << QStringLiteral("GIF Изображение|*.gif|")
                                      << QStringLiteral("GIF Изображение (*.gif)");
        QTest::newRow("no trailing bar") << QStringLiteral("GIF Изображение|*.gif")
                                         << QStringLiteral("GIF Изображение (*.gif)");
        // Semicolons between patterns become spaces inside the parentheses.
        QTest::newRow("several patterns") << QStringLiteral("Картини|*.jpg;*.png")
                                          << QStringLiteral("Картини (*.jpg *.png)");
    }
    void filterConversion()
    {
        QFETCH(QString, bars);
        QFETCH(QString, qt);
        QCOMPARE(qtFileFilter(bars), qt);
    }

    void openCancelFollowsSetting()
    {
        ScriptedDialogs scripted;
        CommonDialog dialog(scripted);
        // This queued answer is used up by the first showOpen, so the second call has no answer
        // and counts as a cancel.
        scripted.answerOpenFile(QStringLiteral("/tmp/a.jpg"));
        QCOMPARE(dialog.showOpen(QStringLiteral("Open"), QStringLiteral("x|*.x")), QStringLiteral("/tmp/a.jpg"));
        // Cancelled with the setting off: empty name, the last name offered next time.
        QCOMPARE(dialog.showOpen(QStringLiteral("Open"), QStringLiteral("x|*.x")), QString());
        // The last recorded prompt holds the file chosen before, which shows what the dialog
        // offers as its starting name.
        QCOMPARE(scripted.calls().last().prompt, QStringLiteral("/tmp/a.jpg"));
        dialog.cancelError = true;
        // With cancelError on, a cancel throws DialogCancelled instead of returning an empty name.
        QVERIFY_THROWS_EXCEPTION(DialogCancelled, dialog.showOpen(QStringLiteral("Open"), QStringLiteral("x|*.x")));
    }

    // A cancel is told from a choice whatever the cancellation setting, and keeps the colour
    // offered next time.
    void colourCancelKeepsLastColour_data()
    {
        QTest::addColumn<bool>("cancelError");
        QTest::newRow("setting off") << false;
        QTest::newRow("setting on") << true;
    }
    void colourCancelKeepsLastColour()
    {
        QFETCH(bool, cancelError);
        ScriptedDialogs scripted;
        CommonDialog dialog(scripted);
        dialog.cancelError = cancelError;
        scripted.answerColour(QColor(255, 0, 0));
        QVERIFY(dialog.showColour());
        QCOMPARE(dialog.colourNumber, 255); // red is 0x0000FF in blue-green-red order
        // With no answer queued, showColour returns false and colourNumber keeps the previous
        // choice.
        QVERIFY(!dialog.showColour());
        QCOMPARE(dialog.colourNumber, 255);
        // The colour offered next time is sent as QColor::name(), here "#ff0000".
        QCOMPARE(scripted.calls().last().prompt, QColor(255, 0, 0).name());
    }

    void colourNumbers_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("red") << 0x0000FF << QColor(255, 0, 0);
        QTest::newRow("blue") << 0xFF0000 << QColor(0, 0, 255);
        // 4096 is 0x001000; in blue-green-red order the middle byte 0x10 is green 16, and red and
        // blue are 0.
        QTest::newRow("4096") << 4096 << QColor(0, 16, 0);
    }
    void colourNumbers()
    {
        QFETCH(int, number);
        QFETCH(QColor, colour);
        QCOMPARE(colourFromNumber(number), colour);
        // The conversion must also work in reverse, which shows the byte order is kept both ways.
        QCOMPARE(numberFromColour(colour), long(number));
    }

    void qtSpeaksBulgarian()
    {
        // Returns true only when the translations loaded; the lookup then confirms a standard Qt
        // button text is in Bulgarian.
        QVERIFY(installBulgarianTranslations(*qApp));
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Отказ"));
    }
};

// QTEST_MAIN creates the application object that qApp refers to above.
QTEST_MAIN(TestDialogs)
#include "test_dialogs.moc"
