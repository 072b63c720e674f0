#pragma once
// The calculation sheet of a detailed line as an .xlsx workbook: a heading block, the 20 column
// headers and one row per segment with the table's texts.
#include <QString>
#include <QStringList>
#include <QVector>

struct WorkbookHeading {
    QString province, city;
    QString material;     // 默认管材: the window's selected material
    double returnPeriod = 0; // 默认重现期 P: the last calculation's
    QString formulaText;  // 暴雨强度公式 as displayed
};

// Shared-string index of the texts of segment r (1-based) as the sheet numbers them: the fixed
// strings take 0 … 30, then material, size and id of each segment in turn.
int workbookMaterialString(int r);

// Writes the workbook to `path` through a temporary file beside it; an existing file is replaced.
// `rows` are the table's data rows, 20 texts each. Throws CalcError when it cannot be written.
void writeDetailWorkbook(const QString &path, const WorkbookHeading &heading, const QVector<QStringList> &rows);
