// The user's own formulas: add, modify and delete through the custom formula file, and the
// catalogue listed again afterwards.
#include "presenter/CalculatorPresenter.h"

#include "catalogue/CustomFormulaLines.h"
#include "common/CalcError.h"
#include "common/NumberText.h"
#include "intensity/FormulaExpression.h"
#include "intensity/StormLimits.h"

#include <QDir>
#include <algorithm>
#include <cmath>

namespace {

// Where a formula states no range, the periods and durations designers use (P 1–100 years,
// t 1–180 minutes): a formula that fails anywhere there fails some calculation of its city.
constexpr double kDefaultLowestPeriod = 1, kDefaultHighestPeriod = 100;
constexpr double kDefaultShortestDuration = 1, kDefaultLongestDuration = 180;
// Enough durations that a failure between steps (b < 0 gives t + b ≤ 0 below |b|) is found.
constexpr int kDurationSteps = 180;

struct Span {
    double low, high;
};

Span spanOf(const FormulaRange &title, const FormulaRange &conditions, bool period, Span fallback)
{
    const auto stated = [period](const FormulaRange &r) -> const std::optional<ValueRange> & {
        static const std::optional<ValueRange> unclear;
        if (period ? r.returnPeriodUnclear : r.durationUnclear)
            return unclear;
        return period ? r.returnPeriod : r.duration;
    };
    const std::optional<ValueRange> &range = stated(title) ? stated(title) : stated(conditions);
    if (!range)
        return fallback;
    Span s = fallback;
    if (range->lower)
        s.low = range->lower->value;
    if (range->upper)
        s.high = range->upper->value;
    // one open bound beyond the other's default
    if (!range->lower)
        s.low = std::min(s.low, s.high);
    if (!range->upper)
        s.high = std::max(s.high, s.low);
    return s;
}

std::vector<double> periodGrid(Span s)
{
    std::vector<double> grid{s.low};
    for (double p : {1.0, 2.0, 3.0, 5.0, 10.0, 20.0, 30.0, 50.0, 100.0})
        if (p > s.low && p < s.high)
            grid.push_back(p);
    if (s.high > s.low)
        grid.push_back(s.high);
    return grid;
}

std::vector<double> durationGrid(Span s)
{
    std::vector<double> grid{s.low};
    const double step = std::max(1.0, (s.high - s.low) / kDurationSteps);
    for (double t = std::floor(s.low / step) * step + step; t < s.high; t += step)
        grid.push_back(t);
    if (s.high > s.low)
        grid.push_back(s.high);
    return grid;
}

} // namespace

const FormulaRecord *CalculatorPresenter::editableFormula() const
{
    if (!m_state.formulaEditingEnabled)
        return nullptr;
    if (m_currentFormula && !m_currentFormula->id.trimmed().isEmpty())
        return m_currentFormula;
    const FormulaRecord *listed = listFormula(m_state.formulas.index);
    return listed && !listed->id.trimmed().isEmpty() ? listed : nullptr;
}

QString CalculatorPresenter::deleteQuestion() const
{
    const FormulaRecord *formula = editableFormula();
    if (!formula)
        return {};
    FormulaRecord shown = *formula;
    buildFormulaExpression(shown); // a list formula stood in for a copy may never have been shown
    QString question = QStringLiteral("即将删除\"%1-%2 %3\"\r\n%4\r\n")
                           .arg(m_state.province.selectedText(), m_state.city.selectedText(),
                                m_state.formulas.selectedText(), shown.displayText);
    if (m_currentFormula && formula != m_currentFormula)
        question += QStringLiteral("（当前显示的公式是由它计算得到的，删除的是列表中的这个公式）\r\n");
    return question + QStringLiteral("是否确定？");
}

