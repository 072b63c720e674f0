// 工具 > SWMM 动态校核 as a user meets it: the results window marks the undersized pipe and the
// manhole it floods; without an engine one message says what is needed; a run can be cancelled.
#include "detail/SwmmCheck.h"
#include "ui/SwmmCheckWindow.h"
#include "tests/swmm_engine.h"
#include "tests/ui/window_fixture.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressDialog>
#include <QStatusBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// The check's columns as the window lays them out.
enum CheckColumn { Label = 0, PeriodColumn = 3, Node = 9, FloodVolume = 10, Verdict = 12 };

// The main window with the check's storm answered and the engine chosen by the test.
class CheckingWindow : public RecordingWindow {
public:
    using RecordingWindow::RecordingWindow;
    // Counts each time the storm is asked for and answers with swmmChoice, but keeps the duration
    // the window passes in. Returning true stands for the user accepting.
    bool askSwmmCheck(double, int duration, SwmmCheckChoice &choice) override
    {
        ++checkQuestions;
        choice = swmmChoice;
        choice.shape.duration = duration;
        return true;
    }
    // Answers the engine question with enginePath, whatever path the window suggests.
    QString askSwmmEnginePath(const QString &) override { return enginePath; }

    int checkQuestions = 0;
    // The preset storm choice. Its duration is replaced by the caller's in askSwmmCheck, so only
    // its other fields reach the check.
    SwmmCheckChoice swmmChoice{{120, 1, 0.4}, std::nullopt, 0};
    QString enginePath;
};

// Sets an environment variable for one test and puts the old value back.
class EnvironmentValue {
public:
    // Both the old value and whether the variable was set at all are kept, because qgetenv gives
    // an empty array for an unset variable and for an empty one alike. A null value unsets the
    // variable; an empty but non-null one sets it to empty.
    EnvironmentValue(const char *name, const QByteArray &value)
        : m_name(name), m_old(qgetenv(name)), m_had(qEnvironmentVariableIsSet(name))
    {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    // Puts the variable back as it was, unsetting it when it had not been set, so later tests see
    // the environment unchanged.
    ~EnvironmentValue()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    // Only the pointer is stored, so the name must outlive the object. Every caller passes a
    // string literal.
    const char *m_name;
    QByteArray m_old;
    bool m_had;
};

QString goldenFile(const char *name)
{
    // YUSUAN_SOURCE_DIR is a string literal macro, so adjacent-literal concatenation builds the
    // folder at compile time.
    return QStringLiteral(YUSUAN_SOURCE_DIR "/tests/golden/detail/") + QString::fromUtf8(name);
}

// The worked tree with 1-2 (ψ 0.9, 0.1 ha, 32 L/s) as a 300 m run of d200 at 1 ‰: it holds about 10 L/s.
QString undersizedTree(const QTemporaryDir &dir)
{
    // Every failure returns an empty path, which the caller asserts against.
    QFile original(goldenFile("tree.txt"));
    if (!original.open(QIODevice::ReadOnly))
        return {};
    QByteArray data = original.readAll();
    // Both fragments must be present before replacing. If the golden file changes shape, the
    // helper then fails instead of quietly returning an unchanged tree.
    if (!data.contains("\n2=50|") || !data.contains("|d|300|300|5|0|0|0|1|2|"))
        return {};
    data.replace("\n2=50|", "\n2=300|");
    data.replace("|d|300|300|5|0|0|0|1|2|", "|d|200|200|1|0|0|0|1|2|");
    const QString path = dir.filePath(QStringLiteral("small.txt"));
    QFile small(path);
    // A short write is treated as a failure too, so a partly written file is never used.
    if (!small.open(QIODevice::WriteOnly) || small.write(data) != data.size())
        return {};
    return path;
}

using SwmmCheckInWindow = WindowFixture<CheckingWindow>;

} // namespace

