// The one entry point of every calculation, and the full test run over the catalogue.
#include "app/CalcError.h"
#include "app/StormCalcCore.h"
#include "app/TextFormat.h"
#include "drainage/PipeCatalogue.h"
#include "drainage/RoofSizing.h"
#include "intensity/FormulaExpression.h"

#include <QElapsedTimer>
#include <cmath>

namespace {
// Drops the caption's last character and brackets the rest: "X：" becomes "[X]". An empty caption
// gives "[]".
QString NameFromCaption(const QString &caption)
{
    return QLatin1Char('[') + caption.left(caption.size() - 1) + QLatin1Char(']');
}
} // namespace

// zeroNotAllowed refuses exactly 0 only; negatives still pass. The return-period box is recognised
// by its display name: P must be above 0 with a finite log10, and for two cities P must also be at
// least 1.
bool TStormCalcCore::ReadInputValue(InputBox box, double &target, bool zeroNotAllowed, const QString &displayName)
{
    bool ok = ParseNumber(input(box), target);
    if (ok && zeroNotAllowed && target == 0)
        ok = false;
    if (ok && displayName == QStringLiteral("[重现期P]")) {
        ok = target > 0 && std::isfinite(std::log10(target));
        const QString city = City.selectedText();
        if (ok && (city == QStringLiteral("成都") || city == QStringLiteral("广汉")))
            ok = std::log10(target) >= 0; // (lg P)^(-0.017) needs lg P >= 0; P = 1 is accepted
    }
    // During the full test the error is recorded instead of shown.
    if (!ok) {
        const QString text = QStringLiteral("出错：") + displayName + QStringLiteral("数值有误，请检查！");
        if (!CollectInFullTest(QStringLiteral("EInputError"), text))
            m_view->showBalloon(box, text);
    }
    return ok;
}

void TStormCalcCore::MyCalcFuncMain()
{
    // Outputs are cleared before the suspension check, so a suspended calculation leaves them
    // empty.
    m_view->hideBalloon();
    MemoText.clear();
    Panel.plainText = false;
    Panel.caption.clear();
    IntensityComputed = false;
    if (CalcSuspended)
        return;
    try {
        if (!RunDriverSteps())
            return;
    } catch (const TCalcError &e) {
        // On an error, the report written up to that point is still shown.
        MemoText = ReportText;
        if (!CollectInFullTest(e.className(), e.message()))
            m_view->showMessage(QStringLiteral("出错：") + e.message(), QStringLiteral("错误"), MessageIcon::Error);
    }
}

