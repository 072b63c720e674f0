#pragma once
#include "intensity/TAllData.h"

#include <QString>
#include <functional>

class TPipeCatalogue;

// Pixels a report column takes in the window font before the next item starts.
constexpr int kReportColumnWidth = 145;

// Appends blanks until textWidth(text) reaches minWidth; text already that wide is unchanged.
QString PadToWidth(const QString &text, int minWidth, const std::function<int(const QString &)> &textWidth);

// Width estimate for callers without a window font: 6 px a narrow character, 12 px a wide
// (CJK or full-width) one, close to the report font at its usual size.
int ApproxTextWidth(const QString &text);

// Sizes the riser, suspended pipe and discharge pipe of the roof modes, or the pipe or ditch of the
// outdoor estimate, from the flows already in `d`; stores the results in `d` and appends the
// sizing lines to `report`. Throws TCalcError when the riser lookup hits a database fault.
void CalcRoofAndEstimate(TAllData &d, CalcMode mode, const TPipeCatalogue &pipes, QString &report,
                         const std::function<int(const QString &)> &textWidth);
