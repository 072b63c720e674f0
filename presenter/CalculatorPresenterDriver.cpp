// The calculation as a key release runs it: the inputs of the mode checked, the one calculation,
// its outcome shown; and the full test run over the catalogue.
#include "presenter/CalculatorPresenter.h"

#include "common/CalcError.h"
#include "common/NumberText.h"
#include "drainage/DitchKinds.h"

#include <QElapsedTimer>
#include <cmath>

namespace {

// Drops the caption's last character and wraps the rest in brackets, so a caption "abc:" names the
// box "[abc]" in error messages.
QString nameFromCaption(const QString &caption)
{
    return QLatin1Char('[') + caption.left(caption.size() - 1) + QLatin1Char(']');
}

} // namespace

// Parses the box's text into target and, with zeroNotAllowed, rejects zero. Only a call whose
// displayName is exactly "[重现期P]" gets the return-period checks. A failure is kept by the full
// test run, or else shown as a balloon on that box.
bool CalculatorPresenter::readInput(InputBox box, double &target, bool zeroNotAllowed, const QString &displayName)
{
    bool ok = parseNumber(input(box), target);
    if (ok && zeroNotAllowed && target == 0)
        ok = false;
    if (ok && displayName == QStringLiteral("[重现期P]")) {
        // log10 of a positive finite P is finite, so this rejects zero, negatives and infinity.
        // Example: P = 0.5 passes here, but for 成都 or 广汉 lg 0.5 ≈ -0.301 fails below.
        ok = target > 0 && std::isfinite(std::log10(target));
        const QString &city = m_chosenCity;
        if (ok && (city == QStringLiteral("成都") || city == QStringLiteral("广汉")))
            ok = std::log10(target) >= 0; // (lg P)^(-0.017) needs lg P >= 0; P = 1 is accepted
    }
    if (!ok) {
        const QString text = QStringLiteral("出错：") + displayName + QStringLiteral("数值有误，请检查！");
        if (!collectInFullTest(ErrorKind::Input, text))
            m_view->showBalloon(box, text);
    }
    return ok;
}

// The report, warnings, plain panel text and intensity flag are cleared before the suspension
// check, so a suspended start-up leaves them empty. The fraction captions are not cleared; they
// stay until an outcome brings new ones.
void CalculatorPresenter::recalculate()
{
    m_view->hideBalloon();
    m_state.report.clear();
    m_state.warnings.clear();
    m_state.panel.plainText = false;
    m_state.panel.caption.clear();
    m_state.intensityComputed = false;
    if (m_state.calculationsSuspended)
        return;
    try {
        runDriver();
    } catch (const CalcError &e) {
        // a catalogue fault before the calculation proper
        m_state.report = m_lastReport;
        if (!collectInFullTest(e.kind(), e.message()))
            m_view->showMessage(QStringLiteral("出错：") + e.message(), QStringLiteral("错误"), MessageIcon::Error);
    }
}

