#pragma once
// The one calculation: the city's formula (chosen by the user or by the city's P–t rule) gives the
// intensity, the intensity the design flow, the flow the pipe, ditch or roof sizing, and all of it
// the calculation report. Nothing here moves list or window state: the outcome says what to show.
#include "catalogue/Catalogue.h"
#include "catalogue/FormulaRecord.h"
#include "common/CalcError.h"
#include "common/ReportText.h"
#include "design/CalculationRecord.h"
#include "design/ProjectHeading.h"
#include "intensity/FormulaExpression.h"

#include <QStringList>
#include <optional>
#include <vector>

class PipeCatalogue;

struct DesignRequest {
    CalcMode mode = CalcMode::RoofSingle;
    // The city's formulas in list order; evaluation writes their display and evaluation texts.
    std::vector<FormulaRecord> *cityFormulas = nullptr;
    // The formula of the chosen list entry; none for a placeholder entry.
    FormulaRecord *listFormula = nullptr;
    // The city's P–t rule, when it applies (not when the user prefers the main formula).
    std::optional<AutoCityRule> rule;
    // Off where only the numbers are read (a sweep, curves, the segment chain): no formula block,
    // sizing or table lines and no warnings are written.
    bool withReport = true;
    ProjectHeading project;
};

struct DesignOutcome {
    QString report;                             // the report as far as the calculation came
    bool completed = false;                     // ran to its end without an error
    std::optional<CalcError> error;             // what stopped it
    std::optional<FormulaRecord *> formulaUsed; // set when the calculation chose (or lost) its formula
    std::optional<int> chosenFormula;           // a rule chose city formula i: select list entry i
    std::optional<QString> placeholderLabel;    // a rule's result for the placeholder list entry
    std::optional<QString> plainPanelText;      // show this text instead of the formula fraction
    std::optional<FormulaCaptions> captions;    // the fraction of the formula evaluated
    bool intensityComputed = false;
    QStringList warnings; // "警告：…" lines; they change nothing above
};

class DesignCalculator {
public:
    DesignCalculator(const Catalogue &catalogue, const PipeCatalogue &pipes, TextWidth textWidth);

    // Runs the calculation on the inputs already in the record and writes its results there.
    // Catalogue and evaluation errors end up in the outcome, with the report so far.
    DesignOutcome calculate(const DesignRequest &request, CalculationRecord &record);

    // Holds interpolated formulas and evaluated interval parameters; outcomes may point at it.
    const FormulaRecord &scratchFormula() const { return m_scratch; }

private:
    struct Run;
    FormulaRecord *chooseByConditions(Run &run);
    void evaluate(Run &run, FormulaRecord *formula);
    // The formula's texts and expression as read for an earlier calculation, or read now.
    const PreparedFormula &preparedFormula(const FormulaRecord &formula);
    void runConditionRule(Run &run);
    void runConditionOnlyRule(Run &run);
    void runInterpolationRule(Run &run);
    void runTableRule(Run &run);
    void appendTableReport(Run &run, double q);

    const Catalogue &m_catalogue;
    const PipeCatalogue &m_pipes;
    TextWidth m_textWidth;
    FormulaRecord m_scratch;
    std::vector<PreparedFormula> m_prepared; // keyed by their texts: an edited formula is read anew
};
