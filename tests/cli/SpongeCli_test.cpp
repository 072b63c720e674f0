// What the golden files cannot feed: the sponge commands reading standard input, in GBK as in UTF-8.
#include "tests/cli_runner.h"
#include "tests/isolated_home.h"

#include <QStringEncoder>
#include <gtest/gtest.h>

namespace {

// The site CSV must give the same result whether stdin carries UTF-8 or GBK bytes. Its three areas
// total 2000, which is the divisor in 1640 / 2000 = 0.820.
TEST(SpongeCli, SiteAndSeriesComeFromStandardInputInEitherEncoding)
{
    isolateUserFolders();
    const QString site =
        QStringLiteral("下垫面,面积m²\n硬屋面、未铺石子的平屋面、沥青屋面,1000\n混凝土和沥青路面,600\n绿地,400\n");
    for (const QByteArray &bytes : {site.toUtf8(), QByteArray(QStringEncoder("GBK").encode(site))}) {
        // "-" as the file argument makes the command read the third cli argument as standard
        // input.
        const CliRun r = cli({QStringLiteral("runoff-coefficient"), QStringLiteral("-")}, 60000, bytes);
        EXPECT_EQ(r.code, 0) << r.err.toStdString();
        EXPECT_TRUE(r.out.contains(QStringLiteral("综合流量径流系数 ψm = Σ(Fi·ψmi) / ΣFi = 1640 / 2000 = 0.820")))
            << r.out.toStdString();
    }
    // Ten daily values are enough for a result and exit 0, but a warning naming the 10 days must
    // lead stderr.
    QByteArray series = "2020-06-01,3\n2020-06-02,4\n2020-06-03,5\n2020-06-04,5\n2020-06-05,6\n"
                        "2020-06-06,8\n2020-06-07,10\n2020-06-08,12\n2020-06-09,20\n2020-06-10,27\n";
    const CliRun r =
        cli({QStringLiteral("capture-depth"), QStringLiteral("-"), QStringLiteral("--rate"), QStringLiteral("75")},
            60000, series);
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("年径流总量控制率 75% 对应的设计降雨量 H = 11.3 mm")));
    EXPECT_TRUE(r.err.startsWith(QStringLiteral("警告：资料只有 10 天")));
}

// A missing site file, or a missing --table file even when the site arrives on stdin, exits 3 and
// names the path.
TEST(SpongeCli, MissingFilesAreNamed)
{
    isolateUserFolders();
    const CliRun site = cli({QStringLiteral("runoff-coefficient"), QStringLiteral("/nonexistent/场地.csv")});
    EXPECT_EQ(site.code, 3);
    EXPECT_TRUE(site.err.startsWith(QStringLiteral("无法读取 /nonexistent/场地.csv："))) << site.err.toStdString();
    const CliRun table = cli({QStringLiteral("runoff-coefficient"), QStringLiteral("-"), QStringLiteral("--table"),
                              QStringLiteral("/nonexistent/表.txt")},
                             60000, "绿地,100\n");
    EXPECT_EQ(table.code, 3);
    EXPECT_EQ(table.err, QStringLiteral("没有径流系数表 /nonexistent/表.txt\n"));
}

} // namespace
