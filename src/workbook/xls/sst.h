#pragma once

#include "workbook/xls/biff.h"

#include <QHash>
#include <QStringList>

namespace veltor::xls {

// The shared string table: every cell text once, referred to by index from LABELSST.
class StringTable {
public:
    // The index of a text, adding it when new; counts one reference.
    quint32 add(const QString &text);
    int uniqueCount() const { return int(m_strings.size()); }
    const QString &at(int index) const { return m_strings.at(index); }

    // Writes SST with its CONTINUE records, then EXTSST pointing at every bucket's first
    // string by its position in the stream.
    void write(StreamWriter &out) const;
    // Strings per EXTSST bucket: at least 8, and at most 128 buckets.
    int bucketSize() const;

private:
    QHash<QString, quint32> m_index;
    QStringList m_strings;
    quint32 m_references = 0;
};

} // namespace veltor::xls
