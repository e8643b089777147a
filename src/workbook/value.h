#pragma once

#include <QString>

namespace veltor {

// The value of one cell as the automation interface hands it out.
class Value {
public:
    enum class Type : quint8 { Empty, Text, Number, Logical, Error };

    Value() = default;
    Value(const QString &text) : m_type(Type::Text), m_text(text) {}
    Value(const char16_t *text) : Value(QString::fromUtf16(text)) {}
    Value(double number) : m_type(Type::Number), m_number(number) {}
    Value(int number) : Value(double(number)) {}
    static Value logical(bool b) { Value v; v.m_type = Type::Logical; v.m_number = b ? 1 : 0; return v; }
    // An error value (#DIV/0!, #N/A, ...) by the code the file format gives it; a code we
    // have no name for is kept as it is and shows as "#N/A".
    static Value error(quint8 code) { Value v; v.m_type = Type::Error; v.m_number = code; return v; }
    static constexpr quint8 DivisionByZero = 0x07, WrongType = 0x0F, NotAvailable = 0x2A;

    Type type() const { return m_type; }
    bool isEmpty() const { return m_type == Type::Empty || (m_type == Type::Text && m_text.isEmpty()); }
    // The text a caller sees: empty text for an empty cell, 255 or 10.5 for numbers
    // (decimal point, no trailing ".0"), "TRUE" or "FALSE" for logicals, "#DIV/0!" and the
    // like for errors.
    QString toText() const;
    double number() const { return m_number; }
    bool logicalValue() const { return m_number != 0; }
    quint8 errorCode() const { return quint8(m_number); }
    const QString &text() const { return m_text; }

    bool operator==(const Value &o) const;

    // How a number prints as text; shared with the page and the tools.
    static QString numberText(double d);
    static QString errorText(quint8 code);

private:
    Type m_type = Type::Empty;
    double m_number = 0;
    QString m_text;
};

} // namespace veltor
