// `yusuan-cli detail FILE --swmm-check` with the real engine: the worked tree agrees with its
// design, and a pipe cut too small surcharges and floods the manhole above it.
#include "tests/cli_runner.h"
#include "tests/swmm_engine.h"
#include "tests/test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// YUSUAN_SOURCE_DIR is joined at compile time, so the golden files are read from the source tree
// rather than the build folder.
QString goldenFolder() { return QStringLiteral(YUSUAN_SOURCE_DIR "/tests/golden"); }

// The check table's rows by segment, from the header line on.
QMap<QString, QStringList> checkRows(const QString &out)
{
    QMap<QString, QStringList> rows;
    bool inTable = false;
    for (const QString &line : out.split(QLatin1Char('\n'))) {
        const QStringList cells = line.split(QLatin1Char('\t'));
        if (cells.value(3) == QStringLiteral("排水能力重现期a")) {
            inTable = true;
            continue;
        }
        if (inTable && cells.size() < 10)
            break;
        if (inTable)
            rows.insert(cells[0], cells);
    }
    return rows;
}

// Each call points YUSUAN_SWMM_ENGINE at the test engine and uses the golden program folder. Extra
// options go after --swmm-check.
CliRun check(const QString &file, const QStringList &more = {})
{
    qputenv("YUSUAN_SWMM_ENGINE", testSwmmEngine().toLocal8Bit());
    return cli(QStringList{QStringLiteral("--program-folder"), goldenFolder() + QStringLiteral("/program"),
                           QStringLiteral("detail"), file, QStringLiteral("--swmm-check")} +
               more);
}

} // namespace

TEST(SwmmCheckCli, TheWorkedTreePeaksNearItsDesignFlows)
{
    SKIP_WITHOUT_SWMM_ENGINE();
    const CliRun r = check(goldenFolder() + QStringLiteral("/detail/tree.txt"));
    ASSERT_NE(r.code, -1);
    EXPECT_FALSE(r.err.contains(QStringLiteral("出错"))) << r.err.toStdString();
    const QMap<QString, QStringList> rows = checkRows(r.out);
    ASSERT_EQ(rows.size(), 5) << r.out.toStdString();
    for (auto it = rows.begin(); it != rows.end(); ++it) {
        // Column 5 is compared with 1.0 within 0.15, and the last column must read "通过" for all
        // five segments.
        const double ratio = it.value()[5].toDouble();
        EXPECT_NEAR(ratio, 1.0, 0.15) << it.key().toStdString() << ": "
                                      << it.value().join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(it.value().last(), "通过") << it.key().toStdString();
    }
    // 1-2: ψ 0.9 on 0.1 ha at t = 10 min in d300 holding 68.38 L/s: lg P* = (68.38/23.067 − 1)/0.811
    EXPECT_NEAR(rows["1-2"][3].toDouble(), 264.4, 0.005 * 264.4);
    EXPECT_TRUE(r.out.contains(QStringLiteral("管网演算连续性误差："))) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("排水能力重现期 ≥ 10 a："))) << r.out.toStdString();

    // the same table as the workbook's second sheet
    QTemporaryDir dir;
    const QString book = dir.filePath(QStringLiteral("tree.xlsx"));
    // The workbook from a second check run is not unzipped: the test only looks for the second
    // worksheet's entry name in the raw bytes.
    ASSERT_NE(check(goldenFolder() + QStringLiteral("/detail/tree.txt"), {QStringLiteral("--xlsx"), book}).code, -1);
    QFile written(book);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray package = written.readAll(); // a zip's entry names are stored as they are
    EXPECT_TRUE(package.contains("xl/worksheets/sheet2.xml"));
}

