// The warning line of the main window: shown between the inputs and the report while the
// calculation has something to warn about, hidden otherwise, and never part of the report.
#include "ui/MainWindow.h"
#include "tests/ui/window_fixture.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCompleter>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

class RangeWarningTest : public WindowFixture<> {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        start();
        ASSERT_TRUE(started);
        warning = get<QLabel>("RangeWarning");
        report = get<QPlainTextEdit>("Memo_Result");
        ASSERT_TRUE(warning && report);
    }

    void pick(QComboBox *box, const QString &text)
    {
        const int row = box->findText(text, Qt::MatchStartsWith);
        ASSERT_GE(row, 0) << text.toStdString();
        box->showPopup();
        box->view()->setCurrentIndex(box->model()->index(row, 0));
        QTest::keyClick(box->view(), Qt::Key_Return);
    }
    void pickCity(const char *initials, const QString &city)
    {
        auto *province = get<QComboBox>("cbb_Province");
        province->lineEdit()->selectAll();
        QTest::keyClick(province->lineEdit(), Qt::Key_Backspace);
        QTest::keyClicks(province->lineEdit(), QLatin1String(initials));
        QTest::keyClick(province->findChild<QCompleter *>()->popup(), Qt::Key_Down);
        QTest::keyClick(province->findChild<QCompleter *>()->popup(), Qt::Key_Return);
        pick(get<QComboBox>("cbb_City"), city);
    }
    // Types a value into an input box as a user does: the key release recalculates.
    void type(const char *box, const char *value)
    {
        auto *edit = get<QLineEdit>(box);
        edit->setText(QString());
        QTest::keyClicks(edit, QLatin1String(value));
    }

    QLabel *warning = nullptr;
    QPlainTextEdit *report = nullptr;
};

} // namespace

TEST_F(RangeWarningTest, ShowsWhileThereIsSomethingToWarnAboutAndLeavesTheReportAlone)
{
    EXPECT_FALSE(warning->isVisible()) << warning->text().toStdString();
    pickCity("cq", QStringLiteral("沙坪坝"));
    pick(get<QComboBox>("ComboBoxFormulaInCity"), QStringLiteral("公式二 1≤P≤10年"));
    type("EditRepeatYear", "20");
    type("EditRunoffCoefficient", "1.5");

    EXPECT_TRUE(warning->isVisible());
    EXPECT_EQ(warning->text(), window->presenter().state().warnings.join('\n'));
    EXPECT_TRUE(warning->text().startsWith("警告：重现期 P=20 年超出公式适用范围 1≤P≤10 年\n"
                                           "警告：综合径流系数 ψ=1.5 大于 1"))
        << warning->text().toStdString();
    EXPECT_TRUE(warning->wordWrap());
    EXPECT_TRUE(report->toPlainText().contains("重现期 P = 20年"));
    EXPECT_FALSE(report->toPlainText().contains("警告"));

    // seen as a user sees it: between the inputs and the report, apart from both
    const QRect line = warning->geometry(), memo = report->geometry();
    EXPECT_LE(line.bottom(), memo.top());
    EXPECT_GE(line.top(), get<QWidget>("EditFlowK")->geometry().bottom());
    EXPECT_GT(line.height(), 0);
    EXPECT_GT(line.width(), memo.width() / 2);
    EXPECT_EQ(warning->parentWidget(), report->parentWidget());

    // back inside the range, with a pipe running fast enough: nothing to warn about, the line goes
    type("EditRepeatYear", "5");
    type("EditRunoffCoefficient", "0.9");
    EXPECT_FALSE(warning->isVisible()) << warning->text().toStdString();
    EXPECT_TRUE(report->toPlainText().contains("流速 = 1.26 m/s"));
    EXPECT_LT(report->geometry().top(), memo.top()) << "the report moves up into the line's place";

    // a slow pipe is named, as the report shows it
    type("EditFlowArea", "20");
    type("EditHengGuanPoDu", "1");
    EXPECT_TRUE(warning->isVisible());
    EXPECT_TRUE(warning->text().startsWith("警告：排出管流速 v=")) << warning->text().toStdString();
    type("EditFlowArea", "500");
    type("EditHengGuanPoDu", "10");

    // a bad input leaves nothing to warn about either
    type("EditRepeatYear", "20");
    ASSERT_TRUE(warning->isVisible());
    type("EditFlowArea", "0");
    EXPECT_FALSE(warning->isVisible());
    EXPECT_TRUE(window->messages.isEmpty()) << window->messages.join('\n').toStdString();
}
