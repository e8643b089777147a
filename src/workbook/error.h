#pragma once

#include <QString>
#include <stdexcept>

namespace veltor {

// Every failure of the workbook engine reaches the caller as this exception; the
// description is a sentence in Bulgarian that can be shown to the user as it stands.
class WorkbookError : public std::runtime_error {
public:
    explicit WorkbookError(const QString &description)
        : std::runtime_error(description.toStdString()), m_description(description) {}
    const QString &description() const noexcept { return m_description; }

private:
    QString m_description;
};

} // namespace veltor
