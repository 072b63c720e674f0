#pragma once
#include <QList>
#include <QString>
#include <QStringList>

// The kinds of file the window's dialogs open and save.
enum class FileKind {
    DataFile,        // 室外详算数据 (.txt)
    Workbook,        // 输出结果 (.xlsx)
    Pdf,             // 导出PDF
    SwmmModel,       // 导出 SWMM 模型
    StormTable,      // 设计暴雨雨型表 (.csv)
    StormSwmm,       // 雨型的 SWMM 雨量
    CurvePicture,    // 暴雨强度曲线图片
    IntensityTable,  // 拟合、导入所读的表
    CoordinateTable, // 导入检查井坐标 (井号,X,Y)
    Drawing,         // 导出纵断面图 DXF
};

// A dialog's filter: Chinese labels with their patterns in ASCII parentheses, the only place Qt
// reads patterns from (inside "（…）" the whole label would become the pattern and match nothing).
QString fileFilter(FileKind kind);
// Every kind, for going through them all.
QList<FileKind> fileKinds();
// The suffixes (without the dot) the first filter of a kind is meant to show.
QStringList fileSuffixes(FileKind kind);
