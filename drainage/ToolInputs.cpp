/*
 * Shared by both tools. The position of a unit in flowUnitNames is the index flowInUnit reads.
 * readPositiveInput accepts a box only when it holds a number above 0.
 */
#include "drainage/ToolInputs.h"

#include "common/NumberText.h"

QStringList flowUnitNames() { return {QStringLiteral("L/s"), QStringLiteral("m3/s"), QStringLiteral("m3/h")}; }

int flowUnitIndex(const QString &name) { return int(flowUnitNames().indexOf(name)); }

// Index 1 is m3/s and 2 is m3/h; any other index, -1 included, is read as L/s. fillFlowUnits then
// fills in the other two units.
Flow flowInUnit(double value, int unitIndex)
{
    Flow f;
    switch (unitIndex) {
    case 1:
        f.m3s = value;
        break;
    case 2:
        f.m3h = value;
        break;
    default:
        f.ls = value;
        break;
    }
    fillFlowUnits(f);
    return f;
}

bool readPositiveInput(const QString &text, double &value)
{
    double v = 0;
    // The check also refuses NaN. value is written only on success, so it keeps its old content
    // when a box is refused.
    if (!parseNumber(text, v) || !(v > 0))
        return false;
    value = v;
    return true;
}

QString inputErrorText(const QString &fieldName)
{
    return QStringLiteral("出错：") + fieldName + QStringLiteral("数值有误，请检查！");
}
