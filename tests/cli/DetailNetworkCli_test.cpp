// `yusuan-cli detail FILE`: an outfall that joins several segments, and SWMM models of node names
// SWMM could misread, checked line by line and run through the engine where it is at hand.
#include "tests/cli_runner.h"
#include "tests/test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct Pipe {
    QString up, down;
    double groundUp, groundDown;
};

// A detailed data file (1.30) of 300 mm concrete pipes, 40 m and 5 ‰ each, in 北京.
QByteArray dataFile(const QList<Pipe> &pipes)
{
    QString text = QStringLiteral("室外详细计算文件，版本号1.30，https://yusuan.lanhe.example/\r\n"
                                  "省=北京\r\n市=北京\r\n重现期=3.00\r\n地面集水时间t1=10.00\r\n"
                                  "默认管道材质=钢筋混凝土管\r\n按内径计算=-1\r\n默认坡度=3.000\r\n"
                                  "管道连接方式=管顶平接\r\n下游设计流量不小于上游=0\r\n最小覆土深度=0.7\r\n");
    text += QStringLiteral("管段数=%1\r\n").arg(pipes.size());
    for (qsizetype k = 0; k < pipes.size(); ++k)
        text +=
            QStringLiteral("%1=40|0.05|0|3|0|0|0|0.6|0|0|0|0|钢筋混凝土管|0|0|0|0|d|300|300|5|0|0|0|%2|%3|%4|%5|\r\n")
                .arg(k + 1)
                .arg(pipes[k].up, pipes[k].down, QString::number(pipes[k].groundUp),
                     QString::number(pipes[k].groundDown));
    return gbkBytes(text);
}

QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

// The engine beside the project, or the one the environment names; empty when neither exists.
QString swmmEngine()
{
    const QString named = QProcessEnvironment::systemEnvironment().value(QStringLiteral("YUSUAN_SWMM_ENGINE"));
    if (!named.isEmpty() && QFileInfo(named).isExecutable())
        return named;
    const QString beside = QStringLiteral(YUSUAN_SOURCE_DIR "/../shared/tools/swmm/runswmm");
    return QFileInfo(beside).isExecutable() ? QDir::cleanPath(beside) : QString();
}

} // namespace

TEST(DetailNetworkCli, AnOutfallJoinsTheSegmentsEndingThere)
{
    QTemporaryDir dir;
    const QString file = writeFile(dir, QStringLiteral("两支.txt"),
                                   dataFile({{"C", "A", 10.4, 10.2}, {"A", "OUT", 10.2, 10}, {"B", "OUT", 10.2, 10}}));
    const CliRun r = cli({"detail", file}, 120000);
    EXPECT_TRUE(r.code == 0 || r.code == 4) << r.err.toStdString();
    EXPECT_FALSE(r.err.contains(QStringLiteral("出水口"))) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("管(沟)总长度：120"))) << r.out.toStdString();

    // SWMM takes one link into an outfall: the model is refused naming the node once
    const CliRun swmm = cli({"detail", file, "--swmm", dir.filePath(QStringLiteral("两支.inp"))}, 120000);
    EXPECT_EQ(swmm.code, 3);
    EXPECT_TRUE(swmm.err.contains(QStringLiteral("出水口“OUT”接有2个管段，SWMM 的出水口只能接一个管段")))
        << swmm.err.toStdString();
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("两支.inp"))));

    // two outfall nodes are still refused, each named once
    const CliRun two = cli({"detail", writeFile(dir, QStringLiteral("两口.txt"),
                                                dataFile({{"A", "OUT", 10.2, 10}, {"B", "OUT2", 10.2, 10}}))});
    EXPECT_EQ(two.code, 3);
    EXPECT_TRUE(two.err.contains(QStringLiteral("管网有2个出水口（节点“OUT”、“OUT2”）"))) << two.err.toStdString();
}

TEST(DetailNetworkCli, SwmmModelsOfAnyNodeNamesStayWithinSwmmsLinesAndRun)
{
    // a chain down to the outfall through names SWMM could misread: a 4 000-character token,
    // a name whose comment would run past SWMM's 1 023 bytes into "[OUTFALLS]", section and
    // comment characters, Chinese beyond the limit in UTF-8, names equal but for case
    const QString longToken(4000, QLatin1Char('N'));
    const QString pastTheLimit = QStringLiteral("井 ") + QString(1020, QLatin1Char('x')) + QStringLiteral("[OUTFALLS]");
    const QStringList names{longToken,
                            pastTheLimit,
                            QStringLiteral("[JUNCTIONS]"),
                            QStringLiteral("a;b\"c"),
                            QString(500, QChar(0x4E95)), // 井
                            longToken + QStringLiteral("2"),
                            QStringLiteral("n"),
                            QStringLiteral("N"),
                            QStringLiteral("[OUTFALLS] O1 0 FREE")};
    QList<Pipe> pipes;
    for (qsizetype k = 0; k + 1 < names.size(); ++k)
        pipes.append({names[k], names[k + 1], 12 - 0.2 * double(k), 12 - 0.2 * double(k + 1)});
    QTemporaryDir dir;
    const QString inp = dir.filePath(QStringLiteral("model.inp"));
    const CliRun r = cli({"detail", writeFile(dir, QStringLiteral("names.txt"), dataFile(pipes)), "--swmm", inp,
                          "--storm-duration", "60", "--storm-step", "5"},
                         120000);
    ASSERT_TRUE(r.code == 0 || r.code == 4) << r.err.toStdString();
    QFile model(inp);
    ASSERT_TRUE(model.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = model.readAll().split('\n');
    QStringList sections;
    for (QByteArray line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
        EXPECT_LE(line.size(), 1023) << line.left(80).toStdString();
        if (line.startsWith('['))
            sections << QString::fromUtf8(line);
    }
    EXPECT_EQ(sections.join(QLatin1Char(' ')),
              QStringLiteral("[TITLE] [OPTIONS] [RAINGAGES] [TIMESERIES] [SUBCATCHMENTS] [SUBAREAS] [INFILTRATION] "
                             "[JUNCTIONS] [OUTFALLS] [CONDUITS] [XSECTIONS] [REPORT] [MAP] [COORDINATES]"));

    const QString engine = swmmEngine();
    if (engine.isEmpty())
        GTEST_SKIP() << "no SWMM engine at ../shared/tools/swmm/runswmm or in YUSUAN_SWMM_ENGINE: "
                        "the model was checked line by line only";
    QProcess run;
    run.start(engine, {inp, dir.filePath(QStringLiteral("model.rpt")), dir.filePath(QStringLiteral("model.out"))});
    ASSERT_TRUE(run.waitForFinished(120000));
    QFile report(dir.filePath(QStringLiteral("model.rpt")));
    ASSERT_TRUE(report.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(report.readAll());
    EXPECT_FALSE(text.contains(QStringLiteral("ERROR"))) << text.left(3000).toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Flow Routing Continuity"))) << text.left(3000).toStdString();
}
