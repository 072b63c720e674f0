/*
 * Turns a catalogue formula's parameters into a display caption and an evaluator text, evaluates
 * that text at a return period P and duration t, and writes the formula's lines of a report.
 * buildFormulaExpression fills displayText and evaluationText. evaluateFormula substitutes P and t
 * into the text on each call, while PreparedFormula builds once and compiles with the variables T
 * and P. Both paths route errors through withFormulaContext so that a math fault names P and t.
 * Parameters given as expressions are first reduced to numbers in a scratch record, with each
 * value logged to the report.
 */
#include "intensity/FormulaExpression.h"

#include "common/CalcError.h"
#include "common/NumberText.h"
#include "intensity/ExpressionEvaluator.h"

namespace {

const QString CRLF = QStringLiteral("\r\n");

bool isDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// Replaces every occurrence of pattern (letter case ignored) by replacement. A numeral
// directly in front ("0.811lgP" in a free fraction) would otherwise stand beside the logarithm
// without an operator, or merge with the "10" of "10g(": it gets the product sign.
QString replaceLogTerm(const QString &text, const QString &pattern, const QString &replacement)
{
    QString out;
    qsizetype from = 0;
    for (;;) {
        // Scanning resumes after each match, so a replacement that contains the pattern is not
        // scanned again.
        const qsizetype at = text.indexOf(pattern, from, Qt::CaseInsensitive);
        if (at < 0)
            break;
        out += QStringView(text).mid(from, at - from);
        // With P already rewritten, 0.811lgP arrives as 0.811lg*p and leaves as 0.811*(10gP).
        if (at > 0 && (isDigit(text[at - 1]) || text[at - 1] == QLatin1Char('.')))
            out += QLatin1Char('*');
        out += replacement;
        from = at + pattern.size();
    }
    out += QStringView(text).mid(from);
    return out;
}

// A negative parameter lands right after an operator ("1+-0.5*lgP"), which the evaluator reads as
// an operator without its operand. b is left out: its sign is the denominator's own operator.
QString negativeParameterNote(const FormulaRecord &f)
{
    // Only the first negative parameter, in the order A1, C, A1C, n, is named.
    const struct {
        QString FormulaRecord::*field;
        const char *name;
    } parameters[] = {
        {&FormulaRecord::a1, "A1"}, {&FormulaRecord::c, "C"}, {&FormulaRecord::a1c, "A1C"}, {&FormulaRecord::n, "n"}};
    for (const auto &p : parameters) {
        const QString value = (f.*p.field).trimmed();
        if (value.startsWith(QLatin1Char('-')))
            return QStringLiteral("（参数%1为负数%2，代入公式后与前面的运算符相连）").arg(QLatin1String(p.name), value);
    }
    return {};
}

// Display notation to evaluator notation: implicit products, P as a factor, lg/ln as the g operator.
QString rewriteForEvaluation(QString text)
{
    // Starting at 1, a digit directly before '(' gets a '*', so 2(t becomes 2*(t.
    for (qsizetype i = 1; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('(') && isDigit(text[i - 1])) {
            text.insert(i, QLatin1Char('*'));
            ++i;
        }
    }
    // Every P becomes *p, so a numeral or lg before P multiplies. The log patterns below then
    // match these lg*p and lg(*p forms, case ignored, and put back a P for evaluateFormula to
    // substitute.
    text.replace(QLatin1Char('P'), QStringLiteral("*p"), Qt::CaseInsensitive);
    text = replaceLogTerm(text, QStringLiteral("lg*P"), QStringLiteral("(10gP)"));
    text = replaceLogTerm(text, QStringLiteral("lg(*P"), QStringLiteral("10g(P"));
    text = replaceLogTerm(text, QStringLiteral("ln*P"), QStringLiteral("(egP)"));
    text = replaceLogTerm(text, QStringLiteral("ln(*P"), QStringLiteral("eg(P"));
    return text;
}

