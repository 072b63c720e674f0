// The applicability picture: which of the user's files stands for a city, where its window goes,
// and what the picture drawn from the catalogue says for a one-formula city, the 广州 districts
// and a 深圳 zone — checked against the catalogue and the calculation itself.
#include "presenter/AreaPicture.h"
#include "catalogue/Catalogue.h"
#include "intensity/Strategies.h"
#include "tests/presenter/PresenterFixture.h"

#include <QDir>
#include <QFile>
#include <cmath>

namespace {

// Creates an empty file, since opening it for writing is enough. The file closes when f leaves
// scope. A failed ASSERT returns only from this helper.
void touch(const QString &path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
}

} // namespace

// ---------------------------------------------------------------- the user's files

TEST(AreaPictureFiles, CandidatesInSearchOrder)
{
    const struct {
        const char *province, *city;
        // Only this prefix of each candidate list is compared; the full list goes on past it.
        QStringList first; // the first candidates, in order
    } cases[] = {
        // the province's own picture first, then the special name the city entry contains
        {"广东", "广州市区", {"广东.jpg", "广东-广州.jpg", "广东-广州市区.jpg", "广东.png", "广东-广州.png"}},
        // the extension is the outer loop
        {"山西", "孝义", {"山西.jpg", "山西-孝义.jpg", "山西.png", "山西-孝义.png", "山西.gif"}},
        // a city that is a special name is looked for once per extension
        {"福建", "厦门", {"福建.jpg", "福建-厦门.jpg", "福建.png"}},
        // special names in their own order, not the city's
        {"广东", "深圳广州", {"广东.jpg", "广东-广州.jpg", "广东-深圳.jpg", "广东-深圳广州.jpg", "广东.png"}},
        // a name with a path in it is never looked for
        {"省", "../x", {"省.jpg", "省.png", "省.gif", "省.bmp"}},
        {"省", "a/b", {"省.jpg", "省.png", "省.gif", "省.bmp"}},
    };
    for (const auto &c : cases) {
        const QStringList all = areaPictureCandidates(QString::fromUtf8(c.province), QString::fromUtf8(c.city));
        EXPECT_EQ(all.mid(0, c.first.size()), c.first) << c.city;
        // Every candidate must be a bare file name, with no separator and no parent reference, so
        // a city name cannot send the search outside the folder.
        for (const QString &name : all)
            EXPECT_FALSE(name.contains(QLatin1Char('/')) || name.contains(QLatin1String(".."))) << c.city;
    }
    // For 北京/北京 there are eight candidates: two names for each of the four extensions seen in the
    // 省 cases.
    EXPECT_EQ(areaPictureCandidates(QStringLiteral("北京"), QStringLiteral("北京")).size(), 8);
}

TEST(AreaPictureFiles, FirstPresentFileIsFound)
{
    const struct {
        QStringList present;
        const char *province, *city;
        const char *found; // empty: none
    } cases[] = {
        {{"广东-广州.jpg"}, "广东", "广州市区", "广东-广州.jpg"},
        {{"广东-广州.jpg", "广东.jpg"}, "广东", "广州市区", "广东.jpg"},
        // 重庆.jpg stands for every city of the province
        {{"重庆.jpg"}, "重庆", "沙坪坝", "重庆.jpg"},
        {{"重庆.jpg"}, "重庆", "北碚", "重庆.jpg"},
        {{"重庆.jpg"}, "重庆", "城口", "重庆.jpg"},
        // only P-C.png: P.jpg, P-C.jpg and P.png are missing, P-C.png is found
        {{"湖北-黄石.png"}, "湖北", "黄石", "湖北-黄石.png"},
        // a .jpg of the city before a .png of the province
        {{"湖北-黄石.jpg", "湖北.png"}, "湖北", "黄石", "湖北-黄石.jpg"},
        {{"湖北-黄石.bmp", "湖北-武汉.jpg"}, "湖北", "黄石", "湖北-黄石.bmp"},
        {{"湖北-武汉.jpg"}, "湖北", "黄石", ""},
        {{}, "广东", "深圳西部流域", ""},
        {{"广东-深圳.gif"}, "广东", "深圳西部流域", "广东-深圳.gif"},
    };
    for (const auto &c : cases) {
        // Each case gets a fresh temporary folder holding only its listed files.
        QTemporaryDir dir;
        for (const QString &name : c.present)
            touch(dir.filePath(name));
        // Only the file name of the returned path is compared. When nothing is found the path is
        // empty, and so is its file name.
        const QString found = findAreaPictureFile(dir.path(), QString::fromUtf8(c.province), QString::fromUtf8(c.city));
        EXPECT_EQ(QFileInfo(found).fileName(), QString::fromUtf8(c.found))
            << c.city << " " << c.present.join(',').toStdString();
    }
    // a folder named like a picture is no picture
    QTemporaryDir dir;
    // A directory with a picture's name must not count as a picture.
    QDir(dir.path()).mkdir(QStringLiteral("北京.jpg"));
    EXPECT_TRUE(findAreaPictureFile(dir.path(), QStringLiteral("北京"), QStringLiteral("北京")).isEmpty());
}

