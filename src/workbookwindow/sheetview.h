#pragma once

#include "workbookwindow/gridtext.h"

#include <QHash>
#include <QTableView>
#include <optional>

namespace veltor {

class SheetModel;

// The grid of one sheet: spreadsheet keys on top of the table view's own (Ctrl+End goes to
// the last used cell rather than to IV65536; Ctrl+C copies the selected rectangle as
// tab-separated text; Delete empties the selected cells), and the long texts that a cell
// cannot edit in place are handed to the window's multi-line editor.
class SheetView : public QTableView {
    Q_OBJECT
public:
    SheetView(SheetModel *model, QWidget *parent = nullptr);
    SheetModel *sheetModel() const { return m_model; }

    // The selected rectangle (the bounding box of the selection), as a spreadsheet copies it.
    QString selectionAsTsv() const;
    void copySelection() const;
    void clearSelectedCells();
    // Column widths as the file stores them.
    void applyStoredWidths(const QHash<int, int> &widths, int standard);

    static bool needsLongEditor(const QString &text);

signals:
    void longTextRequested(const QModelIndex &index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override;

private:
    QRect selectedRectangle() const; // 1-based rows and columns; null when nothing is selected

    SheetModel *m_model;
    std::optional<GridText> m_text; // laid out in the view's font
    QColor m_gridColour;            // the style's, asked once
};

} // namespace veltor
