// `yusuan-cli calc … --pdf OUT`: an A4 page whose text holds the header and every line of the
// report as the window shows it; `yusuan-cli detail FILE --pdf OUT`: the segment table on
// landscape pages. Read back with pdftotext (poppler-utils).
#include "detail/SheetSchema.h"
#include "tests/cli_runner.h"

#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QString run(const QString &program, const QStringList &args, int *code = nullptr)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(120000))
        return {};
    if (code)
        *code = p.exitCode();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Text compared without its spacing: the report pads columns with spaces measured in the report
// font, which come back from a PDF as any number of blanks.
QString bare(QString text)
{
    text.remove(QRegularExpression(QStringLiteral("\\s")));
    return text;
}

// The CJK radicals (U+2E80–2FDF) in a PDF's text: a font that draws a radical and an ideograph
// with one glyph makes Qt's PDF writer name the radical where the ideograph was drawn.
QString radicalsIn(const QString &text)
{
    QString found;
    for (const QChar ch : text)
        if (ch.unicode() >= 0x2E80 && ch.unicode() <= 0x2FDF)
            found += ch;
    return found;
}

TEST(ReportPdf, PageHoldsHeaderAndEveryReportLine)
{
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    const QString pdfinfo = QStandardPaths::findExecutable(QStringLiteral("pdfinfo"));
    if (pdftotext.isEmpty() || pdfinfo.isEmpty())
        GTEST_SKIP() << "poppler-utils is not installed (scripts/install-deps.sh installs it)";
    const struct {
        QStringList args;
        const char *place;
    } cases[] = {
        {{"--mode", "1", "--province", "北京", "--city", "北京", "--P", "3", "--t", "5", "--F", "1000"}, "北京 - 北京"},
        {{"--mode", "3", "--province", "广东", "--city", "深圳西部流域", "--P", "20", "--t", "15", "--F", "20000",
          "--pipe", "梯形明沟"},
         "广东 - 深圳西部流域"},
    };
    QTemporaryDir dir;
    for (const auto &c : cases) {
        const QString pdf = dir.filePath(QStringLiteral("report.pdf"));
        int code = -1;
        const QString report =
            run(QStringLiteral(YUSUAN_CLI), QStringList{"calc"} + c.args + QStringList{"--pdf", pdf}, &code);
        ASSERT_EQ(code, 0) << c.place;
        ASSERT_TRUE(report.contains(QStringLiteral("\r\n")));
        const QString info = run(pdfinfo, {pdf});
        EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n")))) << info.toStdString();
        EXPECT_TRUE(info.contains(QStringLiteral("(A4)"))) << info.toStdString();
        const QString extracted = run(pdftotext, {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        // the text copies and searches as printed
        EXPECT_EQ(radicalsIn(extracted), QString()) << c.place;
        EXPECT_TRUE(extracted.contains(QStringLiteral("雨水计算书")));
        EXPECT_TRUE(extracted.contains(QString::fromUtf8(c.place))) << extracted.toStdString();
        EXPECT_TRUE(info.contains(QStringLiteral("雨水计算书 ") + QString::fromUtf8(c.place))) << info.toStdString();
        const QString meta = run(pdfinfo, {QStringLiteral("-meta"), pdf});
        for (const char *field :
             {"<dc:language><rdf:Bag><rdf:li>zh-CN</rdf:li>", "<dc:creator><rdf:Seq><rdf:li>澜禾雨算 2.30",
              "<dc:description><rdf:Alt><rdf:li xml:lang=\"x-default\">雨水计算书"})
            EXPECT_TRUE(meta.contains(QString::fromUtf8(field))) << field << "\n" << meta.toStdString();
        const QString text = bare(extracted);
        for (const char *header : {"雨水计算书", "澜禾雨算2.30", "日期：20", "第1页共1页"})
            EXPECT_TRUE(text.contains(bare(QString::fromUtf8(header)))) << header;
        EXPECT_TRUE(text.contains(bare(QStringLiteral("省市：") + QString::fromUtf8(c.place)))) << c.place;
        int lines = 0;
        for (const QString &line : report.split(QStringLiteral("\r\n"))) {
            if (bare(line).isEmpty())
                continue;
            ++lines;
            EXPECT_TRUE(text.contains(bare(line))) << c.place << ": " << line.toStdString();
        }
        EXPECT_GT(lines, 10) << c.place;
    }
}

TEST(ReportPdf, ProjectHeadingStandsInThePageHeader)
{
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty())
        GTEST_SKIP() << "poppler-utils is not installed (scripts/install-deps.sh installs it)";
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("report.pdf"));
    int code = -1;
    run(QStringLiteral(YUSUAN_CLI),
        {"calc", "--province", "北京", "--city", "北京", "--project", "某办公楼", "--designer", "张三", "--checker",
         "李四", "--date", "2026-12-01", "--pdf", pdf},
        &code);
    ASSERT_EQ(code, 0);
    const QString text = bare(run(pdftotext, {QStringLiteral("-layout"), pdf, QStringLiteral("-")}));
    // the user's date stands for the printing date
    for (const char *line :
         {"工程名称：某办公楼", "设计：张三", "校对：李四", "日期：2026-12-01", "计算类型：屋面单斗重力流"})
        EXPECT_TRUE(text.contains(bare(QString::fromUtf8(line)))) << line << "\n" << text.toStdString();
    EXPECT_EQ(text.count(bare(QStringLiteral("某办公楼"))), 1) << "the body repeats the heading";
}

