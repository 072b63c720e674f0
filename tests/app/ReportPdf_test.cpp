// `yusuan-cli calc … --pdf OUT`: an A4 page whose text holds the header and every line of the
// report as the window shows it. Read back with pdftotext (poppler-utils).
#include <QFile>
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

// Text compared without its spacing: the report pads columns with spaces measured in the window
// font, which come back from a PDF as any number of blanks. The CJK font shares some glyphs between
// an ideograph and its radical, and the PDF's text map names the radical: compatibility
// normalisation maps the Kangxi radicals back, the two simplified ones met here have no mapping.
QString bare(QString text)
{
    text.replace(QChar(0x2EDA), QChar(0x9875)); // ⻚ 页
    text.replace(QChar(0x2EF0), QChar(0x9F99)); // ⻰ 龙
    text = text.normalized(QString::NormalizationForm_KC);
    text.remove(QRegularExpression(QStringLiteral("\\s")));
    return text;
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
        const QString report = run(QStringLiteral(YUSUAN_CLI), QStringList{"calc"} + c.args + QStringList{"--pdf", pdf}, &code);
        ASSERT_EQ(code, 0) << c.place;
        ASSERT_TRUE(report.contains(QStringLiteral("\r\n")));
        const QString info = run(pdfinfo, {pdf});
        EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n")))) << info.toStdString();
        EXPECT_TRUE(info.contains(QStringLiteral("(A4)"))) << info.toStdString();
        const QString text = bare(run(pdftotext, {QStringLiteral("-layout"), pdf, QStringLiteral("-")}));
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

TEST(ReportPdf, UnwritablePathFailsWithoutOutput)
{
    int code = -1;
    run(QStringLiteral(YUSUAN_CLI),
        {"calc", "--province", "北京", "--city", "北京", "--pdf", "/nonexistent-folder/report.pdf"}, &code);
    EXPECT_EQ(code, 3);
    EXPECT_FALSE(QFile::exists(QStringLiteral("/nonexistent-folder/report.pdf")));
}

} // namespace