TEST(AreaPictureFiles, SharedNames)
{
    const struct {
        const char *city, *shared;
    } cases[] = {
        {"广州中心城区", "广州"},
        {"广州花都区", "广州"},
        {"深圳西部流域", "深圳"},
        {"深汕特别合作区", ""},
        {"雄安新区", "雄安新区"},
        {"厦门", "厦门"},
        {"北京", ""},
    };
    // 广州 districts share 广州 and 深圳 zones share 深圳. 深汕特别合作区 and 北京 get no shared name, while 雄安新区
    // and 厦门 are their own shared names.
    for (const auto &c : cases)
        EXPECT_EQ(sharedPictureName(QString::fromUtf8(c.city)), QString::fromUtf8(c.shared)) << c.city;
}

// ---------------------------------------------------------------- size and place

TEST(AreaPictureWindowPlace, SizesScaleByWholeNumberDpi)
{
    const struct {
        int dpi;
        QSize size;
    } cases[] = {
        {96, {300, 350}}, {144, {450, 525}}, {120, {375, 437}}, {192, {600, 700}}, {72, {225, 262}},
    };
    // The size is scaled by dpi/96 and rounded down. At 120 dpi, 350·120/96 = 437.5 becomes 437;
    // at 72 dpi, 262.5 becomes 262.
    for (const auto &c : cases)
        EXPECT_EQ(scaledForDpi(QSize(300, 350), c.dpi), c.size) << c.dpi;
}

TEST(AreaPictureWindowPlace, DockedBesideTheOwnerAndOnAScreen)
{
    // Two screens side by side: a 1280×1024 primary at the origin and a 1920×1080 second screen
    // starting at x = 1280.
    const QRect screen(0, 0, 1280, 1024), second(1280, 0, 1920, 1080);
    const QSize size(300, 350);
    const struct {
        const char *what;
        QRect owner;
        QVector<QRect> screens;
        QPoint at;
    } cases[] = {
        {"right edge, tops level", {100, 50, 465, 650}, {screen}, {565, 50}},
        {"right side on the second screen", {900, 50, 465, 650}, {screen, second}, {1365, 50}},
        {"no room on the right: the left", {900, 50, 465, 650}, {screen}, {600, 50}},
        {"no room either side: kept on the owner's screen", {200, 800, 900, 150}, {screen}, {980, 674}},
        {"owner partly above the screen", {400, -100, 465, 650}, {screen}, {865, 0}},
        {"no screens known", {900, 50, 465, 650}, {}, {1365, 50}},
    };
    // The picture goes at the owner's right edge, tops level (100 + 465 = 565). If that overflows
    // every screen, it goes to the owner's left (900 − 300 = 600). If neither side fits, it is
    // pushed inside the owner's screen: 1280 − 300 = 980 and 1024 − 350 = 674. A top above the
    // screen is lifted to 0, and with no screens the right side is used unchecked.
    for (const auto &c : cases)
        EXPECT_EQ(dockedPictureRect(c.owner, size, c.screens), QRect(c.at, size)) << c.what;
}

