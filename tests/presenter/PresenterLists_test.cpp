/*
 * Tests the list side of the presenter: Chinese ordinals, province ordering and initials search,
 * and how formulas are ordered, hidden or replaced by a custom file. It also covers how damaged or
 * oddly encoded custom files are reported and which settings are saved at shutdown. It checks
 * lists that change with the city's strategy, the main-formula option and the return-period list.
 * Each fixture test starts a presenter over the fixture catalogue and reads its state after each
 * call.
 */
#include "common/NumberText.h"

#include <QDir>
#include <QFile>
#include "tests/presenter/PresenterFixture.h"

TEST(ChineseOrdinal, Numbers)
{
    const struct {
        int n;
        const char *text;
    } cases[] = {{1, "一"},    {10, "十"},     {11, "十一"}, {13, "十三"},
                 {20, "二十"}, {21, "二十一"}, {30, "三十"}, {99, "九十九"}};
    // The cases cover ten written without a leading one, the teens, whole tens and the largest
    // two-digit value.
    for (const auto &c : cases)
        EXPECT_EQ(chineseOrdinal(c.n).toStdString(), c.text) << c.n;
}

TEST_F(PresenterTest, ProvincesInPinyinOrderAndHiddenCitiesLeftOut)
{
    CalculatorPresenter &c = start();
    // Provinces are sorted by pinyin, not by code point, so 重庆 (Chongqing) comes first and 四川
    // last.
    EXPECT_EQ(c.provinceNames(), (QStringList{"重庆", "甘肃", "广东", "河北", "湖北", "江苏", "山西", "四川"}));
    EXPECT_EQ(c.provinceIndexEntries().first(), "CQ=重庆");
    select("河北", "石家庄");
    EXPECT_EQ(c.state().city.items, QStringList{"石家庄"}); // 保定's only formula is hidden
}

TEST_F(PresenterTest, TypingInitialsNarrowsTheProvinceBox)
{
    CalculatorPresenter &c = start();
    const struct {
        const char *typed;
        QStringList expected;
    } cases[] = {
        {"hb", {"河北", "湖北"}}, {"HB", {"河北", "湖北"}}, {"cq", {"重庆"}}, {"zq", {}}, {"g", {"甘肃", "广东"}}};
    // Matching is on pinyin initials without regard to case, and a prefix such as "g" keeps every
    // province starting with it. Each search asks for the list to open, clears the province
    // selection and leaves the city chosen at start alone.
    for (const auto &t : cases) {
        c.typeProvince(t.typed);
        EXPECT_EQ(c.state().province.items, t.expected) << t.typed;
        EXPECT_TRUE(c.takeListOpenRequest(SearchBox::Province));
        EXPECT_EQ(c.state().province.index, -1);
        EXPECT_EQ(c.state().city.selectedText(), "条件市"); // the city box is not touched
    }
    // Text of spaces only brings back all eight provinces.
    c.typeProvince("  ");
    EXPECT_EQ(c.state().province.items.size(), 8);
    // typing in the city box without a province empties the formulas
    c.typeCity("t");
    // With no province chosen, typing a city leaves no formulas, no notice and a hidden panel.
    EXPECT_TRUE(c.cityFormulas().empty());
    EXPECT_TRUE(c.state().notice.isEmpty());
    EXPECT_FALSE(c.state().panel.visible);
}

TEST_F(PresenterTest, FormulasInPriorOrderWithCustomAndHiddenLines)
{
    // The file mixes a line starting with //, a line of three fields and formula lines for a new
    // city, an existing city and a catalogue id.
    writeCustomFormulas(gbkBytes("// 自定义公式\r\n"
                                 "0|3|999\r\n"
                                 "50001|湖北|黄石|4369|1500|0.5||9|0.7\r\n"
                                 "4|湖北|黄石|4369|1600|0.5||9|0.7\r\n"
                                 "50002|西藏|拉萨|4369|1700|0.5||9|0.7\r\n"
                                 "50003|湖北|武汉|4369|1800|0.5||9|0.7\r\n"));
    CalculatorPresenter &c = start();
    // A custom line can bring a province that the catalogue lacks.
    EXPECT_TRUE(c.provinceNames().contains("西藏"));
    select("湖北", "黄石");
    // id 3 hidden, id 4 replaced by the custom line and moved after the database formulas
    EXPECT_EQ(c.state().formulas.items, (QStringList{"公式一 C", "公式二 自定义", "公式三 自定义"}));
    // List index 2 is the custom line with id 4, which carries its own numerator 1600 in place of
    // the catalogue's.
    EXPECT_EQ(c.listFormula(2)->a1, "1600");
    EXPECT_EQ(c.state().notice, "[湖北-黄石] 共包括3个公式");
    EXPECT_EQ(c.state().formulas.index, 0);
    EXPECT_TRUE(c.state().formulas.enabled);
    EXPECT_TRUE(c.state().formulaEditingEnabled);
    select("湖北", "武汉");
    // 武汉 comes from both the catalogue and the custom file but is listed only once.
    EXPECT_EQ(c.state().city.items, (QStringList{"黄石", "武汉"})); // listed once though it comes from both sources
    select("西藏", "拉萨");
    EXPECT_EQ(c.state().formulas.items, QStringList{"公式一 自定义"});
}

