/*
 * Tests how the calculator builds its province, city and formula lists from the fixture catalogue
 * and the custom formula file. The tests cover ordering, filtering by typed initials, hidden and
 * replaced formulas, and strategy cities with their placeholder entry. They also cover the
 * main-formula option and the return-period list. Two standalone tests cover chineseOrdinal and
 * catalogue names that hold quotes.
 */
#include "common/NumberText.h"
#include "tests/app/CalculatorFixture.h"

TEST(ChineseOrdinal, Numbers)
{
    // The cases cover a bare ten, teens written without a leading one, round tens and the largest
    // two-digit number.
    const struct { int n; const char *text; } cases[] = {
        {1, "一"}, {10, "十"}, {11, "十一"}, {13, "十三"}, {20, "二十"}, {21, "二十一"}, {30, "三十"}, {99, "九十九"}};
    for (const auto &c : cases)
        EXPECT_EQ(chineseOrdinal(c.n).toStdString(), c.text) << c.n;
}

TEST_F(CalculatorTest, ProvincesInPinyinOrderAndHiddenCitiesLeftOut)
{
    Calculator &c = start();
    // The expected order follows the pinyin of each name, not code-point order, and CQ=重庆 is the
    // index entry of the first.
    EXPECT_EQ(c.provinceNames(),
              (QStringList{"重庆", "甘肃", "广东", "河北", "湖北", "江苏", "山西", "四川"}));
    EXPECT_EQ(c.provinceIndexEntries().first(), "CQ=重庆");
    select("河北", "石家庄");
    EXPECT_EQ(c.state().city.items, QStringList{"石家庄"}); // 保定's only formula is hidden
}

TEST_F(CalculatorTest, TypingInitialsNarrowsTheProvinceBox)
{
    Calculator &c = start();
    const struct { const char *typed; QStringList expected; } cases[] = {
        {"hb", {"河北", "湖北"}}, {"HB", {"河北", "湖北"}}, {"cq", {"重庆"}}, {"zq", {}}, {"g", {"甘肃", "广东"}}};
    for (const auto &t : cases) {
        c.typeProvince(t.typed);
        EXPECT_EQ(c.state().province.items, t.expected) << t.typed;
        // Each typed text asks the view to open the list and clears the selection, while the city
        // box keeps its earlier text.
        EXPECT_TRUE(c.takeListOpenRequest(SearchBox::Province));
        EXPECT_EQ(c.state().province.index, -1);
        EXPECT_EQ(c.state().city.selectedText(), "条件市"); // the city box is not touched
    }
    // Blank typing counts as no filter and restores all eight provinces.
    c.typeProvince("  ");
    EXPECT_EQ(c.state().province.items.size(), 8);
    // typing in the city box without a province empties the formulas
    c.typeCity("t");
    EXPECT_TRUE(c.cityFormulas().empty());
    EXPECT_TRUE(c.state().notice.isEmpty());
    EXPECT_FALSE(c.state().panel.visible);
}

TEST_F(CalculatorTest, FormulasInPriorOrderWithCustomAndHiddenLines)
{
    // The file is GBK with CRLF line ends. Its lines add a new province, replace and hide database
    // formulas of 黄石 and add a formula to 武汉.
    writeCustomFormulas(gbkBytes("// 自定义公式\r\n"
                                          "0|3|999\r\n"
                                          "50001|湖北|黄石|4369|1500|0.5||9|0.7\r\n"
                                          "4|湖北|黄石|4369|1600|0.5||9|0.7\r\n"
                                          "50002|西藏|拉萨|4369|1700|0.5||9|0.7\r\n"
                                          "50003|湖北|武汉|4369|1800|0.5||9|0.7\r\n"));
    Calculator &c = start();
    EXPECT_TRUE(c.provinceNames().contains("西藏"));
    select("湖北", "黄石");
    // id 3 hidden, id 4 replaced by the custom line and moved after the database formulas
    EXPECT_EQ(c.state().formulas.items, (QStringList{"公式一 C", "公式二 自定义", "公式三 自定义"}));
    // Custom lines keep their file order, so the third entry is the line with id 4 and its 1600.
    EXPECT_EQ(c.listFormula(2)->a1, "1600");
    EXPECT_EQ(c.state().notice, "[湖北-黄石] 共包括3个公式");
    EXPECT_EQ(c.state().formulas.index, 0);
    EXPECT_TRUE(c.state().formulas.enabled);
    EXPECT_TRUE(c.state().formulaEditingEnabled);
    select("湖北", "武汉");
    EXPECT_EQ(c.state().city.items, (QStringList{"黄石", "武汉"})); // listed once though it comes from both sources
    select("西藏", "拉萨");
    EXPECT_EQ(c.state().formulas.items, QStringList{"公式一 自定义"});
}

