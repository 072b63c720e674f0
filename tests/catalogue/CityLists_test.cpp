/*
 * Tests how the core builds its province, city and formula lists: Chinese ordinals in list
 * entries, pinyin-ordered provinces, narrowing by typed initials, and merging the custom formula
 * file with the catalogue through hidden ids, replacements and new provinces. Strategy cities get
 * a disabled placeholder list, the main-formula option is cancelled where no main formula exists,
 * listed cities get a return-period list, and quoted names reach the catalogue intact. CoreTest
 * tests call start then select, and writeCustomFormulas runs before start because the file's
 * problems are reported during start.
 */
#include "catalogue/CityFormulas.h"
#include "tests/app/CoreFixture.h"

TEST(ChineseOrdinal, Numbers)
{
    // The cases straddle the tens. 10 has no leading one, while 11 and 21 put the ones digit after
    // the ten.
    const struct { int n; const char *text; } cases[] = {
        {1, "一"}, {10, "十"}, {11, "十一"}, {13, "十三"}, {20, "二十"}, {21, "二十一"}, {30, "三十"}, {99, "九十九"}};
    for (const auto &c : cases)
        EXPECT_EQ(ChineseOrdinal(c.n).toStdString(), c.text) << c.n;
    // FormulaListEntry takes a zero-based index: 20 is written with the ordinal of 21.
    EXPECT_EQ(FormulaListEntry(20, "总公式"), "公式二十一 总公式");
}

TEST_F(CoreTest, ProvincesInPinyinOrderAndHiddenCitiesLeftOut)
{
    TStormCalcCore &c = start();
    EXPECT_EQ(IndexNamesOf(c.ProvinceIndex),
              (QStringList{"重庆", "甘肃", "广东", "河北", "湖北", "江苏", "山西", "四川"}));
    // ProvinceIndex entries carry their initials before '=', and IndexNamesOf compares only the
    // names.
    EXPECT_EQ(c.ProvinceIndex.first(), "CQ=重庆");
    select("河北", "石家庄");
    EXPECT_EQ(c.City.items, QStringList{"石家庄"}); // 保定's only formula is hidden
}

TEST_F(CoreTest, TypingInitialsNarrowsTheProvinceBox)
{
    TStormCalcCore &c = start();
    const struct { const char *typed; QStringList expected; } cases[] = {
        {"hb", {"河北", "湖北"}}, {"HB", {"河北", "湖北"}}, {"cq", {"重庆"}}, {"zq", {}}, {"g", {"甘肃", "广东"}}};
    for (const auto &t : cases) {
        // itemIndex -1 marks the text as typed rather than picked. Matching ignores case ("hb" and
        // "HB" agree), an unmatched "zq" empties the list, and blanks later restore all eight
        // provinces.
        c.Province.itemIndex = -1;
        c.Province.text = t.typed;
        c.cbb_ProvinceChange();
        EXPECT_EQ(c.Province.items, t.expected) << t.typed;
        EXPECT_TRUE(c.Province.dropDownRequested);
        EXPECT_TRUE(c.CurrentProvince.isEmpty());
        EXPECT_EQ(c.City.selectedText(), "条件市"); // the city box is not touched
    }
    c.Province.text = "  ";
    c.cbb_ProvinceChange();
    EXPECT_EQ(c.Province.items.size(), 8);
    // typing in the city box without a province empties the formulas
    c.City.itemIndex = -1;
    c.City.text = "t";
    c.cbb_CityChange();
    EXPECT_TRUE(c.CityFormulas.empty());
    EXPECT_TRUE(c.Notice.isEmpty());
    EXPECT_FALSE(c.Panel.visible);
}

TEST_F(CoreTest, FormulasInPriorOrderWithCustomAndHiddenLines)
{
    // The custom text is converted to GBK with CRLF line ends. The "0|" line lists hidden ids, the
    // line with id 4 replaces catalogue formula 4, and 西藏 exists only in this file.
    writeCustomFormulas(ToGbkBytesForTest("// 自定义公式\r\n"
                                          "0|3|999\r\n"
                                          "50001|湖北|黄石|4369|1500|0.5||9|0.7\r\n"
                                          "4|湖北|黄石|4369|1600|0.5||9|0.7\r\n"
                                          "50002|西藏|拉萨|4369|1700|0.5||9|0.7\r\n"
                                          "50003|湖北|武汉|4369|1800|0.5||9|0.7\r\n"));
    TStormCalcCore &c = start();
    EXPECT_TRUE(IndexNamesOf(c.ProvinceIndex).contains("西藏"));
    select("湖北", "黄石");
    // id 3 hidden, id 4 replaced by the custom line and moved after the database formulas
    EXPECT_EQ(c.FormulaList.items, (QStringList{"公式一 C", "公式二 自定义", "公式三 自定义"}));
    // Index 2 is the entry for id 4, and it carries the custom line's 1600.
    EXPECT_EQ(c.FormulaListObjects[2]->a1, "1600");
    EXPECT_EQ(c.Notice, "[湖北-黄石] 共包括3个公式");
    EXPECT_EQ(c.FormulaList.itemIndex, 0);
    EXPECT_TRUE(c.FormulaList.enabled);
    EXPECT_TRUE(c.ModifyEnabled);
    select("湖北", "武汉");
    EXPECT_EQ(c.City.items, (QStringList{"黄石", "武汉"})); // listed once though it comes from both sources
    select("西藏", "拉萨");
    EXPECT_EQ(c.FormulaList.items, QStringList{"公式一 自定义"});
}

