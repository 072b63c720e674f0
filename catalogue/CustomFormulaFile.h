#pragma once
// Editing the custom formula file (自定义暴雨强度公式.txt): adding, replacing and removing formula
// lines and hiding catalogue formulas, with comments and blank lines left where they are and the
// file written back in the encoding it came in.
#include "catalogue/FormulaRecord.h"
#include "common/TextFiles.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>

class CustomFormulaFile {
public:
    // Reads the file; a missing file is an empty GBK file. A file that exists but cannot be read
    // is a CalcError: writing over it would lose the user's formulas.
    static CustomFormulaFile read(const QString &path);
    // Writes every line back atomically, in the encoding it was read in. CalcError on failure, and
    // without writing when the file would be larger than read() accepts.
    void write(const QString &path) const;

    QStringList lines;
    TextEncoding encoding = TextEncoding::Gbk;
};

// Custom formula ids start here; catalogue formulas are below.
constexpr int kFirstCustomFormulaId = 50001;
constexpr int kCustomIdFloor = 50000;

// The fields of one formula line: nine, and three optional ones after them that readers which
// know only nine leave alone.
struct CustomFormulaFields {
    int id = 0;
    QString province, city;
    int32_t type = 0;
    QString a1, c, a1c, b, n;
    // initialised, so that the nine-field brace lists of older code stay complete
    QString title = {};     // 标题; empty: "自定义"
    QString condition = {}; // 条件, as the catalogue writes it (P≥2|T≤120)
    QString source = {};    // 出处
};

// "id|province|city|type|a1|c|a1c|b|n", then "|title|condition|source" when any of the three is
// given; each of those is quoted when it holds "|" or begins with a double quote.
QString formulaLine(const CustomFormulaFields &f);
// The fields of a split formula line of at least nine fields (CalcError otherwise, as a list
// index error); the id is left 0, as lines may hold it in any form.
CustomFormulaFields customFormulaFields(const QStringList &fields);

// The formula the fields describe, titled "自定义" unless they give a title, without an id.
FormulaRecord customFormulaRecord(const CustomFormulaFields &f);

// The type word from the dialog's three lists: unit 0 q (L/s·ha), 1 i (mm/min), 2 i (mm/h);
// style 0 样式一, 1 样式二; logarithm 0 lg, 1 ln.
int32_t customFormulaType(int unitIndex, int styleIndex, int logIndex);

// Why a dialog text cannot stand in a field, or empty: "|" separates fields and a leading double
// quote opens a quoted field, so either would change the meaning of the line.
QString fieldTextProblem(const QString &text);

// The smallest id from 50001 upwards that no formula line uses.
int nextCustomFormulaId(const QStringList &lines);
// The id after the highest custom id (50000 and above) the formula lines use; 50001 when none.
int idAfterHighestCustomFormula(const QStringList &lines);
// Removes every formula line with this id (the hidden-formula line is no formula line) and
// appends the new line: the formula moves to the end of its city's list.
void putFormulaLine(QStringList &lines, int id, const QString &line);
// Removes the first formula line whose id is this text; false when there is none.
bool removeFormulaLine(QStringList &lines, const QString &id);
// Adds id to the first hidden-formula line, or appends "0|id" when there is none.
void hideFormula(QStringList &lines, const QString &id);