bool TStormCalcCore::RunDriverSteps()
{
    TAllData &d = AllData;
    // These keep the value 1 in modes that never read their boxes.
    d.A_管道数量 = 1;
    d.A_流量校正系数 = 1;
    // The storm-time box is read twice: here into t1, and below into the duration when the mode is
    // not OutdoorDetailed.
    if (!ReadInputValue(InputBox::StormTime, d.A_地面集水时间t1, true, NameFromCaption(StormTimeCaption())))
        return false;
    if (Mode != CalcMode::OutdoorDetailed &&
        !ReadInputValue(InputBox::HengGuanPoDu, d.A_横管坡度, true, NameFromCaption(SlopeCaption())))
        return false;
    if (Mode != CalcMode::OutdoorDetailed) {
        if (!ReadInputValue(InputBox::RepeatYear, d.A_重现期, true, QStringLiteral("[重现期P]")) ||
            !ReadInputValue(InputBox::FlowArea, d.A_汇水面积, true, QStringLiteral("[汇水面积F]")) ||
            !ReadInputValue(InputBox::StormTime, d.A_降雨历时, true, NameFromCaption(StormTimeCaption())) ||
            !ReadInputValue(InputBox::RunoffCoefficient, d.A_综合径流系数, true, QStringLiteral("[综合径流系数ψ]")) ||
            !ReadInputValue(InputBox::PipeNum, d.A_管道数量, true, QStringLiteral("[管道数量]")))
            return false;
        if (Mode == CalcMode::RoofMulti &&
            !ReadInputValue(InputBox::XuanDiaoGuanPoDu, d.A_悬吊管坡度, true, QStringLiteral("[悬吊管坡度]")))
            return false;
        if ((Mode == CalcMode::RoofSingle || Mode == CalcMode::RoofMulti) &&
            !ReadInputValue(InputBox::FlowK, d.A_流量校正系数, true, QStringLiteral("[流量校正系数k]")))
            return false;
        d.A_管道材质 = SelectedMaterial();
        // Ditches are recognised by substring, and the word found names the boxes in the messages.
        if (d.A_管道材质.contains(QStringLiteral("明沟")) || d.A_管道材质.contains(QStringLiteral("暗沟"))) {
            const QString kind = d.A_管道材质.contains(QStringLiteral("明沟")) ? QStringLiteral("明沟") : QStringLiteral("暗沟");
            if (!ReadInputValue(InputBox::GouKuan, d.A_明沟宽_m, true, QLatin1Char('[') + kind + QStringLiteral("宽度]")) ||
                !ReadInputValue(InputBox::GouCuCaoXiShu, d.A_明沟粗糙系数, true,
                                QLatin1Char('[') + kind + QStringLiteral("粗糙系数]")) ||
                !ReadInputValue(InputBox::BianPoXiShu, d.A_明沟边坡系数, true, QStringLiteral("[边坡系数]")))
                return false;
            // The side slope must still pass its check before a rectangular ditch forces it to 0.
            if (d.A_管道材质.contains(QStringLiteral("矩形")))
                d.A_明沟边坡系数 = 0;
            d.A_明沟水深_m = 0;
        }
    }
    d.A_按内径计算 = chk_CalcByInner;
    d.Province = Province.selectedText();
    d.City = City.selectedText();
    // In OutdoorDetailed the return period is not read above, so this tests the value left in
    // AllData.
    if (d.Province == QStringLiteral("甘肃") && d.City == QStringLiteral("平凉") &&
        (d.A_重现期 == 1 || d.A_重现期 == 4)) {
        const QString text = QStringLiteral("出错：甘肃-平凉的重现期不能为1年或4年");
        if (!CollectInFullTest(QStringLiteral("EInputError"), text))
            m_view->showMessage(text, QStringLiteral("错误"), MessageIcon::Error);
        return false;
    }
    ReportText = QStringLiteral("计算过程：\r\n");
    bool hasRow = false;
    int autocityId = 0;
    // Without an autocity row, or with only the main formula asked for, the plain formula list is
    // used instead of the city's strategy.
    const int calcType = StrategyCalcType(hasRow, autocityId);
    if (hasRow && !chk_ShowMainFOnly) {
        switch (calcType) {
        case 1:
            RunInterpolationStrategy();
            break;
        case 2:
        case 4:
        case 6:
            RunConditionOnlyStrategy();
            break;
        case 3:
            RunTableStrategy();
            break;
        case 5:
            RunConditionStrategy();
            break;
        default:
            // The run still returns true, with only the report header written.
            break; // an unknown type computes nothing
        }
    } else {
        RunPlainFormula();
        // No formula selected means no result and no report.
        if (!CurrentFormula)
            return false;
    }
    // This mode returns without copying the report into MemoText.
    if (Mode == CalcMode::OutdoorDetailed)
        return true;
    MemoText = ReportText;
    if (menu_ScrollCalcBookToBotoom)
        m_view->scrollReportToEnd();
    return true;
}

int TStormCalcCore::StrategyCalcType(bool &hasRow, int &autocityId)
{
    const TQueryResult a = Database.query(
        QStringLiteral("SELECT * FROM autocity WHERE city = ? and province=? and (deleted IS NULL OR deleted='')"),
        {AllData.City, AllData.Province});
    hasRow = !a.isEmpty();
    if (!hasRow)
        return 0;
    // Only the first matching row is read.
    autocityId = int(a.value(0, QStringLiteral("autocityid")).toLongLong());
    return int(a.value(0, QStringLiteral("calc_type")).toLongLong());
}

void TStormCalcCore::RunPlainFormula()
{
    const int k = FormulaList.itemIndex;
    // An index outside the list gives no formula.
    CurrentFormula = k >= 0 && k < FormulaListObjects.size() ? FormulaListObjects[k] : nullptr;
    if (!CurrentFormula)
        return;
    EvaluateParameterExpressions(CurrentFormula, ScratchFormula, AllData, ReportText);
    EvaluateCurrent();
}