TEST_F(CoreTest, DamagedCustomLineIsReportedAtStartWithoutCrash)
{
    // A line holding only an id lacks the other fields. Start reports this as an error message and
    // leaves calculation not suspended.
    writeCustomFormulas("50001\r\n");
    TStormCalcCore &c = start();
    ASSERT_FALSE(view.messages.isEmpty());
    EXPECT_TRUE(view.messages[0].startsWith("错误: 出错：List index out of bounds"));
    EXPECT_FALSE(c.CalcSuspended);
}

TEST_F(CoreTest, CustomFileWithByteOrderMarkIsRead)
{
    // The UTF-8 byte order mark precedes the first line and must not spoil its id.
    writeCustomFormulas("\xEF\xBB\xBF" "50002|西藏|拉萨|4369|1700|0.5||9|0.7\r\n");
    TStormCalcCore &c = start();
    EXPECT_TRUE(IndexNamesOf(c.ProvinceIndex).contains("西藏"));
}

TEST_F(CoreTest, StrategyCityListsPlaceholderAndDisablesTheList)
{
    TStormCalcCore &c = start();
    select("重庆", "条件市");
    EXPECT_EQ(c.FormulaList.items.last(), "临时");
    EXPECT_FALSE(c.FormulaList.enabled);
    EXPECT_FALSE(c.ModifyEnabled);
    EXPECT_TRUE(c.Notice.endsWith(" [按P-t自动选择]"));
    // a deleted autocity row is no strategy
    select("河北", "石家庄");
    EXPECT_TRUE(c.FormulaList.enabled);
    EXPECT_FALSE(c.FormulaList.items.contains("临时"));
}

TEST_F(CoreTest, MainFormulaOption)
{
    TStormCalcCore &c = start();
    select("江苏", "无公式市");
    c.SetShowMainFOnly(true); // calc_type 2 keeps its main formulas
    EXPECT_TRUE(c.chk_ShowMainFOnly);
    EXPECT_EQ(c.FormulaList.items, QStringList{"公式一 总公式"});
    EXPECT_TRUE(c.FormulaList.enabled);
    // Messages are cleared so that the single warning from switching to the strategy city is the
    // only one counted.
    view.messages.clear();
    select("重庆", "条件市"); // calc_type 5 has no main formula: the option is cancelled
    EXPECT_FALSE(c.chk_ShowMainFOnly);
    ASSERT_EQ(view.messages.size(), 1);
    EXPECT_EQ(view.messages[0], "注意: 重庆-条件市 不包含总公式!\r\n总公式优先选项已取消！");
    EXPECT_FALSE(c.FormulaList.enabled);
    EXPECT_EQ(c.FormulaList.items.last(), "临时");
}

TEST_F(CoreTest, ReturnPeriodListForListedCities)
{
    TStormCalcCore &c = start();
    select("山西", "列表市");
    EXPECT_TRUE(c.RepeatYearListVisible);
    // The list keeps the catalogue's order, and its first entry fills the input. Picking entry 1
    // writes 2 into the input and selects the formula at the same index.
    EXPECT_EQ(c.RepeatYearList.items, (QStringList{"10", "2"}));
    EXPECT_EQ(c.input(InputBox::RepeatYear), "10");
    c.RepeatYearList.itemIndex = 1;
    c.ComboBoxRepeatYearChange();
    EXPECT_EQ(c.input(InputBox::RepeatYear), "2");
    EXPECT_EQ(c.FormulaList.itemIndex, 1);
    select("湖北", "武汉");
    EXPECT_FALSE(c.RepeatYearListVisible);
}

TEST(CatalogueStatements, NamesWithQuotesAreBoundNotPasted)
{
    QTemporaryDir dir;
    // The names contain double quotes, which could alter a statement if spliced into its text.
    // Bound as values, they start the core without messages and are selected as written.
    const QString path = MakeTestCatalogue(
        dir, CatalogueSchemaSql() +
                 "INSERT INTO options VALUES('version','2.30'),('updated','x');"
                 "INSERT INTO storm VALUES(1,'新\"省','甲\"市',NULL,1,4369,'2001','0.811','','8','0.711','','','总公式','');"
                 "INSERT INTO autocity VALUES('新\"省','甲\"市',NULL,5,1);");
    TRecordingView view;
    TStormCalcCore core(&view);
    StartCore(core, dir, path);
    ASSERT_TRUE(view.messages.isEmpty()) << view.messages.join('\n').toStdString();
    EXPECT_EQ(core.Province.selectedText(), "新\"省");
    EXPECT_EQ(core.City.selectedText(), "甲\"市");
    EXPECT_EQ(core.CityFormulas.size(), 1u);
    EXPECT_TRUE(core.Notice.endsWith(" [按P-t自动选择]"));
    EXPECT_TRUE(core.IntensityComputed);
    core.Shutdown();
}
