// The calculation driver as the detailed line runs it: once per segment, on the values the
// chain has written into the record, without a report.
#include "app/Calculator.h"

#include "common/CalcError.h"

#include <utility>

namespace {

// Passes everything on and remembers whether the user was shown anything.
class TellingView : public CalculatorView {
public:
    explicit TellingView(CalculatorView *view) : m_view(view) {}
    void showMessage(const QString &text, const QString &caption, MessageIcon icon) override
    {
        told = true;
        m_view->showMessage(text, caption, icon);
    }
    void showBalloon(InputBox box, const QString &text) override
    {
        told = true;
        m_view->showBalloon(box, text);
    }
    void hideBalloon() override { m_view->hideBalloon(); }
    int reportTextWidth(const QString &text) override { return m_view->reportTextWidth(text); }
    void processEvents() override { m_view->processEvents(); }

    // Set by messages and balloons; hiding a balloon does not count.
    bool told = false;

private:
    CalculatorView *m_view;
};

} // namespace

// Hides any balloon and returns false while calculations are suspended or the storm-time box fails
// to read. The box is named by its caption without its last character, in brackets.
bool Calculator::readDetailedInputs()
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

bool Calculator::calculateSegment(const std::function<void(CalculationRecord &)> &setInputs, bool &told)
{
    // Reset first, so the early return for suspended calculations reports nothing told.
    told = false;
    if (m_state.calculationsSuspended)
        return false;
    setInputs(m_record);
    TellingView telling(m_view);
    CalculatorView *const view = m_view;
    m_view = &telling;
    // Cleared so an earlier run's intensity cannot make this segment count as computed.
    m_state.intensityComputed = false;
    const bool numbersOnly = std::exchange(m_numbersOnly, true);
    bool ran = false;
    try {
        ran = runDriver();
    } catch (const CalcError &e) {
        telling.showMessage(QStringLiteral("出错：") + e.message(), QStringLiteral("错误"), MessageIcon::Error);
    }
    // The view and numbers-only flag are put back after a caught CalcError as well as after a
    // normal run.
    m_numbersOnly = numbersOnly;
    m_view = view;
    told = telling.told;
    // True only when the driver ran and produced an intensity.
    return ran && m_state.intensityComputed;
}
