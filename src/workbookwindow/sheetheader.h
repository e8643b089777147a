#pragma once

#include "workbookwindow/gridtext.h"

#include <QHeaderView>
#include <optional>

namespace veltor {

// Column letters or row numbers of a sheet's grid, painted in one pass: flat sections, their
// labels in one glyph run, the sections of the selection shaded as spreadsheets shade them.
// Resizing, selecting whole rows and columns and the rest stay the header view's own.
class SheetHeader : public QHeaderView {
    Q_OBJECT
public:
    SheetHeader(Qt::Orientation orientation, QWidget *parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString label(int section) const;
    GridText &text() const;

    mutable std::optional<GridText> m_text; // laid out in the header's font
};

} // namespace veltor
