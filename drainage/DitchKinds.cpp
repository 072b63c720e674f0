/*
 * Keeps the four ditch kind names in one static list and classifies a material name by whether it
 * contains one of them. The shape and open/closed tests also look for the trapezoid, rectangle or
 * open-ditch word, but only in a name that passed isDitch. toggleDitchKinds uses the last kind as
 * the marker at a list's end.
 */
#include "drainage/DitchKinds.h"

namespace {
// Must equal the last entry of kinds(), since the toggle detects the kinds by it alone.
const QString kTrapezoidClosed = QStringLiteral("梯形暗沟");

// made once: a detailed line asks for every segment, several times
const QStringList &kinds()
{
    static const QStringList list{QStringLiteral("矩形明沟"), QStringLiteral("梯形明沟"), QStringLiteral("矩形暗沟"),
                                  QStringLiteral("梯形暗沟")};
    return list;
}
} // namespace

QStringList ditchKinds() { return kinds(); }

bool isDitch(const QString &name)
{
    for (const QString &kind : kinds())
        if (name.contains(kind))
            return true;
    return false;
}

bool isTrapezoidDitch(const QString &name) { return isDitch(name) && name.contains(QStringLiteral("梯形")); }
bool isRectangularDitch(const QString &name) { return isDitch(name) && name.contains(QStringLiteral("矩形")); }
bool isOpenDitch(const QString &name) { return isDitch(name) && name.contains(QStringLiteral("明沟")); }

void toggleDitchKinds(QStringList &items, bool remove)
{
    // Present only when the last item equals the closed trapezoid kind, ignoring letter case.
    // Removal then drops four items from the end, stopping early on a shorter list.
    const bool present = !items.isEmpty() && items.last().compare(kTrapezoidClosed, Qt::CaseInsensitive) == 0;
    if (remove) {
        if (present)
            for (qsizetype k = ditchKinds().size(); k > 0 && !items.isEmpty(); --k)
                items.removeLast();
    } else if (!present) {
        // Appending only when the marker is absent keeps repeated calls from adding the kinds
        // twice.
        items << ditchKinds();
    }
}