// From a report the engine wrote (tests/detail/swmm), so no engine is needed here.
TEST(SwmmCheckWindow, MarksTheSurchargedPipeAndTheFloodedManhole)
{
    // The recorded report file stands in for a run, so readSwmmReport and swmmCheck are tested
    // without an engine.
    QFile f(QStringLiteral(YUSUAN_SOURCE_DIR "/tests/detail/swmm/undersized.rpt"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const SwmmReport report = readSwmmReport(f.readAll());
    SegmentList tree(5);
    const char *nodes[][2] = {{"雨1", "2"}, {"4", "3"}, {"2", "3"}, {"3", "5"}, {"5", "出水口"}};
    for (size_t i = 0; i < tree.size(); ++i) {
        tree[i].upstreamNode = QString::fromUtf8(nodes[i][0]);
        tree[i].downstreamNode = QString::fromUtf8(nodes[i][1]);
        tree[i].designFlow = 30;
        // Only the first segment is undersized: its capacity is 6 against a design flow of 30,
        // while the others carry 60.
        tree[i].capacity = i == 0 ? 6 : 60;
    }
    DynamicCheckOutcome outcome;
    outcome.heading = QStringLiteral("SWMM 动态校核：芝加哥雨型 P=3 年");
    // The segment names, display nodes and engine nodes are given in the tree's order. Display
    // node 雨1 is matched to J1, and 出水口 to O1.
    outcome.check = swmmCheck(tree, {"J1-2", "4-3", "2-3", "3-5", "5-O1"}, {"雨1", "4", "2", "3", "5", "出水口"},
                              {"J1", "4", "2", "3", "5", "O1"}, report);
    ASSERT_TRUE(outcome.check.problem.isEmpty()) << outcome.check.problem.toStdString();
    // Every segment is given a found period of 3 except the first, which lies below 0.1; the table
    // shows these as 3.00 and < 0.1.
    outcome.periods.assign(5, CapacityPeriod{CapacityPeriod::Kind::Found, 3});
    outcome.periods[0] = {CapacityPeriod::Kind::Below, 0.1};

    SwmmCheckWindow window(outcome, {QStringLiteral("排水能力重现期 < 1 a：1 段，共 50.0 m（占 20.0%）")});
    // The window is a stack object, so deleting it on close would free it a second time when it
    // goes out of scope.
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    window.show();
    auto *table = findControl<QTableWidget>(&window, "tbl_SwmmCheck");
    ASSERT_TRUE(table);
    ASSERT_EQ(table->rowCount(), 5);
    EXPECT_TRUE(table->horizontalHeaderItem(PeriodColumn)->text().contains(QStringLiteral("能力重现期")));
    EXPECT_EQ(table->item(0, Label)->text(), "雨1-2");
    EXPECT_EQ(table->item(0, PeriodColumn)->text(), "< 0.1");
    EXPECT_EQ(table->item(1, PeriodColumn)->text(), "3.00");
    EXPECT_EQ(table->item(0, Node)->text(), "雨1");
    EXPECT_EQ(table->item(0, FloodVolume)->text(), "15.0"); // 0.015 × 10⁶ L
    EXPECT_EQ(table->item(0, Verdict)->text(), "超载、检查井溢流");
    // The failing row is marked by a different background, compared here against a row that
    // passes.
    EXPECT_NE(table->item(0, Label)->background(), table->item(1, Label)->background());
    for (int r = 1; r < 5; ++r)
        EXPECT_EQ(table->item(r, Verdict)->text(), "通过") << r;
    auto *notes = findControl<QLabel>(&window, "lbl_CheckNotes");
    ASSERT_TRUE(notes);
    EXPECT_TRUE(notes->text().contains(QStringLiteral("超载管段 1 个，溢流检查井 1 个")));
    EXPECT_TRUE(notes->text().contains(QStringLiteral("排水能力重现期 < 1 a")));
    // A screenshot is written only when YUSUAN_SCREENSHOTS names a folder.
    const QString folder = qEnvironmentVariable("YUSUAN_SCREENSHOTS");
    if (!folder.isEmpty())
        window.grab().save(folder + QStringLiteral("/swmm-check.png"));
}

TEST_F(SwmmCheckInWindow, WithoutAnEngineOneMessageSaysWhatIsNeeded)
{
    CheckingWindow &w = start();
    ASSERT_TRUE(started);
    w.dataOpenPath = goldenFile("tree.txt");
    get<QAction>("menu_LoadDetailData")->trigger();
    // The messages from loading are cleared, so the count below holds only what the check itself
    // said.
    w.messages.clear();
    {
        // no setting (a fresh run), no variable, nothing on PATH
        QTemporaryDir emptyPath;
        const EnvironmentValue noVariable("YUSUAN_SWMM_ENGINE", QByteArray());
        const EnvironmentValue noSearch("PATH", emptyPath.path().toLocal8Bit());
        // The trigger returns only after the check has finished, so both overrides are still in
        // force while it runs, and are restored when the block ends.
        get<QAction>("menu_SwmmCheck")->trigger();
    }
    ASSERT_EQ(w.messages.size(), 1) << w.messages.join('|').toStdString();
    EXPECT_TRUE(w.messages[0].startsWith(QStringLiteral("提示: 没有找到 SWMM 计算程序")))
        << w.messages[0].toStdString();
    EXPECT_TRUE(w.messages[0].contains(QStringLiteral("选项 > SWMM 计算程序")));
    EXPECT_TRUE(w.messages[0].contains(QStringLiteral("YUSUAN_SWMM_ENGINE")));
    // nothing else: no storm asked for, no results
    EXPECT_EQ(w.checkQuestions, 0);
    EXPECT_EQ(w.findChild<SwmmCheckWindow *>(), nullptr);
}

TEST_F(SwmmCheckInWindow, AnUndersizedPipeShowsSurchargedAndItsManholeFlooded)
{
    SKIP_WITHOUT_SWMM_ENGINE();
    QTemporaryDir dir;
    const QString data = undersizedTree(dir);
    ASSERT_FALSE(data.isEmpty());
    CheckingWindow &w = start();
    ASSERT_TRUE(started);
    // the engine as 选项 > SWMM 计算程序 keeps it
    w.enginePath = testSwmmEngine();
    // The engine is stored the way 选项 > SWMM 计算程序 stores it: the menu command asks for a path and
    // the override answers it.
    get<QAction>("menu_SwmmEngine")->trigger();
    w.dataOpenPath = data;
    get<QAction>("menu_LoadDetailData")->trigger();
    w.messages.clear();
    get<QAction>("menu_SwmmCheck")->trigger();
    EXPECT_TRUE(w.messages.isEmpty()) << w.messages.join('|').toStdString();
    EXPECT_EQ(w.checkQuestions, 1);
    auto *results = w.findChild<SwmmCheckWindow *>();
    ASSERT_TRUE(results);
    auto *table = findControl<QTableWidget>(results, "tbl_SwmmCheck");
    ASSERT_TRUE(table);
    ASSERT_EQ(table->rowCount(), 5);
    // Rows are found by label rather than by position, since the order the engine returns is not
    // assumed.
    QMap<QString, int> rowOf;
    for (int r = 0; r < table->rowCount(); ++r)
        rowOf.insert(table->item(r, Label)->text(), r);
    ASSERT_TRUE(rowOf.contains("1-2") && rowOf.contains("4-3"));
    const int cut = rowOf["1-2"], fine = rowOf["4-3"];
    EXPECT_EQ(table->item(cut, Verdict)->text(), "超载、检查井溢流");
    EXPECT_EQ(table->item(cut, Node)->text(), "1");
    EXPECT_GT(table->item(cut, FloodVolume)->text().toDouble(), 0);
    // it fails the design storm of 3 a, so its capacity return period lies below
    const QString period = table->item(cut, PeriodColumn)->text();
    // A failing capacity is shown either as a bound beginning with < or as a value between 0 and
    // 3.
    EXPECT_TRUE(period.startsWith('<') || (period.toDouble() > 0 && period.toDouble() < 3)) << period.toStdString();
    EXPECT_EQ(table->item(fine, Verdict)->text(), "通过");
    EXPECT_NE(table->item(cut, Label)->background(), table->item(fine, Label)->background());
}

// An engine that takes its time: 取消 stops it, nothing is shown and no model folder is left.
TEST_F(SwmmCheckInWindow, CancelStopsTheEngineAndLeavesNothingBehind)
{
    QTemporaryDir dir, temp;
    // The engine here is a shell script that only sleeps for 60 s, so the check can be cancelled
    // while it waits.
    const QString slow = dir.filePath(QStringLiteral("runswmm"));
    QFile script(slow);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\nexec sleep 60\n");
    script.close();
    // Without the owner-execute bit the script could not be started as the engine.
    script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
    const EnvironmentValue engine("YUSUAN_SWMM_ENGINE", slow.toLocal8Bit());

    CheckingWindow &w = start();
    ASSERT_TRUE(started);
    w.dataOpenPath = goldenFile("tree.txt");
    get<QAction>("menu_LoadDetailData")->trigger();
    w.messages.clear();
    bool cancelled = false;
    // The timer can only fire while the check keeps the event loop running. Each tick looks for
    // the visible progress dialog and presses its cancel.
    QTimer press;
    QObject::connect(&press, &QTimer::timeout, &w, [&w, &cancelled] {
        if (auto *progress = w.findChild<QProgressDialog *>(QStringLiteral("SwmmCheckProgress"));
            progress && progress->isVisible() && !cancelled) {
            progress->cancel();
            cancelled = true;
        }
    });
    press.start(100);
    {
        const EnvironmentValue tempFolder("TMPDIR", temp.path().toLocal8Bit()); // where the model goes
        get<QAction>("menu_SwmmCheck")->trigger();
    }
    press.stop();
    EXPECT_TRUE(cancelled);
    EXPECT_TRUE(w.messages.isEmpty()) << w.messages.join('|').toStdString();
    EXPECT_EQ(w.statusBar()->currentMessage(), "SWMM 动态校核已取消");
    EXPECT_EQ(w.findChild<SwmmCheckWindow *>(), nullptr);
    // The model folder was created under the redirected TMPDIR, so an empty folder after
    // cancelling shows it was removed.
    EXPECT_TRUE(QDir(temp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty())
        << QDir(temp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).join(' ').toStdString();
}
