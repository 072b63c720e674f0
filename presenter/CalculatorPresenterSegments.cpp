// The calculation driver as the detailed line runs it: once per segment, on the values the
// chain has written into the record, without a report.
#include "presenter/CalculatorPresenter.h"

#include "common/CalcError.h"

#include <cmath>
#include <utility>

// Prepares the record for one segment. It hides any balloon and returns false while calculations
// are suspended. It then reads the inlet time from the storm-time box, naming it in messages by
// that box's caption without its last character, set in square brackets. Last, it copies the
// inner-diameter choice into the record.
bool CalculatorPresenter::readDetailedInputs()
{
    m_view->hideBalloon();
    if (m_state.calculationsSuspended)
        return false;
    const QString caption = stormTimeCaption();
    if (!readInput(InputBox::StormTime, m_record.inletTime, true,
                   QLatin1Char('[') + caption.left(caption.size() - 1) + QLatin1Char(']')))
        return false;
    m_record.byInnerDiameter = m_state.byInnerDiameter;
    return true;
}

// Runs the driver once, on the inputs setInputs writes into the record. m_numbersOnly is forced
// true for the run and put back afterwards, also after a CalcError has been caught and shown. told
// comes out true when the driver ended as Told, and that is also the value left when it threw.
// Success needs a Completed end and an intensity computed during this very run, which is why
// intensityComputed is cleared first.
bool CalculatorPresenter::calculateSegment(const std::function<void(CalculationRecord &)> &setInputs, bool &told)
{
    told = false;
    if (m_state.calculationsSuspended)
        return false;
    setInputs(m_record);
    m_state.intensityComputed = false;
    const bool numbersOnly = std::exchange(m_numbersOnly, true);
    DriverEnd end = DriverEnd::Told;
    try {
        end = runDriver();
    } catch (const CalcError &e) {
        m_view->showMessage(QStringLiteral("出错：") + e.message(), QStringLiteral("错误"), MessageIcon::Error);
    }
    m_numbersOnly = numbersOnly;
    told = end == DriverEnd::Told;
    return end == DriverEnd::Completed && m_state.intensityComputed;
}

// Works on a copy of the record, so the presenter's own record is left as it was. It gives nothing
// for an excluded return period, while calculations are suspended, on an outcome error, when no
// intensity was computed, on a non-finite intensity or on a thrown CalcError.
std::optional<double> CalculatorPresenter::segmentIntensity(double returnPeriod, double minutes)
{
    if (m_state.calculationsSuspended || m_excludedPeriods.contains(returnPeriod))
        return std::nullopt;
    CalculationRecord d = m_record;
    d.returnPeriod = returnPeriod;
    d.duration = minutes;
    d.province = m_chosenProvince;
    d.city = m_chosenCity;
    DesignRequest request;
    request.mode = CalcMode::OutdoorDetailed;
    request.cityFormulas = &m_cityFormulas;
    request.listFormula = m_listFormulas.value(m_state.formulas.index, nullptr);
    if (m_cityRule && !m_state.mainFormulaOnly)
        request.rule = m_cityRule;
    request.withReport = false;
    try {
        const DesignOutcome outcome = m_design.calculate(request, d);
        if (outcome.error || !outcome.intensityComputed || !std::isfinite(d.intensity.lsha))
            return std::nullopt;
    } catch (const CalcError &) {
        return std::nullopt;
    }
    return d.intensity.lsha;
}
