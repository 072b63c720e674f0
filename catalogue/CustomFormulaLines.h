#pragma once
#include <QString>
#include <QStringList>

// Lines of the custom formula file: "|"-separated fields; "//" starts a comment line.
bool IsCommentOrBlank(const QString &line);
// Splits at "|"; a field beginning with a double quote runs to its closing quote (doubled quotes
// stand for one), so a quoted field may hold "|".
QStringList SplitCustomFields(const QString &line);
// The ids of the first hidden-formula line (field 0 is "0"), in order.
QStringList HiddenFormulaIds(const QStringList &lines);
// The formula lines (not comments, blanks or the hidden-formula line), split into fields. A line
// with fewer than minFields fields is a damaged file: TCalcError, as a list index error.
QList<QStringList> CustomFormulaRecords(const QStringList &lines, int minFields);
