#pragma once
#include "catalogue/FormulaRecord.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

class FormulaDatabase;

// What the catalogue says of itself: its version (the program's version it was made for), the
// date of its data and how many formulas it holds, hidden ones included.
struct CatalogueInfo {
    bool hasVersion = false;
    QString version;
    QString updateDate;
    QString formulaCount;
};

// How a city with a rule gets its intensity: the catalogue's calc_type (1 to 6), decoded by
// cityRuleOf only. The choice by conditions takes the first formula whose condition P and t meet.
enum class CityRule {
    Interpolation,                  // 1: by conditions, else interpolated by P between two formulas
    ConditionsWithMainFormula,      // 2: by conditions; "总公式优先" may pick a main formula instead
    Table,                          // 3: the tabulated intensity, else by conditions
    ConditionsWithReturnPeriodList, // 4: by conditions, P picked from the formulas' return periods
    ConditionsReported,             // 5: by conditions; the report says when none fits
    ConditionsOnly,                 // 6: by conditions
    Unsupported,                    // any other number: nothing is computed
};

CityRule cityRuleOf(int calcType);

// A city has no main formula to fall back on for these: "总公式优先" is cancelled.
bool lacksMainFormula(CityRule rule);

// A city whose intensity comes from a rule instead of one chosen formula (table autocity).
struct AutoCityRule {
    CityRule kind = CityRule::Unsupported;
    int autoCityId = 0; // key of the city's tabulated intensities
    int calcType = 0;   // as stored, named when the rule is unsupported
};

// One tabulated intensity (table substorm), in the unit of its type word.
struct TabulatedIntensity {
    int32_t type = 0;
    double value = 0;
};

// The queries of the formula catalogue, with the user's custom formula lines merged in.
// Every statement binds its values; names are compared as stored. Errors throw CalcError.
class Catalogue {
public:
    explicit Catalogue(const FormulaDatabase &db) : m_db(db) {}

    CatalogueInfo info() const;
    // Province names of visible formulas and of custom lines, in pinyin order, each once.
    QStringList provinces(const QStringList &customLines) const;
    // City names of a province: visible formulas not hidden by the custom file, and custom lines.
    QStringList cities(const QString &province, const QStringList &customLines) const;
    // The city's formulas in list order: catalogue rows by priority; a custom line replaces the
    // row of its id and goes to the end; ids of the hidden-formula line are left out. Custom lines
    // from userLinesStart on are the user's file (mergeCustomFormulaLines), numbered from there.
    std::vector<FormulaRecord> cityFormulas(const QString &province, const QString &city,
                                            const QStringList &customLines, int userLinesStart = -1) const;
    std::optional<AutoCityRule> autoCityRule(const QString &province, const QString &city) const;
    std::optional<TabulatedIntensity> tabulatedIntensity(int autoCityId, int returnPeriod, int duration) const;
    // The return periods the city's formulas must not be used at (table excludedperiod), in
    // ascending order; none for a catalogue made before the table existed.
    QList<double> excludedReturnPeriods(const QString &province, const QString &city) const;

private:
    const FormulaDatabase &m_db;
};
