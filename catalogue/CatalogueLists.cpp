// Catalogue side of the main window: the database, the province and city lists with their
// initial-letter search, and the formulas of the chosen city.
#include "app/CalcError.h"
#include "app/StormCalcCore.h"
#include "app/TextFiles.h"
#include "app/TextFormat.h"
#include "catalogue/CityFormulas.h"
#include "catalogue/CustomFormulaLines.h"
#include "catalogue/InitialLetters.h"

#include <QCollator>
#include <QFileInfo>
#include <algorithm>

// Index entries read "initials=name": the initials are the text before the first '=' and the name
// is everything after it, so a name that itself holds '=' comes back whole.
QString IndexInitials(const QString &entry) { return entry.section(QLatin1Char('='), 0, 0); }
QString IndexName(const QString &entry) { return entry.section(QLatin1Char('='), 1); }

// The combo lists are filled from this, so their order is always the order of the index.
QStringList IndexNamesOf(const QStringList &index)
{
    QStringList out;
    for (const QString &e : index)
        out << IndexName(e);
    return out;
}

// 13 gives tens 1 and units 3: no numeral goes before "十" since tens is 1, then "三", so the result
// is 十三. 20 gives 二十, and units 0 adds nothing. Numbers 1 to 10 are taken straight from the
// numeral string by position. 0, negatives and 100 upwards come back as Arabic numbers.
QString ChineseOrdinal(int number)
{
    static const QString numerals = QStringLiteral("一二三四五六七八九十");
    if (number < 1 || number > 99)
        return QString::number(number);
    if (number <= 10)
        return numerals.mid(number - 1, 1);
    const int tens = number / 10, units = number % 10;
    QString out;
    if (tens > 1)
        out += numerals.mid(tens - 1, 1);
    out += QStringLiteral("十");
    if (units)
        out += numerals.mid(units - 1, 1);
    return out;
}

// The index is 0-based but shown 1-based: index 0 with title T gives "公式一 T".
QString FormulaListEntry(int index, const QString &title)
{
    return QStringLiteral("公式%1 %2").arg(ChineseOrdinal(index + 1), title);
}

namespace {

// Names in pinyin order, without regard to letter case, each once.
class SortedNames {
public:
    // Comparisons follow Chinese collation without regard to letter case.
    SortedNames()
    {
        m_collator.setLocale(QLocale(QLocale::Chinese, QLocale::China));
        m_collator.setCaseSensitivity(Qt::CaseInsensitive);
    }
    // The duplicate check is exact and case-sensitive, so "Abc" and "abc" are both kept even
    // though the collator ranks them equal.
    void add(const QString &name)
    {
        if (!m_names.contains(name))
            m_names << name;
    }
    // A stable sort keeps names that the collator calls equal in the order they were added.
    QStringList sorted()
    {
        std::stable_sort(m_names.begin(), m_names.end(),
                         [this](const QString &a, const QString &b) { return m_collator.compare(a, b) < 0; });
        return m_names;
    }

private:
    QCollator m_collator;
    QStringList m_names;
};

// Each entry pairs a name with its InitialLetters, kept in the order of the names given, which are
// sorted by SortedNames before they reach here.
QStringList BuildIndex(const QStringList &names)
{
    QStringList index;
    for (const QString &n : names)
        index << InitialLetters(n) + QLatin1Char('=') + n;
    return index;
}

// The key is the initial letters of the typed text, trimmed and upper-cased. An entry is kept when
// its initials begin with the key, and an empty key keeps every entry. The selection is cleared
// and a drop-down is requested, so the user sees the narrowed list.
void NarrowByInitials(TComboState &box, const QStringList &index)
{
    const QString key = InitialLetters(box.text.trimmed().toUpper());
    box.items.clear();
    for (const QString &e : index)
        if (IndexInitials(e).left(key.size()) == key)
            box.items << IndexName(e);
    box.itemIndex = -1;
    box.dropDownRequested = true;
}

} // namespace

// Any open database is closed first. A missing work file or a failed open shows an error and sets
// Terminated. A catalogue whose first options value is not ProgramVersion is closed and terminates
// the program without a message.
void TStormCalcCore::OpenFormulaDatabase()
{
    Database.close();
    if (!QFileInfo::exists(DatabaseWorkFile)) {
        m_view->showMessage(QStringLiteral("程序文件损坏，请重新下载新程序文件！"), QStringLiteral("信息"),
                            MessageIcon::Error);
        Terminated = true;
        return;
    }
    try {
        Database.open(DatabaseWorkFile, CataloguePassword());
    } catch (const TCalcError &e) {
        m_view->showMessage(QStringLiteral("出错：") + e.message(), QStringLiteral("错误"), MessageIcon::Error);
        Terminated = true;
        return;
    }
    const TQueryResult options = Database.query(QStringLiteral("SELECT * FROM options"));
    if (options.isEmpty() || options.text(0, QStringLiteral("value")) != ProgramVersion) {
        Database.close();
        Terminated = true;
        return;
    }
    // Row 1 of options, when present, holds the data date. FormulaCount counts every storm row,
    // hidden ones included, and an empty result leaves it empty.
    DataUpdateDate = options.rowCount() > 1 ? options.text(1, QStringLiteral("value")) : QString();
    const TQueryResult count = Database.query(QStringLiteral("SELECT count(*) FROM storm"));
    FormulaCount = count.rows.value(0).value(0).toString();
}