TEST_F(CalculatorTest, DamagedCustomLineIsReportedAtStartWithoutCrash)
{
    // A line with a single field must be reported as a message at start, and must not leave
    // calculations suspended.
    writeCustomFormulas("50001\r\n");
    Calculator &c = start();
    ASSERT_FALSE(view.messages.isEmpty());
    EXPECT_TRUE(view.messages[0].startsWith("错误: 出错：List index out of bounds"));
    EXPECT_FALSE(c.state().calculationsSuspended);
}

TEST_F(CalculatorTest, CustomFileWithByteOrderMarkIsRead)
{
    // The leading bytes are the UTF-8 byte-order mark; the line after it must still be parsed.
    writeCustomFormulas("\xEF\xBB\xBF" "50002|西藏|拉萨|4369|1700|0.5||9|0.7\r\n");
    Calculator &c = start();
    EXPECT_TRUE(c.provinceNames().contains("西藏"));
}

TEST_F(CalculatorTest, StrategyCityListsPlaceholderAndDisablesTheList)
{
    Calculator &c = start();
    select("重庆", "条件市");
    // A strategy city ends its list with the placeholder and disables both the list and formula
    // editing, since the formula is chosen from P and t.
    EXPECT_EQ(c.state().formulas.items.last(), "临时");
    EXPECT_FALSE(c.state().formulas.enabled);
    EXPECT_FALSE(c.state().formulaEditingEnabled);
    EXPECT_TRUE(c.state().notice.endsWith(" [按P-t自动选择]"));
    // a deleted autocity row is no strategy
    select("河北", "石家庄");
    EXPECT_TRUE(c.state().formulas.enabled);
    EXPECT_FALSE(c.state().formulas.items.contains("临时"));
}

TEST_F(CalculatorTest, MainFormulaOption)
{
    Calculator &c = start();
    select("江苏", "无公式市");
    c.setMainFormulaOnly(true); // calc_type 2 keeps its main formulas
    EXPECT_TRUE(c.state().mainFormulaOnly);
    EXPECT_EQ(c.state().formulas.items, QStringList{"公式一 总公式"});
    EXPECT_TRUE(c.state().formulas.enabled);
    view.messages.clear();
    select("重庆", "条件市"); // calc_type 5 has no main formula: the option is cancelled
    EXPECT_FALSE(c.state().mainFormulaOnly);
    // Cancelling the option shows exactly one message.
    ASSERT_EQ(view.messages.size(), 1);
    EXPECT_EQ(view.messages[0], "注意: 重庆-条件市 不包含总公式!\r\n总公式优先选项已取消！");
    EXPECT_FALSE(c.state().formulas.enabled);
    EXPECT_EQ(c.state().formulas.items.last(), "临时");
}

TEST_F(CalculatorTest, ReturnPeriodListForListedCities)
{
    Calculator &c = start();
    select("山西", "列表市");
    EXPECT_TRUE(c.state().returnPeriodListVisible);
    // A listed city shows its return periods and fills the return-period box with the first.
    // Choosing another entry also moves the formula selection to match.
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
    // Quotes inside names would break SQL pasted together as text. Loading this catalogue with no
    // messages shows they are bound as parameters.
    const QString path = makeTestCatalogue(
        dir, catalogueSchemaSql() +
                 "INSERT INTO options VALUES('version','2.30'),('updated','x');"
                 "INSERT INTO storm VALUES(1,'新\"省','甲\"市',NULL,1,4369,'2001','0.811','','8','0.711','','','总公式','');"
                 "INSERT INTO autocity VALUES('新\"省','甲\"市',NULL,5,1);");
    RecordingView view;
    Calculator calculator(&view);
    startCalculator(calculator, dir, path);
    ASSERT_TRUE(view.messages.isEmpty()) << view.messages.join('\n').toStdString();
    EXPECT_EQ(calculator.state().province.selectedText(), "新\"省");
    EXPECT_EQ(calculator.state().city.selectedText(), "甲\"市");
    EXPECT_EQ(calculator.cityFormulas().size(), 1u);
    EXPECT_TRUE(calculator.state().notice.endsWith(" [按P-t自动选择]"));
    // The catalogue's single city is selected at start and its intensity is computed at once.
    EXPECT_TRUE(calculator.state().intensityComputed);
    calculator.shutdown();
}
