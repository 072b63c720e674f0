// The catalogue side of the presenter: opening the catalogue, the province and city boxes with
// their initial-letter search, and the formula list of the chosen city.
#include "presenter/CalculatorPresenter.h"

#include "catalogue/CustomFormulaLines.h"
#include "catalogue/FormulaCondition.h"
#include "common/CalcError.h"
#include "common/NumberText.h"
#include "common/TextFiles.h"

#include <QFileInfo>
#include <utility>

namespace {

// The entry text of formula k (0-based) in the formula list.
QString formulaListEntry(int index, const QString &title)
{
    // Entries are numbered from one: list index 0 gets the ordinal of 1, followed by the formula's
    // title.
    return QStringLiteral("公式%1 %2").arg(chineseOrdinal(index + 1), title);
}

// Entry added after a city's formulas when an automatic P-t rule picks the formula; it has no
// record, and the main-formula filter finds it by this text.
const QString kPlaceholder = QStringLiteral("临时");

// A box filled afresh shows every name with the first one chosen.
void showAllChoosingFirst(ComboState &box, const NameIndex &index)
{
    box.items = index.names();
    // An empty index leaves the box with no choice (index -1) rather than pointing at a missing
    // first name.
    box.index = box.items.isEmpty() ? -1 : 0;
    box.text = box.selectedText();
}

} // namespace

void CalculatorPresenter::openCatalogue()
{
    // Closing first lets reloadCatalogue reopen the same file. Every failure below sets
    // m_state.terminated, which callers such as reloadCatalogue check before using the catalogue.
    m_database.close();
    if (!QFileInfo::exists(m_paths.databaseWorkFile)) {
        m_view->showMessage(QStringLiteral("程序文件损坏，请重新下载新程序文件！"), QStringLiteral("信息"),
                            MessageIcon::Error);
        m_state.terminated = true;
        return;
    }
    try {
        m_database.open(m_paths.databaseWorkFile, catalogueKey());
    } catch (const CalcError &e) {
        m_view->showMessage(QStringLiteral("出错：") + e.message(), QStringLiteral("错误"), MessageIcon::Error);
        m_state.terminated = true;
        return;
    }
    // Only a catalogue whose version equals kProgramVersion is kept; any other closes the database
    // and terminates without a message of its own.
    const CatalogueInfo info = m_catalogue.info();
    if (!info.hasVersion || info.version != QLatin1String(kProgramVersion)) {
        m_database.close();
        m_state.terminated = true;
        return;
    }
    // The update date and formula count are taken only once the catalogue is open and its version
    // matches.
    m_state.dataUpdateDate = info.updateDate;
    m_state.formulaCount = info.formulaCount;
}

void CalculatorPresenter::readCustomFormulaFiles()
{
    // Index 0 is the program folder's file and index 1 the user's; the merges below keep that
    // order.
    QStringList read[2], usable[2], messages;
    const QString files[2] = {m_paths.programFormulaFile, m_paths.userFormulaFile};
    for (int k = 0; k < 2; ++k) {
        // A file with no path or not on disk is skipped silently; only a file that exists can
        // produce a message.
        if (files[k].isEmpty() || !QFileInfo::exists(files[k]))
            continue;
        QString fileProblem;
        // An unreadable file contributes no lines, but its problem is still reported through
        // customFileMessage.
        if (!readTextLines(files[k], read[k], &fileProblem))
            read[k].clear();
        // a bad line is left out with one message; every good line and the catalogue still load
        const CheckedCustomLines checked = checkCustomFormulaLines(read[k]);
        usable[k] = checked.usable;
        if (!fileProblem.isEmpty() || !checked.problems.isEmpty())
            messages << customFileMessage(files[k], fileProblem, checked.problems);
    }
    // The raw merge keeps bad lines too, while catalogue queries use only the usable merge;
    // m_userCustomLinesStart marks where the user's usable lines begin in it.
    m_customFormulaLines = mergeCustomFormulaLines(read[0], read[1]);
    m_usableCustomLines = mergeCustomFormulaLines(usable[0], usable[1]);
    m_userCustomLinesStart = userLinesStart(usable[0], usable[1]);
    if (!messages.isEmpty())
        m_view->showMessage(messages.join(QStringLiteral("\r\n\r\n")), QStringLiteral("注意"), MessageIcon::Warning);
}