// The unit as the formula panel and the formula's display text show it.
QString unitCaption(int32_t type)
{
    // Only unit codes 1 to 3 have a caption; any other gives an empty one.
    switch (formulaUnitField(type)) {
    case 1:
        return QStringLiteral("(L/s.ha)");
    case 2:
        return QStringLiteral("(mm/min)");
    case 3:
        return QStringLiteral("(mm/h)");
    default:
        return {};
    }
}

} // namespace

FormulaCaptions buildFormulaExpression(FormulaRecord &f)
{
    using namespace FormulaBits;
    const int32_t type = f.type;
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

    // An A1 of @ marks a free fraction c/A1c; a denominator of 1 shows the numerator alone.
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
        // An A1c of 0 drops the P term, leaving A1/(t+b)^n.
        if (f.a1c.trimmed() == QLatin1String("0")) {
            top = f.a1;
            display += QStringLiteral("(%1)/(t+%2)^%3").arg(f.a1, f.b, f.n);
            // n is bracketed in the evaluation text so that a compound or signed exponent is
            // raised as a whole.
            evaluation = QStringLiteral("(%1)/(t+%2)^(%3)").arg(f.a1, f.b, f.n);
        } else {
            top = QStringLiteral("%1+%2%3P").arg(f.a1, f.a1c, L);
            display += QStringLiteral("(%1+%2%3P)/(t+%4)^%5").arg(f.a1, f.a1c, L, f.b, f.n);
            evaluation = QStringLiteral("(%1+%2*%3P)/(t+%4)^(%5)").arg(f.a1, f.a1c, L, f.b, f.n);
        }
    } else if (type & Style1) {
        // b keeps its own sign when it has one: b = -3 gives (t-3) and b = 5 gives (t+5).
        const bool hasSign = f.b.startsWith(QLatin1Char('+')) || f.b.startsWith(QLatin1Char('-'));
        const QString sb = (hasSign ? QString() : QStringLiteral("+")) + f.b;
        bottom1 = QStringLiteral("(t%1)").arg(sb);
        bottom2 = f.n;
        // A c of 0 drops the (1+c·lgP) factor.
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

    const QString unit = unitCaption(type);
    display += QLatin1Char(' ') + unit;

    f.displayText = display;
    // Only the evaluation text is rewritten; the display keeps the formula's own notation.
    f.evaluationText = rewriteForEvaluation(evaluation);
    return FormulaCaptions{left, top, bottom1, bottom2, unit};
}

namespace {

// A math fault of the formula says where it happened: the designer sees which P and t break it.
[[noreturn]] void rethrowAtStormPoint(const CalcError &e, double returnPeriod, double duration)
{
    // Math faults keep their kind but gain P and t in the message; any other error passes through
    // unchanged.
    switch (e.kind()) {
    case ErrorKind::InvalidOperation:
    case ErrorKind::Overflow:
    case ErrorKind::ZeroDivide:
        throw CalcError(QStringLiteral("公式在重现期P=%1年、降雨历时t=%2min时无法计算：%3")
                            .arg(formatG(returnPeriod), formatG(duration), e.message()),
                        e.kind());
    default:
        throw e;
    }
}

// The user typed numbers, not operators, so "an operator lacks an operand" needs the formula, P
// and t, and the parameter that caused it.
template <typename Evaluate>
double withFormulaContext(const FormulaRecord &current, double returnPeriod, double duration, Evaluate evaluate)
{
    try {
        return evaluate();
    } catch (const CalcError &e) {
        // Every kind but StackUnderflow goes through rethrowAtStormPoint, which always throws.
        if (e.kind() != ErrorKind::StackUnderflow)
            rethrowAtStormPoint(e, returnPeriod, duration);
        throw CalcError(QStringLiteral("公式%1在P=%2、t=%3时无法计算：%4%5")
                            .arg(current.displayText, decimalText(returnPeriod), decimalText(duration), e.message(),
                                 negativeParameterNote(current)),
                        e.kind());
    }
}

} // namespace

