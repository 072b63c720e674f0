/*
 * Accepts a return period inside the closed range with an empty text; otherwise returns a message
 * naming both bounds and the value.
 */
#include "intensity/StormLimits.h"

#include "common/NumberText.h"

QString returnPeriodProblem(double returnPeriod)
{
    if (returnPeriod >= kMinReturnPeriod && returnPeriod <= kMaxReturnPeriod)
        return {};
    return QStringLiteral("重现期 P 应在 %1 至 %2 年之间，而不是 %3")
        .arg(formatG(kMinReturnPeriod), formatG(kMaxReturnPeriod), formatG(returnPeriod));
}
