#pragma once

#include <QString>

namespace veltor {

// The value of one cell as the automation interface hands it out.
class Value {
public:
    enum class Type : quint8 { Empty, Text, Number, Logical };

    Value() = default;
    Value(const QString &text) : m_type(Type::Text), m_text(text) {}
    Value(const char16_t *text) : Value(QString::fromUtf16(text)) {}
    Value(double number) : m_type(Type::Number), m_number(number) {}
    Value(int number) : Value(double(number)) {}
    static Value logical(bool b) { Value v; v.m_type = Type::Logical; v.m_number = b ? 1 : 0; return v; }

    Type type() const { return m_type; }
    bool isEmpty() const { return m_type == Type::Empty || (m_type == Type::Text && m_text.isEmpty()); }
    // The text a caller sees: empty text for an empty cell, 255 or 10.5 for numbers
    // (decimal point, no trailing ".0"), "TRUE" or "FALSE" for logicals.
    QString toText() const;
    double number() const { return m_number; }
    bool logicalValue() const { return m_number != 0; }
    const QString &text() const { return m_text; }

    bool operator==(const Value &o) const;

    // How a number prints as text; shared with the page and the tools.
    static QString numberText(double d);

private:
    Type m_type = Type::Empty;
    double m_number = 0;
    QString m_text;
};

} // namespace veltor
