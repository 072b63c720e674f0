#pragma once
// The shown formula drawn afresh as a picture for reports: a white image with the fraction in
// 微软雅黑, saved as BMP, JPG or PNG.
#include "presenter/CalculatorPresenter.h"

#include <QImage>
#include <QString>
#include <QStringList>

// The fraction of the panel's five texts, numerator and base at 20 pt, exponent at 16 pt.
QImage drawFormulaPicture(const FormulaPanel &panel);
// Draws and saves by the path's extension (.bmp, .jpg, .png, any letter case). An unknown
// extension or a failed write is a CalcError, and nothing is written.
void saveFormulaPicture(const QString &path, const FormulaPanel &panel);

// The save dialog's file types, in menu-tag order (tag 1 = bitmap).
QStringList formulaPictureFilters();
// 暴雨强度公式(省-市-公式…) with the extension of tag 1, 2 or 3, characters no file name may
// hold replaced.
QString proposedPictureName(const QString &province, const QString &city, const QString &formulaEntry, int tag);
// The path with its extension replaced by that of the chosen file type (a.png as JPG: a.jpg).
QString withPictureExtension(const QString &path, int filterIndex);
