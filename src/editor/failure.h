#pragma once

#include <QString>
#include <stdexcept>

namespace veltor {

// A failing statement of an editor procedure that is not a workbook failure: an empty
// coordinate, a list index out of range, a picture that cannot be read.
class EditorFailure : public std::runtime_error {
public:
    explicit EditorFailure(const QString &description) : std::runtime_error(description.toStdString()) {}
    QString description() const { return QString::fromStdString(what()); }
};

// Runs one statement of a procedure that goes on after a failing statement.
template <typename F>
void skipOnFailure(F &&statement)
{
    try {
        statement();
    } catch (const std::exception &) {
    }
}

} // namespace veltor
