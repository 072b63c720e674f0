#pragma once
// A table of formulas pasted from a spreadsheet or read from a CSV file, one formula per row,
// under a header row naming the columns in any order: 省, 市, 标题, 单位, A1, C, b, n, and
// optionally 条件 and 出处. Every formula is of the first style with lg: A1(1 + C·lgP)/(t + b)^n.
#include "catalogue/CustomFormulaFile.h"

#include <QList>
#include <QString>
#include <optional>

// The intensity units a table or an option may name: false for L/(s·hm²) (also written
// L/(s·hm2), L/s·ha, L/(s·ha), L/s.ha), true for mm/min; none for any other text.
std::optional<bool> isPerMinuteUnit(const QString &text);

struct FormulaTableRow {
    int line = 0; // in the table, from 1 (the header is line 1)
    CustomFormulaFields fields;
    QString column;                        // the column at fault, as the header names it; empty for the row as a whole
    QString reason;                        // why the row cannot be saved; empty for a good row
    std::optional<double> sampleIntensity; // q at P = 5, t = 10 in L/(s·hm²), once the formula is checked

    bool isGood() const { return reason.isEmpty(); }
};

struct FormulaTable {
    QString problem; // why the table as a whole cannot be read (its header); then no rows
    QList<FormulaTableRow> rows;
};

// Reads tab-separated (a spreadsheet's paste) or comma-separated text; blank lines are skipped.
// Each row gets the first fault of its cells: a cell left empty, a number that is none, a unit
// that cannot be read, a condition that does not read as the catalogue's, a name with "|".
FormulaTable parseFormulaTable(const QString &text);
