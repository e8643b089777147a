#pragma once

#include <QFile>
#include <QString>

#include <filesystem>

namespace veltor {

// Paths between Qt and std::filesystem, in the encoding the system names files in.
inline std::filesystem::path toFs(const QString &path)
{
#ifdef Q_OS_WIN
    return std::filesystem::path(path.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(path).toStdString());
#endif
}

inline QString fromFs(const std::filesystem::path &path)
{
#ifdef Q_OS_WIN
    return QString::fromStdWString(path.wstring());
#else
    return QFile::decodeName(QByteArray::fromStdString(path.native()));
#endif
}

} // namespace veltor
