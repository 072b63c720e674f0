/*
 * Computes intensity tables over return periods and storm durations by running the presenter's
 * single-segment calculation once per cell. CurveSession owns a silent view and its own presenter,
 * initialised with a settings folder of its own, so a missing formula gives an empty cell rather
 * than a dialog. Callers select a province, a city and optionally a formula first, then ask for
 * tables. Each table resumes calculations before its cells are filled.
 */
#include "presenter/IntensityCurves.h"

#include "presenter/CalculatorPresenter.h"
#include "common/NumberText.h"

QList<double> standardReturnPeriods() { return {1, 2, 3, 5, 10, 20, 50, 100}; }

QList<double> standardDurations()
{
    QList<double> t;
    // Every whole minute from 5 to 180 inclusive, giving 176 durations.
    for (int minutes = 5; minutes <= 180; ++minutes)
        t << minutes;
    return t;
}

IntensityTable intensityTable(CalculatorPresenter &presenter, const QList<double> &returnPeriods,
                              const QList<double> &durations)
{
    IntensityTable table;
    table.returnPeriods = returnPeriods;
    table.durations = durations;
    // Each cell is computed as the detailed line computes a segment: the same formula choice and
    // intensity as a calculation, without the sizing and report a curve does not show.
    if (presenter.state().mode != CalcMode::OutdoorDetailed) {
        const QString keptP = presenter.input(InputBox::ReturnPeriod);
        const QString keptT = presenter.input(InputBox::StormTime);
        presenter.setMode(CalcMode::OutdoorDetailed);
        presenter.setInput(InputBox::ReturnPeriod, keptP);
        presenter.setInput(InputBox::StormTime, keptT);
    }
    // Row i is return period i and column j is duration j. A cell whose calculation fails keeps
    // its value from the resize.
    table.cells.resize(returnPeriods.size());
    for (int i = 0; i < returnPeriods.size(); ++i) {
        table.cells[i].resize(durations.size());
        for (int j = 0; j < durations.size(); ++j) {
            bool told = false;
            // Of the record the presenter builds, only the return period and duration are
            // overridden per cell.
            const auto atCell = [&](CalculationRecord &r) {
                r.returnPeriod = returnPeriods[i];
                r.duration = durations[j];
            };
            if (presenter.calculateSegment(atCell, told))
                table.cells[i][j] = presenter.record().intensity;
        }
    }
    return table;
}

// Hears nothing: a P or t without a formula is an empty cell, not a message box.
class CurveSession::SilentView : public CalculatorView {
public:
    void showMessage(const QString &, const QString &, MessageIcon) override {}
    void showBalloon(InputBox, const QString &) override {}
    // the report is never shown, so its columns need no true widths
    int reportTextWidth(const QString &text) override { return int(text.size()) * 12; }
};

CurveSession::CurveSession(const QString &programFolder)
    : m_view(std::make_unique<SilentView>()), m_presenter(std::make_unique<CalculatorPresenter>(m_view.get()))
{
    // Without a usable settings folder the presenter is neither initialised nor given a catalogue.
    if (!m_settingsFolder.isValid())
        return;
    m_presenter->initialise(programFolder, m_settingsFolder.path());
    m_open = m_presenter->loadCatalogue();
    m_presenter->setMode(CalcMode::OutdoorDetailed);
}

CurveSession::~CurveSession() { m_presenter->shutdown(); }

bool CurveSession::select(const CurveSelection &selection)
{
    if (!m_open)
        return false;
    CalculatorPresenter &c = *m_presenter;
    // This is set before the province and city are selected.
    c.presetMainFormulaOnly(selection.mainFormulaOnly);
    const int province = int(c.state().province.items.indexOf(selection.province));
    if (province < 0)
        return false;
    c.selectProvince(province);
    const int city = int(c.state().city.items.indexOf(selection.city));
    if (city < 0)
        return false;
    c.selectCity(city);
    // An out-of-range formula index keeps whichever formula the city selection left.
    if (selection.formulaIndex >= 0 && selection.formulaIndex < c.state().formulas.items.size())
        c.selectFormula(selection.formulaIndex);
    return true;
}

IntensityTable CurveSession::table(const QList<double> &returnPeriods, const QList<double> &durations)
{
    return intensityTable(calculating(), returnPeriods, durations);
}

CalculatorPresenter &CurveSession::calculating()
{
    m_presenter->resumeCalculations();
    return *m_presenter;
}