TEST(AreaPictureWindowPlace, KeptOnScreen)
{
    // The home rectangle picks the screen to fall back to. For example, {3100, 900} moves into the
    // second screen's corner at 3200 − 300 = 2900 and 1080 − 350 = 730.
    const QVector<QRect> screens{{0, 0, 1280, 1024}, {1280, 0, 1920, 1080}};
    const struct {
        QRect r, home;
        QRect out;
    } cases[] = {
        {{100, 100, 300, 350}, {100, 100, 300, 350}, {100, 100, 300, 350}},    // already on a screen
        {{1200, 100, 300, 350}, {1200, 100, 300, 350}, {1200, 100, 300, 350}}, // across two screens
        {{3100, 900, 300, 350}, {3000, 900, 100, 100}, {2900, 730, 300, 350}}, // off the second's corner
        {{-50, -20, 300, 350}, {0, 0, 10, 10}, {0, 0, 300, 350}},
        {{500, 500, 1500, 1200}, {0, 0, 10, 10}, {0, 0, 1500, 1200}}, // larger than its screen
    };
    // A rectangle already touching any screen is left as it is. One larger than its screen is
    // pinned to that screen's top-left corner and keeps its size.
    for (const auto &c : cases)
        EXPECT_EQ(keptOnScreen(c.r, c.home, screens), c.out) << c.r.x() << "," << c.r.y();
}

// ---------------------------------------------------------------- the P–t diagram

namespace {

FormulaRecord withCondition(const char *condition)
{
    FormulaRecord f;
    f.condition = QString::fromUtf8(condition);
    return f;
}

// The formula chosen in the cell holding P and t.
int chosenAt(const PtDiagram &d, double p, double t)
{
    // A part either stands for one value (x must equal lower) or an open interval strictly between
    // lower and upper. The lambda returns −1 when x falls in no part.
    auto partOf = [](const PtAxis &axis, double x) {
        for (int i = 0; i < axis.parts.size(); ++i) {
            const PtAxis::Part &s = axis.parts[i];
            if (s.single ? x == s.lower : x > s.lower && x < s.upper)
                return i;
        }
        return -1;
    };
    return d.formulaAt(partOf(d.periods, p), partOf(d.durations, t));
}

} // namespace

TEST(AreaPictureDiagram, CellsChooseAsTheCalculation)
{
    // Clauses joined by | must all hold, and the first formula that meets them wins. P = 5 meets
    // both formulas 0 and 1 but gets 0, and T ≤ 180 includes 180. Formula 3 sets no bound on P, so
    // P = 0.5 at t = 300 still finds it.
    const std::vector<FormulaRecord> formulas{withCondition("P=5|T≤180"), withCondition("P≥1|P<10|T≤180"),
                                              withCondition("P≥10|P≤100|T≤180"), withCondition("T>180|T≤1440")};
    const std::optional<PtDiagram> d = conditionDiagram(formulas);
    ASSERT_TRUE(d);
    // The marks are the distinct bounds each axis's conditions name, in ascending order.
    EXPECT_EQ(d->periods.marks, (QVector<double>{1, 5, 10, 100}));
    EXPECT_EQ(d->durations.marks, (QVector<double>{180, 1440}));
    const struct {
        double p, t;
        int formula;
    } cells[] = {
        {5, 60, 0},    {3, 60, 1},    {1, 60, 1},    {7, 180, 1},  {10, 60, 2},    {100, 10, 2},
        {0.5, 60, -1}, {200, 60, -1}, {0.5, 300, 3}, {5, 1440, 3}, {50, 2000, -1},
    };
    for (const auto &c : cells) {
        EXPECT_EQ(chosenAt(*d, c.p, c.t), c.formula) << c.p << " " << c.t;
        // Each cell must agree with formulaMeetingConditions, the choice the calculation itself
        // makes at that P and t.
        EXPECT_EQ(chosenAt(*d, c.p, c.t), formulaMeetingConditions(formulas, c.p, c.t)) << c.p << " " << c.t;
    }
    // P = 5 has a formula of its own and room for it; P = 1 and t = 180 side with a neighbour
    auto singleAt = [](const PtAxis &axis, double x) {
        for (int i = 0; i < axis.parts.size(); ++i)
            if (axis.parts[i].single && axis.parts[i].lower == x)
                return i;
        return -1;
    };
    // The P = 5 part chooses formula 0, unlike its neighbours, so it is drawn. The parts at P = 1
    // and t = 180 choose the same as the interval beside them and are not drawn on their own.
    EXPECT_TRUE(d->periodPartShown(singleAt(d->periods, 5)));
    EXPECT_FALSE(d->periodPartShown(singleAt(d->periods, 1)));
    EXPECT_FALSE(d->durationPartShown(singleAt(d->durations, 180)));
}