// Visible catalogue provinces come first, then the provinces of custom lines. When the custom file
// is missing or unreadable, the CustomFormulaLines already held are used.
void TStormCalcCore::LoadProvinceList()
{
    SortedNames names;
    const TQueryResult r = Database.query(
        QStringLiteral("SELECT distinct province FROM storm WHERE (hide IS NULL OR hide='')"));
    for (int i = 0; i < r.rowCount(); ++i)
        names.add(r.text(i, QStringLiteral("province")).trimmed());
    QStringList lines;
    if (QFileInfo::exists(CustomFormulaFile) && ReadTextLines(CustomFormulaFile, lines))
        CustomFormulaLines = lines;
    for (const QStringList &f : CustomFormulaRecords(CustomFormulaLines, 2))
        names.add(f[1].trimmed());
    ProvinceIndex = BuildIndex(names.sorted());
    Province.items = IndexNamesOf(ProvinceIndex);
    // Selecting the first province and calling cbb_ProvinceChange cascades to the city list and
    // then to the formulas.
    Province.itemIndex = Province.items.isEmpty() ? -1 : 0;
    Province.text = Province.selectedText();
    if (!Province.items.isEmpty())
        cbb_ProvinceChange();
}

// With no provinces, this returns and leaves CityIndex as it was.
void TStormCalcCore::LoadCityList(const QString &province)
{
    if (Province.items.isEmpty())
        return;
    // The query returns city and id pairs, so the hidden-id filter works per formula. A city stays
    // listed as long as any one of its visible formulas is not hidden.
    const TQueryResult r = Database.query(
        QStringLiteral("SELECT distinct city,id FROM storm WHERE province = ? AND (hide IS NULL OR hide='')"),
        {province});
    CityIndex.clear();
    const QStringList hidden = HiddenFormulaIds(CustomFormulaLines);
    SortedNames names;
    for (int i = 0; i < r.rowCount(); ++i)
        if (!hidden.contains(r.text(i, QStringLiteral("id"))))
            names.add(r.text(i, QStringLiteral("city")).trimmed());
    // Custom lines add their city when their province field, trimmed, equals the province exactly.
    for (const QStringList &f : CustomFormulaRecords(CustomFormulaLines, 3))
        if (f[1].trimmed() == province)
            names.add(f[2].trimmed());
    CityIndex = BuildIndex(names.sorted());
    City.items = IndexNamesOf(CityIndex);
    City.itemIndex = City.items.isEmpty() ? -1 : 0;
    City.text = City.selectedText();
    if (!City.items.isEmpty())
        cbb_CityChange();
}

// Both current names are cleared first, so typed text never leaves the previous city active. An
// itemIndex below 0 means the text was typed, not picked: an empty text brings back the whole
// list, and any other text narrows it.
void TStormCalcCore::cbb_ProvinceChange()
{
    CurrentProvince.clear();
    CurrentCity.clear();
    if (Province.itemIndex < 0) {
        if (Province.text.trimmed().isEmpty()) {
            Province.items = IndexNamesOf(ProvinceIndex);
            Province.dropDownRequested = true;
        } else {
            NarrowByInitials(Province, ProvinceIndex);
        }
        return;
    }
    const QString name = Province.selectedText().trimmed();
    Province.text = Province.selectedText();
    // Only a name found in the index becomes CurrentProvince. The city list is still loaded for
    // the name either way.
    if (IndexNamesOf(ProvinceIndex).contains(name))
        CurrentProvince = name;
    LoadCityList(name);
    City.items = IndexNamesOf(CityIndex);
    City.itemIndex = City.items.isEmpty() ? -1 : 0;
    City.text = City.selectedText();
    cbb_CityChange();
}

// Opening the list after a pick restores every name, including any narrowed away by typing, and
// clears the selection.
void TStormCalcCore::cbb_ProvinceDropDown()
{
    if (Province.itemIndex >= 0) {
        Province.items = IndexNamesOf(ProvinceIndex);
        Province.itemIndex = -1;
    }
}

void TStormCalcCore::cbb_CityDropDown()
{
    if (City.itemIndex >= 0) {
        City.items = IndexNamesOf(CityIndex);
        City.itemIndex = -1;
    }
}

