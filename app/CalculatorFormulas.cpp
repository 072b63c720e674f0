// The user's own formulas: add, modify and delete through the custom formula file, and the
// catalogue listed again afterwards.
#include "app/Calculator.h"

#include "catalogue/CustomFormulaLines.h"
#include "common/CalcError.h"
#include "intensity/FormulaExpression.h"

namespace {

// A typical design point: a formula that fails here would fail every calculation of its city.
constexpr double kTrialReturnPeriod = 2, kTrialDuration = 10;

} // namespace

// Returns null while formula editing is disabled. Otherwise it prefers the formula now shown, if
// its trimmed id is non-blank, and falls back to the list entry at the selected index. A formula
// whose id is blank is never returned, so callers may rely on a usable id.
const FormulaRecord *Calculator::editableFormula() const
{
    if (!m_state.formulaEditingEnabled)
        return nullptr;
    if (m_currentFormula && !m_currentFormula->id.trimmed().isEmpty())
        return m_currentFormula;
    const FormulaRecord *listed = listFormula(m_state.formulas.index);
    return listed && !listed->id.trimmed().isEmpty() ? listed : nullptr;
}

QString Calculator::deleteQuestion() const
{
    const FormulaRecord *formula = editableFormula();
    if (!formula)
        return {};
    // The copy keeps the stored formula untouched while its display text is built.
    FormulaRecord shown = *formula;
    buildFormulaExpression(shown); // a list formula stood in for a copy may never have been shown
    QString question = QStringLiteral("即将删除\"%1-%2 %3\"\r\n%4\r\n")
                           .arg(m_state.province.selectedText(), m_state.city.selectedText(),
                                m_state.formulas.selectedText(), shown.displayText);
    // This holds only when a current formula exists but has a blank id, so the list entry was
    // chosen in its place.
    if (m_currentFormula && formula != m_currentFormula)
        question += QStringLiteral("（当前显示的公式是由它计算得到的，删除的是列表中的这个公式）\r\n");
    return question + QStringLiteral("是否确定？");
}

// Runs the formula alone through a fresh DesignCalculator on a fixed record: return period 2,
// duration 10, flow factor and runoff 1, area 10000, one pipe. Returns the calculation's error
// message, a fixed text when no intensity came out, or an empty string when the trial worked.
QString Calculator::trialCalculation(const FormulaRecord &formula) const
{
    std::vector<FormulaRecord> formulas{formula};
    CalculationRecord record;
    record.returnPeriod = kTrialReturnPeriod;
    record.duration = kTrialDuration;
    record.flowFactor = 1;
    record.runoffCoefficient = 1;
    record.area = 10000;
    record.pipeCount = 1;
    DesignRequest request;
    request.mode = CalcMode::OutdoorDetailed; // intensity and flow only, no sizing
    request.cityFormulas = &formulas;
    request.listFormula = &formulas.front();
    // The text width is the character count, so the trial needs no view to measure report text.
    DesignCalculator trial(m_catalogue, m_pipes, [](const QString &text) { return int(text.size()); });
    const DesignOutcome outcome = trial.calculate(request, record);
    if (outcome.error)
        return outcome.error->message();
    if (!outcome.intensityComputed)
        return QStringLiteral("公式无法计算");
    return {};
}

// Reads the custom formula file fresh on every call. Modify takes the editable formula's id, which
// must parse as an integer, else it throws; add takes the next free id. Both throws and the
// encoding check come before anything is written, so a refused save leaves the file and
// m_customFormulaLines as they were.
CustomFormulaFields Calculator::saveCustomFormula(CustomFormulaFields fields, bool modify)
{
    CustomFormulaFile file = CustomFormulaFile::read(m_paths.customFormulaFile);
    if (modify) {
        const FormulaRecord *formula = editableFormula();
        bool ok = false;
        fields.id = formula ? formula->id.trimmed().toInt(&ok) : 0;
        if (!ok)
            throw CalcError(QStringLiteral("没有可以修改的公式"));
    } else {
        fields.id = nextCustomFormulaId(file.lines);
    }
    const QString line = formulaLine(fields);
    if (!canEncode(line, file.encoding))
        throw CalcError(QStringLiteral("公式中有自定义公式文件的编码（GBK）无法保存的字符"));
    putFormulaLine(file.lines, fields.id, line);
    file.write(m_paths.customFormulaFile);
    // The in-memory lines follow the file only after a successful write.
    m_customFormulaLines = file.lines;
    return fields;
}

// Does nothing when no formula is editable. Otherwise it removes the formula's line by its trimmed
// id.
void Calculator::deleteFormula()
{
    const FormulaRecord *formula = editableFormula();
    if (!formula)
        return;
    const QString id = formula->id.trimmed();
    CustomFormulaFile file = CustomFormulaFile::read(m_paths.customFormulaFile);
    removeFormulaLine(file.lines, id);
    bool ok = false;
    const int number = id.toInt(&ok);
    // Only numeric ids below kCustomIdFloor are also passed to hideFormula; other ids are only
    // removed.
    if (ok && number < kCustomIdFloor)
        hideFormula(file.lines, id);
    file.write(m_paths.customFormulaFile);
    m_customFormulaLines = file.lines;
}

// Reopens the catalogue, re-lists provinces, then restores the province, city and formula by text
// and id. It stops at the first one not found, and a terminated catalogue stops it at once.
void Calculator::reloadCatalogue(const QString &province, const QString &city, const QString &formulaId)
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
    // Matches the trimmed id. The formula is selected only when the list is enabled and the match
    // is not already current.
    for (int k = 0; k < m_listFormulas.size(); ++k)
        if (m_listFormulas[k] && m_listFormulas[k]->id.trimmed() == formulaId) {
            if (m_state.formulas.enabled && k != m_state.formulas.index)
                selectFormula(k);
            return;
        }
}