TEST(AreaPictureDiagram, OnlyDrawableConditionsMakeADiagram)
{
    const struct {
        std::vector<FormulaRecord> formulas;
        bool drawn;
    } cases[] = {
        {{withCondition(""), withCondition("P>10")}, true}, // the first wins everywhere
        {{withCondition("p≤10"), withCondition("t>5")}, true},
        {{withCondition("P>=10")}, false}, // two-character operator
        {{withCondition("Q>10")}, false},
        {{withCondition("P>x")}, false},
        {{withCondition("P>1|P>2|P>3|P>4|P>5|P>6|P>7|P>8|P>9|P>10|P>11|P>12|P>13")}, false}, // too many to read
    };
    // A lower-case p or t is accepted. A two-character operator, another letter, a non-number or a
    // list of thirteen clauses makes no diagram.
    for (const auto &c : cases)
        EXPECT_EQ(conditionDiagram(c.formulas).has_value(), c.drawn) << c.formulas.front().condition.toStdString();
    // An empty condition holds everywhere, so the first formula fills every cell of the choice
    // grid.
    const std::optional<PtDiagram> first = conditionDiagram({withCondition(""), withCondition("P>10")});
    for (int f : first->choice)
        EXPECT_EQ(f, 0);
}

// ---------------------------------------------------------------- pictures of catalogue cities

namespace {

// Runs a presenter over the built-in catalogue, extracted into a temporary folder, and records
// what it shows in a RecordingView. Members are destroyed in reverse order, so the presenter goes
// before the view and the folder it uses, and TearDown shuts it down first.
class BuiltInCatalogue : public ::testing::Test {
protected:
    void SetUp() override
    {
        presenter = std::make_unique<CalculatorPresenter>(&view);
        startPresenter(*presenter, dir, extractEmbeddedCatalogue(dir));
    }
    void TearDown() override { presenter->shutdown(); }

    // The city's formulas and list entries as the main window lists them.
    void select(const char *province, const char *city)
    {
        ASSERT_TRUE(selectCity(*presenter, QString::fromUtf8(province), QString::fromUtf8(city))) << city;
    }
    // The formula the calculation itself chooses at P and t.
    QString calculatedTitle(double p, double t)
    {
        // Sets P and t as text and recalculates. The result is the chosen formula's title, or
        // empty when there is none.
        presenter->setInput(InputBox::ReturnPeriod, QString::number(p));
        presenter->setInput(InputBox::StormTime, QString::number(t));
        presenter->recalculate();
        return presenter->currentFormula() ? presenter->currentFormula()->title : QString();
    }

    QTemporaryDir dir;
    RecordingView view;
    std::unique_ptr<CalculatorPresenter> presenter;
};

QString titleOf(const CalculatorPresenter &c, int formula)
{
    // A cell with no formula (−1) maps to an empty title, matching what calculatedTitle returns
    // when the calculation finds none.
    return formula < 0 ? QString() : c.cityFormulas()[size_t(formula)].title;
}

} // namespace

TEST_F(BuiltInCatalogue, OneFormulaCityShowsItsAreaFormulaAndSource)
{
    select("北京", "北京");
    const AreaPicture pic = presenter->areaPicture(QStringLiteral("北京"), QStringLiteral("北京"));
    const FormulaRecord &f = presenter->cityFormulas().front();
    EXPECT_EQ(pic.heading, "北京");
    // A city with one formula has no choice to draw. Its single zone is marked chosen and lists
    // that formula's area, and the sources list only that formula's source.
    EXPECT_EQ(pic.choice, FormulaChoice::Single);
    EXPECT_FALSE(pic.diagram);
    ASSERT_EQ(pic.formulas.size(), 1u);
    EXPECT_EQ(pic.formulas[0].entry, presenter->state().formulas.items.front());
    EXPECT_EQ(pic.formulas[0].area, f.area);
    EXPECT_EQ(pic.sources, QStringList{f.source});
    ASSERT_EQ(pic.zones.size(), 1u);
    EXPECT_EQ(pic.zones[0].areas, QStringList{f.area});
    EXPECT_TRUE(pic.zones[0].chosen);
}

