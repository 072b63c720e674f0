#pragma once
// What the two hydraulic tools share: their flow-unit list, the check of a typed value, and the
// three kinds of outcome a tool calculation ends in.
#include "common/Units.h"

#include <QString>
#include <QStringList>

// The units of a tool's flow list, in list order: "L/s", "m3/s", "m3/h".
QStringList flowUnitNames();
// Position of a unit in that list, -1 for a name it does not hold.
int flowUnitIndex(const QString &name);
// A flow typed in the unit at `unitIndex` of the list, in all three units.
Flow flowInUnit(double value, int unitIndex);

// A tool box is accepted when it holds a number greater than 0.
bool readPositiveInput(const QString &text, double &value);
// The balloon text of a refused box: "出错：" + field name + "数值有误，请检查！".
QString inputErrorText(const QString &fieldName);

enum class ToolOutcome {
    Result,       // the result line holds a new result
    InputRefused, // a box was refused: its balloon shows, the result line stays
    NotFound,     // the search found nothing: the tool tells the user so
};
