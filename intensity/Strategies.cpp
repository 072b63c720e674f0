// How cities with several formulas or with tables of intensities get their intensity.
#include "app/CalcError.h"
#include "app/StormCalcCore.h"
#include "app/TextFormat.h"
#include "drainage/PipeCatalogue.h"
#include "drainage/RoofSizing.h"
#include "intensity/FormulaExpression.h"

namespace {

const QString kNoFittingFormula = QStringLiteral("[按P-t自动选择]，没有找到合适的公式");

// One condition item such as P≥2 or T≤120 against P and t.
int ItemsHolding(const QString &item, double p, double t)
{
    const QString u = item.toUpper();
    const double number = StrToFloat(u.mid(2));
    int count = 0;
    const struct { QChar symbol; double value; } vars[] = {{QLatin1Char('P'), p}, {QLatin1Char('T'), t}};
    for (const auto &v : vars) {
        const QString ops[] = {QStringLiteral("="), QStringLiteral(">"), QStringLiteral("≥"), QStringLiteral("<"),
                               QStringLiteral("≤")};
        for (int k = 0; k < 5; ++k) {
            if (!u.contains(v.symbol + ops[k]))
                continue;
            const double x = v.value;
            const bool holds = k == 0 ? x == number : k == 1 ? x > number : k == 2 ? x >= number
                             : k == 3 ? x < number : x <= number;
            count += holds ? 1 : 0;
            break;
        }
    }
    return count;
}

QString InterpolateParameter(double p1, double p2, double p, double lower, double upper)
{
    if (p2 == p1)
        throw TCalcError(QStringLiteral("Floating point division by zero"), QStringLiteral("EZeroDivide"));
    return FormatMaxDecimals(lower + (upper - lower) / (p2 - p1) * (p - p1), 5);
}

} // namespace

void TStormCalcCore::SelectFormulaByConditions()
{
    CurrentFormula = nullptr;
    for (size_t i = 0; i < CityFormulas.size(); ++i) {
        TFormulaObject *f = CityFormulas[i].formula.get();
        const QStringList items = f->A_condition.isEmpty() ? QStringList() : f->A_condition.split(QLatin1Char('|'));
        int holding = 0;
        for (const QString &item : items)
            holding += ItemsHolding(item, AllData.A_重现期, AllData.A_降雨历时);
        if (holding == items.size()) {
            FormulaList.itemIndex = int(i);
            CurrentFormula = f;
            EvaluateParameterExpressions(CurrentFormula, ScratchFormula, AllData, ReportText);
            return;
        }
    }
}

void TStormCalcCore::ReportNoFormula()
{
    ReportText += kNoFittingFormula + QStringLiteral("\r\n");
}

void TStormCalcCore::RunConditionStrategy()
{
    SelectFormulaByConditions();
    if (CurrentFormula)
        EvaluateCurrent();
    else
        ReportNoFormula();
}

void TStormCalcCore::RunConditionOnlyStrategy()
{
    SelectFormulaByConditions();
    if (CurrentFormula) {
        EvaluateCurrent();
        return;
    }
    RenamePlaceholder(QStringLiteral("没有对应的公式"));
    ShowPlainPanel(QStringLiteral("没有对应的公式"));
    ReportText.clear();
}

void TStormCalcCore::RunInterpolationStrategy()
{
    SelectFormulaByConditions();
    if (!CurrentFormula) {
        const double p = AllData.A_重现期;
        ReportText += QStringLiteral("公式重现期没有符合要求的，用插值法确定公式\r\n");
        RenamePlaceholder(QStringLiteral("插值法公式 P=%1").arg(FormatG(p)));
        const int count = int(CityFormulas.size());
        // interpolation needs two formulas; with fewer there is nothing to interpolate between
        if (count < 2) {
            ReportNoFormula();
            return;
        }
        auto pk = [this](int k) { return StrToFloat(CityFormulas[k].formula->A_condition.mid(2)); };
        bool done = false;
        for (int i = 0; i + 1 < count && !done; ++i)
            if (pk(i) < p && p < pk(i + 1)) {
                InterpolateFormula(*CityFormulas[i].formula, *CityFormulas[i + 1].formula);
                done = true;
            }
        if (!done && p < pk(0)) {
            InterpolateFormula(*CityFormulas[0].formula, *CityFormulas[1].formula);
            done = true;
        }
        if (!done && p > pk(count - 1)) {
            InterpolateFormula(*CityFormulas[count - 2].formula, *CityFormulas[count - 1].formula);
            done = true;
        }
        if (!done) {
            // conditions not in ascending order of P leave no bracketing pair
            ReportNoFormula();
            return;
        }
    }
    EvaluateCurrent();
}

void TStormCalcCore::InterpolateFormula(const TFormulaObject &lower, const TFormulaObject &upper)
{
    const double p = AllData.A_重现期;
    TFormulaObject &s = ScratchFormula;
    s.id.clear();
    s.Formula_Type = lower.Formula_Type;
    s.a1 = lower.a1;
    s.c = lower.c;
    s.b = lower.b;
    s.n = lower.n;
    s.A_source = lower.A_source;
    s.A_Area = lower.A_Area;
    s.A_title = QStringLiteral("P=%1").arg(FormatG(p));
    s.A_condition = s.A_title;
    CurrentFormula = &s;
    const double p1 = StrToFloat(lower.A_condition.mid(2));
    const double p2 = StrToFloat(upper.A_condition.mid(2));
    s.a1 = InterpolateParameter(p1, p2, p, StrToFloat(lower.a1), StrToFloat(upper.a1));
    s.b = InterpolateParameter(p1, p2, p, StrToFloat(lower.b), StrToFloat(upper.b));
    s.n = InterpolateParameter(p1, p2, p, StrToFloat(lower.n), StrToFloat(upper.n));
    // a style-2 formula needs A1C too; a stale value from an earlier formula would be wrong
    double l = 0, u = 0;
    if (ParseNumber(lower.a1c, l) && ParseNumber(upper.a1c, u))
        s.a1c = InterpolateParameter(p1, p2, p, l, u);
    else
        s.a1c = lower.a1c;
}

