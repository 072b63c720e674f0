#pragma once
#include <QString>
#include <stdexcept>

// What kind of fault an error is. The full test run prints the kind's name beside each message so
// a maintainer can tell math faults from data faults; errorKindName holds the printed names.
enum class ErrorKind {
    General,
    Convert,        // a text that is no number
    Database,       // the catalogue is not open, or lacks a column
    DatabaseEngine, // the database engine's own error
    FileCreate,
    FileWrite,
    FormulaType, // a formula without an intensity unit
    Input,       // an input box the calculation refuses
    Intensity,   // an intensity that is no positive number
    InvalidExpression,
    InvalidOperation, // the logarithm of a negative number and the like
    Overflow,
    StackUnderflow, // an operator without its operand
    ListIndex,      // a list holding fewer items than a record needs
    ZeroDivide,
};

// The printed name of a kind ("EZeroDivide", …).
QString errorKindName(ErrorKind kind);

// The program's error: a message shown to the user after "出错：", and its kind.
class CalcError : public std::runtime_error {
public:
    explicit CalcError(const QString &message, ErrorKind kind = ErrorKind::General)
        : std::runtime_error(message.toStdString()), m_message(message), m_kind(kind)
    {
    }
    const QString &message() const { return m_message; }
    ErrorKind kind() const { return m_kind; }
    QString className() const { return errorKindName(m_kind); }

private:
    QString m_message;
    ErrorKind m_kind;
};
