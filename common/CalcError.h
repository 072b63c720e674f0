#pragma once
#include <QString>
#include <stdexcept>

// The program's error: a message shown to the user after "出错：", and a class name
// that the full test run prints beside it so a maintainer can tell math faults from data faults.
class CalcError : public std::runtime_error {
public:
    explicit CalcError(const QString &message, const QString &className = QStringLiteral("Exception"))
        : std::runtime_error(message.toStdString()), m_message(message), m_className(className) {}
    const QString &message() const { return m_message; }
    const QString &className() const { return m_className; }

private:
    QString m_message;
    QString m_className;
};
