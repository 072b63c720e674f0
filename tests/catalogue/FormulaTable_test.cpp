// Reading a pasted or CSV table of formulas: columns in any order, units, and the first fault of
// each bad row named by its column; the extended custom formula line that holds title,
// condition and source, read back by the reader that knows nine fields only.
#include "catalogue/FormulaTable.h"
#include "catalogue/CustomFormulaLines.h"

#include <gtest/gtest.h>

// The tab table lists eleven columns in a scrambled order, including a 备注 column whose text never
// reaches the expected line. The comma table starts with a blank line and has a blank line under
// its header, so its only row is the fourth line of the text.
TEST(FormulaTable, ReadsColumnsInAnyOrderFromTabsOrCommas)
{
    const QString tabs =
        QStringLiteral("n\t出处\tA1\t省\t备注\tC\t市\tb\t单位\t条件\t标题\n"
                       "0.711\t某年公报\t2001\t某省\t随意\t0.811\t某市\t8\tL/(s·hm²)\tP≥2|T≤120\t中心城区\n");
    const QString commas = QStringLiteral("\r\n省,市,标题,单位,A1,C,b,n\r\n\r\n"
                                          "某省,某市,\"中心城区,东\",mm/min,12.006,0.811,8,0.711\r\n");
    const FormulaTable a = parseFormulaTable(tabs);
    ASSERT_TRUE(a.problem.isEmpty()) << a.problem.toStdString();
    ASSERT_EQ(a.rows.size(), 1);
    const FormulaTableRow &r = a.rows[0];
    EXPECT_TRUE(r.isGood()) << r.reason.toStdString();
    EXPECT_EQ(r.line, 2);
    // The parsed row gets id 0, and the hectare unit gives the type field 4369. The seventh field
    // stays empty, and title, condition and source follow the nine fields; the condition is quoted
    // because it holds "|".
    EXPECT_EQ(formulaLine(r.fields),
              QStringLiteral("0|某省|某市|4369|2001|0.811||8|0.711|中心城区|\"P≥2|T≤120\"|某年公报"));

    const FormulaTable b = parseFormulaTable(commas);
    ASSERT_EQ(b.rows.size(), 1);
    EXPECT_EQ(b.rows[0].line, 4); // as the file numbers it
    // With mm/min the type is the one customFormulaType builds from (1, 0, 0), not the 4369 of the
    // hectare row; the CSV quotes keep the comma inside the title.
    EXPECT_EQ(b.rows[0].fields.type, customFormulaType(1, 0, 0));
    EXPECT_EQ(b.rows[0].fields.title, QStringLiteral("中心城区,东"));
}

TEST(FormulaTable, AcceptsTheHectareUnitsAsWrittenAndMmPerMinute)
{
    // Every spelling of the hectare unit here is read as not per minute (false): "hm²" or "hm2",
    // "·" or ".", with or without brackets, and with surrounding spaces.
    for (const char *unit : {"L/(s·hm²)", "L/(s·hm2)", "L/s·ha", "L/(s·ha)", " L/s.ha "})
        EXPECT_EQ(isPerMinuteUnit(QString::fromUtf8(unit)), std::optional<bool>(false)) << unit;
    EXPECT_EQ(isPerMinuteUnit(QStringLiteral("mm/min")), std::optional<bool>(true));
    // EXPECT_FALSE on the optional checks that it is empty, so these units are refused outright;
    // the lower-case "l" shows that the litre sign must be upper case.
    for (const char *unit : {"mm/h", "L/s", "", "l/s·ha"})
        EXPECT_FALSE(isPerMinuteUnit(QString::fromUtf8(unit))) << unit;
}

TEST(FormulaTable, NamesTheColumnAndReasonOfEachBadRow)
{
    // The header has nine columns but most rows give fewer fields. A missing trailing 条件 passes,
    // while a missing n is reported as not filled in, so 条件 may be left off and n may not.
    const QString header = QStringLiteral("省,市,标题,单位,A1,C,b,n,条件\n");
    const struct {
        const char *row;
        const char *column;
        const char *reason;
    } cases[] = {
        {"某省,某市,甲,L/s·ha,2001,0.811,8", "n", "没有填写"},
        {"某省,,甲,L/s·ha,2001,0.811,8,0.711", "市", "没有填写"},
        {"某省,某市,甲,L/s·ha,20o1,0.811,8,0.711", "A1", "“20o1”不是数值"},
        {"某省,某市,甲,L/s·ha,2001,0.811,8,0.7 1", "n", "“0.7 1”不是数值"},
        {"某省,某市,甲,mm/h,2001,0.811,8,0.711", "单位", "“mm/h”不是 L/(s·hm²) 或 mm/min"},
        {"某省,\"某|市\",甲,L/s·ha,2001,0.811,8,0.711", "市", "不能含有“|”"},
        {"某省,某市,甲,L/s·ha,2001,0.811,8,0.711,P>>2", "条件", "“P>>2”不是如 P≥2|T≤120 的条件"},
    };
    // Each row carries one fault, and the row must report the column and the wording for it. In
    // the 市 case the CSV quotes carry a "|" into a column that refuses it.
    for (const auto &c : cases) {
        const FormulaTable t = parseFormulaTable(header + QString::fromUtf8(c.row));
        ASSERT_EQ(t.rows.size(), 1) << c.row;
        EXPECT_EQ(t.rows[0].column, QString::fromUtf8(c.column)) << c.row;
        EXPECT_EQ(t.rows[0].reason, QString::fromUtf8(c.reason)) << c.row;
        EXPECT_EQ(t.rows[0].fields.province, QStringLiteral("某省")) << "the preview shows the row as given";
    }
}

