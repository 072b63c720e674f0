#pragma once
// The detailed line's results as an EPA SWMM 5 model driven by a design storm of the line's city,
// for 文件 > 导出 SWMM 模型 and `yusuan-cli detail FILE --swmm OUT`.
#include "detail/CapacityPeriod.h"
#include "detail/DetailWorkbook.h"
#include "detail/SwmmCheck.h"
#include "detail/SwmmExport.h"
#include "intensity/DesignStorm.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>
#include <optional>

class CalculatorPresenter;
class DetailedLine;
class PipeCatalogue;
struct CurveSelection;

struct SwmmFileOutcome {
    QByteArray file;              // the input file, UTF-8 (ASCII but for comments); empty when refused
    QString problem;              // why there is no model, in Chinese
    QStringList warnings;         // "警告：…" when P or the duration lies outside the formula's range
    std::vector<QString> linkIds; // per segment, the conduit's id
    SwmmNodeIds nodes;
};

// The city and formula the line's results were computed with, for a session that builds the storm.
CurveSelection stormSelectionOf(const DetailedLine &line);

// The model of the line's current results; the storm has the outfall segment's P and is built by
// `stormPresenter`, which shows the line's city and formula (the line's own presenter, or a session
// selected with stormSelectionOf); pipe materials' Manning n come from `pipes`, the catalogue the line
// was sized with. Refused while the results are missing or out of date.
// `returnPeriod` replaces the outfall's P (the waterlogging check) and `pondedArea` (m²) lets
// water over a manhole's rim pond there.
SwmmFileOutcome swmmModelFile(const DetailedLine &line, CalculatorPresenter &stormPresenter, const PipeCatalogue &pipes,
                              const StormShape &shape, std::optional<double> returnPeriod = std::nullopt,
                              double pondedArea = 0);

// The storm duration a dynamic check needs: twice the outfall's time of concentration (its t plus
// its own pipe time), rounded up to whole steps, and not below `duration`.
int checkStormDuration(const DetailedLine &line, const StormShape &shape);

struct DynamicCheckRequest {
    StormShape shape;
    std::optional<double> returnPeriod; // the waterlogging check's P; none: the outfall's design P
    double pondedArea = 0;              // m² per manhole
    QString engine;                     // the engine's path (findSwmmEngine)
    int timeLimitMs = 0;                // 0 = none
    std::function<bool()> keepGoing;    // asked while the engine runs; false cancels
};

struct DynamicCheckOutcome {
    SwmmCheck check; // rows only when problem is empty
    std::vector<CapacityPeriod> periods;
    QString problem;      // in Chinese; the kept model's path when the engine failed
    QStringList warnings; // the storm's and the continuity's
    QString heading;      // the storm the network was checked under
    bool cancelled = false;
};

// Exports the line, runs the engine on it in a private folder and reads the report back beside
// the design flows, capacities and capacity return periods.
DynamicCheckOutcome runDynamicCheck(const DetailedLine &line, CalculatorPresenter &session, const PipeCatalogue &pipes,
                                    const DynamicCheckRequest &request);
// The check's rows with P* as the window, the command-line tool and the workbook show them.
const QStringList &dynamicCheckHeaders();
QVector<QStringList> dynamicCheckRows(const DynamicCheckOutcome &outcome);
// The check as the workbook's second sheet "SWMM动态校核": heading, warnings, notes and classes, the table.
WorkbookTable dynamicCheckSheet(const DynamicCheckOutcome &outcome, const QStringList &classLines);