double evaluateFormula(FormulaRecord &current, double returnPeriod, double duration)
{
    QString text = current.evaluationText;
    // T goes in before P, case ignored, so the t of (t+b) is replaced too. The record's
    // evaluationText keeps the substituted text, so a later call on the same record finds no
    // letters left to replace.
    text.replace(QLatin1Char('T'), decimalText(duration), Qt::CaseInsensitive);
    text.replace(QLatin1Char('P'), decimalText(returnPeriod), Qt::CaseInsensitive);
    current.evaluationText = text;
    return withFormulaContext(current, returnPeriod, duration,
                              [&text] { return ExpressionEvaluator().evaluate(text); });
}

PreparedFormula::PreparedFormula(const FormulaRecord &formula)
{
    // Only the six fields that shape the text are copied, the same six that builtFrom compares.
    m_built.type = formula.type;
    m_built.a1 = formula.a1;
    m_built.c = formula.c;
    m_built.a1c = formula.a1c;
    m_built.b = formula.b;
    m_built.n = formula.n;
    m_captions = buildFormulaExpression(m_built);
    // t first, then P, as evaluateFormula puts them in
    m_expression = ExpressionEvaluator().compile(m_built.evaluationText, QStringLiteral("TP"));
}

bool PreparedFormula::builtFrom(const FormulaRecord &formula) const
{
    // A caller may reuse this object while the record's type and five parameters equal these.
    return formula.type == m_built.type && formula.a1 == m_built.a1 && formula.c == m_built.c &&
           formula.a1c == m_built.a1c && formula.b == m_built.b && formula.n == m_built.n;
}

FormulaCaptions PreparedFormula::build(FormulaRecord &formula) const
{
    // Copies the texts built once in the constructor instead of rebuilding them.
    formula.displayText = m_built.displayText;
    formula.evaluationText = m_built.evaluationText;
    return m_captions;
}

double PreparedFormula::evaluate(double returnPeriod, double duration) const
{
    // The order matches the TP given to compile: the duration numeral first, then the return
    // period.
    const QString numerals[] = {decimalText(duration), decimalText(returnPeriod)};
    return withFormulaContext(m_built, returnPeriod, duration, [&] { return m_expression.evaluate(numerals); });
}

void setIntensityFromValue(Intensity &q, int32_t formulaType, double value)
{
    // The value goes into the slot of the formula's unit with the other two zeroed; an unknown
    // unit leaves q as it was before fillIntensityUnits.
    switch (formulaUnitField(formulaType)) {
    case 1:
        q = Intensity{value, 0, 0};
        break;
    case 2:
        q = Intensity{0, value, 0};
        break;
    case 3:
        q = Intensity{0, 0, value};
        break;
    default:
        break;
    }
    fillIntensityUnits(q);
}

QString reportFormulaText(const FormulaRecord &formula)
{
    // the report writes L/s·ha as the rest of the report does; the window keeps its short caption
    QString shown = formula.displayText;
    // Only the L/s.ha caption is swapped, and only when the display text ends with it.
    if (const QString unit = unitCaption(formula.type); formulaUnitField(formula.type) == 1 && shown.endsWith(unit))
        shown = shown.chopped(unit.size()) + QLatin1Char('(') + ReportUnit::intensity() + QLatin1Char(')');
    return shown;
}

QString formulaSourceText(const FormulaRecord &formula)
{
    // A line number of zero or less returns the source as it is; otherwise the text names the
    // custom file and line, with the trimmed source after a colon when there is one.
    if (formula.customFileLine <= 0)
        return formula.source;
    const QString line =
        formula.inUsersCustomFile
            ? QStringLiteral("自定义公式（用户数据目录中的 自定义暴雨强度公式.txt 第%1行）").arg(formula.customFileLine)
            : QStringLiteral("自定义公式（自定义暴雨强度公式.txt 第%1行）").arg(formula.customFileLine);
    // the source a formula line may give after its nine fields
    return formula.source.trimmed().isEmpty() ? line : line + QStringLiteral("：") + formula.source.trimmed();
}

