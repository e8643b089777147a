#include "editor/picturefailures.h"

#include "workbook/picturefolder.h"

#include <QTimer>

namespace veltor {

namespace {
// More lines than this make a message nobody reads; the count of the rest is told instead.
constexpr qsizetype ShownFailures = 10;
}

PictureFailures::PictureFailures(PictureFolder &folder, QObject *parent) : QObject(parent)
{
    folder.setFailureReport([this](const QString &description) { add(description); });
}

void PictureFailures::add(const QString &description)
{
    // Told when control is back in the event loop, that is when the command has ended.
    if (m_pending.isEmpty())
        QTimer::singleShot(0, this, &PictureFailures::tell);
    m_pending.append(description);
}

void PictureFailures::tell()
{
    QStringList lines = m_pending.mid(0, ShownFailures);
    if (m_pending.size() > ShownFailures)
        lines.append(QStringLiteral("… и още %1 такива съобщения.").arg(m_pending.size() - ShownFailures));
    m_pending.clear();
    emit failed(lines.join(QLatin1Char('\n')));
}

} // namespace veltor
