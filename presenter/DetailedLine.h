#pragma once
// The detailed mode's line of segments (室外详算) without widgets: the list, the table's texts
// and totals, and what the toolbar, the context menu and the segment dialog can do with them.
// The window and the command-line tool drive it; calculations go through the CalculatorPresenter.
#include "presenter/CalculatorPresenter.h"
#include "detail/DetailDataFile.h"
#include "detail/DetailWorkbook.h"
#include "detail/NodeCoordinates.h"
#include "detail/Segment.h"
#include "detail/SegmentChecks.h"
#include "detail/SegmentGrid.h"
#include "detail/SegmentNetwork.h"
#include "detail/SegmentRules.h"
#include "detail/BranchProfile.h"

#include <QString>
#include <QStringList>
#include <optional>

enum class SegmentDialogMode { Add, Modify, Insert };

// The segment dialog's fields, as typed.
enum class SegmentField {
    Length,
    Area,
    ReturnPeriod,
    Runoff,
    Size,
    Depth,
    Width,
    SideSlope,
    Roughness,
    Slope,
    ExtraFlow,
    UpstreamNode,
    DownstreamNode,
    UpstreamGround,
    DownstreamGround,
    StartDepth,
    UpstreamX,
    UpstreamY,
    DownstreamX,
    DownstreamY
};

struct SegmentForm {
    QString length = QStringLiteral("30");
    bool lengthInKm = false; // unit "km", else "m"
    QString area = QStringLiteral("1000");
    bool areaInHectares = false; // unit "ha", else "m2"
    QString returnPeriod = QStringLiteral("3");
    QString runoff = QStringLiteral("0.65");
    int material = -1; // index in the main window's material list
    int size = -1;     // index in sizeItems(material); -1 for none
    QString depth = QStringLiteral("0.50");
    QString width = initialInput(InputBox::DitchWidth);
    QString sideSlope = initialInput(InputBox::SideSlope);
    QString roughness = initialInput(InputBox::DitchRoughness);
    QString slope = QStringLiteral("10");
    QString extraFlow = QStringLiteral("0");
    // the tree and the profile: empty node texts are the chain's numbers, empty numbers are unknown
    QString upstreamNode, downstreamNode;     // 上游井号, 下游井号
    QString upstreamGround, downstreamGround; // 地面标高, m
    QString startDepth;                       // 起点埋深, m
    // the named nodes' plan coordinates, m; both empty: none
    QString upstreamX, upstreamY, downstreamX, downstreamY;
};

// The sheet-wide options of a tree as the 管网设置 dialog shows them.
struct NetworkForm {
    bool waterSurface = false;         // 管道连接方式: 水面平接, else 管顶平接
    QString minimumCover;              // 最小覆土深度, m
    bool flowNotBelowUpstream = false; // 下游设计流量不小于上游
};

// A pipe material's sizes as the dialog lists them: prefix and nominal size, with the sizes as numbers.
struct SizeItems {
    QStringList items;
    QString prefix;
    QList<double> nominalSizes, innerDiameters; // mm
};

struct SegmentConfirmation {
    bool accepted = false;
    std::optional<SegmentField> badField; // where the balloon points
    QString balloon;                      // "出错：[管段长度]数值有误，请检查！"
};

// What a line's results were computed from, as the window held it. Results belong to one basis:
// when the window's basis differs, they are out of date; every output's heading is taken from it.
struct LineBasis {
    QString province, city;
    int formulaIndex = -1;
    QString formulaEntry; // the formula list's entry
    bool mainFormulaOnly = false;
    QStringList customFormulas; // the custom formula file as the calculation read it
    QString returnPeriod;       // 重现期 box, as typed
    QString inletTime;          // 地面集水时间 t1, as typed
    QString material;           // 默认管道材质
    QString defaultSlope;       // 默认坡度, as typed
    bool byInnerDiameter = true;

    bool operator==(const LineBasis &) const = default;
};

// What a data file's 省/市 must be.
enum class FileCity {
    KnownIfNamed,  // a city the catalogue holds; an old file without one keeps the window's city
    Required,      // a city the catalogue holds: there is no other city to compute with
    GivenElsewhere // anything: the caller chooses the city (the command line's --province/--city)
};