TEST(ReportPdf, CarriesTheWarningsTheWindowShowsBesideTheReport)
{
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty())
        GTEST_SKIP() << "poppler-utils is not installed (scripts/install-deps.sh installs it)";
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("report.pdf"));
    // a steep plastic pipe of an estimate runs faster than its material allows
    const CliRun r = cli({"calc", "--mode", "3", "--province", "北京", "--city", "北京", "--pipe", "PVC-U排水管",
                          "--slope", "150", "--F", "20000", "--pdf", pdf});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    const QStringList warnings = r.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_FALSE(warnings.isEmpty());
    const QString text = bare(run(pdftotext, {QStringLiteral("-layout"), pdf, QStringLiteral("-")}));
    for (const QString &warning : warnings) {
        ASSERT_TRUE(warning.startsWith(QStringLiteral("警告："))) << warning.toStdString();
        EXPECT_TRUE(text.contains(bare(warning))) << warning.toStdString() << "\n" << text.toStdString();
    }
    EXPECT_TRUE(r.err.contains(QStringLiteral("m/s"))) << r.err.toStdString(); // the velocity's warning
}

TEST(ReportPdf, UnwritablePathFailsWithoutOutput)
{
    int code = -1;
    run(QStringLiteral(YUSUAN_CLI),
        {"calc", "--province", "北京", "--city", "北京", "--pdf", "/nonexistent-folder/report.pdf"}, &code);
    EXPECT_EQ(code, 3);
    EXPECT_FALSE(QFile::exists(QStringLiteral("/nonexistent-folder/report.pdf")));
}

// A calculated line of `count` segments after the stored three: the second is a d500 after a d600
// (too small, and over capacity), the third a trapezoidal ditch.
QString writeLine(const QString &folder, int count)
{
    QFile in(QStringLiteral(YUSUAN_SOURCE_DIR "/tests/golden/detail/line-calculated.txt"));
    if (!in.open(QIODevice::ReadOnly))
        return {};
    QString text = QStringDecoder("GBK").decode(in.readAll());
    text.replace(QStringLiteral("|d|800|800|"), QStringLiteral("|d|500|500|"));
    text.replace(QStringLiteral("|矩形明沟|0.013|0.8|0.499|0|"), QStringLiteral("|梯形明沟|0.025|0.8|0.499|1.5|"));
    const QString third = text.section(QStringLiteral("\r\n3="), 1).section(QStringLiteral("\r\n"), 0, 0);
    for (int k = 4; k <= count; ++k)
        text += QStringLiteral("%1=%2\r\n").arg(k).arg(third);
    text.replace(QStringLiteral("管段数=3"), QStringLiteral("管段数=%1").arg(std::max(count, 3)));
    const QString path = folder + QStringLiteral("/line.txt");
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return {};
    out.write(QStringEncoder("GBK").encode(text));
    return path;
}

