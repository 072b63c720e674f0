#pragma once
#include <QString>
#include <QStringList>

// Lines of the custom formula file: "|"-separated fields; "//" starts a comment line.
bool isCommentOrBlank(const QString &line);
// Splits at "|"; a field beginning with a double quote runs to its closing quote (doubled quotes
// stand for one), so a quoted field may hold "|".
QStringList splitCustomFields(const QString &line);
// The ids of the first hidden-formula line (field 0 is "0"), in order.
QStringList hiddenFormulaIds(const QStringList &lines);
// The formula lines (not comments, blanks or the hidden-formula line), split into fields. A line
// with fewer than minFields fields is a damaged file: CalcError, as a list index error.
QList<QStringList> customFormulaRecords(const QStringList &lines, int minFields);