class DetailedLine {
public:
    explicit DetailedLine(CalculatorPresenter &presenter, CalculatorView *view);

    const SegmentList &segments() const { return m_segments; }
    const SegmentGrid &grid() const { return m_grid; }
    QString totalLengthText() const { return m_totalLength; } // 管(沟)总长度, m
    QString totalAreaText() const { return m_totalArea; }     // 区域总面积, ha
    bool isRecalculation() const { return m_recalculation; }  // the last run was 复算

    // ---- the segment dialog
    // A fresh dialog's fields: defaults, with the main window's slope, return period, ditch width
    // and roughness, and its selected material.
    SegmentForm addForm() const;
    // The fields of the segment of grid row r, each value as stored (never the table's rounding).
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
    // ---- undo and redo of the sheet's edits: add, modify, insert, delete, move, clear, network options.
    // False when there is nothing to take back (or again). Results are out of date afterwards.
    bool canUndo() const { return !m_undo.empty(); }
    bool canRedo() const { return !m_redo.empty(); }
    bool undo();
    bool redo();
    // Whether the insert command adds at the end (no current row, or no segment yet).
    bool insertAddsAtEnd(int row) const;

    // ---- calculation
    // 初算: slopes kept, smallest sizes and ditch depths searched.
    void runInitial();
    // 复算: sizes, depths and slopes kept, capacities and velocities computed.
    void runRecalculation();
    // The message of the last chain stop; empty when the last run went through.
    const QString &lastStop() const { return m_lastStop; }
    // The results in the table belong to the inputs on screen: the last run went through and
    // nothing it read has changed since.
    bool resultsCurrent() const;
    // Results exist but an input changed since they were computed.
    bool resultsOutOfDate() const { return m_resultsValid && !resultsCurrent(); }
    // What the results were computed from (valid while resultsCurrent()).
    const LineBasis &resultBasis() const { return m_resultBasis; }
    // 暴雨强度公式 as displayed: the formula the last segment was computed with.
    const QString &resultFormulaText() const { return m_resultFormulaText; }
    // The design checks of the last complete run.
    const SegmentChecks &checks() const { return m_checks; }
    // The line under the table: out of date, the checks' summary, or empty.
    QString statusText() const;
    static QString outOfDateMessage() { return QStringLiteral("结果已过期，请重新计算"); }

    // ---- network and profile
    const NetworkOptions &networkOptions() const { return m_network; }
    // Results computed before are out of date afterwards.
    void setNetworkOptions(const NetworkOptions &options);
    NetworkForm networkForm() const;
    // Takes the form's options; the balloon ("出错：[最小覆土深度]…") when a field is refused, then
    // nothing changes. The checked cover is rewritten in its shortest form.
    QString confirmNetworkOptions(NetworkForm &form);
    // Whether the sheet shows the profile columns and the network heading.
    bool usesNetwork() const { return ::usesNetwork(m_segments, m_network); }
    // The profile of the last complete run (its checks are part of checks()); empty once a segment
    // changed, as its rows would no longer match.
    const LineProfile &profile() const { return m_profile; }
    // The profile columns of grid row r: the ground elevations as entered, the rest from profile().
    QStringList profileRow(int row) const;
    // What the sheet says about the profile below the table: why there is none, the cover rule, the drops.
    QStringList profileNotes() const;
    // The branch the profile drawing shows: from segment `first` (0-based) to the outfall; -1, or
    // a segment that is gone, draws the main line (the longest way to the outfall). The choice
    // follows its segment when rows are inserted, deleted or moved.
    void setDrawnBranch(int first) { m_drawnBranch = first; }
    int drawnBranchChoice() const { return m_drawnBranch; }
    int drawnBranchStart() const;
    BranchProfile drawnBranch() const;

    // ---- plan coordinates of the named manholes
    const NodeCoordinates &coordinates() const { return m_coordinates; }
    // Reads a CSV of node, X, Y and takes the coordinates of the sheet's nodes, as one step of undo;
    // names no segment has are reported, not taken. False after the message of a file refused as a
    // whole (then nothing changes); true after the summary.
    bool importCoordinates(const QString &path);

    // ---- work protection
    // The table changed since it was last saved or loaded.
    bool isModified() const { return m_modified; }
    // The data file last saved or loaded; empty for a new table.
    const QString &filePath() const { return m_filePath; }

