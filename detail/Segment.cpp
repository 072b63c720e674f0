#include "detail/Segment.h"

QString segmentLabel(int index)
{
    return QStringLiteral("%1-%2").arg(index + 1).arg(index + 2);
}