// Reads the mode's inputs in a fixed order, and the first bad one ends the run. `stopped` is Told
// in a normal run, where the balloon or message was shown, and Stopped in the full test, where the
// error was only collected.
CalculatorPresenter::DriverEnd CalculatorPresenter::runDriver()
{
    // a stop the user was not told of: the full test run lists it instead
    const DriverEnd stopped = m_inFullTest ? DriverEnd::Stopped : DriverEnd::Told;
    CalculationRecord &d = m_record;
    const CalcMode mode = m_state.mode;
    // Modes that never read these boxes calculate with 1 rather than a value left from an earlier
    // mode.
    d.pipeCount = 1;
    d.flowFactor = 1;
    // Every mode reads the storm-time box into inletTime; the other modes read the same box again
    // into duration below.
    if (!readInput(InputBox::StormTime, d.inletTime, true, nameFromCaption(stormTimeCaption())))
        return stopped;
    // The detailed line reads no slope, return period, area or ψ here; its segments supply them.
    if (mode != CalcMode::OutdoorDetailed &&
        !readInput(InputBox::Slope, d.mainPipe.slope, true, nameFromCaption(slopeCaption())))
        return stopped;
    if (mode != CalcMode::OutdoorDetailed) {
        if (!readInput(InputBox::ReturnPeriod, d.returnPeriod, true, QStringLiteral("[重现期P]")) ||
            !readInput(InputBox::Area, d.area, true, QStringLiteral("[汇水面积F]")) ||
            !readInput(InputBox::StormTime, d.duration, true, nameFromCaption(stormTimeCaption())) ||
            !readInput(InputBox::RunoffCoefficient, d.runoffCoefficient, true, QStringLiteral("[综合径流系数ψ]")) ||
            !readInput(InputBox::PipeCount, d.pipeCount, true, QStringLiteral("[管道数量]")))
            return stopped;
        if (mode == CalcMode::RoofMulti &&
            !readInput(InputBox::SuspendedSlope, d.suspendedPipe.slope, true, QStringLiteral("[悬吊管坡度]")))
            return stopped;
        // Only the roof modes read k; other modes keep the 1 set above.
        if ((mode == CalcMode::RoofSingle || mode == CalcMode::RoofMulti) &&
            !readInput(InputBox::FlowFactor, d.flowFactor, true, QStringLiteral("[流量校正系数k]")))
            return stopped;
        d.material = selectedMaterial();
        // A material naming 明沟 is taken as 明沟 even when it also names 暗沟.
        if (d.material.contains(QStringLiteral("明沟")) || d.material.contains(QStringLiteral("暗沟"))) {
            const QString kind =
                d.material.contains(QStringLiteral("明沟")) ? QStringLiteral("明沟") : QStringLiteral("暗沟");
            if (!readInput(InputBox::DitchWidth, d.ditch.width, true,
                           QLatin1Char('[') + kind + QStringLiteral("宽度]")) ||
                !readInput(InputBox::DitchRoughness, d.ditch.roughness, true,
                           QLatin1Char('[') + kind + QStringLiteral("粗糙系数]")) ||
                !readInput(InputBox::SideSlope, d.ditch.sideSlope, true, QStringLiteral("[边坡系数]")))
                return stopped;
            // A rectangular ditch still needs a valid nonzero side slope in its box before it is
            // set to 0 here.
            if (d.material.contains(QStringLiteral("矩形")))
                d.ditch.sideSlope = 0;
            d.ditch.depth = 0;
        }
    }
    // The place is the one the formula list was built for, never text still being typed.
    d.byInnerDiameter = m_state.byInnerDiameter;
    d.province = m_chosenProvince;
    d.city = m_chosenCity;
    // The list is compared with exact double equality. Example: for excluded periods {1, 2, 3},
    // the last item "3年" is taken off, and the message ends "1年、2年或3年"; a single period gives "1年"
    // alone.
    if (m_excludedPeriods.contains(d.returnPeriod)) {
        QStringList periods;
        for (double p : m_excludedPeriods)
            periods << formatG(p) + QStringLiteral("年");
        const QString last = periods.takeLast();
        const QString text =
            QStringLiteral("出错：%1-%2的重现期不能为%3")
                .arg(d.province, d.city,
                     periods.isEmpty() ? last : periods.join(QStringLiteral("、")) + QStringLiteral("或") + last);
        if (!collectInFullTest(ErrorKind::Input, text))
            m_view->showMessage(text, QStringLiteral("错误"), MessageIcon::Error);
        return stopped;
    }

    DesignRequest request;
    request.mode = mode;
    request.cityFormulas = &m_cityFormulas;
    // value() gives nullptr for index -1, an index past the end, or a placeholder entry.
    request.listFormula = m_listFormulas.value(m_state.formulas.index, nullptr);
    // This heading is what a thrown CalcError leaves in the report; applyOutcome replaces it with
    // the outcome's report.
    m_lastReport = QStringLiteral("计算过程：\r\n");
    // Ticking 总公式优先 withholds the city's P–t rule even when one was found.
    if (m_cityRule && !m_state.mainFormulaOnly)
        request.rule = m_cityRule;
    // The full test run and segment chains set m_numbersOnly, so no report text is built.
    request.withReport = !m_numbersOnly;
    request.project = m_state.project;
    const DesignOutcome outcome = m_design.calculate(request, d);
    applyOutcome(outcome);
    // the detailed line calculates segment by segment; the inputs on screen are not its values
    m_state.warnings = mode == CalcMode::OutdoorDetailed ? QStringList() : outcome.warnings;
    // The error line is appended to the outcome's report, which applyOutcome has just stored in
    // m_lastReport.
    if (outcome.error) {
        const QString text = QStringLiteral("出错：") + outcome.error->message();
        m_state.report = m_lastReport + text + QStringLiteral("\r\n");
        if (!collectInFullTest(outcome.error->kind(), outcome.error->message()))
            m_view->showCalculationError(text);
        return stopped;
    }
    // An unfinished run without an error returns Stopped in every case, and the report box stays
    // empty.
    if (!outcome.completed)
        return DriverEnd::Stopped;
    // The detailed line's report stays only in m_lastReport, readable through lastReport().
    if (mode == CalcMode::OutdoorDetailed)
        return DriverEnd::Completed;
    m_state.report = m_lastReport;
    if (m_state.scrollReportToEnd)
        m_view->scrollReportToEnd();
    return DriverEnd::Completed;
}

