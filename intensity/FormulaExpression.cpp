#include "intensity/FormulaExpression.h"

#include "app/TextFormat.h"
#include "intensity/UnitFormula.h"

namespace {

const QString CRLF = QStringLiteral("\r\n");

bool IsDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Replaces every occurrence of pattern (letter case ignored) by replacement. A numeral
// directly in front ("0.811lgP" in a free fraction) would otherwise stand beside the logarithm
// without an operator, or merge with the "10" of "10g(": it gets the product sign.
QString ReplaceLogTerm(const QString &text, const QString &pattern, const QString &replacement)
{
    QString out;
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = text.indexOf(pattern, from, Qt::CaseInsensitive);
        if (at < 0)
            break;
        out += QStringView(text).mid(from, at - from);
        if (at > 0 && (IsDigit(text[at - 1]) || text[at - 1] == QLatin1Char('.')))
            out += QLatin1Char('*');
        out += replacement;
        from = at + pattern.size();
    }
    out += QStringView(text).mid(from);
    return out;
}

// Display notation to evaluator notation: implicit products, P as a factor, lg/ln as the g operator.
QString RewriteForEvaluation(QString text)
{
    for (qsizetype i = 1; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('(') && IsDigit(text[i - 1])) {
            text.insert(i, QLatin1Char('*'));
            ++i;
        }
    }
    text.replace(QLatin1Char('P'), QStringLiteral("*p"), Qt::CaseInsensitive);
    text = ReplaceLogTerm(text, QStringLiteral("lg*P"), QStringLiteral("(10gP)"));
    text = ReplaceLogTerm(text, QStringLiteral("lg(*P"), QStringLiteral("10g(P"));
    text = ReplaceLogTerm(text, QStringLiteral("ln*P"), QStringLiteral("(egP)"));
    text = ReplaceLogTerm(text, QStringLiteral("ln(*P"), QStringLiteral("eg(P"));
    return text;
}

} // namespace

void BuildFormulaExpression(TFormulaObject &f, FormulaCaptions &captions)
{
    using namespace FormulaBits;
    const int32_t type = f.Formula_Type;
    QString left;
    if (type & SymbolI)
        left = QStringLiteral("i=");
    else if (type & SymbolQ)
        left = QStringLiteral("q=");
    QString L;
    if (type & Lg)
        L = QStringLiteral("lg");
    else if (type & Ln)
        L = QStringLiteral("ln");

    QString display = left;
    QString evaluation;
    QString top, bottom1, bottom2;

    if (f.a1.trimmed() == QLatin1String("@")) {
        top = f.c;
        bottom1 = f.a1c;
        if (f.a1c.trimmed() == QLatin1String("1")) {
            display += f.c;
            evaluation = QLatin1Char('(') + f.c + QLatin1Char(')');
        } else {
            display += QStringLiteral("%1/%2").arg(f.c, f.a1c);
            evaluation = QStringLiteral("(%1)/(%2)").arg(f.c, f.a1c);
        }
    } else if (type & Style2) {
        bottom1 = QStringLiteral("(t+%1)").arg(f.b);
        bottom2 = f.n;
        if (f.a1c.trimmed() == QLatin1String("0")) {
            top = f.a1;
            display += QStringLiteral("(%1)/(t+%2)^%3").arg(f.a1, f.b, f.n);
            evaluation = QStringLiteral("(%1)/(t+%2)^(%3)").arg(f.a1, f.b, f.n);
        } else {
            top = QStringLiteral("%1+%2%3P").arg(f.a1, f.a1c, L);
            display += QStringLiteral("(%1+%2%3P)/(t+%4)^%5").arg(f.a1, f.a1c, L, f.b, f.n);
            evaluation = QStringLiteral("(%1+%2*%3P)/(t+%4)^(%5)").arg(f.a1, f.a1c, L, f.b, f.n);
        }
    } else if (type & Style1) {
        const bool hasSign = f.b.startsWith(QLatin1Char('+')) || f.b.startsWith(QLatin1Char('-'));
        const QString sb = (hasSign ? QString() : QStringLiteral("+")) + f.b;
        bottom1 = QStringLiteral("(t%1)").arg(sb);
        bottom2 = f.n;
        if (f.c.trimmed() == QLatin1String("0")) {
            top = f.a1;
            display += QStringLiteral("%1/(t%2)^%3").arg(f.a1, sb, f.n);
            evaluation = QStringLiteral("%1/(t%2)^(%3)").arg(f.a1, sb, f.n);
        } else {
            top = QStringLiteral("%1(1+%2%3P)").arg(f.a1, f.c, L);
            display += QStringLiteral("%1(1+%2%3P)/(t%4)^%5").arg(f.a1, f.c, L, sb, f.n);
            evaluation = QStringLiteral("%1*(1+%2*%3P)/(t%4)^(%5)").arg(f.a1, f.c, L, sb, f.n);
        }
    }

    QString unit;
    switch (FormulaUnitField(type)) {
    case 1: unit = QStringLiteral("(L/s.ha)"); break;
    case 2: unit = QStringLiteral("(mm/min)"); break;
    case 3: unit = QStringLiteral("(mm/h)"); break;
    default: break;
    }
    display += QLatin1Char(' ') + unit;

    captions = FormulaCaptions{left, top, bottom1, bottom2, unit};
    f.A_显示公式 = display;
    f.A_计算公式 = RewriteForEvaluation(evaluation);
}