TEST_F(BuiltInCatalogue, GuangzhouListsEveryDistrictAndChoosesAsTheCalculation)
{
    select("广东", "广州花都区");
    const AreaPicture pic = presenter->areaPicture(QStringLiteral("广东"), QStringLiteral("广州花都区"));
    QStringList districts;
    // Districts are the city names containing 广州, in list order. The picture's zones must follow
    // that same order, with the count in the heading.
    for (const QString &city : presenter->cityNames())
        if (city.contains(QStringLiteral("广州")))
            districts << city;
    ASSERT_GE(districts.size(), 2);
    EXPECT_EQ(pic.heading, QStringLiteral("广东 广州（%1个分区）").arg(districts.size()));
    ASSERT_EQ(pic.zones.size(), size_t(districts.size()));
    const std::vector<FormulaRecord> own = presenter->cityFormulas();
    for (size_t i = 0; i < pic.zones.size(); ++i) {
        const AreaPictureZone &z = pic.zones[i];
        EXPECT_EQ(z.city, districts[int(i)]);
        EXPECT_EQ(z.chosen, z.city == QStringLiteral("广州花都区"));
        select("广东", z.city.toUtf8().constData());
        EXPECT_EQ(z.formulaCount, int(presenter->cityFormulas().size())) << z.city.toStdString();
        ASSERT_FALSE(z.areas.isEmpty());
        // The zone lists the area of the district's first formula with surrounding blanks removed.
        EXPECT_EQ(z.areas.front(), presenter->cityFormulas().front().area.trimmed()) << z.city.toStdString();
    }

    select("广东", "广州花都区");
    EXPECT_EQ(pic.choice, FormulaChoice::ByConditions);
    ASSERT_TRUE(pic.diagram);
    ASSERT_EQ(pic.formulas.size(), own.size());
    for (size_t k = 0; k < own.size(); ++k)
        EXPECT_EQ(pic.formulas[k].entry, presenter->state().formulas.items[int(k)]);
    // every cell of the diagram names the formula the calculation uses there
    const PtDiagram &d = *pic.diagram;
    // The probes include values between marks (1.5, 7, 150) and durations past the last mark
    // (2000), so open intervals and uncovered cells are checked as well.
    const double periods[] = {1, 1.5, 2, 5, 7, 10, 15, 50, 100, 150};
    const double durations[] = {5, 180, 300, 1440, 2000};
    for (double p : periods)
        for (double t : durations)
            EXPECT_EQ(titleOf(*presenter, chosenAt(d, p, t)), calculatedTitle(p, t)) << p << " " << t;
    // the short-duration main formula is only reached through 总公式优先
    for (const AreaPictureFormula &f : pic.formulas)
        EXPECT_EQ(f.chosenByConditions, !f.entry.contains(QStringLiteral("短历时总公式"))) << f.entry.toStdString();
}

TEST_F(BuiltInCatalogue, ShenzhenZoneIsADiagramUpTo180Minutes)
{
    select("广东", "深圳西部流域");
    const AreaPicture pic = presenter->areaPicture(QStringLiteral("广东"), QStringLiteral("深圳西部流域"));
    EXPECT_EQ(pic.choice, FormulaChoice::ByConditions);
    ASSERT_TRUE(pic.diagram);
    // The zone's formulas name only one duration bound, 180, so t = 240 falls in a cell with no
    // formula.
    EXPECT_EQ(pic.diagram->durations.marks, QVector<double>{180});
    for (const AreaPictureFormula &f : pic.formulas)
        EXPECT_TRUE(f.chosenByConditions) << f.entry.toStdString();
    const double periods[] = {1, 3, 4, 10, 30, 75, 100};
    for (double p : periods) {
        EXPECT_EQ(titleOf(*presenter, chosenAt(*pic.diagram, p, 60)), calculatedTitle(p, 60)) << p;
        EXPECT_EQ(chosenAt(*pic.diagram, p, 240), -1) << p; // no long-duration formula
    }
    // the 深圳 zones share the picture; 深汕特别合作区 is a city of its own
    QStringList zones;
    for (const AreaPictureZone &z : pic.zones)
        zones << z.city;
    EXPECT_TRUE(zones.contains(QStringLiteral("深圳东部流域")));
    EXPECT_FALSE(zones.contains(QStringLiteral("深汕特别合作区")));
    // All the zones of the shared picture are reported with the one source of the selected zone's
    // first formula.
    EXPECT_EQ(pic.sources.size(), 1);
    EXPECT_EQ(pic.sources.front(), presenter->cityFormulas().front().source);
}

