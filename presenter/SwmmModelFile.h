#pragma once
// The detailed line's results as an EPA SWMM 5 model driven by a design storm of the line's city,
// for 文件 > 导出 SWMM 模型 and `yusuan-cli detail FILE --swmm OUT`.
#include "intensity/DesignStorm.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

class CalculatorPresenter;
class DetailedLine;
class PipeCatalogue;
struct CurveSelection;

struct SwmmFileOutcome {
    QByteArray file;      // the input file, UTF-8 (ASCII but for comments); empty when refused
    QString problem;      // why there is no model, in Chinese
    QStringList warnings; // "警告：…" when P or the duration lies outside the formula's range
};

// The city and formula the line's results were computed with, for a session that builds the storm.
CurveSelection stormSelectionOf(const DetailedLine &line);

// The model of the line's current results; the storm has the outfall segment's P and is built by
// `stormPresenter`, which shows the line's city and formula (the line's own presenter, or a session
// selected with stormSelectionOf); pipe materials' Manning n come from `pipes`, the catalogue the line
// was sized with. Refused while the results are missing or out of date.
SwmmFileOutcome swmmModelFile(const DetailedLine &line, CalculatorPresenter &stormPresenter, const PipeCatalogue &pipes,
                              const StormShape &shape);
