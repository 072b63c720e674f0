#pragma once
// The detailed mode's line of segments (室外详算) without widgets: the list, the table's texts
// and totals, and what the toolbar, the context menu and the segment dialog can do with them.
// The window and the command-line tool drive it; calculations go through the Calculator.
#include "app/Calculator.h"
#include "detail/DetailDataFile.h"
#include "detail/DetailWorkbook.h"
#include "detail/Segment.h"
#include "detail/SegmentGrid.h"

#include <QString>
#include <QStringList>
#include <optional>

enum class SegmentDialogMode { Add, Modify, Insert };

// The segment dialog's fields, as typed.
enum class SegmentField { Length, Area, ReturnPeriod, Runoff, Size, Depth, Width, SideSlope, Roughness, Slope, ExtraFlow };

struct SegmentForm {
    QString length = QStringLiteral("30");
    bool lengthInKm = false;         // unit "km", else "m"
    QString area = QStringLiteral("1000");
    bool areaInHectares = false;     // unit "ha", else "m2"
    QString returnPeriod = QStringLiteral("3");
    QString runoff = QStringLiteral("0.65");
    int material = -1;               // index in the main window's material list
    int size = -1;                   // index in sizeItems(material); -1 for none
    QString depth = QStringLiteral("0.50");
    QString width = QStringLiteral("0.40");
    QString sideSlope = QStringLiteral("2.00");
    QString roughness = QStringLiteral("0.013");
    QString slope = QStringLiteral("10");
    QString extraFlow = QStringLiteral("0");
};

// A pipe material's sizes as the dialog lists them: prefix and nominal size, with the inner diameter.
struct SizeItems {
    QStringList items, innerDiameters;
};

struct SegmentConfirmation {
    bool accepted = false;
    std::optional<SegmentField> badField; // where the balloon points
    QString balloon;                      // "出错：[管段长度]数值有误，请检查！"
};

class DetailedLine {
public:
    explicit DetailedLine(Calculator &calculator, CalculatorView *view);

    const SegmentList &segments() const { return m_segments; }
    const SegmentGrid &grid() const { return m_grid; }
    QString totalLengthText() const { return m_totalLength; } // 管(沟)总长度, m
    QString totalAreaText() const { return m_totalArea; }     // 区域总面积, ha
    bool isRecalculation() const { return m_recalculation; }  // the last run was 复算

    // ---- the segment dialog
    // A fresh dialog's fields: defaults, with the main window's slope, return period, ditch width
    // and roughness, and its selected material.
    SegmentForm addForm() const;
    // The fields of grid row r as shown (every value through its displayed rounding).
    SegmentForm modifyForm(int row) const;
    SizeItems sizeItems(int material) const;
    // Checks the fields in order and writes one segment: appended, the segment of grid row r, or a
    // new one before it. Checked texts are rewritten in their shortest form.
    SegmentConfirmation confirmSegment(SegmentDialogMode mode, int row, SegmentForm &form);

    // ---- table rows
    // False when there is nothing to delete at that row.
    bool canDelete(int row) const { return row >= 1 && !m_segments.empty() && row - 1 < int(m_segments.size()); }
    void deleteSegment(int row);
    // The row that is current afterwards; the same row when nothing moved.
    int moveSegmentUp(int row);
    int moveSegmentDown(int row);
    void clearAll();
    // Whether the insert command adds at the end (no current row, or no segment yet).
    bool insertAddsAtEnd(int row) const;

    // ---- calculation
    // 初算: slopes kept, smallest sizes and ditch depths searched.
    void runInitial();
    // 复算: sizes, depths and slopes kept, capacities and velocities computed.
    void runRecalculation();
    // The message of the last chain stop; empty when the last run went through.
    const QString &lastStop() const { return m_lastStop; }

    // ---- data file
    // Writes version 1.20; false after a message (nothing to save, or the write failed).
    bool saveData(const QString &path);
    // Reads a data file and takes over its table and inputs, without calculating. On any fault a
    // message names it and nothing changes.
    bool readData(const QString &path);
    // As 载入数据: readData, then 复算 and the success message.
    bool loadData(const QString &path);
    static QString defaultDataFileName();

    // ---- workbook
    // The information message that keeps an export from starting; empty when it can.
    QString exportBlocker() const;
    QString defaultWorkbookName() const;
    // Writes the workbook, then moves an existing target to the trash; false after a message.
    bool exportWorkbook(const QString &path);

    // ---- the sheet as it leaves the program: workbook, print, clipboard
    // The heading of the calculation behind the table's rows.
    WorkbookHeading sheetHeading() const;
    // The table's data rows as shown, and the design checks that mark them.
    QVector<QStringList> sheetRows() const;
    SegmentChecks sheetChecks() const;
    // Grid rows (1-based; every row when empty) under the header row, tab-separated.
    QString copyText(const QList<int> &rows) const { return m_grid.tabSeparated(rows); }

private:
    void fill(int first, int last);
    void runChain(bool recalculation);

    Calculator &m_calculator;
    CalculatorView *m_view;
    SegmentList m_segments;
    SegmentGrid m_grid;
    QString m_totalLength = QStringLiteral("0.00"), m_totalArea = QStringLiteral("0.00");
    bool m_recalculation = false;
    QString m_lastStop;
};
