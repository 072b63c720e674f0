#pragma once
// Intensity–duration curves of a city: q for lists of P and t, each value from the same driver as a
// calculation, so a rule city uses the formula its rule picks for that P and t.
#include "common/Units.h"

#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <memory>
#include <optional>
#include <vector>

class CalculatorPresenter;

struct IntensityTable {
    QList<double> returnPeriods; // 重现期 P, years
    QList<double> durations;     // 降雨历时 t, min
    // cells[i][j] for returnPeriods[i] and durations[j]; none where the driver gave no intensity
    std::vector<std::vector<std::optional<Intensity>>> cells;
};

// The curves as drawn: P 1, 2, 3, 5, 10, 20, 50, 100 and t 5 … 180 min in steps of one minute.
QList<double> standardReturnPeriods();
QList<double> standardDurations();

// Runs the presenter's driver once per P and t on its current city and formula, as the detailed
// line runs it per segment (the presenter is left in that mode; its P and t boxes keep their
// texts), with calculations resumed.
IntensityTable intensityTable(CalculatorPresenter &presenter, const QList<double> &returnPeriods,
                              const QList<double> &durations);

// The city, formula and inputs the curves are drawn for, as the main window has them.
struct CurveSelection {
    QString province, city;
    int formulaIndex = 0;
    bool mainFormulaOnly = false;
    std::optional<double> returnPeriod, duration; // the current P and t, marked on the curves
};

// A presenter of its own over the program's catalogue and custom files: drawing curves runs 1400
// calculations, a design storm one and its formula, that must not touch the main window's inputs,
// report, messages or settings.
class CurveSession {
public:
    explicit CurveSession(const QString &programFolder);
    ~CurveSession();
    CurveSession(const CurveSession &) = delete;
    CurveSession &operator=(const CurveSession &) = delete;

    bool isOpen() const { return m_open; }
    // Chooses province, city and formula entry; false when the catalogue does not know them.
    bool select(const CurveSelection &selection);
    IntensityTable table(const QList<double> &returnPeriods, const QList<double> &durations);
    // The session's presenter with calculations resumed, for other tables of the same selection
    // (a design storm).
    CalculatorPresenter &calculating();

private:
    class SilentView;
    std::unique_ptr<SilentView> m_view;
    QTemporaryDir m_settingsFolder; // the session's settings vanish with it
    std::unique_ptr<CalculatorPresenter> m_presenter;
    bool m_open = false;
};