QString CalculatorPresenter::trialCalculation(const FormulaRecord &formula) const
{
    if (const QString variable = emptyConditionVariable(formula.condition); !variable.isEmpty())
        return QStringLiteral("条件“%1”中%2的范围为空，公式永远不会被选用").arg(formula.condition.trimmed(), variable);
    const ApplicabilityRange &range = formula.range;
    const std::vector<double> periods =
        periodGrid(spanOf(range.title, range.conditions, true, {kDefaultLowestPeriod, kDefaultHighestPeriod}));
    const std::vector<double> durations =
        durationGrid(spanOf(range.title, range.conditions, false, {kDefaultShortestDuration, kDefaultLongestDuration}));
    DesignCalculator trial(m_catalogue, m_pipes, [](const QString &text) { return int(text.size()); });
    for (double p : periods) {
        for (double t : durations) {
            std::vector<FormulaRecord> formulas{formula};
            CalculationRecord record;
            record.returnPeriod = p;
            record.duration = t;
            record.flowFactor = 1;
            record.runoffCoefficient = 1;
            record.area = 10000;
            record.pipeCount = 1;
            DesignRequest request;
            request.mode = CalcMode::OutdoorDetailed; // intensity and flow only, no sizing
            request.cityFormulas = &formulas;
            request.listFormula = &formulas.front();
            request.withReport = false;
            const DesignOutcome outcome = trial.calculate(request, record);
            if (!outcome.error && outcome.intensityComputed) {
                if (record.intensity.mmMin <= kMaxPlausibleIntensityMmPerMinute)
                    continue;
                return QStringLiteral("重现期P=%1年、降雨历时t=%2分钟时暴雨强度超过 %3 mm/min"
                                      "（约为一分钟降雨世界纪录的三倍），请检查参数与单位")
                    .arg(formatG(p), formatG(t), formatG(kMaxPlausibleIntensityMmPerMinute));
            }
            const QString problem = outcome.error ? outcome.error->message() : QStringLiteral("公式无法计算");
            // a non-positive intensity, an operator left without its operand and a math fault of
            // the formula are reported with their P and t already
            const auto namesStormPoint = [](ErrorKind kind) {
                return kind == ErrorKind::Intensity || kind == ErrorKind::StackUnderflow ||
                       kind == ErrorKind::InvalidOperation || kind == ErrorKind::Overflow ||
                       kind == ErrorKind::ZeroDivide;
            };
            if (outcome.error && namesStormPoint(outcome.error->kind()))
                return problem;
            return QStringLiteral("重现期P=%1年、降雨历时t=%2分钟时公式无法计算：%3")
                .arg(formatG(p), formatG(t), problem);
        }
    }
    return {};
}

namespace {
// The user's custom formula file, or an empty one when there is none.
CustomFormulaFile readUserFormulas(const QString &path)
{
    return path.isEmpty() ? CustomFormulaFile() : CustomFormulaFile::read(path);
}

void requireEncodable(const QString &line, TextEncoding encoding, const QString &path)
{
    if (!canEncode(line, encoding))
        throw CalcError(
            QStringLiteral("公式中有自定义公式文件%1的编码（GBK）无法保存的字符").arg(QDir::toNativeSeparators(path)));
}

// The title, condition and source the line of the formula's id gives, into fields.
void keepLineExtras(const QStringList &lines, CustomFormulaFields &fields)
{
    for (const QString &line : lines) {
        if (isCommentOrBlank(line))
            continue;
        const QStringList g = splitCustomFields(line);
        bool ok = false;
        if (g.size() < 9 || g[0].trimmed().toInt(&ok) != fields.id || !ok)
            continue;
        fields.title = g.value(9).trimmed();
        fields.condition = g.value(10).trimmed();
        fields.source = g.value(11).trimmed();
    }
}
} // namespace

CustomFormulaFields CalculatorPresenter::saveCustomFormula(CustomFormulaFields fields, bool modify)
{
    const CustomFormulaFile program = CustomFormulaFile::read(m_paths.programFormulaFile);
    const CustomFormulaFile user = readUserFormulas(m_paths.userFormulaFile);
    if (modify) {
        const FormulaRecord *formula = editableFormula();
        bool ok = false;
        fields.id = formula ? formula->id.trimmed().toInt(&ok) : 0;
        if (!ok)
            throw CalcError(QStringLiteral("没有可以修改的公式"));
    } else {
        // ids stay unique over both files, so a new formula never replaces one of the other file
        fields.id = nextCustomFormulaId(program.lines + user.lines);
    }
    // a formula the user's file holds is changed there, where it wins over the program folder's
    const QString path =
        hasFormulaLine(user.lines, QString::number(fields.id)) ? m_paths.userFormulaFile : m_paths.customFormulaFile;
    CustomFormulaFile file = path == m_paths.programFormulaFile ? program : user;
    if (modify) {
        // the dialog has no fields for these: a formula keeps the ones its line gives, in the file
        // that wins (the program folder's line, when the user's file takes its first copy)
        keepLineExtras(program.lines + user.lines, fields);
    }
    const QString line = formulaLine(fields);
    requireEncodable(line, file.encoding, path);
    putFormulaLine(file.lines, fields.id, line);
    writeFormulaFile(path, file, program, user);
    return fields;
}

void CalculatorPresenter::writeFormulaFile(const QString &path, const CustomFormulaFile &file,
                                           const CustomFormulaFile &program, const CustomFormulaFile &user)
{
    file.write(path);
    m_formulaFileWritten = path;
    m_customFormulaLines = path == m_paths.programFormulaFile ? mergeCustomFormulaLines(file.lines, user.lines)
                                                              : mergeCustomFormulaLines(program.lines, file.lines);
}

TextEncoding CalculatorPresenter::customFormulaEncoding() const
{
    return CustomFormulaFile::read(m_paths.customFormulaFile).encoding;
}