void CalculatorPresenter::loadProvinceList(bool changeProvince)
{
    // Custom files are read again on each load, so lines written since the last load are listed.
    readCustomFormulaFiles();
    m_provinceIndex = NameIndex(m_catalogue.provinces(m_usableCustomLines));
    showAllChoosingFirst(m_state.province, m_provinceIndex);
    // With changeProvince false the city box is left as it was; reloadCatalogue then selects the
    // province itself.
    if (changeProvince && !m_state.province.items.isEmpty())
        provinceChanged();
}

void CalculatorPresenter::loadCityList(const QString &province)
{
    if (m_state.province.items.isEmpty())
        return;
    // Cleared before the query so that, if cities throws, the previous province's cities are not
    // left in the index.
    m_cityIndex = NameIndex(); // a failing query leaves no stale cities behind
    m_cityIndex = NameIndex(m_catalogue.cities(province, m_usableCustomLines));
}

QString CalculatorPresenter::unknownPlace(const QString &province, const QString &city) const
{
    // An empty result means the place is known; a failing city query counts as unknown.
    bool known = m_state.province.items.contains(province);
    try {
        known = known && m_catalogue.cities(province, m_usableCustomLines).contains(city);
    } catch (const CalcError &) {
        known = false;
    }
    return known ? QString() : QStringLiteral("数据文件中的城市“%1 %2”不在公式目录中").arg(province, city);
}

// ---------------------------------------------------------------- the two search boxes

void CalculatorPresenter::selectProvince(int index)
{
    // Setting a non-negative index marks a choice from the list; provinceChanged then fills the
    // cities.
    m_state.province.index = index;
    provinceChanged();
}

void CalculatorPresenter::selectCity(int index)
{
    m_state.city.index = index;
    cityChanged();
}

void CalculatorPresenter::typeProvince(const QString &text)
{
    // Index -1 marks typed text, which provinceChanged narrows the list by instead of filling
    // cities.
    m_state.province.index = -1;
    m_state.province.text = text;
    provinceChanged();
}

void CalculatorPresenter::typeCity(const QString &text)
{
    m_state.city.index = -1;
    m_state.city.text = text;
    cityChanged();
}

namespace {

// A box whose text is being typed: every name for blank text, else the names the initials fit.
void narrowToTyped(ComboState &box, const NameIndex &index)
{
    box.items = box.text.trimmed().isEmpty() ? index.names() : index.namesMatching(box.text);
    box.index = -1;
}

void showAllNames(ComboState &box, const NameIndex &index)
{
    // While text is being typed (index -1) the narrowed list stays; only a box with a chosen item
    // gets every name back.
    if (box.index >= 0) {
        box.items = index.names();
        box.index = -1;
    }
}

} // namespace

void CalculatorPresenter::openProvinceList() { showAllNames(m_state.province, m_provinceIndex); }

void CalculatorPresenter::openCityList() { showAllNames(m_state.city, m_cityIndex); }

bool CalculatorPresenter::takeListOpenRequest(SearchBox box)
{
    bool &requested = box == SearchBox::Province ? m_provinceListRequested : m_cityListRequested;
    // Returns the flag and clears it, so each open request set by provinceChanged or cityChanged
    // is seen once.
    return std::exchange(requested, false);
}

void CalculatorPresenter::provinceChanged()
{
    ComboState &box = m_state.province;
    // A typed province drops the current province and city, so no formulas are listed until a
    // province is chosen.
    if (box.index < 0) {
        m_currentProvince.clear();
        m_currentCity.clear();
        narrowToTyped(box, m_provinceIndex);
        m_provinceListRequested = true;
        return;
    }
    // A chosen province refills the city box with its first city chosen, and cityChanged lists
    // that city's formulas.
    fillCityList();
    cityChanged();
}

