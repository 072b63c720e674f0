/*
 * Picks the user's picture file for a city from names built of province, special name and city.
 * Places the picture window beside its owner within the screens' rectangles, and assembles what a
 * picture drawn from the catalogue shows. buildAreaPicture gathers the city's formulas, the
 * district entries sharing its special name, and a note on how the catalogue's rule chooses a
 * formula. For rules that choose by conditions, conditionDiagram cuts the P and t axes at every
 * bound named and asks formulaMeetingConditions, the calculation's own choice, for one sample per
 * cell. periodPartShown and durationPartShown then decide which single values get a column or row
 * of their own.
 */
#include "presenter/AreaPicture.h"

#include "catalogue/Catalogue.h"
#include "catalogue/FormulaCondition.h"
#include "common/NumberText.h"
#include "intensity/Strategies.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Order matters: sharedPictureName returns the first of these a city contains, and the candidate
// names add them in this order.
const QString kSpecialNames[] = {QStringLiteral("广州"), QStringLiteral("雄安新区"), QStringLiteral("厦门"),
                                 QStringLiteral("深圳")};
// Names are tried extension by extension, so a .jpg of any stem wins over every .png.
const QString kExtensions[] = {QStringLiteral(".jpg"), QStringLiteral(".png"), QStringLiteral(".gif"),
                               QStringLiteral(".bmp")};

// More numbers than this on an axis and the diagram's cells get too small to read.
constexpr int kMaxPeriodMarks = 12;
constexpr int kMaxDurationMarks = 6;

// Names come from the catalogue and from the user's custom formula file; a name with a path in
// it must not turn the picture look-up into a read elsewhere.
bool staysInFolder(const QString &fileName)
{
    return !fileName.contains(QLatin1Char('/')) && !fileName.contains(QLatin1Char('\\')) &&
           !fileName.contains(QLatin1Char(':')) && !fileName.startsWith(QLatin1Char('.'));
}

// "P≥1|P<10|T≤180" as designers read it: "P≥1，P<10，t≤180".
QString readableCondition(const QString &condition)
{
    QStringList out;
    for (const ConditionItem &item : FormulaCondition::parse(condition).items)
        out << item.readableText();
    return out.join(QStringLiteral("，"));
}

// Marks are sorted, deduplicated and cut to positive values. Each one then becomes a single part
// between two open stretches: marks 5, 2, 2, -1 give (0,2), 2, (2,5), 5, (5,∞). A single part is
// therefore never first or last, so both its neighbours always exist.
PtAxis axisThrough(QVector<double> marks)
{
    std::sort(marks.begin(), marks.end());
    marks.erase(std::unique(marks.begin(), marks.end()), marks.end());
    // only P and t above zero are asked for; a mark at or below zero divides nothing there
    marks.erase(std::remove_if(marks.begin(), marks.end(), [](double m) { return m <= 0; }), marks.end());
    PtAxis axis;
    axis.marks = marks;
    const double infinity = std::numeric_limits<double>::infinity();
    double lower = 0;
    for (double m : std::as_const(marks)) {
        axis.parts.push_back({lower, m, false});
        axis.parts.push_back({m, m, true});
        lower = m;
    }
    // The last stretch reaches infinity; with no marks it is the whole axis (0,∞).
    axis.parts.push_back({lower, infinity, false});
    return axis;
}

// A value inside the part: every condition holds alike for all of an open stretch.
double sampleOf(const PtAxis::Part &s)
{
    if (s.single)
        return s.lower;
    // An unbounded stretch samples at twice its lower end, so (5,∞) samples at 10. It samples at 1
    // when it starts at 0.
    if (std::isinf(s.upper))
        return s.lower > 0 ? s.lower * 2 : 1;
    return (s.lower + s.upper) / 2;
}

QString formulaEntry(int index, const QString &title)
{
    return QStringLiteral("公式%1 %2").arg(chineseOrdinal(index + 1), title);
}

// Compares after trimming, so a blank text is never added and texts differing only by surrounding
// spaces are added once.
void addOnce(QStringList &list, const QString &text)
{
    const QString t = text.trimmed();
    if (!t.isEmpty() && !list.contains(t))
        list << t;
}

AreaPictureZone zoneOf(const QString &city, const std::vector<FormulaRecord> &formulas, bool chosen)
{
    AreaPictureZone z;
    z.city = city;
    z.chosen = chosen;
    z.formulaCount = int(formulas.size());
    for (const FormulaRecord &f : formulas)
        addOnce(z.areas, f.area);
    return z;
}

// Two period parts choose alike when every duration part gives the same formula index, -1
// included.
bool sameColumn(const PtDiagram &d, int a, int b)
{
    for (int t = 0; t < d.durations.parts.size(); ++t)
        if (d.formulaAt(a, t) != d.formulaAt(b, t))
            return false;
    return true;
}