TEST(FormulaTable, RefusesATableWhoseHeaderLacksAColumnOrRepeatsOne)
{
    // Messages are compared by prefix only, so a message may go on after the quoted text. "a1"
    // clashing with "A1" shows that header names are matched without regard to case. A refused
    // header yields no rows, even when a row follows it.
    const struct {
        const char *text;
        const char *problem;
    } cases[] = {
        {"省,市,标题,单位,A1,C,b\n某省,某市,甲,mm/min,1,1,1", "表头缺少列：n"},
        {"省,市,单位,A1,C,b,N\n", "表头缺少列：标题"},
        {"省,市,标题,单位,A1,C,b,n,a1\n", "表头中“A1”列出现了两次"},
        {"省,市,标题,单位,A1,C,b,n\n\n", "表头之下没有公式"},
        {"  \n", "表中没有内容"},
    };
    for (const auto &c : cases) {
        const FormulaTable t = parseFormulaTable(QString::fromUtf8(c.text));
        EXPECT_TRUE(t.problem.startsWith(QString::fromUtf8(c.problem))) << c.text << " → " << t.problem.toStdString();
        EXPECT_TRUE(t.rows.isEmpty());
    }
}

TEST(CustomFormulaLine, TitleConditionAndSourceFollowTheNineFieldsAndReadBack)
{
    // These are the nine positional fields, with the seventh left empty; title, condition and
    // source start empty and are set below.
    CustomFormulaFields f{50001, QStringLiteral("某省"), QStringLiteral("某市"),
                          4369,  QStringLiteral("2001"), QStringLiteral("0.811"),
                          {},    QStringLiteral("8"),    QStringLiteral("0.711")};
    // With the three extra fields empty, no trailing bars are written and the line ends after the
    // ninth field.
    EXPECT_EQ(formulaLine(f), QStringLiteral("50001|某省|某市|4369|2001|0.811||8|0.711"))
        << "as older versions wrote it";
    f.title = QStringLiteral("拟合公式");
    f.condition = QStringLiteral("P≥1|P≤100|T≥5|T≤180");
    f.source = QStringLiteral("\"引号\"开头的出处");
    const QString line = formulaLine(f);
    // The condition is quoted for its bars and the source for its leading quote, with each inner
    // quote doubled.
    EXPECT_EQ(line, QStringLiteral("50001|某省|某市|4369|2001|0.811||8|0.711|拟合公式|\"P≥1|P≤100|T≥5|T≤180\"|"
                                   "\"\"\"引号\"\"开头的出处\""));
    // The twelve-field line passes the line checker and splits back into the same title,
    // condition, source and n.
    const CheckedCustomLines checked = checkCustomFormulaLines({line});
    EXPECT_TRUE(checked.problems.isEmpty());
    const CustomFormulaFields back = customFormulaFields(splitCustomFields(line));
    EXPECT_EQ(back.title, f.title);
    EXPECT_EQ(back.condition, f.condition);
    EXPECT_EQ(back.source, f.source);
    EXPECT_EQ(back.n, f.n);
    // The record parses the condition into a range: P≤100 gives the return period an upper bound
    // of 100.
    const FormulaRecord r = customFormulaRecord(back);
    EXPECT_EQ(r.title, QStringLiteral("拟合公式"));
    EXPECT_EQ(r.condition, f.condition);
    ASSERT_TRUE(r.range.conditions.returnPeriod && r.range.conditions.returnPeriod->upper);
    EXPECT_EQ(r.range.conditions.returnPeriod->upper->value, 100);
    // a line of nine fields still reads as before
    EXPECT_EQ(customFormulaRecord(
                  customFormulaFields(splitCustomFields(QStringLiteral("12|某省|某市|4369|2001|0.811||8|0.711"))))
                  .title,
              QStringLiteral("自定义"));
}

TEST(CustomFormulaLine, NewIdsContinueAfterTheHighest)
{
    const struct {
        QStringList lines;
        int expected;
    } cases[] = {
        {{}, 50001},
        {{QStringLiteral("12|省|市|4369|1|1||1|1")}, 50001},
        {{QStringLiteral("50001|省|市|4369|1|1||1|1"), QStringLiteral("50007|省|市|4369|1|1||1|1"),
          QStringLiteral("0|50009"), QStringLiteral("// 60000")},
         50008},
    };
    // New ids start at 50001, and a list whose only id is 12 still gives 50001. With 50001 and
    // 50007 present the next id is 50008, while the 50009 on a line starting "0|" and the 60000 on
    // a comment line are not counted.
    for (const auto &c : cases)
        EXPECT_EQ(idAfterHighestCustomFormula(c.lines), c.expected) << c.lines.join(" / ").toStdString();
}
