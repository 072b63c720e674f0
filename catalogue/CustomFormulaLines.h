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
// lineNumbers, when given, receives each record's 1-based line number.
QList<QStringList> customFormulaRecords(const QStringList &lines, int minFields, QList<int> *lineNumbers = nullptr);

// The lines in effect when the program folder's file and the user's both exist: the user's line
// replaces the program folder's line of the same id, and the hidden ids of both count (one
// hidden-formula line, last). The program folder's lines keep their numbers; the user's follow.
QStringList mergeCustomFormulaLines(const QStringList &programLines, const QStringList &userLines);
// Where the user's lines begin in the merged lines (0-based); -1 when there are none.
int userLinesStart(const QStringList &programLines, const QStringList &userLines);
// True when a formula line (not a comment, blank or the hidden-formula line) has this id.
bool hasFormulaLine(const QStringList &lines, const QString &id);

// A line of the custom formula file that cannot be used, by its 1-based number.
struct CustomLineProblem {
    int line = 0;
    QString reason;
};

struct CheckedCustomLines {
    QStringList usable; // the lines with every bad one blanked, so numbers stay as in the file
    QList<CustomLineProblem> problems;
};

// Checks every formula line: nine fields, quotes in pairs, a province, a city, an integer type
// with an intensity unit and a formula style. Bad lines are left out of the usable lines.
CheckedCustomLines checkCustomFormulaLines(const QStringList &lines);

// The one message for a custom formula file with bad lines, or that could not be read at all
// (fileProblem); lists the first lines by number.
QString customFileMessage(const QString &path, const QString &fileProblem, const QList<CustomLineProblem> &problems);