bool sameRow(const PtDiagram &d, int a, int b)
{
    for (int p = 0; p < d.periods.parts.size(); ++p)
        if (d.formulaAt(p, a) != d.formulaAt(p, b))
            return false;
    return true;
}

} // namespace

// ---------------------------------------------------------------- the user's picture files

QString sharedPictureName(const QString &city)
{
    for (const QString &s : kSpecialNames)
        if (city.contains(s))
            return s;
    return QString();
}

QStringList areaPictureCandidates(const QString &province, const QString &city)
{
    QStringList names;
    for (const QString &ext : kExtensions) {
        QStringList stems{province};
        for (const QString &s : kSpecialNames)
            if (city.contains(s))
                stems << province + QLatin1Char('-') + s;
        stems << province + QLatin1Char('-') + city;
        for (const QString &stem : std::as_const(stems)) {
            const QString name = stem + ext;
            // A duplicate arises when the city is itself a special name: province-广州 then comes
            // from both the special stem and the city stem.
            if (staysInFolder(name) && !names.contains(name))
                names << name;
        }
    }
    return names;
}

QString findAreaPictureFile(const QString &folder, const QString &province, const QString &city)
{
    // Without both names no candidate is tried. isFile passes over a directory that bears a
    // candidate's name.
    if (province.isEmpty() || city.isEmpty())
        return QString();
    const QDir dir(folder);
    for (const QString &name : areaPictureCandidates(province, city)) {
        const QString path = dir.filePath(name);
        if (QFileInfo(path).isFile())
            return path;
    }
    return QString();
}

// ---------------------------------------------------------------- the window's size and place

QSize scaledForDpi(const QSize &size, int dpi) { return {size.width() * dpi / 96, size.height() * dpi / 96}; }

namespace {

// Sums the areas the screens cut from r; only full cover makes the sum equal to r's area.
bool whollyOnScreens(const QRect &r, const QVector<QRect> &screens)
{
    qint64 covered = 0; // screens do not overlap
    for (const QRect &s : screens) {
        const QRect part = s.intersected(r);
        covered += part.isEmpty() ? 0 : qint64(part.width()) * part.height();
    }
    return covered == qint64(r.width()) * r.height();
}

} // namespace

QRect keptOnScreen(const QRect &r, const QRect &home, const QVector<QRect> &screens)
{
    if (screens.isEmpty() || whollyOnScreens(r, screens))
        return r;
    // Falls back to the first screen when home meets no screen, since an area must exceed zero to
    // replace it.
    QRect screen = screens.first();
    qint64 best = 0;
    for (const QRect &s : screens) {
        const QRect part = s.intersected(home);
        const qint64 area = part.isEmpty() ? 0 : qint64(part.width()) * part.height();
        if (area > best) {
            best = area;
            screen = s;
        }
    }
    QRect out = r;
    // a window larger than the screen keeps its top left corner on it
    out.moveLeft(std::max(screen.left(), std::min(r.left(), screen.right() + 1 - r.width())));
    out.moveTop(std::max(screen.top(), std::min(r.top(), screen.bottom() + 1 - r.height())));
    return out;
}

QRect dockedPictureRect(const QRect &ownerFrame, const QSize &size, const QVector<QRect> &screens)
{
    // Starts one pixel past the frame's right edge, sharing its top.
    const QRect right(QPoint(ownerFrame.x() + ownerFrame.width(), ownerFrame.y()), size);
    if (screens.isEmpty() || whollyOnScreens(right, screens))
        return right;
    const QRect left(QPoint(ownerFrame.x() - size.width(), ownerFrame.y()), size);
    if (whollyOnScreens(left, screens))
        return left;
    // The owner's frame decides which screen the right-hand place is pulled onto.
    return keptOnScreen(right, ownerFrame, screens);
}

// ---------------------------------------------------------------- the drawn picture

bool PtDiagram::periodPartShown(int part) const
{
    // Open stretches always get a column. part − 1 and part + 1 exist because axisThrough never
    // puts a single part at either end.
    if (!periods.parts[part].single)
        return true;
    return !sameColumn(*this, part, part - 1) && !sameColumn(*this, part, part + 1);
}

bool PtDiagram::durationPartShown(int part) const
{
    if (!durations.parts[part].single)
        return true;
    return !sameRow(*this, part, part - 1) && !sameRow(*this, part, part + 1);
}

std::optional<PtDiagram> conditionDiagram(const std::vector<FormulaRecord> &formulas)
{
    QVector<double> periodMarks, durationMarks;
    for (const FormulaRecord &f : formulas) {
        for (const ConditionItem &item : FormulaCondition::parse(f.condition).items) {
            // One unreadable item drops the whole diagram, and the caller then falls back to
            // listing the conditions.
            if (!item.isReadable())
                return std::nullopt;
            (*item.variable == ConditionItem::Variable::ReturnPeriod ? periodMarks : durationMarks) << *item.bound;
        }
    }
    PtDiagram d;
    d.periods = axisThrough(periodMarks);
    d.durations = axisThrough(durationMarks);
    // The limits count distinct positive bounds, after axisThrough has merged repeats.
    if (d.periods.marks.size() > kMaxPeriodMarks || d.durations.marks.size() > kMaxDurationMarks)
        return std::nullopt;
    // the calculation's own choice, at one value of each cell; every number was read, so it cannot fail
    for (const PtAxis::Part &p : std::as_const(d.periods.parts))
        for (const PtAxis::Part &t : std::as_const(d.durations.parts))
            d.choice << formulaMeetingConditions(formulas, sampleOf(p), sampleOf(t));
    return d;
}

