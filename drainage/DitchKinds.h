#pragma once
#include <QString>
#include <QStringList>

// The four ditch kinds that stand in for a pipe material in the outdoor modes; the last one
// marks that the kinds are present at the end of a material list.
QStringList ditchKinds();
bool isDitch(const QString &name);
bool isTrapezoidDitch(const QString &name);
bool isRectangularDitch(const QString &name);
bool isOpenDitch(const QString &name);
// remove: drops the four kinds from the end when they are there; otherwise appends them once.
void toggleDitchKinds(QStringList &items, bool remove);
