// The presenter's custom formula intents over the small fixture catalogue: the file's content
// after add, modify and delete, the lists afterwards, and the trial calculation.
#include "tests/presenter/PresenterFixture.h"

#include "catalogue/CustomFormulaFile.h"
#include "common/TextFiles.h"

#include <QProcess>
#include <QRegularExpression>
#include <cmath>

namespace {

class CustomFormulaTest : public PresenterTest {
protected:
    // Every test in this fixture reads this one file; the first save below compares its exact
    // bytes with gbkBytes of a CRLF-ended line, so its expected contents are GBK text with CRLF
    // line ends.
    QString customFile() const { return dir.filePath(QStringLiteral("program/自定义暴雨强度公式.txt")); }
    // Lines come back as readTextLines splits them, without their line ends, so whole-file
    // comparisons below never spell out "\r\n".
    QStringList fileLines() const
    {
        QStringList out;
        readTextLines(customFile(), out);
        return out;
    }
    // Exact bytes for comparing encoding and line ends; a file that cannot be opened gives an
    // empty array, so a test expecting content fails instead of stopping.
    QByteArray fileBytes() const
    {
        QFile f(customFile());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Id 0 leaves the id to saveCustomFormula; only a1 varies between tests. In the saved line
    // these appear in order, with the empty brace giving the empty field between 0.811 and 8.
    static CustomFormulaFields fields(const QString &province, const QString &city, const QString &a1 = "2001")
    {
        return {0, province, city, 4369, a1, QStringLiteral("0.811"), {}, QStringLiteral("8"), QStringLiteral("0.711")};
    }
    // Saves as the window does: the file, then the lists again with the saved formula chosen.
    void save(const CustomFormulaFields &f, bool modify)
    {
        // The returned fields carry the id the save assigned, for example 50001 in place of 0, and
        // the reload selects the formula by that id's text.
        const CustomFormulaFields saved = presenter->saveCustomFormula(f, modify);
        presenter->reloadCatalogue(saved.province, saved.city, QString::number(saved.id));
    }
    // Province and city are read before deleteFormula so the reload can restore the same city,
    // which the delete test checks afterwards.
    void remove()
    {
        const QString province = presenter->state().province.selectedText();
        const QString city = presenter->state().city.selectedText();
        presenter->deleteFormula();
        presenter->reloadCatalogue(province, city);
    }
};

} // namespace

TEST_F(CustomFormulaTest, AFormulaForANewProvinceAndCityIsListedChosenAndComputed)
{
    start();
    save(fields(QStringLiteral("新省"), QStringLiteral("新市"), QStringLiteral("3000")), false);
    // In a file with no custom lines, the first new formula gets id 50001, one line ending in
    // CRLF.
    EXPECT_EQ(fileBytes(), gbkBytes(QStringLiteral("50001|新省|新市|4369|3000|0.811||8|0.711\r\n")));
    const CalculatorState &st = presenter->state();
    EXPECT_TRUE(st.province.items.contains(QStringLiteral("新省")));
    EXPECT_EQ(st.province.selectedText(), QStringLiteral("新省"));
    EXPECT_EQ(st.city.selectedText(), QStringLiteral("新市"));
    EXPECT_EQ(st.formulas.items, QStringList{QStringLiteral("公式一 自定义")});
    ASSERT_NE(presenter->currentFormula(), nullptr);
    EXPECT_EQ(presenter->currentFormula()->id, QStringLiteral("50001"));
    EXPECT_TRUE(st.intensityComputed);
    // q = 3000(1+0.811 lg P)/(t+8)^0.711 at the window's start values P = 5, t = 5
    EXPECT_NEAR(presenter->record().intensity.lsha, 3000 * (1 + 0.811 * std::log10(5.0)) / std::pow(13.0, 0.711), 1e-6);

    // A second save for the same city gets the next id, 50002. It becomes the second list entry,
    // and the reload selects it.
    save(fields(QStringLiteral("新省"), QStringLiteral("新市"), QStringLiteral("3100")), false);
    EXPECT_EQ(fileLines().last(), QStringLiteral("50002|新省|新市|4369|3100|0.811||8|0.711"));
    EXPECT_EQ(presenter->state().formulas.index, 1);
}

TEST_F(CustomFormulaTest, ModifyingACatalogueFormulaKeepsItsIdAndMovesItToTheEnd)
{
    // The comment line, the blank line and the "0|99" line must come through the save unchanged;
    // the modified formula is appended after them.
    writeCustomFormulas(gbkBytes(QStringLiteral("// 我的公式\r\n\r\n0|99\r\n")));
    start();
    select(QStringLiteral("湖北"), QStringLiteral("黄石"));
    ASSERT_EQ(presenter->state().formulas.items.size(), 3);
    ASSERT_EQ(presenter->editableFormula()->id, QStringLiteral("4")); // the first by prior
    // With modify set, the catalogue formula's own id 4 is written to the file. Its catalogue
    // entry is replaced, so the list keeps three entries and the custom copy is listed last as
    // 公式三.
    save(fields(QStringLiteral("湖北"), QStringLiteral("黄石"), QStringLiteral("2500")), true);
    EXPECT_EQ(fileLines(), QStringList({QStringLiteral("// 我的公式"), QString(), QStringLiteral("0|99"),
                                        QStringLiteral("4|湖北|黄石|4369|2500|0.811||8|0.711")}));
    const CalculatorState &st = presenter->state();
    EXPECT_EQ(st.formulas.items.last(), QStringLiteral("公式三 自定义"));
    EXPECT_EQ(st.formulas.index, 2);
    const FormulaRecord *modified = presenter->currentFormula();
    ASSERT_NE(modified, nullptr);
    EXPECT_EQ(modified->id, QStringLiteral("4"));
    // The saved fields carry no source, area or condition, so the modified copy shows none of the
    // catalogue formula's.
    EXPECT_TRUE(modified->source.isEmpty() && modified->area.isEmpty() && modified->condition.isEmpty());

    // again: the old line is replaced, not doubled
    save(fields(QStringLiteral("湖北"), QStringLiteral("黄石"), QStringLiteral("2600")), true);
    // Filtering for lines that start with "4|" shows exactly one, with the newer a1 of 2600.
    EXPECT_EQ(fileLines().filter(QRegularExpression(QStringLiteral("^4\\|"))),
              QStringList{QStringLiteral("4|湖北|黄石|4369|2600|0.811||8|0.711")});
    EXPECT_EQ(presenter->state().formulas.items.size(), 3);
}

TEST_F(CustomFormulaTest, DeletingCustomAndCatalogueFormulas)
{
    // The file holds a new formula 50002 and a replacement for catalogue formula 4, so the city
    // lists both after the catalogue's 3 and 5.
    writeCustomFormulas(gbkBytes(QStringLiteral("// 注释\r\n50002|湖北|黄石|4369|1000|0.5||8|0.7\r\n"
                                                "4|湖北|黄石|4369|2500|0.811||8|0.711\r\n")));
    start();
    select(QStringLiteral("湖北"), QStringLiteral("黄石"));
    // 3, 5 from the catalogue (4 is replaced), then 50002 and 4 from the file
    ASSERT_EQ(presenter->state().formulas.items.size(), 4);
    presenter->selectFormula(2);
    ASSERT_EQ(presenter->editableFormula()->id, QStringLiteral("50002"));
    // The question names the province-city pair and the list title of the formula about to go.
    EXPECT_TRUE(presenter->deleteQuestion().startsWith(QStringLiteral("即将删除\"湖北-黄石 公式三 自定义\"\r\n")));
    // Deleting custom formula 50002 removes only its line; the comment line and the replacement of
    // 4 stay.
    remove();
    EXPECT_EQ(fileLines(),
              QStringList({QStringLiteral("// 注释"), QStringLiteral("4|湖北|黄石|4369|2500|0.811||8|0.711")}));
    EXPECT_EQ(presenter->state().city.selectedText(), QStringLiteral("黄石"));

    // The list is now 3, 5 and then the file's 4, so index 2 is the modified catalogue formula.
    presenter->selectFormula(2);
    ASSERT_EQ(presenter->editableFormula()->id, QStringLiteral("4"));
    // Deleting a modified catalogue formula drops its line and records its id on a "0|" line, so
    // the catalogue's own 4 does not come back; the notice then counts two formulas.
    remove();
    EXPECT_EQ(fileLines(), QStringList({QStringLiteral("// 注释"), QStringLiteral("0|4")}));
    EXPECT_EQ(presenter->state().notice, QStringLiteral("[湖北-黄石] 共包括2个公式"));

    presenter->selectFormula(0); // catalogue formula 3, never modified
    remove();
    // A further deleted catalogue id is appended to the same "0|" line, not written on a line of
    // its own.
    EXPECT_EQ(fileLines(), QStringList({QStringLiteral("// 注释"), QStringLiteral("0|4|3")}));
}

TEST_F(CustomFormulaTest, AFormulaThatCannotBeComputedIsNamedByTheTrial)
{
    start();
    FormulaRecord f;
    f.type = 4369;
    f.a1 = QStringLiteral("2001");
    f.c = QStringLiteral("0.811");
    f.b = QStringLiteral("8");
    f.n = QStringLiteral("0.711");
    // The baseline has to pass, so each failure below comes from the one set of fields that case
    // changes.
    EXPECT_TRUE(presenter->trialCalculation(f).isEmpty());
    const struct {
        const char *name;
        QString a1, c, b, n;
    } bad[] = {
        {"typo in a number", QStringLiteral("20o1"), QStringLiteral("0.811"), QStringLiteral("8"),
         QStringLiteral("0.711")},
        {"unbalanced bracket", QStringLiteral("(2001"), QStringLiteral("0.811"), QStringLiteral("8"),
         QStringLiteral("0.711")},
        {"negative intensity", QStringLiteral("-2001"), QStringLiteral("0.811"), QStringLiteral("8"),
         QStringLiteral("0.711")},
        {"zero to a negative power", QStringLiteral("2001"), QStringLiteral("0.811"), QStringLiteral("-10"),
         QStringLiteral("0.711")},
    };
    for (const auto &b : bad) {
        // Each bad case starts from the passing formula f and replaces its four parameter texts.
        FormulaRecord g = f;
        g.a1 = b.a1;
        g.c = b.c;
        g.b = b.b;
        g.n = b.n;
        EXPECT_FALSE(presenter->trialCalculation(g).isEmpty()) << b.name;
    }
}

TEST_F(CustomFormulaTest, TheTrialCoversTheStatedRangeOrTheUsualOne)
{
    start();
    const struct {
        const char *name;
        QString a1, b, condition;
        QString failure; // the start of the refusal, empty when accepted
    } cases[] = {
        {"t + b below zero for short durations", QStringLiteral("2001"), QStringLiteral("-8"), QString(),
         QStringLiteral("公式在重现期P=1年、降雨历时t=1min时无法计算：")},
        {"t + b zero exactly", QStringLiteral("2001"), QStringLiteral("-1"), QString(),
         QStringLiteral("公式在重现期P=1年、降雨历时t=1min时无法计算：")},
        {"a stated range that keeps t above -b", QStringLiteral("2001"), QStringLiteral("-8"),
         QStringLiteral("T≥10|T≤180"), QString()},
        {"zero everywhere", QStringLiteral("0"), QStringLiteral("8"), QString(),
         QStringLiteral("重现期P=1年、降雨历时t=1分钟时算得暴雨强度q=0")},
    };
    for (const auto &c : cases) {
        FormulaRecord f;
        f.type = 4369;
        f.a1 = c.a1;
        f.c = QStringLiteral("0.811");
        f.b = c.b;
        f.n = QStringLiteral("0.711");
        f.condition = c.condition;
        // The range comes from the title and condition. "T≥10|T≤180" keeps t at 10 or more, so
        // with b = −8, t + b is at least 2. Without it the trial starts at t = 1, where 1 − 8 = −7
        // is raised to 0.711, and with b = −1 the divisor (1 − 1)^0.711 is zero.
        f.range = applicabilityRange(f.title, f.condition);
        const QString problem = presenter->trialCalculation(f);
        if (c.failure.isEmpty())
            EXPECT_TRUE(problem.isEmpty()) << c.name << ": " << problem.toStdString();
        else {
            EXPECT_TRUE(problem.startsWith(c.failure)) << c.name << ": " << problem.toStdString();
            // The P at which the formula breaks appears only once in the message, not repeated by
            // an outer wrapper.
            EXPECT_EQ(problem.count(QStringLiteral("P=")), 1) << c.name << ": where it breaks is said once";
        }
    }
}

TEST_F(CustomFormulaTest, AComputedCopyIsEditedThroughItsListFormula)
{
    // a formula whose parameters are expressions is evaluated into a copy without an id
    writeCustomFormulas(gbkBytes(QStringLiteral("50001|某省|某市|4369|(2001+P)|0.811||(8)|(0.7+0.01*P)\r\n")));
    start();
    select(QStringLiteral("某省"), QStringLiteral("某市"));
    ASSERT_NE(presenter->currentFormula(), nullptr);
    // Parameters written as expressions make the current formula an evaluated copy with an empty
    // id, while editableFormula still returns the list entry, 50001, that the copy came from.
    ASSERT_TRUE(presenter->currentFormula()->id.isEmpty());
    ASSERT_NE(presenter->editableFormula(), nullptr);
    EXPECT_EQ(presenter->editableFormula()->id, QStringLiteral("50001"));
    EXPECT_TRUE(presenter->deleteQuestion().contains(QStringLiteral("删除的是列表中的这个公式")));
    // a city governed by its P–t rule offers nothing to edit
    select(QStringLiteral("甘肃"), QStringLiteral("插值市"));
    EXPECT_EQ(presenter->editableFormula(), nullptr);
}

TEST_F(CustomFormulaTest, TheCommandLineToolSeesASavedFormulaThroughTheProgramFolder)
{
    start();
    save(fields(QStringLiteral("新省"), QStringLiteral("新市")), false);
    QProcess cli;
    // The tool is given the same program folder the presenter saved into, so it lists the new
    // formula from that file.
    cli.start(QStringLiteral(YUSUAN_CLI), {QStringLiteral("--program-folder"), dir.filePath(QStringLiteral("program")),
                                           QStringLiteral("formulas"), QStringLiteral("新省"), QStringLiteral("新市")});
    // A 60 second limit on the whole run.
    ASSERT_TRUE(cli.waitForFinished(60000));
    EXPECT_EQ(QString::fromUtf8(cli.readAllStandardOutput()),
              QStringLiteral("[新省-新市] 共包括1个公式\n公式一 自定义\n"))
        << cli.readAllStandardError().toStdString();
}

// (t + b)^n of a negative base: the message names the P and t at which the formula breaks.
TEST_F(CustomFormulaTest, MathFaultOfAFormulaNamesReturnPeriodAndDuration)
{
    // With b = −20 and the inputs set below, t + b = 10 − 20 = −10, and a negative base raised to
    // 0.711 cannot be evaluated.
    writeCustomFormulas(gbkBytes(QStringLiteral("50002|湖北|黄石|4369|1000|0.5||-20|0.7\r\n")));
    start();
    select(QStringLiteral("湖北"), QStringLiteral("黄石"));
    presenter->setMode(CalcMode::OutdoorEstimate);
    presenter->setInput(InputBox::ReturnPeriod, QStringLiteral("5"));
    presenter->setInput(InputBox::StormTime, QStringLiteral("10"));
    // Messages from setting mode and inputs are cleared, so only those raised by choosing the
    // formula remain.
    view.messages.clear();
    // The file's formula 50002 is listed after the catalogue entries, so it is the last index.
    presenter->selectFormula(int(presenter->state().formulas.items.size()) - 1);
    ASSERT_EQ(presenter->listFormula(presenter->state().formulas.index)->id, QStringLiteral("50002"));
    ASSERT_FALSE(view.messages.isEmpty());
    EXPECT_EQ(view.messages.last(), QStringLiteral("错误: 出错：公式在重现期P=5年、降雨历时t=10min时无法计算："
                                                   "无效的浮点运算（如负数的对数、负数的非整数次幂）"));
    // After the failure no intensity is shown as computed.
    EXPECT_FALSE(presenter->state().intensityComputed);
}