TEST_F(PresenterTest, EveryWayOfChoosingIsNamed)
{
    CalculatorPresenter &c = start();
    const struct {
        const char *province, *city;
        FormulaChoice choice;
    } cases[] = {
        {"河北", "石家庄", FormulaChoice::Single}, // its rule is deleted
        {"湖北", "黄石", FormulaChoice::ByDesigner},      {"重庆", "条件市", FormulaChoice::ByConditions},
        {"山西", "列表市", FormulaChoice::ByConditions},  {"江苏", "无公式市", FormulaChoice::ByConditions},
        {"甘肃", "插值市", FormulaChoice::Interpolation}, {"广东", "查表市", FormulaChoice::TableLookup},
    };
    for (const auto &t : cases) {
        const AreaPicture pic = c.areaPicture(QString::fromUtf8(t.province), QString::fromUtf8(t.city));
        EXPECT_EQ(pic.choice, t.choice) << t.city;
        // Only a choice by conditions has a diagram. Only a single-formula city has no note about
        // how its formula is chosen.
        EXPECT_EQ(pic.diagram.has_value(), t.choice == FormulaChoice::ByConditions) << t.city;
        EXPECT_EQ(pic.choiceNote.isEmpty(), t.choice == FormulaChoice::Single) << t.city;
    }
    const AreaPicture none = c.areaPicture(QStringLiteral("江苏"), QStringLiteral("无公式市"));
    // Each formula's condition is shown as display text. The second formula's two clauses are
    // joined by a full-width comma.
    EXPECT_EQ(none.formulas[0].condition, QStringLiteral("P>100"));
    EXPECT_EQ(none.formulas[1].condition, QStringLiteral("P>100，t≤5"));
}

TEST(AreaPictureRule, AnUnsupportedRuleIsNamedByItsNumber)
{
    QTemporaryDir dir;
    FormulaDatabase db;
    // The fixture catalogue is extended with an autocity row that gives 成都 the choosing mode 9.
    db.open(makeTestCatalogue(dir, fixtureCatalogueSql() +
                                       QStringLiteral("INSERT INTO autocity VALUES('四川','成都',NULL,9,8);")),
            catalogueKey());
    const AreaPicture pic = buildAreaPicture(Catalogue(db), {}, QStringLiteral("四川"), QStringLiteral("成都"));
    // An unsupported mode leaves the city uncomputed, and the note names the mode by its number.
    EXPECT_EQ(pic.choice, FormulaChoice::NotComputed);
    EXPECT_EQ(pic.choiceNote, QStringLiteral("目录为该城市指定的自动选用方式（9）本程序不支持，不计算暴雨强度。"));
}

TEST_F(PresenterTest, CustomFormulasHaveNoAreaAndAreChosenWhereNothingElseFits)
{
    // A user formula file in GBK adds a third formula for 重庆 条件市.
    writeCustomFormulas(gbkBytes(QStringLiteral("50001|重庆|条件市|4369|3000|0||10|0.7\r\n")));
    CalculatorPresenter &c = start();
    const AreaPicture pic = c.areaPicture(QStringLiteral("重庆"), QStringLiteral("条件市"));
    ASSERT_EQ(pic.formulas.size(), 3u);
    // A user formula carries neither an area nor a condition.
    EXPECT_TRUE(pic.formulas[2].area.isEmpty());
    EXPECT_TRUE(pic.formulas[2].condition.isEmpty());
    // the two catalogue conditions cover every P: the custom formula is never reached
    EXPECT_FALSE(pic.formulas[2].chosenByConditions);
    EXPECT_EQ(pic.sources, QStringList{});
}
