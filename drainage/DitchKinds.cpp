#include "drainage/DitchKinds.h"

namespace {
const QString kTrapezoidClosed = QStringLiteral("梯形暗沟");
} // namespace

QStringList ditchKinds()
{
    return {QStringLiteral("矩形明沟"), QStringLiteral("梯形明沟"), QStringLiteral("矩形暗沟"), kTrapezoidClosed};
}

bool isDitch(const QString &name)
{
    for (const QString &kind : ditchKinds())
        if (name.contains(kind))
            return true;
    return false;
}

bool isTrapezoidDitch(const QString &name) { return isDitch(name) && name.contains(QStringLiteral("梯形")); }
bool isRectangularDitch(const QString &name) { return isDitch(name) && name.contains(QStringLiteral("矩形")); }
bool isOpenDitch(const QString &name) { return isDitch(name) && name.contains(QStringLiteral("明沟")); }

void toggleDitchKinds(QStringList &items, bool remove)
{
    const bool present = !items.isEmpty() && items.last().compare(kTrapezoidClosed, Qt::CaseInsensitive) == 0;
    if (remove) {
        if (present)
            for (qsizetype k = ditchKinds().size(); k > 0 && !items.isEmpty(); --k)
                items.removeLast();
    } else if (!present) {
        items << ditchKinds();
    }
}