// Each optional part of the outcome overwrites state only when present. For example, absent
// captions keep the previous fraction, and an absent formulaUsed keeps m_currentFormula.
// m_lastReport is always replaced.
void CalculatorPresenter::applyOutcome(const DesignOutcome &outcome)
{
    CalculatorState &st = m_state;
    m_lastReport = outcome.report;
    if (outcome.formulaUsed)
        m_currentFormula = *outcome.formulaUsed;
    if (outcome.chosenFormula)
        st.formulas.index = *outcome.chosenFormula;
    if (outcome.captions) {
        const FormulaCaptions &c = *outcome.captions;
        st.panel.left = c.left;
        st.panel.top = c.top;
        st.panel.bottom1 = c.bottom1;
        st.panel.bottom2 = c.bottom2;
        st.panel.right = c.right;
    }
    if (outcome.intensityComputed)
        st.intensityComputed = true;
    if (outcome.placeholderLabel) {
        // a rule's result names the placeholder entry at the end of the list, and selects it
        const int last = int(st.formulas.items.size()) - 1;
        // value() also gives null when m_listFormulas is shorter than the items, so that entry is
        // treated as a placeholder too.
        if (last >= 0 && m_listFormulas.value(last) == nullptr) {
            st.formulas.items[last] = *outcome.placeholderLabel;
            st.formulas.index = last;
        }
    }
    if (outcome.plainPanelText) {
        st.panel.plainText = true;
        st.panel.caption = *outcome.plainPanelText;
    }
}

// Keeps only the latest error, so a second error in one calculation replaces the first. True tells
// the caller not to show it.
bool CalculatorPresenter::collectInFullTest(ErrorKind kind, const QString &message)
{
    if (!m_inFullTest)
        return false;
    m_fullTestError = CalcError(message, kind);
    return true;
}

// The periods are 1…20 and 25…50 in steps of 5, 26 in all, so each formula gets 26 × 120 = 3120
// calculations.
CalculatorPresenter::FullTestResult CalculatorPresenter::runFullTest(const std::function<void(long)> &progress)
{
    CalculatorState &st = m_state;
    FullTestResult result;
    QElapsedTimer timer;
    timer.start();
    QList<int> periods;
    for (int p = 1; p <= 20; ++p)
        periods << p;
    for (int p = 25; p <= 50; p += 5)
        periods << p;
    m_inFullTest = true;
    m_numbersOnly = true;
    // a catalogue error escaping the run must not leave later calculations silent
    struct EndRun {
        CalculatorPresenter &c;
        ~EndRun()
        {
            c.m_inFullTest = false;
            c.m_numbersOnly = false;
        }
    } endRun{*this};
    // Every calculation is counted, and at most one error is charged to it. The place is named
    // from m_record, which the driver fills before it calculates.
    auto record = [&](int p, int t) {
        ++result.calculations;
        if (!m_fullTestError)
            return;
        ++result.errorCount;
        const QString cls = m_fullTestError->className();
        const QString msg = m_fullTestError->message();
        result.errors += QStringLiteral("\r\n") + m_record.province + QStringLiteral("--") + m_record.city +
                         QStringLiteral("\r\n") + QStringLiteral("重现期=%1 降雨历时=%2").arg(p).arg(t) +
                         QStringLiteral("\r\n") + QStringLiteral("类名称:") + cls + QStringLiteral(",信息:") + msg;
        m_fullTestError.reset();
    };
    for (int p : periods) {
        st.inputs[int(InputBox::ReturnPeriod)] = QString::number(p);
        const QStringList provinces = m_provinceIndex.names();
        for (int pi = 0; pi < provinces.size(); ++pi) {
            // The full list is restored so that index pi is provinces[pi], whatever typing had
            // narrowed the box to.
            st.province.items = provinces;
            selectProvince(pi);
            // Any error left by the selection itself is dropped, not charged to the first
            // duration.
            m_fullTestError.reset();
            for (int ci = 0; ci < st.city.items.size(); ++ci) {
                selectCity(ci);
                m_fullTestError.reset();
                // With the list disabled there is one pass with whatever the list holds; otherwise
                // each entry with a formula is run and placeholders are skipped.
                const int entries = st.formulas.enabled ? int(m_listFormulas.size()) : 1;
                for (int k = 0; k < entries; ++k) {
                    if (st.formulas.enabled) {
                        if (!m_listFormulas[k])
                            continue;
                        st.formulas.index = k;
                    }
                    // The batch lives for one formula's 120 durations and ends before the next
                    // entry.
                    const PipeCatalogue::LookupBatch batch(m_pipes);
                    for (int t = 1; t <= 120; ++t) {
                        st.inputs[int(InputBox::StormTime)] = QString::number(t);
                        // Each duration runs the formula change handler, then counts one
                        // calculation.
                        formulaChanged();
                        record(p, t);
                    }
                    const qint64 s = timer.elapsed() / 1000;
                    // The elapsed seconds are split into zero-padded fields: 3725 s shows
                    // 01:02:05. Hours are not capped, so 100 hours shows "100".
                    st.windowCaption = QStringLiteral("总用时：%1:%2:%3 个数:%4个")
                                           .arg(s / 3600, 2, 10, QLatin1Char('0'))
                                           .arg(s / 60 % 60, 2, 10, QLatin1Char('0'))
                                           .arg(s % 60, 2, 10, QLatin1Char('0'))
                                           .arg(result.calculations);
                    if (progress)
                        progress(result.calculations);
                    // Events are processed after each formula so the window keeps repainting
                    // during the long run.
                    m_view->processEvents();
                }
            }
        }
    }
    // the window shows the report of where the run ended, which the sweep did not write
    m_numbersOnly = false;
    formulaChanged();
    m_fullTestError.reset(); // counted above
    return result;
}