// Each damaged custom file loads every good line and the whole catalogue, with one message that
// names the file and the line.
TEST_F(PresenterTest, DamagedCustomFilesAreReportedByLineAndTheRestLoads)
{
    const QString good = QStringLiteral("50002|西藏|拉萨|4369|1700|0.5||9|0.7\r\n");
    const struct {
        const char *what;
        QByteArray bytes;
        const char *message; // after "注意: 自定义公式文件<path>"
    } cases[] = {
        {"a word", gbkBytes("hello\r\n" + good), "中有1行无法使用，已跳过：\r\n第1行：字段不足（应有9个，只有1个）"},
        {"a remark", gbkBytes(good + "河北石家庄备注\r\n"),
         "中有1行无法使用，已跳过：\r\n第2行：字段不足（应有9个，只有1个）"},
        {"two fields", gbkBytes("1|河北\r\n" + good),
         "中有1行无法使用，已跳过：\r\n第1行：字段不足（应有9个，只有2个）"},
        {"five fields", gbkBytes("50001|河北|石家庄|4369|2001\r\n" + good),
         "中有1行无法使用，已跳过：\r\n第1行：字段不足（应有9个，只有5个）"},
        {"a type that is no number", gbkBytes("50001|河北|石家庄|abc|2001|0.811||8|0.711\r\n" + good),
         "中有1行无法使用，已跳过：\r\n第1行：公式类型“abc”不是整数"},
        {"a type without unit", gbkBytes("50001|河北|石家庄|4352|1000|0||10|0.5\r\n" + good),
         "中有1行无法使用，已跳过：\r\n第1行：公式类型4352没有注明强度单位"},
        {"an opening quote", gbkBytes("\"50001|河北|石家庄|4369|2001|0.811||8|0.711\r\n" + good),
         "中有1行无法使用，已跳过：\r\n第1行：引号没有配对"},
        {"no city", gbkBytes("50001|河北| |4369|2001|0.811||8|0.711\r\n" + good),
         "中有1行无法使用，已跳过：\r\n第1行：省或市为空"},
        {"UTF-16 without mark",
         QByteArray("5\0"
                    "0\0"
                    "0\0",
                    6),
         "无法识别文件的编码（请存为GBK，或带BOM的UTF-8、UTF-16），其中的公式均未载入。"},
    };
    // Each case restarts the presenter over its own file. It expects exactly one message with the
    // native path and the line's reason, and it checks that the catalogue, the pipes and a first
    // report still load.
    for (const auto &c : cases) {
        writeCustomFormulas(c.bytes);
        view.messages.clear();
        CalculatorPresenter &calc = start();
        const QString file = QDir::toNativeSeparators(dir.filePath("program/自定义暴雨强度公式.txt"));
        ASSERT_EQ(view.messages.size(), 1) << c.what << view.messages.join("\n").toStdString();
        EXPECT_EQ(view.messages[0].toStdString(),
                  (QStringLiteral("注意: 自定义公式文件") + file + QString::fromUtf8(c.message)).toStdString())
            << c.what;
        EXPECT_TRUE(calc.provinceNames().contains("河北")) << c.what; // the catalogue's own
        // Only cases whose bytes contain the good line can add 西藏.
        if (c.bytes.contains("拉萨")) {
            EXPECT_TRUE(calc.provinceNames().contains("西藏")) << c.what; // the good line
        }
        EXPECT_FALSE(calc.state().pipes.items.isEmpty()) << c.what;
        EXPECT_FALSE(calc.state().report.isEmpty()) << c.what;
    }
}

