// `yusuan-cli fit`: a formula fitted to a table file, its figures, and the tables refused.
#include "tests/cli_runner.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <cmath>

namespace {

// Writes the bytes unchanged so that each test sets the table's encoding, BOM and line ends
// itself, and returns the path to pass on the command line.
QString writeTable(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

} // namespace

TEST(FitCli, FitsATableFileAndPrintsCoefficientsFiguresAndTheComparison)
{
    // Beijing's formula in mm/min (A1 = 2001 × 60/10000) at the usual durations, a UTF-8 CSV with BOM
    QByteArray csv = "\xEF\xBB\xBF"
                     "历时(min),1,2,5,10,20,50\r\n";
    // 11 durations by 6 periods, each value computed from the formula itself, so the fit should
    // recover A1, C, b and n exactly.
    for (int t : {5, 10, 15, 20, 30, 45, 60, 90, 120, 150, 180}) {
        csv += QByteArray::number(t);
        for (double p : {1, 2, 5, 10, 20, 50})
            csv += ',' + QByteArray::number(12.006 * (1 + 0.811 * std::log10(p)) / std::pow(t + 8, 0.711), 'g', 10);
        csv += "\r\n";
    }
    QTemporaryDir dir;
    const CliRun r = cli({"fit", writeTable(dir, QStringLiteral("北京.csv"), csv), "--unit", "mm/min"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    const QStringList lines = r.out.split(QLatin1Char('\n'));
    EXPECT_EQ(lines.value(0), "i = A1(1 + C·lgP)/(t + b)^n（mm/min）");
    EXPECT_EQ(lines.value(1), "A1=12.006 C=0.811 b=8 n=0.711");
    EXPECT_EQ(lines.value(2), "平均绝对均方差 0.0000 mm/min");
    EXPECT_EQ(lines.value(3), "平均相对均方差 0.00 %");
    EXPECT_TRUE(lines.value(6).startsWith(QStringLiteral("t(min)\tP=1 表列(mm/min)\tP=1 拟合(mm/min)\tP=2 表列")));
    EXPECT_EQ(lines.size(), 6 + 1 + 11 + 1); // the figures, the header, 11 durations, the end
}

TEST(FitCli, RefusesUnreadableTablesAndUnits)
{
    QTemporaryDir dir;
    const QString good = writeTable(dir, QStringLiteral("ok.csv"), "t,2,5\n5,3,4\n10,2,3\n20,1.5,2\n");
    // Each case gives the arguments, the expected exit code and a fragment of stderr. Bad
    // arguments exit 2, and tables that cannot be read or fitted exit 3. In every case stdout
    // stays empty.
    const struct {
        QStringList args;
        int code;
        const char *message;
    } cases[] = {
        {{"fit", good, "--unit", "in/h"}, 2, "--unit 只能是 L/(s·hm²)"},
        {{"fit", writeTable(dir, QStringLiteral("bad.csv"), "t,2,5\n5,3,\n"), "--unit", "mm/min"},
         3,
         "第 2 行有 1 个强度值，第 1 行有 2 个重现期"},
        {{"fit", dir.filePath(QStringLiteral("none.csv"))}, 3, "无法读取强度表"},
        {{"fit", good, "--single-p"}, 3, "每个重现期只有 3 个降雨历时"},
        {{"fit"}, 2, "fit"},
    };
    for (const auto &c : cases) {
        const CliRun r = cli(c.args);
        EXPECT_EQ(r.code, c.code) << c.message;
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.message))) << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty()) << c.message;
    }
}

TEST(FitCli, TablesAboveTheSizeLimitAreRefusedAtOnce)
{
    // a wide row of periods and a square table each one value over the limit, and 300 000
    // periods repeating one value: refused by their size before any cell is compared
    QTemporaryDir dir;
    // Durations run 1, 3, 5 and so on, and periods run 1, 2, 3 and so on, or are all 1 when
    // samePeriod is set. Each value carries a 1 % sine ripple, so the data never fit the formula
    // exactly.
    auto table = [](int durations, int periods, bool samePeriod) {
        QByteArray text = "t";
        for (int j = 0; j < periods; ++j)
            text += ',' + QByteArray::number(samePeriod ? 1 : j + 1);
        for (int i = 0; i < durations; ++i) {
            const double t = 1 + 2 * i;
            text += '\n' + QByteArray::number(t);
            for (int j = 0; j < periods; ++j) {
                const double p = 1 + j;
                const double q =
                    2001 * (1 + 0.811 * std::log10(p)) / std::pow(t + 8, 0.711) * (1 + 0.01 * std::sin(t * p));
                text += ',' + QByteArray::number(q, 'g', 6);
            }
        }
        return text + '\n';
    };
    const struct {
        const char *name;
        QByteArray text;
        const char *message;
    } cases[] = {
        {"101x100", table(101, 100, false),
         "表中有 101 个降雨历时 × 100 个重现期，共 10100 个强度值，多于可拟合的 10000 个"},
        {"2x5001", table(2, 5001, false), "共 10002 个强度值，多于可拟合的 10000 个"},
        {"1x300000", table(1, 300000, true), "共 300000 个强度值，多于可拟合的 10000 个"},
    };
    // The limit is durations × periods. For example, 101 × 100 = 10100 exceeds 10000, so the
    // refusal must come from the count alone within the 60 s timeout.
    for (const auto &c : cases) {
        const CliRun r = cli({"fit", writeTable(dir, QString::fromLatin1(c.name) + ".csv", c.text)}, 60000);
        EXPECT_EQ(r.code, 3) << c.name;
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.message))) << c.name << ": " << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty()) << c.name;
    }
    // at the limit the table is fitted
    const CliRun atLimit = cli({"fit", writeTable(dir, QStringLiteral("100x100.csv"), table(100, 100, false))}, 600000);
    EXPECT_EQ(atLimit.code, 0) << atLimit.err.toStdString();
    EXPECT_TRUE(atLimit.out.startsWith(QStringLiteral("q = A1(1 + C·lgP)/(t + b)^n")))
        << atLimit.out.left(200).toStdString();
}