void CalculatorPresenter::fillCityList()
{
    ComboState &box = m_state.province;
    m_currentProvince.clear();
    m_currentCity.clear();
    // The trimmed name is looked up; a name the index lacks leaves m_currentProvince empty, though
    // its cities are still queried.
    const QString name = box.selectedText().trimmed();
    box.text = box.selectedText();
    if (m_provinceIndex.contains(name))
        m_currentProvince = name;
    loadCityList(name);
    showAllChoosingFirst(m_state.city, m_cityIndex);
}

void CalculatorPresenter::cityChanged()
{
    ComboState &box = m_state.city;
    if (box.index < 0) {
        // Blank typed text stops here; other typed text rebuilds the formulas with m_currentCity
        // left as it was.
        const bool blank = box.text.trimmed().isEmpty();
        narrowToTyped(box, m_cityIndex);
        m_cityListRequested = true;
        if (blank)
            return;
    } else {
        box.text = box.selectedText();
        m_currentCity = box.selectedText().trimmed();
        m_currentProvince = m_state.province.selectedText().trimmed();
        // A chosen name the index lacks clears the city, so the rebuild hides the panel.
        if (!m_cityIndex.contains(m_currentCity))
            m_currentCity.clear();
    }
    rebuildCityFormulas();
}

// ---------------------------------------------------------------- formulas of the city