void CalculatorPresenter::checkFormulaRow(FormulaTableRow &row, TextEncoding fileEncoding) const
{
    if (!row.isGood())
        return;
    if (!canEncode(formulaLine(row.fields), fileEncoding)) {
        row.reason = QStringLiteral("有自定义公式文件的编码（GBK）无法保存的字符");
        return;
    }
    FormulaRecord formula = customFormulaRecord(row.fields);
    if (const QString problem = trialCalculation(formula); !problem.isEmpty()) {
        row.reason = problem;
        return;
    }
    try {
        buildFormulaExpression(formula);
        Intensity intensity;
        setIntensityFromValue(intensity, formula.type, evaluateFormula(formula, 5, 10));
        row.sampleIntensity = intensity.lsha;
    } catch (const CalcError &) {
        // outside a range that excludes P = 5, t = 10 a formula need not compute; the range passed
    }
}

FormulaTable CalculatorPresenter::checkFormulaTable(const QString &text) const
{
    FormulaTable table = parseFormulaTable(text);
    if (table.rows.isEmpty())
        return table;
    TextEncoding encoding;
    try {
        encoding = customFormulaEncoding();
    } catch (const CalcError &e) { // nothing could be saved: no row is offered
        table.problem = e.message();
        table.rows.clear();
        return table;
    }
    for (FormulaTableRow &row : table.rows)
        checkFormulaRow(row, encoding);
    return table;
}

void CalculatorPresenter::checkFormulaRow(FormulaTableRow &row) const
{
    try {
        checkFormulaRow(row, customFormulaEncoding());
    } catch (const CalcError &e) {
        row.reason = e.message();
    }
}

QList<CustomFormulaFields> CalculatorPresenter::addCustomFormulas(QList<CustomFormulaFields> formulas)
{
    if (formulas.isEmpty())
        return formulas;
    const CustomFormulaFile program = CustomFormulaFile::read(m_paths.programFormulaFile);
    const CustomFormulaFile user = readUserFormulas(m_paths.userFormulaFile);
    const QString &path = m_paths.customFormulaFile;
    CustomFormulaFile file = path == m_paths.programFormulaFile ? program : user;
    // ids unique over both files, and the new ones together after the highest
    int id = idAfterHighestCustomFormula(program.lines + user.lines);
    for (CustomFormulaFields &f : formulas) {
        f.id = id++;
        const QString line = formulaLine(f);
        requireEncodable(line, file.encoding, path);
        file.lines << line;
    }
    writeFormulaFile(path, file, program, user);
    return formulas;
}

void CalculatorPresenter::deleteFormula()
{
    const FormulaRecord *formula = editableFormula();
    if (!formula)
        return;
    const QString id = formula->id.trimmed();
    CustomFormulaFile program = CustomFormulaFile::read(m_paths.programFormulaFile);
    CustomFormulaFile user = readUserFormulas(m_paths.userFormulaFile);
    const bool programWritable = m_paths.customFormulaFile == m_paths.programFormulaFile;
    bool ok = false;
    const int number = id.toInt(&ok);
    // a catalogue formula stays out by its id on the hidden-formula line, and so does one the
    // program folder keeps where it cannot be removed
    const bool hide = (ok && number < kCustomIdFloor) || hasFormulaLine(program.lines, id);
    bool userChanged = removeFormulaLine(user.lines, id);
    if (programWritable) {
        if (hide) {
            removeFormulaLine(program.lines, id);
            if (ok && number < kCustomIdFloor)
                hideFormula(program.lines, id);
            program.write(m_paths.programFormulaFile);
            m_formulaFileWritten = m_paths.programFormulaFile;
        }
    } else if (hide) {
        hideFormula(user.lines, id);
        userChanged = true;
    }
    if (userChanged) {
        user.write(m_paths.userFormulaFile);
        m_formulaFileWritten = m_paths.userFormulaFile;
    }
    m_customFormulaLines = mergeCustomFormulaLines(program.lines, user.lines);
}

void CalculatorPresenter::reloadCatalogue(const QString &province, const QString &city, const QString &formulaId)
{
    openCatalogue();
    if (m_state.terminated)
        return;
    loadProvinceList(false);
    const int p = int(m_state.province.items.indexOf(province));
    if (p < 0) {
        if (!m_state.province.items.isEmpty())
            provinceChanged(); // the first province, as listed
        return;
    }
    selectProvince(p);
    const int c = int(m_state.city.items.indexOf(city));
    if (c < 0) {
        // hiding a city's last formula can leave its province without cities: nothing to list
        if (m_state.city.items.isEmpty())
            rebuildCityFormulas();
        return;
    }
    selectCity(c);
    if (formulaId.isEmpty())
        return;
    for (int k = 0; k < m_listFormulas.size(); ++k)
        if (m_listFormulas[k] && m_listFormulas[k]->id.trimmed() == formulaId) {
            if (m_state.formulas.enabled && k != m_state.formulas.index)
                selectFormula(k);
            return;
        }
}
