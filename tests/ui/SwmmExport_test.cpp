// 文件 > 导出 SWMM 模型 as a user drives it: the storm dialog, the refusal, the written model.
#include "ui/DetailPanel.h"
#include "ui/SwmmExportDialog.h"
#include "tests/ui/window_fixture.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

void snapshot(QWidget *w, const char *name)
{
    // Nothing is saved unless YUSUAN_SCREENSHOTS names a folder, so ordinary runs write no images.
    const QString folder = qEnvironmentVariable("YUSUAN_SCREENSHOTS");
    if (!folder.isEmpty())
        w->grab().save(folder + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
}

using SwmmExportWindow = WindowFixture<>;

} // namespace

TEST(SwmmExportDialog, KeepsAStormThatCannotBeBuiltOpenAndSaysWhy)
{
    const struct {
        const char *r;
        int duration, step;
        // An empty problem means the case must be accepted; !*problem tests for that.
        const char *problem; // empty: accepted
    } cases[] = {
        {"1.5", 120, 1, "雨峰位置系数 r 应大于 0 且小于 1，而不是 1.5"},
        {"0.4", 120, 7, "时段 7 分钟不能整除降雨历时 120 分钟"},
        {"0.35", 180, 5, ""},
    };
    for (const auto &c : cases) {
        // Each case gets a fresh dialog, so an earlier refusal cannot leave text or state behind.
        SwmmExportDialog dialog;
        dialog.show();
        findControl<QLineEdit>(&dialog, "edt_SwmmPeakRatio")->setText(QString::fromLatin1(c.r));
        findControl<QSpinBox>(&dialog, "spn_SwmmDuration")->setValue(c.duration);
        findControl<QSpinBox>(&dialog, "spn_SwmmStep")->setValue(c.step);
        snapshot(&dialog, "swmm-dialog");
        // Pressing Ok validates the storm. A refused storm keeps the dialog open with the reason
        // in lbl_SwmmProblem.
        dialog.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
        EXPECT_EQ(findControl<QLabel>(&dialog, "lbl_SwmmProblem")->text(), QString::fromUtf8(c.problem)) << c.r;
        EXPECT_EQ(dialog.result() == QDialog::Accepted, !*c.problem) << c.r;
        if (!*c.problem) {
            EXPECT_EQ(dialog.shape().duration, c.duration);
            EXPECT_EQ(dialog.shape().step, c.step);
            // A value typed as 0.35 is read back as that double.
            EXPECT_DOUBLE_EQ(dialog.shape().peakRatio, 0.35);
        }
    }
}

TEST_F(SwmmExportWindow, ExportsTheLoadedNetworkAndLeavesTheResultsCurrent)
{
    QTemporaryDir out;
    const QString path = out.filePath(QStringLiteral("管网.inp"));
    // a new run with the data file loaded, its messages cleared
    const auto loaded = [this, &path](const char *file) -> RecordingWindow & {
        RecordingWindow &w = start();
        w.swmmModelPath = path;
        if (*file) {
            w.dataOpenPath = QStringLiteral(YUSUAN_SOURCE_DIR "/tests/golden/detail/") + QString::fromUtf8(file);
            get<QAction>("menu_LoadDetailData")->trigger();
        }
        w.messages.clear();
        return w;
    };

    RecordingWindow &empty = loaded("");
    ASSERT_TRUE(started);
    get<QAction>("menu_ExportSwmmModel")->trigger();
    // With nothing calculated the export is refused, and only the shared prompt to calculate first
    // is shown.
    EXPECT_EQ(empty.messages.join('|'), "提示: 请先计算，然后再输出结果！");

    // a line without ground elevations: refused, naming the nodes, nothing written
    RecordingWindow &flat = loaded("line-calculated.txt");
    get<QAction>("menu_ExportSwmmModel")->trigger();
    EXPECT_EQ(flat.messages.join('|'), "提示: 节点“1”、“2”、“3”、“4”缺少地面标高，不能导出 SWMM 模型");
    // Nothing is written when the export is refused.
    EXPECT_FALSE(QFile::exists(path));

    RecordingWindow &w = loaded("tree-named.txt");
    const DetailedLine &line = w.findChild<DetailPanel *>("DetailPanel")->line();
    ASSERT_TRUE(line.resultsCurrent());
    const QString report = w.presenter().state().report;
    get<QAction>("menu_ExportSwmmModel")->trigger();
    EXPECT_TRUE(w.messages.isEmpty()) << w.messages.join('|').toStdString();
    QFile model(path);
    ASSERT_TRUE(model.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(model.readAll());
    EXPECT_TRUE(text.startsWith("[TITLE]\r\n"));
    // Each node is written after a comment line carrying its display name, followed by the engine
    // name it was given, J1 or O1.
    EXPECT_TRUE(text.contains(";雨1\r\nJ1 ")) << text.toStdString();
    EXPECT_TRUE(text.contains(";出水口\r\nO1 ")) << text.toStdString();
    // the storm was built apart: the line's results and the window's report are as they were
    EXPECT_TRUE(line.resultsCurrent());
    // Building the storm for export must not disturb the line's results or the main report.
    EXPECT_EQ(w.presenter().state().report, report);

    // a name without a suffix gets the model's, as every output's does
    w.swmmModelPath = out.filePath(QStringLiteral("无后缀"));
    get<QAction>("menu_ExportSwmmModel")->trigger();
    // A suffix-less name gets .inp appended, and only the file with the suffix is created.
    EXPECT_TRUE(QFile::exists(out.filePath(QStringLiteral("无后缀.inp"))));
    EXPECT_FALSE(QFile::exists(out.filePath(QStringLiteral("无后缀"))));
}
