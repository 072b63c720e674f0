/*
 * Maps each error kind to the fixed class-style name printed beside a message; General and any
 * value the switch does not list both come out as "Exception".
 */
#include "common/CalcError.h"

QString errorKindName(ErrorKind kind)
{
    switch (kind) {
    case ErrorKind::General:
        return QStringLiteral("Exception");
    case ErrorKind::Convert:
        return QStringLiteral("EConvertError");
    case ErrorKind::Database:
        return QStringLiteral("EDatabaseError");
    case ErrorKind::DatabaseEngine:
        return QStringLiteral("ESQLiteNativeException");
    case ErrorKind::FileCreate:
        return QStringLiteral("EFCreateError");
    case ErrorKind::FileWrite:
        return QStringLiteral("EWriteError");
    case ErrorKind::FormulaType:
        return QStringLiteral("EFormulaType");
    case ErrorKind::Input:
        return QStringLiteral("EInputError");
    case ErrorKind::Intensity:
        return QStringLiteral("EIntensityError");
    case ErrorKind::InvalidExpression:
        return QStringLiteral("EInvalidExpression");
    case ErrorKind::InvalidOperation:
        return QStringLiteral("EInvalidOp");
    case ErrorKind::Overflow:
        return QStringLiteral("EOverflow");
    case ErrorKind::StackUnderflow:
        return QStringLiteral("EStackUnderflow");
    case ErrorKind::ListIndex:
        return QStringLiteral("EStringListError");
    case ErrorKind::ZeroDivide:
        return QStringLiteral("EZeroDivide");
    }
    // Reached only by a value matching no enumerator, such as an integer cast to ErrorKind. It
    // then prints as the general kind, and every path returns a string.
    return QStringLiteral("Exception");
}