bool EvaluateIntensity(TFormulaObject &current, TAllData &d, bool detailedMode, QString &report)
{
    QString text = current.A_计算公式;
    text.replace(QLatin1Char('T'), GeneralNumberText(d.A_降雨历时), Qt::CaseInsensitive);
    text.replace(QLatin1Char('P'), GeneralNumberText(d.A_重现期), Qt::CaseInsensitive);
    current.A_计算公式 = text;

    const double value = TFormula().Calc(text);

    switch (FormulaUnitField(current.Formula_Type)) {
    case 1:
        d.A_暴雨强度_LSha = value;
        d.A_暴雨强度_MmMin = 0;
        d.A_暴雨强度_MmH = 0;
        break;
    case 2:
        d.A_暴雨强度_LSha = 0;
        d.A_暴雨强度_MmMin = value;
        d.A_暴雨强度_MmH = 0;
        break;
    case 3:
        d.A_暴雨强度_LSha = 0;
        d.A_暴雨强度_MmMin = 0;
        d.A_暴雨强度_MmH = value;
        break;
    default: // a formula without a unit leaves the last intensity in place
        break;
    }
    ConvertIntensityUnits(d.A_暴雨强度_LSha, d.A_暴雨强度_MmMin, d.A_暴雨强度_MmH);

    d.A_单位雨水流量_ls = d.A_流量校正系数 * d.A_综合径流系数 * d.A_暴雨强度_LSha;
    d.A_总雨水流量_ls = d.A_单位雨水流量_ls * d.A_汇水面积 / 10000;
    d.A_总雨水流量_m3s = 0;
    d.A_总雨水流量_m3h = 0;
    ConvertFlowUnits(d.A_总雨水流量_ls, d.A_总雨水流量_m3s, d.A_总雨水流量_m3h);

    if (detailedMode)
        return false; // the segment calculation takes the intensity from d itself

    d.A_雨水流量_ls = d.A_总雨水流量_ls / d.A_管道数量;
    d.A_雨水流量_m3s = 0;
    d.A_雨水流量_m3h = 0;
    ConvertFlowUnits(d.A_雨水流量_ls, d.A_雨水流量_m3s, d.A_雨水流量_m3h);

    report += QStringLiteral("暴雨强度公式：") + CRLF;
    report += QStringLiteral("      ") + current.A_显示公式 + CRLF;
    if (!current.A_source.trimmed().isEmpty())
        report += QStringLiteral("      公式出处：") + current.A_source + CRLF;
    if (!current.A_Area.trimmed().isEmpty())
        report += QStringLiteral("      适用地区：") + current.A_Area + CRLF;
    // The condition is machine-readable (P≥1|P<10); the title says the same for people.
    if (!current.A_condition.trimmed().isEmpty())
        report += QStringLiteral("      适用条件：") + current.A_title + CRLF;
    return true;
}

void EvaluateParameterExpressions(TFormulaObject *&current, TFormulaObject &scratch, const TAllData &d,
                                  QString &report)
{
    if (!current)
        return;
    const QChar open = QLatin1Char('(');
    if (!current->a1.contains(open) || !current->b.contains(open) || !current->n.contains(open)
        || current->a1 == QLatin1String("@"))
        return;

    if (current != &scratch) {
        // The catalogue's own object keeps its expressions for the next calculation.
        scratch.Formula_Type = current->Formula_Type;
        scratch.a1 = current->a1;
        scratch.c = current->c;
        scratch.a1c = current->a1c;
        scratch.b = current->b;
        scratch.n = current->n;
        scratch.A_title = current->A_title;
        scratch.A_source = current->A_source;
        scratch.A_Area = current->A_Area;
        scratch.A_condition = current->A_condition;
        current = &scratch;
    }

    report += QStringLiteral("区间变量计算：") + CRLF;
    const struct {
        QString TFormulaObject::*field;
        const char *label;
    } parameters[] = {
        {&TFormulaObject::a1, "      167A = "},
        {&TFormulaObject::c, "      c = "},
        {&TFormulaObject::a1c, "      Ac = "},
        {&TFormulaObject::b, "      b = "},
        {&TFormulaObject::n, "      n = "},
    };
    for (const auto &p : parameters) {
        QString &text = scratch.*(p.field);
        const QString trimmed = text.trimmed();
        if (trimmed.isEmpty() || (p.field == &TFormulaObject::c && trimmed == QLatin1String("0")))
            continue;
        report += QString::fromUtf8(p.label) + text + QStringLiteral(" = ");
        text = EvaluateParameter(text, d, report);
    }
}

QString EvaluateParameter(const QString &expr, const TAllData &d, QString &report)
{
    QString text = expr.toUpper();
    text.replace(QStringLiteral("LN"), QStringLiteral("*eg"), Qt::CaseInsensitive);
    text.replace(QStringLiteral("LG"), QStringLiteral("*10g"), Qt::CaseInsensitive);
    text.replace(QLatin1Char('P'), GeneralNumberText(d.A_重现期));
    text.replace(QLatin1Char('T'), GeneralNumberText(d.A_降雨历时));
    const QString value = FormatMaxDecimals(TFormula().Calc(text), 5);
    report += value + CRLF;
    return value;
}

void ConvertIntensityUnits(double &lsha, double &mmMin, double &mmH)
{
    if (lsha != 0) {
        mmMin = lsha / 10000 * 60;
        mmH = mmMin * 60;
    } else if (mmMin != 0) {
        lsha = mmMin / 60 * 10000;
        mmH = mmMin * 60;
    } else if (mmH != 0) {
        lsha = mmH / 60 / 60 * 10000;
        mmMin = mmH / 60;
    }
}

void ConvertFlowUnits(double &ls, double &m3s, double &m3h)
{
    if (ls != 0) {
        m3h = ls * 3600 / 1000;
        m3s = ls / 1000;
    } else if (m3h != 0) {
        ls = m3h * 1000 / 3600;
        m3s = m3h / 3600;
    } else if (m3s != 0) {
        ls = m3s * 1000;
        m3h = m3s * 3600;
    }
}