TEST(SwmmCheckCli, AnUndersizedPipeSurchargesAndFloodsItsManhole)
{
    SKIP_WITHOUT_SWMM_ENGINE();
    QFile original(goldenFolder() + QStringLiteral("/detail/tree.txt"));
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    // The tree file is edited as raw bytes, so the ASCII patterns are replaced without decoding
    // its GBK text. The ASSERT first makes the test fail if the golden file no longer holds these
    // exact fields.
    QByteArray data = original.readAll();
    // 1-2 (ψ 0.9, 0.1 ha, 32 L/s) as a 300 m run of d200 at 1 ‰: it holds about 10 L/s
    ASSERT_TRUE(data.contains("\n2=50|") && data.contains("|d|300|300|5|0|0|0|1|2|"));
    data.replace("\n2=50|", "\n2=300|");
    data.replace("|d|300|300|5|0|0|0|1|2|", "|d|200|200|1|0|0|0|1|2|");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("small.txt"));
    QFile small(path);
    ASSERT_TRUE(small.open(QIODevice::WriteOnly));
    small.write(data);
    small.close();
    const CliRun r = check(path);
    const QMap<QString, QStringList> rows = checkRows(r.out);
    ASSERT_TRUE(rows.contains(QStringLiteral("1-2"))) << r.out.toStdString() << r.err.toStdString();
    const QStringList &cut = rows[QStringLiteral("1-2")];
    EXPECT_EQ(cut.last(), "超载、检查井溢流") << cut.join(QLatin1Char(' ')).toStdString();
    // Column 9 holds the manhole that floods and column 10 its volume, which must be above zero.
    EXPECT_GT(cut[10].toDouble(), 0); // flood volume at manhole 1
    EXPECT_EQ(cut[9], "1");
    // Segment 4-3 is left as designed and still passes, so the failure stays on the cut segment.
    EXPECT_EQ(rows[QStringLiteral("4-3")].last(), "通过");

    // 内涝校核 at 50 a with water ponding over the rims: the same manhole floods with more water
    const CliRun high = check(path, {QStringLiteral("--storm-P"), QStringLiteral("50")});
    EXPECT_TRUE(high.out.contains(QStringLiteral("P=50 年"))) << high.out.toStdString();
    EXPECT_TRUE(high.out.contains(QStringLiteral("检查井积水面积 100 m²"))) << high.out.toStdString();
    const QStringList cutHigh = checkRows(high.out).value(QStringLiteral("1-2"));
    ASSERT_FALSE(cutHigh.isEmpty()) << high.out.toStdString() << high.err.toStdString();
    EXPECT_EQ(cutHigh.last(), "超载、检查井溢流");
    EXPECT_GT(cutHigh[10].toDouble(), cut[10].toDouble());
}

// A file that is not an executable program must give exit code 3, an error saying so, and no check
// table.
TEST(SwmmCheckCli, AnEngineThatIsNoProgramIsToldAndNothingIsShown)
{
    QTemporaryDir dir;
    const QString fake = dir.filePath(QStringLiteral("runswmm"));
    QFile f(fake);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a program");
    f.close();
    qputenv("YUSUAN_SWMM_ENGINE", fake.toLocal8Bit());
    const CliRun r =
        cli({QStringLiteral("--program-folder"), goldenFolder() + QStringLiteral("/program"), QStringLiteral("detail"),
             goldenFolder() + QStringLiteral("/detail/tree.txt"), QStringLiteral("--swmm-check")});
    // The variable is unset before any assertion, so a failed ASSERT cannot return early and leave
    // the fake engine set for later tests in this process.
    qunsetenv("YUSUAN_SWMM_ENGINE");
    EXPECT_EQ(r.code, 3);
    EXPECT_TRUE(r.err.contains(QStringLiteral("不是可执行文件"))) << r.err.toStdString();
    EXPECT_TRUE(checkRows(r.out).isEmpty());
}

TEST(SwmmCheckCli, AnEngineErrorIsQuotedAndTheModelKept)
{
    QTemporaryDir dir;
    const QString fake = dir.filePath(QStringLiteral("runswmm"));
    QFile f(fake);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The script writes an engine error line into its second argument and exits 0. The failure
    // therefore has to be read from that written output, not from the exit status.
    f.write("#!/bin/sh\nprintf '\\n  ERROR 317: cannot open rainfall data file.\\n' > \"$2\"\nexit 0\n");
    f.close();
    f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    qputenv("YUSUAN_SWMM_ENGINE", fake.toLocal8Bit());
    const CliRun r =
        cli({QStringLiteral("--program-folder"), goldenFolder() + QStringLiteral("/program"), QStringLiteral("detail"),
             goldenFolder() + QStringLiteral("/detail/tree.txt"), QStringLiteral("--swmm-check")});
    qunsetenv("YUSUAN_SWMM_ENGINE");
    EXPECT_EQ(r.code, 3);
    EXPECT_TRUE(r.err.contains(QStringLiteral("ERROR 317: cannot open rainfall data file."))) << r.err.toStdString();
    const qsizetype at = r.err.indexOf(QStringLiteral("模型已保留在："));
    ASSERT_GE(at, 0) << r.err.toStdString();
    // 7 is the length of the marker "模型已保留在：", so the rest of stderr, trimmed, is the kept model's
    // path.
    const QString kept = r.err.mid(at + 7).trimmed();
    EXPECT_TRUE(QFile::exists(kept)) << kept.toStdString();
    // The kept model is deleted, then its folder. rmdir removes the folder only if nothing else is
    // left in it.
    QFile::remove(kept);
    QDir().rmdir(QFileInfo(kept).path());
    EXPECT_TRUE(checkRows(r.out).isEmpty());
}
