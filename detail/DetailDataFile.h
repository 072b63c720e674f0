#pragma once
// The detailed data file (室外详细计算文件): the segment table with the window's default inputs.
// Written as version 1.40 when manholes have plan coordinates, as version 1.30 when the sheet uses
// nodes, ground elevations, start depths or the network options, else as version 1.20, which older
// programs read too; versions 1.10 and 1.00, which kept
// the table's texts column by column, are read and converted in memory. GBK (or as its byte-order mark says), CR LF.
#include "detail/Segment.h"
#include "detail/NodeCoordinates.h"
#include "detail/SegmentNetwork.h"
#include "common/TextFiles.h"

#include <QDate>
#include <QString>
#include <QStringList>

// What a data file holds besides the segments.
struct DetailFileInputs {
    QString province, city;      // 省, 市; empty in converted old files
    QString returnPeriod;        // 重现期 as typed
    QString inletTime;           // 地面集水时间t1 as typed
    QString material;            // 默认管道材质
    bool byInnerDiameter = true; // 按内径计算
    QString defaultSlope;        // 默认坡度 as typed
    NetworkOptions network = {}; // defaults in files before 1.30
};

struct DetailFile {
    DetailFileInputs inputs;
    SegmentList segments;
    NodeCoordinates coordinates;               // only those of nodes the segments name are written
    TextEncoding encoding = TextEncoding::Gbk; // as read; a file is written back in it
};

// One segment as a row of 24 "|"-separated items in record order; withNetwork adds the five of a
// version 1.30 row (nodes, ground elevations, start depth; empty when not given).
QString formatSegmentRow(const Segment &s, bool withNetwork = false);
// Reads a segment row; throws CalcError naming the item that is missing or not a number.
Segment parseSegmentRow(const QString &text);

// The lines of a version 1.40, 1.30 or 1.20 file.
QStringList detailFileLines(const DetailFile &file);

// Reads a file's lines, converting versions 1.10 and 1.00. The whole file is checked before
// anything is returned: a CalcError names the line at fault ("该文件不是室外详细计算数据文件！！"
// when the first line is not of this file type), or the nodes when the segments form no tree.
DetailFile parseDetailFile(const QStringList &lines);

// Reads and parses a file from disk; throws CalcError as parseDetailFile, or when it cannot be read.
DetailFile readDetailFile(const QString &path);
// Why the reader would refuse the file: a header input or a segment against its rule, named;
// empty when it can be written.
QString detailFileProblem(const DetailFile &file);
// Writes the file (version 1.20, 1.30 or 1.40, as above) atomically in the file's encoding (GBK, or UTF-8
// with a mark when GBK cannot hold a character); throws CalcError when it cannot be written or
// detailFileProblem names a fault, and then writes nothing.
void writeDetailFile(const QString &path, const DetailFile &file);

// 室外详算数据YYYYMMDD.txt
QString defaultDetailFileName(const QDate &day);

// The text after `key` in a material cell up to the next blank or the end ("n=0.013 m=1.5").
QString valueAfter(const QString &text, const QString &key);
