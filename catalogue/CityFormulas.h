#pragma once
#include <QString>

// 1 一, 10 十, 13 十三, 20 二十, 21 二十一; from 100 on the Arabic number.
QString ChineseOrdinal(int number);

// The entry text of formula k (0-based) in the formula list.
QString FormulaListEntry(int index, const QString &title);
