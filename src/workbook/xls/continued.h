#pragma once

#include "workbook/xls/recordstream.h"

#include <QString>
#include <vector>

namespace veltor::xls {

// Reads the body of a record and of the CONTINUE records right after it as one run of
// bytes, the way long string tables and texts are stored. Every read is checked: running
// out of data throws WorkbookError naming the record.
class ContinuedReader {
public:
    // Starts at byte `start` of records[index]; `area` names the substream in messages.
    ContinuedReader(const std::vector<RecordView> &records, size_t index, qsizetype start, QString area);

    // How many CONTINUE records follow the first one.
    size_t continueCount() const { return m_segments.size() - 1; }
    bool atEnd();

    quint8 u8();
    quint16 u16();
    quint32 u32();
    void skip(qint64 count);

    // A string with a character count of `countBytes` (1 or 2) bytes and an option byte:
    // 8-bit or UTF-16 characters, which may switch at a CONTINUE boundary, where the new
    // record starts with an option byte of its own; rich-text runs and phonetic data are
    // skipped. With `takePresent` a text that runs past the last record ends there instead
    // of counting as damage: other readers take those characters, so a cell does too.
    QString unicodeString(int countBytes, bool takePresent = false);

private:
    struct Segment {
        const char *data;
        qsizetype size;
    };
    // Makes sure the current segment has a byte left, moving to the next one if needed.
    void nextByte();
    [[noreturn]] void outOfData() const;

    std::vector<Segment> m_segments;
    size_t m_segment = 0;
    qsizetype m_pos = 0;
    RecordView m_first;
    QString m_area;
};

} // namespace veltor::xls