void CalculatorPresenter::rebuildCityFormulas()
{
    CalculatorState &st = m_state;
    m_cityFormulas.clear();
    m_listFormulas.clear();
    st.formulas.items.clear();
    st.formulas.index = -1;
    // Everything is cleared first because m_listFormulas and m_currentFormula point into
    // m_cityFormulas, which is replaced below.
    m_currentFormula = nullptr;
    m_chosenProvince = m_currentProvince;
    m_chosenCity = m_currentCity;
    m_cityRule.reset();
    m_excludedPeriods.clear();
    // Without both a province and a city the panel is hidden and nothing is chosen.
    if (m_currentCity.isEmpty() || m_currentProvince.isEmpty()) {
        m_chosenProvince.clear();
        m_chosenCity.clear();
        st.report.clear();
        st.notice.clear();
        st.panel.visible = false;
        return;
    }
    st.panel.visible = true;
    m_cityFormulas =
        m_catalogue.cityFormulas(m_currentProvince, m_currentCity, m_usableCustomLines, m_userCustomLinesStart);
    // Pointers are taken only after m_cityFormulas is fully assigned; the vector is not changed
    // again until the next rebuild, so they stay valid until then.
    for (size_t k = 0; k < m_cityFormulas.size(); ++k) {
        st.formulas.items << formulaListEntry(int(k), m_cityFormulas[k].title);
        m_listFormulas << &m_cityFormulas[k];
    }
    st.returnPeriodListVisible = false;
    st.formulas.enabled = true;
    st.formulaEditingEnabled = true;
    st.notice =
        QStringLiteral("[%1-%2] 共包括%3个公式").arg(m_currentProvince, m_currentCity).arg(m_cityFormulas.size());

    m_cityRule = m_catalogue.autoCityRule(m_currentProvince, m_currentCity);
    m_excludedPeriods = m_catalogue.excludedReturnPeriods(m_currentProvince, m_currentCity);
    const std::optional<AutoCityRule> &rule = m_cityRule;
    // Under an automatic rule the list ends with the placeholder (a null record) and is disabled.
    if (rule) {
        st.notice += QStringLiteral(" [按P-t自动选择]");
        st.formulas.items << kPlaceholder;
        m_listFormulas << nullptr;
        st.formulas.enabled = false;
        if (st.mainFormulaOnly) {
            // Clearing the option rebuilds the list through cityChanged before this call returns;
            // the message follows that nested rebuild.
            if (lacksMainFormula(rule->kind)) {
                const QString province = st.province.selectedText(), city = st.city.selectedText();
                m_view->focusMainFormulaOption();
                setMainFormulaOnlyIfChanged(false);
                m_view->showMessage(province + QStringLiteral("-") + city + QStringLiteral(" 不包含总公式!") +
                                        QStringLiteral("\r\n") + QStringLiteral("总公式优先选项已取消！"),
                                    QStringLiteral("注意"), MessageIcon::Warning);
                return;
            }
            // the main formulas only: neither the placeholder nor a formula of one return period
            QStringList &items = st.formulas.items;
            // Walking backwards keeps unvisited indices in place as entries go, and items and
            // m_listFormulas are removed in step so they stay aligned.
            for (qsizetype k = items.size() - 1; k >= 0; --k) {
                const FormulaRecord *f = m_listFormulas[k];
                if (items[k].trimmed().contains(kPlaceholder) || (f && f->n.trimmed().contains(QLatin1Char('P')))) {
                    items.removeAt(k);
                    m_listFormulas.removeAt(k);
                }
            }
            bool anyMain = false;
            for (const QString &s : std::as_const(items))
                anyMain = anyMain || s.trimmed().contains(QStringLiteral("总公式"));
            // If any main formula remains, only main formulas are kept: entries "公式一 总公式" and
            // "公式二" leave just the first.
            if (anyMain)
                for (qsizetype k = items.size() - 1; k >= 0; --k)
                    if (!items[k].trimmed().contains(QStringLiteral("总公式"))) {
                        items.removeAt(k);
                        m_listFormulas.removeAt(k);
                    }
            st.formulas.enabled = true;
            // Nothing left: the notice is shown and no formula is chosen or calculated.
            if (items.isEmpty()) {
                m_view->showMessage(st.notice, QString(), MessageIcon::None);
                return;
            }
        }
        // Formulas are not edited or deleted while a rule chooses among them.
        st.formulaEditingEnabled = false;
    }
    if (rule && rule->kind == CityRule::ConditionsWithReturnPeriodList) {
        ComboState &periods = st.returnPeriods;
        periods.items.clear();
        periods.index = -1;
        // One return period per city formula, read from its condition; the first fills the
        // return-period input.
        for (const FormulaRecord &f : m_cityFormulas)
            periods.items << generalNumberText(conditionReturnPeriod(f.condition));
        if (!periods.items.isEmpty()) {
            periods.index = 0;
            st.inputs[int(InputBox::ReturnPeriod)] = periods.items.first();
        }
        st.returnPeriodListVisible = true;
    }
    // The first entry is chosen; formulaChanged recalculates only when the list has entries.
    if (!st.formulas.items.isEmpty())
        st.formulas.index = 0;
    formulaChanged();
    if (st.showAreaPicture)
        m_view->showAreaPicture(m_currentProvince, m_currentCity);
}

const FormulaRecord *CalculatorPresenter::listFormula(int index) const
{
    // Null both for an index outside the list and for the placeholder entry.
    return index >= 0 && index < m_listFormulas.size() ? m_listFormulas[index] : nullptr;
}

void CalculatorPresenter::selectFormula(int index)
{
    m_state.formulas.index = index;
    formulaChanged();
}

void CalculatorPresenter::formulaChanged()
{
    if (!m_state.formulas.items.isEmpty())
        recalculate();
}

void CalculatorPresenter::selectReturnPeriod(int index)
{
    m_state.returnPeriods.index = index;
    // The return-period input follows the chosen list entry before recalculating.
    m_state.inputs[int(InputBox::ReturnPeriod)] = m_state.returnPeriods.selectedText();
    recalculate();
}

void CalculatorPresenter::setMainFormulaOnly(bool on)
{
    // The change rebuilds the formulas of the city currently in the city box.
    m_state.mainFormulaOnly = on;
    refreshCityFormulas();
}

void CalculatorPresenter::setMainFormulaOnlyIfChanged(bool on)
{
    // Skips the rebuild when the option already has this value.
    if (m_state.mainFormulaOnly != on)
        setMainFormulaOnly(on);
}

void CalculatorPresenter::refreshCityFormulas() { cityChanged(); }