void appendFormulaBlock(const FormulaRecord &current, QString &report)
{
    report += QStringLiteral("暴雨强度公式：") + CRLF;
    report += QStringLiteral("      ") + reportFormulaText(current) + CRLF;
    if (const QString source = formulaSourceText(current); !source.trimmed().isEmpty())
        report += QStringLiteral("      公式出处：") + source + CRLF;
    if (!current.area.trimmed().isEmpty())
        report += QStringLiteral("      适用地区：") + current.area + CRLF;
    // The condition is machine-readable (P≥1|P<10); the title says the same for people.
    if (!current.condition.trimmed().isEmpty())
        report += QStringLiteral("      适用条件：") + current.title + CRLF;
}

FormulaRecord *evaluateParameterExpressions(FormulaRecord *current, FormulaRecord &scratch, double returnPeriod,
                                            double duration, QString &report)
{
    // A null record is returned as it is.
    if (!current)
        return current;
    const QChar open = QLatin1Char('(');
    // Expressions are evaluated only when A1, b and n all contain a bracket and A1 is not the @
    // marker; otherwise the record itself is returned.
    if (!current->a1.contains(open) || !current->b.contains(open) || !current->n.contains(open) ||
        current->a1 == QLatin1String("@"))
        return current;

    // On a repeat call current already is scratch, so nothing is copied again.
    if (current != &scratch) {
        // The catalogue's own object keeps its expressions for the next calculation.
        scratch.type = current->type;
        scratch.a1 = current->a1;
        scratch.c = current->c;
        scratch.a1c = current->a1c;
        scratch.b = current->b;
        scratch.n = current->n;
        scratch.title = current->title;
        scratch.source = current->source;
        scratch.area = current->area;
        scratch.condition = current->condition;
        scratch.range = current->range;
        scratch.customFileLine = current->customFileLine;
        scratch.inUsersCustomFile = current->inUsersCustomFile;
        current = &scratch;
    }

    report += QStringLiteral("区间变量计算：") + CRLF;
    const struct {
        QString FormulaRecord::*field;
        const char *label;
    } parameters[] = {
        {&FormulaRecord::a1, "      167A = "}, {&FormulaRecord::c, "      c = "}, {&FormulaRecord::a1c, "      Ac = "},
        {&FormulaRecord::b, "      b = "},     {&FormulaRecord::n, "      n = "},
    };
    // Each non-empty parameter, except a c of 0, writes its label, text and value on one report
    // line, and its text in scratch is replaced by the value.
    for (const auto &p : parameters) {
        QString &text = scratch.*(p.field);
        const QString trimmed = text.trimmed();
        if (trimmed.isEmpty() || (p.field == &FormulaRecord::c && trimmed == QLatin1String("0")))
            continue;
        report += QString::fromUtf8(p.label) + text + QStringLiteral(" = ");
        text = evaluateParameter(text, returnPeriod, duration, report);
    }
    return current;
}

QString evaluateParameter(const QString &expr, double returnPeriod, double duration, QString &report)
{
    // Upper-casing first lets the P and T replacements match any typed case. The inserted e and g
    // come afterwards and stay lowercase, matching the constant e and the g operator. With P = 10,
    // 0.5LNP becomes 0.5*eg10, read as 0.5·ln 10 because g binds tighter than *.
    QString text = expr.toUpper();
    text.replace(QStringLiteral("LN"), QStringLiteral("*eg"), Qt::CaseInsensitive);
    text.replace(QStringLiteral("LG"), QStringLiteral("*10g"), Qt::CaseInsensitive);
    text.replace(QLatin1Char('P'), decimalText(returnPeriod));
    text.replace(QLatin1Char('T'), decimalText(duration));
    double evaluated = 0;
    try {
        evaluated = ExpressionEvaluator().evaluate(text);
    } catch (const CalcError &e) {
        rethrowAtStormPoint(e, returnPeriod, duration);
    }
    // The value is rounded to at most five decimals, and this text replaces the parameter, so the
    // formula later evaluates with the rounded figure.
    const QString value = formatMaxDecimals(evaluated, 5);
    report += value + CRLF;
    return value;
}