AreaPicture buildAreaPicture(const Catalogue &catalogue, const QStringList &customLines, const QString &province,
                             const QString &city)
{
    AreaPicture pic;
    pic.province = province;
    pic.city = city;
    const std::vector<FormulaRecord> formulas = catalogue.cityFormulas(province, city, customLines);
    for (size_t k = 0; k < formulas.size(); ++k) {
        const FormulaRecord &f = formulas[k];
        // Entries are pushed in formula order, so an index into formulas also indexes
        // pic.formulas; the chosen-by-conditions marking below relies on this.
        pic.formulas.push_back({formulaEntry(int(k), f.title), f.area.trimmed(), f.source.trimmed(),
                                readableCondition(f.condition), false});
        addOnce(pic.sources, f.source);
    }

    // districts listed as cities of their own share one picture
    const QString shared = sharedPictureName(city);
    if (!shared.isEmpty()) {
        // Every city of the province containing the special name, the one drawn for included, in
        // catalogue order.
        for (const QString &other : catalogue.cities(province, customLines)) {
            if (!other.contains(shared))
                continue;
            if (other == city)
                pic.zones.push_back(zoneOf(city, formulas, true));
            else
                pic.zones.push_back(zoneOf(other, catalogue.cityFormulas(province, other, customLines), false));
        }
    }
    // Zero or one matching entry, or a city without a special name, leaves the city as its only
    // zone.
    if (pic.zones.size() <= 1) {
        pic.zones.clear();
        pic.zones.push_back(zoneOf(city, formulas, true));
    }
    // Several zones put the special name and the zone count in the heading. One zone writes
    // province and city, or the city alone when both names are equal.
    if (pic.zones.size() > 1)
        pic.heading = QStringLiteral("%1 %2（%3个分区）").arg(province, shared).arg(pic.zones.size());
    else
        pic.heading = province == city ? city : province + QLatin1Char(' ') + city;

    const std::optional<AutoCityRule> rule = catalogue.autoCityRule(province, city);
    if (!rule) {
        // Without an automatic rule, zero or one formula counts as Single; only two or more leave
        // the choice to the designer.
        pic.choice = formulas.size() > 1 ? FormulaChoice::ByDesigner : FormulaChoice::Single;
        if (pic.choice == FormulaChoice::ByDesigner)
            pic.choiceNote = QStringLiteral("共%1个公式，由设计人在公式列表中选用。").arg(formulas.size());
        return pic;
    }
    switch (rule->kind) {
    case CityRule::Interpolation:
        pic.choice = FormulaChoice::Interpolation;
        pic.choiceNote =
            QStringLiteral("按重现期P选用：P与某公式的条件相同时用该公式，否则在相邻两公式之间按P线性插值。");
        break;
    case CityRule::Table:
        pic.choice = FormulaChoice::TableLookup;
        pic.choiceNote =
            QStringLiteral("按重现期P与降雨历时t查暴雨强度表；表中没有时，按下列条件依次选用第一个满足的公式。");
        break;
    case CityRule::ConditionsWithMainFormula:
    case CityRule::ConditionsWithReturnPeriodList:
    case CityRule::ConditionsReported:
    case CityRule::ConditionsOnly:
        pic.diagram = conditionDiagram(formulas);
        if (pic.diagram) {
            pic.choice = FormulaChoice::ByConditions;
            pic.choiceNote = QStringLiteral("按重现期P与降雨历时t自动选用（图中数字为公式序号）：");
            // Every formula that wins some cell is flagged. Cells where none fits hold -1 and flag
            // nothing.
            for (int f : std::as_const(pic.diagram->choice))
                if (f >= 0)
                    pic.formulas[f].chosenByConditions = true;
        } else {
            // Unreadable conditions or too many bounds still choose by conditions, but the choice
            // is shown as an ordered list.
            pic.choice = FormulaChoice::ConditionList;
            pic.choiceNote = QStringLiteral("按重现期P与降雨历时t自动选用：依次检查下列条件，选用第一个满足的公式。");
        }
        break;
    case CityRule::Unsupported:
        pic.choice = FormulaChoice::NotComputed;
        pic.choiceNote =
            QStringLiteral("目录为该城市指定的自动选用方式（%1）本程序不支持，不计算暴雨强度。").arg(rule->calcType);
        break;
    }
    return pic;
}