void TStormCalcCore::RunTableStrategy()
{
    const double p = AllData.A_重现期, t = AllData.A_降雨历时;
    bool hasRow = false;
    int autocityId = 0;
    StrategyCalcType(hasRow, autocityId);
    TQueryResult row;
    if (hasRow)
        row = Database.query(
            QStringLiteral("SELECT * FROM substorm WHERE autocityid=? and repeatyear=? and stormtime=?"),
            {autocityId, int(p), int(t)});
    const QString lookup = QStringLiteral("依据重现期P=%1年，降雨历时t=%2分钟进行数据库查询……\r\n").arg(FormatG(p), FormatG(t));
    if (!row.isEmpty()) {
        const int unit = FormulaUnitField(int32_t(row.value(0, QStringLiteral("type")).toLongLong()));
        const double storm = row.value(0, QStringLiteral("storm")).toDouble();
        const double q = unit == 2 ? storm / 0.006 : unit == 3 ? storm / 0.006 / 60 : storm;
        AllData.A_暴雨强度_LSha = q;
        AllData.A_暴雨强度_MmMin = 0;
        AllData.A_暴雨强度_MmH = 0;
        ConvertIntensityUnits(AllData.A_暴雨强度_LSha, AllData.A_暴雨强度_MmMin, AllData.A_暴雨强度_MmH);
        IntensityComputed = true;
        ReportText += lookup;
        ReportText += QStringLiteral("在数据库中查询到%1-%2暴雨强度：%3 (L/s.ha)\r\n")
                          .arg(AllData.Province, AllData.City, FormatG(q));
        CurrentFormula = FormulaListObjects.isEmpty() ? nullptr : FormulaListObjects.first();
        // a city with a table but no formula has no source to name
        if (CurrentFormula) {
            if (!CurrentFormula->A_source.trimmed().isEmpty())
                ReportText += QStringLiteral("数据出处：") + CurrentFormula->A_source + QStringLiteral("\r\n");
            if (!CurrentFormula->A_Area.trimmed().isEmpty())
                ReportText += QStringLiteral("适用地区：") + CurrentFormula->A_Area + QStringLiteral("\r\n");
        }
        WriteTableReport(q);
        RenamePlaceholder(QStringLiteral("直接查表"));
        ShowPlainPanel(QStringLiteral("q = %1 (L/s.ha)").arg(FormatG(q)));
        return;
    }
    ReportText += lookup;
    ReportText += QStringLiteral("没有在数据库中查询到%1-%2对应暴雨强度,按公式计算\r\n").arg(AllData.Province, AllData.City);
    SelectFormulaByConditions();
    if (!CurrentFormula) {
        ReportNoFormula();
        return;
    }
    EvaluateCurrent();
}

void TStormCalcCore::WriteTableReport(double q)
{
    const TAllData &d = AllData;
    auto pad = [this](const QString &s) {
        return PadToWidth(s, 220, [this](const QString &t) { return m_view->reportTextWidth(t); });
    };
    QString &r = ReportText;
    r += QStringLiteral("其中：\r\n");
    r += pad(QStringLiteral("      重现期         P = %1年").arg(FormatG(d.A_重现期))) +
         QStringLiteral("  降雨历时 t = %1分钟").arg(FormatG(d.A_降雨历时)) + QStringLiteral("\r\n");
    r += pad(QStringLiteral("      流量校正系数k = %1").arg(FormatG(d.A_流量校正系数))) +
         QStringLiteral("汇水面积 F = %1m2 ").arg(FormatG(d.A_汇水面积)) + QStringLiteral("\r\n");
    r += QStringLiteral("      综合径流系数ψ = %1 \r\n").arg(FormatG(d.A_综合径流系数));
    r += QStringLiteral("计算 ： \r\n");
    const double q3 = RoundDigits(3, q);
    r += QStringLiteral("      暴雨强度q = %1(L/S.ha)\r\n").arg(FormatG(q3));
    const double flow = RoundDigits(2, d.A_流量校正系数 * d.A_综合径流系数 * q3 * d.A_汇水面积 / 10000);
    r += QStringLiteral("      雨水流量Q = K*ψ*q*F/10000\r\n");
    r += QStringLiteral("      =%1*%2*%3*%4/10000\r\n")
             .arg(FormatG(d.A_流量校正系数), FormatG(d.A_综合径流系数), FormatG(q3), FormatG(d.A_汇水面积));
    r += QStringLiteral("      =%1(L/s)\r\n").arg(FormatG(flow));
}

void TStormCalcCore::ShowPlainPanel(const QString &text)
{
    Panel.plainText = true;
    Panel.caption = text;
}

void TStormCalcCore::RenamePlaceholder(const QString &text)
{
    const int last = int(FormulaList.items.size()) - 1;
    if (last < 0 || FormulaListObjects.value(last) != nullptr)
        return;
    FormulaList.items[last] = text;
    FormulaList.itemIndex = last;
}
