// A table of formulas brought into the custom formula file through the presenter: each row
// checked as the dialog checks one formula, the good rows saved in one write with ids after the
// file's highest, and the lists showing them afterwards.
#include "tests/presenter/PresenterFixture.h"
#include "tests/formula_table_fixture.h"

#include "common/TextFiles.h"

#include <cmath>

namespace {

// Reads back the custom formula file from the fixture's program folder as lines without their
// ends.
class FormulaImportTest : public PresenterTest {
protected:
    QStringList fileLines() const
    {
        QStringList out;
        readTextLines(dir.filePath(QStringLiteral("program/自定义暴雨强度公式.txt")), out);
        return out;
    }
};

} // namespace

TEST_F(FormulaImportTest, TenRowsWithTwoBadSaveEightAfterTheHighestIdAndNameTheTwo)
{
    // The highest id in the file is 50004, so imported formulas are numbered from 50005; the
    // missing 50002 and 50003 are not reused.
    writeCustomFormulas(gbkBytes(QStringLiteral("// 我的公式\r\n50001|旧省|旧市|4369|2001|0.811||8|0.711\r\n"
                                                "50004|旧省|旧市|4369|2001|0.811||8|0.711\r\n0|1\r\n")));
    start();
    // An empty problem means the table as a whole could be read; faults of single rows are
    // reported on the rows.
    const FormulaTable table = presenter->checkFormulaTable(tenFormulaTable());
    ASSERT_TRUE(table.problem.isEmpty()) << table.problem.toStdString();
    ASSERT_EQ(table.rows.size(), 10);
    QList<CustomFormulaFields> good;
    QStringList bad;
    for (const FormulaTableRow &row : table.rows) {
        if (row.isGood()) {
            good << row.fields;
            EXPECT_TRUE(row.sampleIntensity) << row.line;
        } else {
            // A fault is named by its line and column; the second bad row has an empty column
            // because its reason is not tied to one field.
            bad << QStringLiteral("%1 %2").arg(row.line).arg(row.column);
            EXPECT_FALSE(row.sampleIntensity);
        }
    }
    EXPECT_EQ(bad, (QStringList{QStringLiteral("5 A1"), QStringLiteral("9 ")}));
    // The eighth row's reason says at which P the formula fails.
    EXPECT_TRUE(table.rows[7].reason.contains(QStringLiteral("P="))) << table.rows[7].reason.toStdString();
    // q(5,10) of 2001(1 + 0.811 lg5)/(10 + 8)^0.711, and the same formula in mm/min
    const double q = 2001 * (1 + 0.811 * std::log10(5.0)) / std::pow(18.0, 0.711);
    EXPECT_NEAR(*table.rows[0].sampleIntensity, q, 1e-9);
    EXPECT_NEAR(*table.rows[2].sampleIntensity, q * 12.006 * 10000 / 60 / 2001, 1e-6);

    // All good rows are added in one call, and the ids come back in row order from 50005 to 50012.
    const QList<CustomFormulaFields> saved = presenter->addCustomFormulas(good);
    ASSERT_EQ(saved.size(), 8);
    EXPECT_EQ(saved.front().id, 50005);
    EXPECT_EQ(saved.back().id, 50012);
    const QStringList lines = fileLines();
    // The four existing lines, the comment and the "0|1" line among them, stay first and
    // unchanged, followed by the eight new ones.
    ASSERT_EQ(lines.size(), 4 + 8) << "the file's own lines stay as they were";
    EXPECT_EQ(lines[0], QStringLiteral("// 我的公式"));
    EXPECT_EQ(lines[3], QStringLiteral("0|1"));
    EXPECT_EQ(lines[4], QStringLiteral("50005|样表省|一|4369|2001|0.811||8|0.711|中心城区||公报"));
    // A condition that contains the field separator is written inside double quotes.
    EXPECT_EQ(lines[7], QStringLiteral("50008|样表省|四|4369|1800|0.8||9|0.72|北区|\"P≥2|T≤120\"|公报"));

    // Reloading with the saved id's text selects that formula, just as a save in the window does.
    presenter->reloadCatalogue(QStringLiteral("样表省"), QStringLiteral("四"), QStringLiteral("50008"));
    const CalculatorState &st = presenter->state();
    EXPECT_EQ(st.province.selectedText(), QStringLiteral("样表省"));
    EXPECT_EQ(st.city.items.size(), 8);
    ASSERT_NE(presenter->currentFormula(), nullptr);
    EXPECT_EQ(presenter->currentFormula()->id, QStringLiteral("50008"));
    EXPECT_EQ(presenter->currentFormula()->title, QStringLiteral("北区"));
    EXPECT_EQ(presenter->currentFormula()->source, QStringLiteral("公报"));
    EXPECT_EQ(presenter->currentFormula()->condition, QStringLiteral("P≥2|T≤120"));
    presenter->recalculate();
    EXPECT_TRUE(st.report.contains(QStringLiteral("公式出处：自定义公式（自定义暴雨强度公式.txt 第8行）：公报\r\n")))
        << st.report.toStdString();
}

TEST_F(FormulaImportTest, ModifyingAnImportedFormulaKeepsItsTitleConditionAndSource)
{
    writeCustomFormulas(gbkBytes(QStringLiteral("50001|样表省|四|4369|1800|0.8||9|0.72|北区|\"P≥2|T≤120\"|公报\r\n")));
    start();
    select(QStringLiteral("样表省"), QStringLiteral("四"));
    CustomFormulaFields f{0,    QStringLiteral("样表省"), QStringLiteral("四"),
                          4369, QStringLiteral("1700"),   QStringLiteral("0.8"),
                          {},   QStringLiteral("9"),      QStringLiteral("0.72")};
    // The fields carry no title, condition or source, yet the saved line keeps those of the
    // existing line; only a1 changes from 1800 to 1700.
    presenter->saveCustomFormula(f, true);
    EXPECT_EQ(fileLines(),
              QStringList{QStringLiteral("50001|样表省|四|4369|1700|0.8||9|0.72|北区|\"P≥2|T≤120\"|公报")});
}

TEST_F(FormulaImportTest, NothingIsWrittenForNoFormulas)
{
    start();
    // An empty list returns nothing and does not create the custom formula file.
    EXPECT_TRUE(presenter->addCustomFormulas({}).isEmpty());
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("program/自定义暴雨强度公式.txt"))));
}
