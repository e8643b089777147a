#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringView>

namespace veltor {

// Appends `text` in Windows-1251 (see encodeWindows1251). `pendingHigh` carries a high
// surrogate that ended the previous call to the next one, so that a pair split between
// two calls is still one character; 0 when none.
void appendWindows1251(QByteArray &out, QStringView text, char16_t *pendingHigh = nullptr);

// One text substitution over the whole page: every occurrence of `from`, left to right, becomes
// `to`, as QString::replace does it.
struct Substitution {
    QString from;
    QString to;
};

// Encodes the page piece by piece into Windows-1251 and applies the page's substitutions on
// the way, so that the page is never held as text at full size and is copied once. The
// result equals encoding the whole text after running each substitution over it in order.
//
// That holds because the substitutions run on the encoded bytes: a `from` is plain ASCII
// with a letter, without "&", ";" or a line break, so it matches the same places in the
// bytes as in the text (a character the code page lacks becomes "&#N;", which no `from`
// can touch) and never spans a line break, which is where the encoder cuts its chunks.
class PageEncoder {
public:
    explicit PageEncoder(const QList<Substitution> &substitutions, qsizetype expectedSize = 0);

    void append(QStringView text);
    // From here on these substitutions apply; what was appended before keeps the old
    // ones. Call it right after a line break, where no match can span the switch.
    void setSubstitutions(const QList<Substitution> &substitutions);
    // The page's bytes; the encoder is empty afterwards.
    QByteArray take();

    // Whether `from` meets the condition above.
    static bool isSafePattern(const QString &from);

private:
    void process(bool all);

    struct Rule {
        QByteArray from;
        QByteArray to;
    };
    QList<Rule> m_rules;
    static constexpr qsizetype ChunkSize = 256 * 1024;
    QByteArray m_pending; // encoded, substitutions not yet applied
    qsizetype m_scanned = 0; // m_pending up to here holds no line break
    QByteArray m_scratch;
    QByteArray m_out;
    char16_t m_high = 0;
};

} // namespace veltor