void TStormCalcCore::EvaluateCurrent()
{
    FormulaCaptions captions;
    BuildFormulaExpression(*CurrentFormula, captions);
    Panel.left = captions.left;
    Panel.top = captions.top;
    Panel.bottom1 = captions.bottom1;
    Panel.bottom2 = captions.bottom2;
    Panel.right = captions.right;
    // Roof and estimate sizing run only when EvaluateIntensity says so; report widths are measured
    // by the view.
    const bool sizing = EvaluateIntensity(*CurrentFormula, AllData, Mode == CalcMode::OutdoorDetailed, ReportText);
    IntensityComputed = FormulaUnitField(CurrentFormula->Formula_Type) != 0;
    if (sizing)
        CalcRoofAndEstimate(AllData, Mode, *Pipes, ReportText,
                            [this](const QString &t) { return m_view->reportTextWidth(t); });
}

void TStormCalcCore::ComboBoxRepeatYearChange()
{
    // Copies the chosen period into its box, then recalculates.
    input(InputBox::RepeatYear) = RepeatYearList.selectedText();
    MyCalcFuncMain();
}

bool TStormCalcCore::CollectInFullTest(const QString &className, const QString &message)
{
    // Outside the full test the caller shows the error itself. Inside it, only the latest error is
    // kept, until record reads it.
    if (!InFullTest)
        return false;
    FullTestError = TCalcError(message, className);
    return true;
}

TStormCalcCore::FullTestResult TStormCalcCore::Button1Click(const std::function<void(long)> &progress)
{
    FullTestResult result;
    QElapsedTimer timer;
    timer.start();
    QList<int> periods;
    // Periods 1 to 20 and 25 to 50 in steps of 5 make 26 periods. Each is run for every province,
    // city and formula entry, with durations 1 to 120.
    for (int p = 1; p <= 20; ++p)
        periods << p;
    for (int p = 25; p <= 50; p += 5)
        periods << p;
    InFullTest = true;
    // a catalogue error escaping the run must not leave later calculations silent
    struct EndRun {
        bool &flag;
        ~EndRun() { flag = false; }
    } endRun{InFullTest};
    // Counts each calculation, and turns a pending error into a report entry naming the place, P
    // and t, then clears it.
    auto record = [&](int p, int t) {
        ++result.calculations;
        if (!FullTestError)
            return;
        ++result.errorCount;
        const QString cls = FullTestError->className();
        const QString msg = FullTestError->message();
        result.errors += QStringLiteral("\r\n") + AllData.Province + QStringLiteral("--") + AllData.City +
                         QStringLiteral("\r\n") + QStringLiteral("重现期=%1 降雨历时=%2").arg(p).arg(t) +
                         QStringLiteral("\r\n") + QStringLiteral("类名称:") + cls + QStringLiteral(",信息:") + msg;
        FullTestError.reset();
    };
    for (int p : periods) {
        input(InputBox::RepeatYear) = QString::number(p);
        const QStringList provinces = IndexNamesOf(ProvinceIndex);
        for (int pi = 0; pi < provinces.size(); ++pi) {
            Province.items = provinces;
            Province.itemIndex = pi;
            cbb_ProvinceChange();
            // Errors raised while switching province or city are discarded, so they are not
            // charged to the first calculation.
            FullTestError.reset();
            for (int ci = 0; ci < City.items.size(); ++ci) {
                City.itemIndex = ci;
                cbb_CityChange();
                FullTestError.reset();
                // With the formula list disabled, one pass runs with the current formula.
                const int entries = FormulaList.enabled ? int(FormulaListObjects.size()) : 1;
                for (int k = 0; k < entries; ++k) {
                    if (FormulaList.enabled) {
                        if (!FormulaListObjects[k])
                            continue;
                        FormulaList.itemIndex = k;
                    }
                    for (int t = 1; t <= 120; ++t) {
                        input(InputBox::StormTime) = QString::number(t);
                        ComboBoxFormulaInCityChange();
                        record(p, t);
                    }
                    // For example, s = 3725 shows as 01:02:05.
                    const qint64 s = timer.elapsed() / 1000;
                    WindowCaption = QStringLiteral("总用时：%1:%2:%3 个数:%4个")
                                        .arg(s / 3600, 2, 10, QLatin1Char('0'))
                                        .arg(s / 60 % 60, 2, 10, QLatin1Char('0'))
                                        .arg(s % 60, 2, 10, QLatin1Char('0'))
                                        .arg(result.calculations);
                    if (progress)
                        progress(result.calculations);
                    // Lets the window process its events between formula entries.
                    m_view->processEvents();
                }
            }
        }
    }
    return result;
}
