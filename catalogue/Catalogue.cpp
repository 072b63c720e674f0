/*
 * Reads the storm-intensity catalogue out of the formula database and merges it with custom
 * formula lines. Provinces and cities come back as sorted lists of unique names. A city's formulas
 * come back in the database's prior order, with custom lines replacing rows of the same id. The
 * rest are a city's auto rule, its tabulated intensities and its excluded return periods. Database
 * rows with a non-empty hide column are left out through kVisible, and ids that the custom lines
 * mark hidden drop out of cities and formulas. Each Catalogue member shown queries m_db anew on
 * every call.
 */
#include "catalogue/Catalogue.h"

#include "catalogue/CustomFormulaFile.h"
#include "catalogue/CustomFormulaLines.h"
#include "catalogue/FormulaDatabase.h"

#include <QCollator>
#include <algorithm>

namespace {

// Appended after WHERE or AND: a row counts as visible when its hide column is NULL or empty.
const QString kVisible = QStringLiteral("(hide IS NULL OR hide='')");

// Names in pinyin order, without regard to letter case, each once.
class SortedNames {
public:
    // The Chinese collator gives pinyin order; case-insensitivity only affects the order, not the
    // duplicate check in add().
    SortedNames()
    {
        m_collator.setLocale(QLocale(QLocale::Chinese, QLocale::China));
        m_collator.setCaseSensitivity(Qt::CaseInsensitive);
    }
    // Duplicates are exact string matches found by a linear search, so names differing only in
    // case both stay, and adding n names costs on the order of n² comparisons.
    void add(const QString &name)
    {
        if (!m_names.contains(name))
            m_names << name;
    }
    QStringList sorted()
    {
        // A stable sort keeps insertion order among names the collator ranks equal, so database
        // names stay ahead of custom ones in such ties.
        std::stable_sort(m_names.begin(), m_names.end(),
                         [this](const QString &a, const QString &b) { return m_collator.compare(a, b) < 0; });
        return m_names;
    }

private:
    QCollator m_collator;
    QStringList m_names;
};

// Reads row i by column name; the 64-bit type value is narrowed to int32, and the range is derived
// from title and condition.
FormulaRecord formulaFromRow(const QueryResult &r, int i)
{
    FormulaRecord f;
    f.id = r.text(i, QStringLiteral("id"));
    f.type = int32_t(r.value(i, QStringLiteral("type")).toLongLong());
    f.a1 = r.text(i, QStringLiteral("a1"));
    f.c = r.text(i, QStringLiteral("c"));
    f.a1c = r.text(i, QStringLiteral("a1c"));
    f.b = r.text(i, QStringLiteral("b"));
    f.n = r.text(i, QStringLiteral("n"));
    f.area = r.text(i, QStringLiteral("area"));
    f.source = r.text(i, QStringLiteral("source"));
    f.title = r.text(i, QStringLiteral("title"));
    f.condition = r.text(i, QStringLiteral("condition"));
    f.range = applicabilityRange(f.title, f.condition);
    return f;
}

// A custom formula line of at least nine fields.
FormulaRecord formulaFromCustomLine(const QStringList &g)
{
    // The id field is overwritten after conversion, so the record's id is exactly the trimmed
    // first field.
    FormulaRecord f = customFormulaRecord(customFormulaFields(g));
    f.id = g[0].trimmed(); // as written: the line's id text, not a number read from it
    return f;
}

} // namespace

// Maps the autocity calc_type 1 to 6; any other value, including 0 or a missing column, gives
// Unsupported.
CityRule cityRuleOf(int calcType)
{
    switch (calcType) {
    case 1:
        return CityRule::Interpolation;
    case 2:
        return CityRule::ConditionsWithMainFormula;
    case 3:
        return CityRule::Table;
    case 4:
        return CityRule::ConditionsWithReturnPeriodList;
    case 5:
        return CityRule::ConditionsReported;
    case 6:
        return CityRule::ConditionsOnly;
    default:
        return CityRule::Unsupported;
    }
}

// True for calc types 1, 4, 5 and 6; Table, ConditionsWithMainFormula and Unsupported give false.
bool lacksMainFormula(CityRule rule)
{
    return rule == CityRule::Interpolation || rule == CityRule::ConditionsWithReturnPeriodList ||
           rule == CityRule::ConditionsReported || rule == CityRule::ConditionsOnly;
}

// An empty options table returns a default info with hasVersion false; otherwise the version is
// taken from row 0 and the update date from row 1 if there is one, relying on the row order of
// SELECT *.
CatalogueInfo Catalogue::info() const
{
    CatalogueInfo info;
    const QueryResult options = m_db.query(QStringLiteral("SELECT * FROM options"));
    if (options.isEmpty())
        return info;
    info.hasVersion = true;
    info.version = options.text(0, QStringLiteral("value"));
    info.updateDate = options.rowCount() > 1 ? options.text(1, QStringLiteral("value")) : QString();
    const QueryResult count = m_db.query(QStringLiteral("SELECT count(*) FROM storm"));
    // With no rows, value(0) yields an empty variant and so an empty count string rather than a
    // failure.
    info.formulaCount = count.rows.value(0).value(0).toString();
    return info;
}

