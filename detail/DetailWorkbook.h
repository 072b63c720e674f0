#pragma once
// The calculation sheet of a detailed line as an .xlsx workbook: a heading block, the 20 column
// headers (and the profile's after them for a network), one row per segment with the table's
// texts and the design checks under the table.
#include "design/ProjectHeading.h"
#include "detail/SegmentChecks.h"

#include <QString>
#include <QStringList>
#include <QVector>

// What the sheet's heading says about the calculation its rows come from.
struct WorkbookHeading {
    QString province, city;
    QString material;        // 默认管材
    double returnPeriod = 0; // 默认重现期 P
    QString formulaText;     // 暴雨强度公式 as displayed
    double inletTime = 0;    // 地面集水时间 t1, min
    double totalLength = 0;  // 管(沟)总长度, m
    double totalArea = 0;    // 区域总面积, ha
    // A sheet of a tree or with a profile: the options' line ("管道连接方式：…") and the notes on
    // the profile; both empty for a plain line, whose sheet stays as it always was.
    QString network;
    QStringList profileNotes;
    ProjectHeading project; // 计算书抬头: who calculated what, for whom
};

// A table of its own after the sheet (the dynamic check): lines above it, headers, text rows;
// cells that read as numbers are written as numbers.
struct WorkbookTable {
    QString name; // the sheet's tab
    QStringList lines, headers;
    QVector<QStringList> rows;
};

// Writes the workbook to `path`. `rows` are the table's data rows, 20 texts each (29 with the
// profile columns, when the heading names network options); `checks` mark
// their cells and are listed under the table.
// The workbook is written completely beside the target first; only then does an existing file
// at `path` go to the trash (or, when that fails, get replaced in one rename). Through a symbolic
// link the file it leads to is replaced, and the link stays (outputPath); returns the file written.
// An existing directory at `path` is never touched. Throws CalcError with a Chinese message when
// nothing was written; the old file then stays as it was. `second`: a sheet of its own after the table.
QString writeDetailWorkbook(const QString &path, const WorkbookHeading &heading, const QVector<QStringList> &rows,
                            const SegmentChecks &checks = {}, const WorkbookTable *second = nullptr);