// Empty typed text restores the list and returns without a rebuild. Other typed text narrows the
// list and rebuilds with the current names already held. A pick re-reads both names from the
// boxes, and a city not found in the index is cleared, which hides the panel.
void TStormCalcCore::cbb_CityChange()
{
    if (City.itemIndex < 0) {
        if (City.text.trimmed().isEmpty()) {
            City.items = IndexNamesOf(CityIndex);
            City.dropDownRequested = true;
            return;
        }
        NarrowByInitials(City, CityIndex);
    } else {
        City.text = City.selectedText();
        CurrentCity = City.selectedText().trimmed();
        CurrentProvince = Province.selectedText().trimmed();
        if (!IndexNamesOf(CityIndex).contains(CurrentCity))
            CurrentCity.clear();
    }
    RebuildCityFormulas();
}

void TStormCalcCore::RebuildCityFormulas()
{
    // FormulaListObjects and CurrentFormula point into the objects owned by CityFormulas, so all
    // of them are cleared together before those objects are destroyed.
    CityFormulas.clear();
    FormulaList.items.clear();
    FormulaListObjects.clear();
    FormulaList.itemIndex = -1;
    CurrentFormula = nullptr;
    if (CurrentCity.isEmpty() || CurrentProvince.isEmpty()) {
        MemoText.clear();
        Notice.clear();
        Panel.visible = false;
        return;
    }
    Panel.visible = true;
    const TQueryResult r = Database.query(
        QStringLiteral("SELECT * FROM storm WHERE city = ? and province=? AND (hide IS NULL OR hide='') "
                       "ORDER BY prior"),
        {CurrentCity, CurrentProvince});
    for (int i = 0; i < r.rowCount(); ++i) {
        auto f = std::make_unique<TFormulaObject>();
        f->id = r.text(i, QStringLiteral("id"));
        f->Formula_Type = int32_t(r.value(i, QStringLiteral("type")).toLongLong());
        f->a1 = r.text(i, QStringLiteral("a1"));
        f->c = r.text(i, QStringLiteral("c"));
        f->a1c = r.text(i, QStringLiteral("a1c"));
        f->b = r.text(i, QStringLiteral("b"));
        f->n = r.text(i, QStringLiteral("n"));
        f->A_Area = r.text(i, QStringLiteral("area"));
        f->A_source = r.text(i, QStringLiteral("source"));
        f->A_title = r.text(i, QStringLiteral("title"));
        f->A_condition = r.text(i, QStringLiteral("condition"));
        const QString id = f->id;
        CityFormulas.push_back({id, std::move(f)});
    }
    // Fewer than nine fields, or a type that is not an integer, throws, and the list is left
    // partly built. A catalogue row with the same id, compared without letter case, is dropped,
    // and the custom formula goes to the end of the list.
    for (const QStringList &g : CustomFormulaRecords(CustomFormulaLines, 3)) {
        if (g[1].trimmed() != CurrentProvince || g[2].trimmed() != CurrentCity)
            continue;
        if (g.size() < 9)
            throw TCalcError(QStringLiteral("List index out of bounds (%1)").arg(g.size()),
                             QStringLiteral("EStringListError"));
        const QString id = g[0].trimmed();
        bool ok = false;
        const int type = g[3].trimmed().toInt(&ok);
        if (!ok)
            throw TCalcError(QStringLiteral("'%1' is not a valid integer value").arg(g[3].trimmed()),
                             QStringLiteral("EConvertError"));
        std::erase_if(CityFormulas, [&](const FormulaEntry &e) { return e.id.compare(id, Qt::CaseInsensitive) == 0; });
        auto obj = std::make_unique<TFormulaObject>();
        obj->id = id;
        obj->Formula_Type = type;
        obj->a1 = g[4].trimmed();
        obj->c = g[5].trimmed();
        obj->a1c = g[6].trimmed();
        obj->b = g[7].trimmed();
        obj->n = g[8].trimmed();
        obj->A_title = QStringLiteral("自定义");
        CityFormulas.push_back({id, std::move(obj)});
    }
    // Hidden ids are compared exactly and apply to custom formulas as well.
    for (const QString &hid : HiddenFormulaIds(CustomFormulaLines))
        std::erase_if(CityFormulas, [&](const FormulaEntry &e) { return e.formula->id == hid; });

    // The two lists stay parallel index for index, and every later removal takes the same position
    // from both.
    for (size_t k = 0; k < CityFormulas.size(); ++k) {
        FormulaList.items << FormulaListEntry(int(k), CityFormulas[k].formula->A_title);
        FormulaListObjects << CityFormulas[k].formula.get();
    }
    RepeatYearListVisible = false;
    FormulaList.enabled = true;
    ModifyEnabled = true;
    Notice = QStringLiteral("[%1-%2] 共包括%3个公式").arg(CurrentProvince, CurrentCity).arg(CityFormulas.size());

    // A city with an autocity row that is not deleted gets its formula by rule. The calc type is
    // read from the first row. A "临时" entry with no object is appended, and the list is disabled.
    int calcType = 0;
    const TQueryResult a = Database.query(
        QStringLiteral("SELECT * FROM autocity WHERE city = ? and province=? and (deleted IS NULL OR deleted='')"),
        {CurrentCity, CurrentProvince});
    if (!a.isEmpty()) {
        calcType = int(a.value(0, QStringLiteral("calc_type")).toLongLong());
        Notice += QStringLiteral(" [按P-t自动选择]");
        FormulaList.items << QStringLiteral("临时");
        FormulaListObjects << nullptr;
        FormulaList.enabled = false;
        if (chk_ShowMainFOnly) {
            // For these calc types there is no main formula to pick. SetShowMainFOnly(false)
            // re-enters cbb_CityChange and completes a full rebuild without the option, so this
            // call only warns and returns.
            if (calcType == 1 || calcType == 4 || calcType == 5 || calcType == 6) {
                const QString province = Province.selectedText(), city = City.selectedText();
                m_view->focusMainFormulaOption();
                SetShowMainFOnly(false);
                m_view->showMessage(province + QStringLiteral("-") + city + QStringLiteral(" 不包含总公式!") +
                                        QStringLiteral("\r\n") + QStringLiteral("总公式优先选项已取消！"),
                                    QStringLiteral("注意"), MessageIcon::Warning);
                return;
            }
            // The list is walked backwards so removals do not shift the entries still to be
            // checked. The temporary entry is dropped, and so is every formula whose n mentions P.
            for (int k = FormulaList.items.size() - 1; k >= 0; --k) {
                const TFormulaObject *f = FormulaListObjects[k];
                if (FormulaList.items[k].trimmed().contains(QStringLiteral("临时")) ||
                    (f && f->n.trimmed().contains(QLatin1Char('P')))) {
                    FormulaList.items.removeAt(k);
                    FormulaListObjects.removeAt(k);
                }
            }
            // Entry text is "公式N title", so this tests titles. When no title names 总公式, every
            // remaining entry is kept.
            bool anyMain = false;
            for (const QString &s : std::as_const(FormulaList.items))
                anyMain = anyMain || s.trimmed().contains(QStringLiteral("总公式"));
            if (anyMain)
                for (int k = FormulaList.items.size() - 1; k >= 0; --k)
                    if (!FormulaList.items[k].trimmed().contains(QStringLiteral("总公式"))) {
                        FormulaList.items.removeAt(k);
                        FormulaListObjects.removeAt(k);
                    }
            FormulaList.enabled = true;
            // An empty list shows the notice as a message and returns without selecting or
            // calculating, and ModifyEnabled stays true.
            if (FormulaList.items.isEmpty()) {
                m_view->showMessage(Notice, QString(), MessageIcon::None);
                return;
            }
        }
        ModifyEnabled = false;
    }
    // This is reached only when the main-formula option is off, since calc type 4 returns earlier
    // otherwise. The return-period list has one entry per formula in CityFormulas, taken from each
    // condition after its first two characters. The first entry fills the return-period input.
    if (calcType == 4) {
        RepeatYearList.items.clear();
        RepeatYearList.itemIndex = -1;
        for (const FormulaEntry &e : CityFormulas) {
            RepeatYearList.items << GeneralNumberText(StrToFloat(e.formula->A_condition.mid(2)));
        }
        if (!RepeatYearList.items.isEmpty()) {
            RepeatYearList.itemIndex = 0;
            input(InputBox::RepeatYear) = RepeatYearList.items.first();
        }
        RepeatYearListVisible = true;
    }
    // Selecting the first entry and calling ComboBoxFormulaInCityChange calculates at once.
    if (!FormulaList.items.isEmpty())
        FormulaList.itemIndex = 0;
    ComboBoxFormulaInCityChange();
    if (menu_ShowAreaDefine)
        m_view->showAreaPicture(CurrentProvince, CurrentCity);
}

// An empty list calculates nothing.
void TStormCalcCore::ComboBoxFormulaInCityChange()
{
    if (!FormulaList.items.isEmpty())
        MyCalcFuncMain();
}

void TStormCalcCore::chk_ShowMainFOnlyClick()
{
    cbb_CityChange();
}

// The early return on an unchanged value stops recursion: when the rebuild unticks the option, the
// nested rebuild sees it already false and does not call this again.
void TStormCalcCore::SetShowMainFOnly(bool checked)
{
    if (chk_ShowMainFOnly == checked)
        return;
    chk_ShowMainFOnly = checked;
    chk_ShowMainFOnlyClick();
}