QStringList Catalogue::provinces(const QStringList &customLines) const
{
    SortedNames names;
    // Names are trimmed before the duplicate check, so padded and unpadded spellings merge.
    const QueryResult r = m_db.query(QStringLiteral("SELECT distinct province FROM storm WHERE ") + kVisible);
    for (int i = 0; i < r.rowCount(); ++i)
        names.add(r.text(i, QStringLiteral("province")).trimmed());
    // Field 1 of each custom line is its province.
    for (const QStringList &f : customFormulaRecords(customLines, 2))
        names.add(f[1].trimmed());
    return names.sorted();
}

QStringList Catalogue::cities(const QString &province, const QStringList &customLines) const
{
    // The id is selected alongside the city so each row can be checked against the hidden ids; a
    // city whose every visible row is hidden disappears unless a custom line names it.
    const QueryResult r =
        m_db.query(QStringLiteral("SELECT distinct city,id FROM storm WHERE province = ? AND ") + kVisible, {province});
    const QStringList hidden = hiddenFormulaIds(customLines);
    SortedNames names;
    for (int i = 0; i < r.rowCount(); ++i)
        if (!hidden.contains(r.text(i, QStringLiteral("id"))))
            names.add(r.text(i, QStringLiteral("city")).trimmed());
    // Custom lines whose trimmed field 1 matches the province add their field 2 as a city.
    for (const QStringList &f : customFormulaRecords(customLines, 3))
        if (f[1].trimmed() == province)
            names.add(f[2].trimmed());
    return names.sorted();
}

std::vector<FormulaRecord> Catalogue::cityFormulas(const QString &province, const QString &city,
                                                   const QStringList &customLines, int userLinesStart) const
{
    std::vector<FormulaRecord> formulas;
    // Database formulas come first, in ascending prior.
    const QueryResult r = m_db.query(QStringLiteral("SELECT * FROM storm WHERE city = ? and province=? AND ") +
                                         kVisible + QStringLiteral(" ORDER BY prior"),
                                     {city, province});
    for (int i = 0; i < r.rowCount(); ++i)
        formulas.push_back(formulaFromRow(r, i));
    QList<int> lineNumbers;
    const QList<QStringList> custom = customFormulaRecords(customLines, 3, &lineNumbers);
    for (qsizetype k = 0; k < custom.size(); ++k) {
        const QStringList &g = custom[k];
        if (g[1].trimmed() != province || g[2].trimmed() != city)
            continue;
        FormulaRecord f = formulaFromCustomLine(g);
        f.customFileLine = lineNumbers[k];
        if (userLinesStart >= 0 && f.customFileLine > userLinesStart) {
            f.customFileLine -= userLinesStart;
            f.inUsersCustomFile = true;
        }
        // A custom formula removes any earlier formula of the same id, ignoring case, from the
        // database or an earlier custom line, and is appended at the end, so it loses the replaced
        // formula's place.
        std::erase_if(formulas, [&](const FormulaRecord &e) { return e.id.compare(f.id, Qt::CaseInsensitive) == 0; });
        formulas.push_back(std::move(f));
    }
    // Hidden ids match case-sensitively and are applied last, so they also remove custom formulas.
    for (const QString &hid : hiddenFormulaIds(customLines))
        std::erase_if(formulas, [&](const FormulaRecord &e) { return e.id == hid; });
    return formulas;
}

std::optional<AutoCityRule> Catalogue::autoCityRule(const QString &province, const QString &city) const
{
    // Rows marked deleted are skipped; only the first matching row is used.
    const QueryResult a = m_db.query(
        QStringLiteral("SELECT * FROM autocity WHERE city = ? and province=? and (deleted IS NULL OR deleted='')"),
        {city, province});
    if (a.isEmpty())
        return std::nullopt;
    // The raw calc_type travels with the rule, so an Unsupported value can still be reported.
    const int calcType = int(a.value(0, QStringLiteral("calc_type")).toLongLong());
    return AutoCityRule{cityRuleOf(calcType), int(a.value(0, QStringLiteral("autocityid")).toLongLong()), calcType};
}

std::optional<TabulatedIntensity> Catalogue::tabulatedIntensity(int autoCityId, int returnPeriod, int duration) const
{
    // Exact match on city id, return period and duration; no row gives nullopt rather than an
    // interpolated value.
    const QueryResult row =
        m_db.query(QStringLiteral("SELECT * FROM substorm WHERE autocityid=? and repeatyear=? and stormtime=?"),
                   {autoCityId, returnPeriod, duration});
    if (row.isEmpty())
        return std::nullopt;
    return TabulatedIntensity{int32_t(row.value(0, QStringLiteral("type")).toLongLong()),
                              row.value(0, QStringLiteral("storm")).toDouble()};
}

QList<double> Catalogue::excludedReturnPeriods(const QString &province, const QString &city) const
{
    // Looking the table up in sqlite_master first lets catalogues without excludedperiod return an
    // empty list instead of a failing query.
    const QueryResult table = m_db.query(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND name=?"),
                                         {QStringLiteral("excludedperiod")});
    if (table.isEmpty())
        return {};
    const QueryResult rows =
        m_db.query(QStringLiteral("SELECT period FROM excludedperiod WHERE city=? and province=? ORDER BY period"),
                   {city, province});
    QList<double> periods;
    for (int r = 0; r < rows.rowCount(); ++r)
        periods << rows.value(r, QStringLiteral("period")).toDouble();
    return periods;
}
