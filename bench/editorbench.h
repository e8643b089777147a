#pragma once

// Pieces the window benchmarks share: the full catalogue's cells, and the generate button
// pressed while a timer watches how long the window goes without events.
#include "workbook/catalogue.h"
#include "workbook/sheet.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace veltor::bench {

// Every type named and every object filled, as a seller's full catalogue is.
inline void fillCatalogue(Sheet &cat, int types, int objectsPerType)
{
    for (int t = 0; t < types; ++t) {
        const int c = catalogue::blockColumn(t);
        cat.setValue(catalogue::NameRow, c, Value(QStringLiteral("Тип %1").arg(t + 1)));
        for (int i = 0; i < objectsPerType; ++i)
            cat.setRowValues(catalogue::objectRow(i), c,
                             {Value(QStringLiteral("Обект %1 от тип %2").arg(i + 1).arg(t + 1)), Value(),
                              Value(QStringLiteral("http://primer.bg/")), Value(QStringLiteral("obekt%1.html").arg(i)),
                              Value(QStringLiteral("Кратък текст\r\nна два реда")),
                              Value(QStringLiteral("Подробно описание на обекта с цена и размери."))});
    }
}

struct GeneratePress {
    double ms = 0;          // the click, to the final message's return
    qint64 longestGapMs = 0; // the longest time the window ran no events
    bool progressShown = false;
};

// Presses "СЪЗДАВА HTML" of `editor`; the dialogs must answer the name and the final message.
inline GeneratePress pressGenerate(QWidget &editor)
{
    GeneratePress press;
    QElapsedTimer sinceTick, timer;
    QTimer ticker;
    ticker.setInterval(20);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        press.longestGapMs = std::max(press.longestGapMs, sinceTick.restart());
        for (QWidget *w : QApplication::topLevelWidgets())
            press.progressShown = press.progressShown || (w->inherits("QProgressDialog") && w->isVisible());
    });
    auto *generate = editor.findChild<QPushButton *>(QStringLiteral("CommandButton3"));
    ticker.start();
    sinceTick.start();
    timer.start();
    QTest::mouseClick(generate, Qt::LeftButton);
    press.ms = double(timer.nsecsElapsed()) / 1e6;
    press.longestGapMs = std::max(press.longestGapMs, sinceTick.elapsed());
    ticker.stop();
    return press;
}

} // namespace veltor::bench