    // ---- data file
    // Writes version 1.40 (coordinates), 1.30 (nodes, ground, options) or 1.20, the oldest that
    // holds the sheet; false after a message (nothing to save, or the write failed). A name without a suffix gets
    // ".txt", and the view is asked before that replaces a file the user did not name.
    bool saveData(const QString &path);
    // Reads a data file and takes over its table and inputs, without calculating. On any fault a
    // message names it and nothing changes, also when the file names a city the catalogue does
    // not hold (unless the caller gives the city).
    bool readData(const QString &path, FileCity city = FileCity::KnownIfNamed);
    // As 载入数据: readData, then 复算 and the success message.
    bool loadData(const QString &path);
    static QString defaultDataFileName();

    // ---- workbook
    // The information message that keeps an export from starting; empty when it can.
    QString exportBlocker() const;
    QString defaultWorkbookName() const;
    // Writes the workbook, then moves an existing target to the trash; false after a message. A
    // name without a suffix gets ".xlsx" (asking before that replaces a file the user did not
    // name). `written` receives the file written: through a link, the file it leads to.
    bool exportWorkbook(const QString &path, QString *written = nullptr);
    // The dynamic check of the current results, written as the workbook's second sheet until the
    // next calculation.
    void setCheckSheet(const WorkbookTable &sheet) { m_checkSheet = sheet; }

    // ---- the sheet as it leaves the program: workbook, print, clipboard
    // The heading of the calculation behind the table's rows.
    WorkbookHeading sheetHeading() const;
    // The table's header and data rows as shown, with the profile columns when the sheet uses the
    // network, and the design checks that mark them.
    QStringList sheetHeaders() const;
    QVector<QStringList> sheetRows() const;
    SegmentChecks sheetChecks() const;
    // Grid rows (1-based; every row when empty) under the header row, tab-separated.
    QString copyText(const QList<int> &rows) const;
    // The same rows as an HTML table for spreadsheets: ids, materials and sizes as text cells, the
    // cells failing a design check in the workbook's red.
    QString copyHtml(QList<int> rows) const;

private:
    void fill(int first, int last);
    void runChain(bool recalculation);
    // Whether the header boxes a run reads hold what a saved file may hold; else a balloon on the box.
    bool runInputsTaken();
    LineBasis currentBasis() const;
    // A segment or the whole table changed: results are out of date and the work unsaved.
    void tableChanged();
    void swapSegments(int a, int b); // 0-based
    // What an edit can change, kept before it for undo.
    struct SheetState {
        SegmentList segments;
        NodeCoordinates coordinates;
        NetworkOptions network;
        int drawnBranch = -1;
        QString totalLength, totalArea;
        bool modified = false;
        QString filePath;
        TextEncoding fileEncoding = TextEncoding::Gbk;
    };
    static constexpr size_t kUndoSteps = 100;
    SheetState sheetState() const;
    void rememberForUndo();
    void restore(SheetState state);
    static void keepUntouched(Segment &s, const Segment &before, const SegmentForm &form, const SegmentForm &shown);
    int drawnBranchStart(const SegmentNetwork &network) const;

    CalculatorPresenter &m_presenter;
    CalculatorView *m_view;
    SegmentList m_segments;
    NodeCoordinates m_coordinates;
    SegmentGrid m_grid;
    // a sheet without segments shows its totals as a new one does
    static QString emptyTotal() { return QStringLiteral("0.00"); }
    void clearTotals();
    QString m_totalLength = emptyTotal(), m_totalArea = emptyTotal();
    bool m_recalculation = false;
    QString m_lastStop;
    bool m_resultsValid = false; // the table shows the results of a run that went through
    std::optional<WorkbookTable> m_checkSheet;
    bool m_editedSinceRun = false; // a segment changed since (its row may mix old results with new inputs)
    LineBasis m_resultBasis;
    QString m_resultFormulaText;
    SegmentChecks m_checks;
    NetworkOptions m_network;
    LineProfile m_profile;
    int m_drawnBranch = -1;
    bool m_modified = false;
    QString m_filePath;
    TextEncoding m_fileEncoding = TextEncoding::Gbk; // the loaded file's, kept when it is saved
    std::vector<SheetState> m_undo, m_redo;
};