TEST(SegmentSheetPdf, LandscapePagesHoldTheHeadingTheTableAndTheChecks)
{
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    const QString pdfinfo = QStandardPaths::findExecutable(QStringLiteral("pdfinfo"));
    if (pdftotext.isEmpty() || pdfinfo.isEmpty())
        GTEST_SKIP() << "poppler-utils is not installed (scripts/install-deps.sh installs it)";
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("sheet.pdf"));
    int code = -1;
    const QString table = run(QStringLiteral(YUSUAN_CLI), {"detail", writeLine(dir.path(), 3), "--pdf", pdf}, &code);
    ASSERT_TRUE(code != 2 && code != 3) << code; // calculated, whatever the checks say
    const QString info = run(pdfinfo, {pdf});
    EXPECT_TRUE(
        info.contains(QRegularExpression(QStringLiteral("Page size:\\s+84[12][.\\d]* x 595[.\\d]* pts \\(A4\\)"))))
        << info.toStdString();
    // content order keeps a wrapped cell's lines together
    const QString text = bare(run(pdftotext, {QStringLiteral("-raw"), pdf, QStringLiteral("-")}));
    for (const char *heading :
         {"雨水管道计算表", "澜禾雨算2.30", "日期：20", "省市：北京-北京", "默认重现期P=3年", "地面集水时间t1=10分钟",
          "默认管材：钢筋混凝土管", "管(沟)总长度：260.00m", "区域总面积：3.0000ha", "q=", "第1页共1页"})
        EXPECT_TRUE(text.contains(bare(QString::fromUtf8(heading)))) << heading;
    // every cell of the table the command printed, row by row
    const QStringList lines = table.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_GE(lines.size(), 4);
    for (int r = 0; r < 4; ++r)
        EXPECT_TRUE(text.contains(bare(lines[r]))) << lines[r].toStdString();
    EXPECT_TRUE(text.contains(bare(QStringLiteral("梯形明沟 n=0.025 m=1.50"))));
    for (const char *check :
         {"个管段不满足设计要求", "管段“2-3”：排水能力", "管段“2-3”：管径500mm小于上游管段“1-2”的管径600mm"})
        EXPECT_TRUE(text.contains(bare(QString::fromUtf8(check)))) << check;
    // the sheet's text reads back as printed: no CJK radical stands in for an ideograph
    const QString raw = run(pdftotext, {QStringLiteral("-raw"), pdf, QStringLiteral("-")});
    EXPECT_TRUE(raw.contains(QStringLiteral("雨水管道计算表")));
    EXPECT_TRUE(raw.contains(QStringLiteral("管(沟)总长度")));
    EXPECT_EQ(radicalsIn(raw), QString());
}

TEST(SegmentSheetPdf, EveryPageRepeatsTheHeaderRow)
{
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty())
        GTEST_SKIP() << "poppler-utils is not installed (scripts/install-deps.sh installs it)";
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("sheet.pdf"));
    int code = -1;
    const QString table = run(QStringLiteral(YUSUAN_CLI), {"detail", writeLine(dir.path(), 80), "--pdf", pdf}, &code);
    ASSERT_TRUE(code != 2 && code != 3) << code;
    const QString header = bare(table.section(QLatin1Char('\n'), 0, 0));
    // a data row reads its id, then its length; a check names the id in quotes
    const QRegularExpression dataRow(QStringLiteral("\\d+-\\d+(120|80|60)\\.00"));
    int pages = 0, tablePages = 0;
    for (int page = 1;; ++page) {
        const QString text =
            bare(run(pdftotext, {QStringLiteral("-raw"), QStringLiteral("-f"), QString::number(page),
                                 QStringLiteral("-l"), QString::number(page), pdf, QStringLiteral("-")}));
        if (text.isEmpty())
            break;
        pages = page;
        if (text.contains(dataRow)) {
            ++tablePages;
            EXPECT_TRUE(text.contains(header)) << "page " << page;
        }
    }
    EXPECT_GE(tablePages, 2);
    const QString all = bare(run(pdftotext, {QStringLiteral("-raw"), pdf, QStringLiteral("-")}));
    EXPECT_TRUE(all.contains(bare(QStringLiteral("第%1页共%1页").arg(pages))));
    for (int k = 1; k <= 80; ++k)
        EXPECT_TRUE(all.contains(QStringLiteral("%1-%2").arg(k).arg(k + 1))) << k;
}