TEST_F(PresenterTest, SettingsAreNotRewrittenFromAWindowThatCouldNotLoadThem)
{
    CalculatorPresenter &c = start();
    select("湖北", "黄石");
    // Choosing a formula and shutting down writes the chosen province, encoded as GBK, into
    // options.ini.
    c.selectFormula(2);
    c.shutdown();
    QFile f(dir.filePath("user/options.ini"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray saved = f.readAll();
    f.close();
    ASSERT_TRUE(saved.contains(gbkBytes("省=湖北")));

    // an old catalogue ends the start: nothing was restored, so nothing is saved over
    const QString old = makeTestCatalogue(dir, fixtureCatalogueSql("2.29"), "old.db");
    // start() is bypassed because the previous presenter was already shut down above; replacing
    // the unique_ptr only destroys it.
    presenter = std::make_unique<CalculatorPresenter>(&view);
    startPresenter(*presenter, dir, old);
    EXPECT_TRUE(presenter->state().terminated);
    presenter->shutdown();
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The file must be byte for byte the same, so a start ended by an old catalogue writes nothing
    // at shutdown.
    EXPECT_EQ(f.readAll(), saved);
}

TEST_F(PresenterTest, CustomFileWithByteOrderMarkIsRead)
{
    // A UTF-8 byte order mark is accepted in place of GBK.
    writeCustomFormulas("\xEF\xBB\xBF"
                        "50002|西藏|拉萨|4369|1700|0.5||9|0.7\r\n");
    CalculatorPresenter &c = start();
    EXPECT_TRUE(c.provinceNames().contains("西藏"));
}

TEST_F(PresenterTest, StrategyCityListsPlaceholderAndDisablesTheList)
{
    CalculatorPresenter &c = start();
    // An autocity city adds the placeholder "临时" at the end of its list. It turns off both
    // choosing and editing formulas, because its rule picks the formula.
    select("重庆", "条件市");
    EXPECT_EQ(c.state().formulas.items.last(), "临时");
    EXPECT_FALSE(c.state().formulas.enabled);
    EXPECT_FALSE(c.state().formulaEditingEnabled);
    EXPECT_TRUE(c.state().notice.endsWith(" [按P-t自动选择]"));
    // a deleted autocity row is no strategy
    select("河北", "石家庄");
    EXPECT_TRUE(c.state().formulas.enabled);
    EXPECT_FALSE(c.state().formulas.items.contains("临时"));
}

TEST_F(PresenterTest, MainFormulaOption)
{
    CalculatorPresenter &c = start();
    select("江苏", "无公式市");
    c.setMainFormulaOnly(true); // calc_type 2 keeps its main formulas
    EXPECT_TRUE(c.state().mainFormulaOnly);
    EXPECT_EQ(c.state().formulas.items, QStringList{"公式一 总公式"});
    EXPECT_TRUE(c.state().formulas.enabled);
    view.messages.clear();
    select("重庆", "条件市"); // calc_type 5 has no main formula: the option is cancelled
    EXPECT_FALSE(c.state().mainFormulaOnly);
    ASSERT_EQ(view.messages.size(), 1);
    EXPECT_EQ(view.messages[0], "注意: 重庆-条件市 不包含总公式!\r\n总公式优先选项已取消！");
    EXPECT_FALSE(c.state().formulas.enabled);
    EXPECT_EQ(c.state().formulas.items.last(), "临时");
}

TEST_F(PresenterTest, ReturnPeriodListForListedCities)
{
    CalculatorPresenter &c = start();
    // The list takes the periods of the city's formulas in prior order, 10 then 2, and fills the
    // box with the first. Choosing an entry sets P and selects the matching formula.
    select("山西", "列表市");
    EXPECT_TRUE(c.state().returnPeriodListVisible);
    EXPECT_EQ(c.state().returnPeriods.items, (QStringList{"10", "2"}));
    EXPECT_EQ(c.input(InputBox::ReturnPeriod), "10");
    c.selectReturnPeriod(1);
    EXPECT_EQ(c.input(InputBox::ReturnPeriod), "2");
    EXPECT_EQ(c.state().formulas.index, 1);
    select("湖北", "武汉");
    EXPECT_FALSE(c.state().returnPeriodListVisible);
}

TEST(CatalogueStatements, NamesWithQuotesAreBoundNotPasted)
{
    QTemporaryDir dir;
    // Province and city names contain a double quote. Starting with no message, with this city
    // selected and its strategy notice shown, shows that the quote survives every catalogue query.
    const QString path = makeTestCatalogue(
        dir,
        catalogueSchemaSql() +
            "INSERT INTO options VALUES('version','2.30'),('updated','x');"
            "INSERT INTO storm VALUES(1,'新\"省','甲\"市',NULL,1,4369,'2001','0.811','','8','0.711','','','总公式','');"
            "INSERT INTO autocity VALUES('新\"省','甲\"市',NULL,5,1);");
    RecordingView view;
    CalculatorPresenter presenter(&view);
    startPresenter(presenter, dir, path);
    ASSERT_TRUE(view.messages.isEmpty()) << view.messages.join('\n').toStdString();
    EXPECT_EQ(presenter.state().province.selectedText(), "新\"省");
    EXPECT_EQ(presenter.state().city.selectedText(), "甲\"市");
    EXPECT_EQ(presenter.cityFormulas().size(), 1u);
    EXPECT_TRUE(presenter.state().notice.endsWith(" [按P-t自动选择]"));
    // With one city in the catalogue, starting alone selects it and computes an intensity.
    EXPECT_TRUE(presenter.state().intensityComputed);
    presenter.shutdown();
}