// The stored tree with manholes named as designers name them ("Y1", "Y12"): ids as wide as its
// numbers, and the profile's nine columns after the twenty.
QString writeNamedTree(const QString &folder)
{
    QFile in(QStringLiteral(YUSUAN_SOURCE_DIR "/tests/golden/detail/tree.txt"));
    if (!in.open(QIODevice::ReadOnly))
        return {};
    const QString text = QStringDecoder("GBK").decode(in.readAll());
    QStringList lines = text.split(QStringLiteral("\r\n"));
    for (QString &line : lines) {
        if (!line.contains(QLatin1Char('|')))
            continue;
        QStringList fields = line.split(QLatin1Char('|'));
        for (const int node : {24, 25})
            fields[node] = QStringLiteral("Y1") + fields[node];
        line = fields.join(QLatin1Char('|'));
    }
    const QString path = folder + QStringLiteral("/tree.txt");
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return {};
    out.write(QStringEncoder("GBK").encode(lines.join(QStringLiteral("\r\n"))));
    return path;
}

TEST(SegmentSheetPdf, EveryNumberAndIdOfAWideTreeReadsBackWhole)
{
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty())
        GTEST_SKIP() << "poppler-utils is not installed (scripts/install-deps.sh installs it)";
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("sheet.pdf"));
    const CliRun r = cli({"detail", writeNamedTree(dir.path()), "--pdf", pdf, "--project", "某小区雨水工程",
                          "--designer", "张三", "--checker", "李四", "--date", "2026-12-01"});
    ASSERT_TRUE(r.code == 0 || r.code == 4) << r.err.toStdString(); // the cover check may fail
    const QStringList table = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_GE(table.size(), 6);
    ASSERT_EQ(table[0].count(QLatin1Char('\t')), kSheetColumnCount - 1) << "the tree's sheet has every column";
    const QString layout = run(pdftotext, {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    const QStringList printed = layout.split(QLatin1Char('\n'));
    // a row's cells, read as the words of the printed lines that begin with its id (one line per
    // part of a table printed in parts), stand whole and in the table's order
    for (int r = 1; r <= 5; ++r) {
        const QStringList cells = table[r].split(QLatin1Char('\t'));
        const QString id = cells[0];
        ASSERT_TRUE(id.startsWith(QStringLiteral("Y1"))) << id.toStdString();
        QStringList words;
        int lines = 0;
        for (const QString &line : printed) {
            QStringList lineWords = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            if (lineWords.isEmpty() || lineWords[0] != id)
                continue;
            ++lines;
            words += lineWords.mid(1);
        }
        EXPECT_GE(lines, 1) << id.toStdString() << "\n" << layout.toStdString();
        qsizetype at = 0;
        for (int c = 1; c < cells.size(); ++c) {
            if (cells[c].isEmpty())
                continue;
            // "> 1 000" prints as its words, one after the other
            const QStringList parts = cells[c].split(QLatin1Char(' '), Qt::SkipEmptyParts);
            qsizetype found = words.indexOf(parts[0], at);
            while (found >= 0 && words.mid(found, parts.size()) != parts)
                found = words.indexOf(parts[0], found + 1);
            EXPECT_GE(found, 0) << id.toStdString() << " column " << c << ": " << cells[c].toStdString() << "\n"
                                << words.join(' ').toStdString();
            if (found >= 0)
                at = found + parts.size();
        }
    }
    // the project heading stands in the sheet's heading; the user's date for the printing date
    const QString text = bare(layout);
    for (const char *line : {"工程名称：某小区雨水工程", "设计：张三", "校对：李四", "日期：2026-12-01"})
        EXPECT_TRUE(text.contains(bare(QString::fromUtf8(line)))) << line << "\n" << text.toStdString();
}

TEST(SegmentSheetPdf, HeadingOptionsGoWithAWrittenSheetOnly)
{
    QTemporaryDir dir;
    const CliRun r = cli({"detail", writeLine(dir.path(), 3), "--designer", "张三"});
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.err, QStringLiteral("--designer 只与 --pdf 或 --xlsx 一起使用\n"));
    EXPECT_TRUE(r.out.isEmpty());
}

TEST(SegmentSheetPdf, UnwritablePathFailsWithoutOutput)
{
    QTemporaryDir dir;
    int code = -1;
    run(QStringLiteral(YUSUAN_CLI), {"detail", writeLine(dir.path(), 3), "--pdf", "/nonexistent-folder/sheet.pdf"},
        &code);
    EXPECT_EQ(code, 3);
}

} // namespace
