/*
 * Tests how the outdoor detail calculation file is read and written. The file holds name=value
 * header lines, a segment count and one pipe-separated row per segment; later versions add network
 * options, node and ground items, and manhole coordinate lines. parseDetailFile works on lines and
 * throws CalcError naming the line, segment and field at fault. readDetailFile and writeDetailFile
 * add encoding, CRLF and the size limit. detailFileLines picks the lowest version that can hold
 * the sheet, and old column-style files are converted in memory.
 */
#include "detail/DetailDataFile.h"

#include "common/CalcError.h"
#include "common/TextFiles.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The text after the version is arbitrary here. The writer puts its own text there, so checks
// compare only the leading part.
const QString kHeader = QStringLiteral("室外详细计算文件，版本号1.20，x");

QStringList file120(const QStringList &rows, const QString &count = QString())
{
    QStringList l{
        kHeader,        "省=北京",           "市=北京",
        "重现期=3",     "地面集水时间t1=10", "默认管道材质=PVC管",
        "按内径计算=0", "默认坡度=2.5",      "管段数=" + (count.isEmpty() ? QString::number(rows.size()) : count)};
    for (int i = 0; i < rows.size(); ++i)
        l << QStringLiteral("%1=").arg(i + 1) + rows[i];
    return l;
}

// A 24-item row. Item 12 (0-based) is the material, 13 the roughness, 14 the ditch width and 20
// the slope; the tests below also use 0 length, 1 area, 3 return period, 7 runoff, 10 extra flow,
// 15 water depth, 16 side slope, 18 size and 21 velocity.
const QString kDitchRow = QStringLiteral("30|0.1|0|3|0|0|0|0.65|0|0|0|0|矩形明沟|0.013|0.4|0|0||0|0|10|0|0|0");

// The 19 column lines of an old file with two segments, a pipe and a trapezoidal ditch.
QStringList oldColumns(bool withExtraFlow)
{
    // Each line is a label followed by one cell per segment. The ditch material cell carries its n
    // and m in the text, and its size cell carries W×H.
    QStringList c = {"管段长度m,120.00,60.00",
                     "本段面积ha,1.0000,2.0000",
                     "转输面积ha,0.0000,1.0000",
                     "重现期Y,3.0,5.0",
                     "汇流时间min,10.00,11.50",
                     "管内时间min,1.50,0.80",
                     "暴雨强度L/s.ha,355.474,320.1",
                     "径流系数,0.900,0.500",
                     "平均径流系数,0.900,0.633",
                     "单位流量L/s.ha,319.926,203.8",
                     "附加流量L/s,0.00,5.00",
                     "设计流量L/s,319.93,616.61",
                     "管(沟)材质,钢筋混凝土管,\"梯形明沟 n=0.025 m=1.50\"",
                     "管径|沟底宽(m),DN300,0.80",
                     "内径mm|沟W×H(m),298,0.80×0.45",
                     "坡度‰,3.00,2.00",
                     "流速m/s,1.19,1.54",
                     "排水能力L/s,336.31,616.70",
                     "管道坡降m,0.36,0.12"};
    if (!withExtraFlow)
        c.removeAt(10);
    return c;
}

struct BadFile {
    const char *name;
    QStringList lines;
    const char *message;
};

// Each file is refused with its message.
template <size_t N> void expectRefused(const BadFile (&cases)[N])
{
    for (const BadFile &c : cases) {
        try {
            parseDetailFile(c.lines);
            // Reaching this line means the file was accepted, which counts as a failure.
            ADD_FAILURE() << c.name << ": accepted";
        } catch (const CalcError &e) {
            EXPECT_EQ(e.message().toStdString(), c.message) << c.name;
        }
    }
}

} // namespace

TEST(DetailDataFile, RowsKeepEveryFieldAndTheEnteredDitchRowReadsAsStored)
{
    const Segment s = parseSegmentRow(kDitchRow);
    EXPECT_EQ(s.length, 30);
    EXPECT_EQ(s.ownArea, 0.1);
    EXPECT_EQ(s.material, "矩形明沟");
    EXPECT_EQ(s.roughness, 0.013);
    EXPECT_EQ(s.ditchWidth, 0.4);
    EXPECT_TRUE(s.sizePrefix.isEmpty());
    EXPECT_EQ(s.slope, 10);
    EXPECT_EQ(formatSegmentRow(s), kDitchRow);

    Segment p;
    p.material = QStringLiteral("管|材\"甲\""); // a custom name holding the separator and quotes
    p.sizePrefix = QStringLiteral("DN");
    p.nominalSize = 300;
    p.averageRunoff = 1.0 / 3;
    p.flowTime = 1e-5;
    const QString row = formatSegmentRow(p);
    // 1/3 is written with 15 significant digits, and 1e-5 in exponent form.
    EXPECT_TRUE(row.contains("|0.333333333333333|")) << row.toStdString();
    EXPECT_TRUE(row.contains("|1E-5|")) << row.toStdString();
    const Segment back = parseSegmentRow(row);
    EXPECT_EQ(back.material, p.material);
    EXPECT_EQ(back.sizePrefix, "DN");
    EXPECT_EQ(back.nominalSize, 300);
    // Formatting the parsed row must reproduce the text exactly, quoting included.
    EXPECT_EQ(formatSegmentRow(back), row);
}

TEST(DetailDataFile, WritesGbkWithCrLfAndReadsItBack)
{
    QTemporaryDir dir;
    DetailFile f;
    f.inputs = {"北京", "北京", "3", "10", "PVC管", false, "2.5"};
    f.segments = {parseSegmentRow(kDitchRow)};
    // The default name carries the date as eight digits.
    const QString path = dir.filePath(defaultDetailFileName(QDate(2025, 1, 5)));
    EXPECT_TRUE(path.endsWith("室外详算数据20250105.txt"));
    writeDetailFile(path, f);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.startsWith(toGbk("室外详细计算文件，版本号1.20，")));
    EXPECT_TRUE(bytes.endsWith("\r\n"));
    EXPECT_TRUE(bytes.contains(toGbk("\r\n按内径计算=0\r\n默认坡度=2.5\r\n管段数=1\r\n1=" + kDitchRow + "\r\n")));
    const DetailFile back = readDetailFile(path);
    // Header numbers come back normalised: the return period and t1 with two decimals, the slope
    // with three.
    EXPECT_EQ(back.inputs.returnPeriod, "3.00");
    EXPECT_EQ(back.inputs.inletTime, "10.00");
    EXPECT_EQ(back.inputs.defaultSlope, "2.500");
    EXPECT_FALSE(back.inputs.byInnerDiameter);
    ASSERT_EQ(back.segments.size(), 1u);
    EXPECT_EQ(formatSegmentRow(back.segments[0]), kDitchRow);

    // a UTF-8 mark is honoured
    QFile utf8(dir.filePath("utf8.txt"));
    ASSERT_TRUE(utf8.open(QIODevice::WriteOnly));
    // UTF-8 bytes with the BOM prefix. The reader must follow the mark rather than assume GBK.
    utf8.write("\xEF\xBB\xBF" + file120({kDitchRow}).join("\r\n").toUtf8());
    utf8.close();
    EXPECT_EQ(readDetailFile(utf8.fileName()).segments[0].material, "矩形明沟");
}

TEST(DetailDataFile, OldVersionsAreConvertedInMemory)
{
    for (bool v110 : {true, false}) {
        SCOPED_TRACE(v110 ? "1.10" : "1.00");
        // The second line is not read as a column, so any text may stand there.
        QStringList lines{v110 ? "室外详细计算文件，版本号1.10，" : "室外详细计算文件，版本号1.00，", "ignored"};
        lines += oldColumns(v110);
        const DetailFile f = parseDetailFile(lines);
        EXPECT_TRUE(f.inputs.province.isEmpty());
        EXPECT_TRUE(f.inputs.city.isEmpty());
        EXPECT_TRUE(f.inputs.byInnerDiameter);
        // With no header values, the old file's defaults come from the first segment: return
        // period 3.0, concentration time 10.00 and slope 3.00.
        EXPECT_EQ(f.inputs.returnPeriod, "3.00");
        EXPECT_EQ(f.inputs.inletTime, "10.00");
        EXPECT_EQ(f.inputs.defaultSlope, "3.000");
        ASSERT_EQ(f.segments.size(), 2u);
        const Segment &p = f.segments[0], &d = f.segments[1];
        EXPECT_EQ(p.material, "钢筋混凝土管");
        EXPECT_EQ(p.sizePrefix, "DN");
        EXPECT_EQ(p.nominalSize, 300);
        EXPECT_EQ(p.innerDiameter, 298);
        EXPECT_EQ(p.roughness, 0);
        EXPECT_EQ(d.material, "梯形明沟");
        EXPECT_EQ(d.roughness, 0.025);
        EXPECT_EQ(d.sideSlope, 1.5);
        EXPECT_EQ(d.ditchWidth, 0.8);
        EXPECT_EQ(d.ditchDepth, 0.45);
        EXPECT_TRUE(d.sizePrefix.isEmpty());
        // Only the 1.10 layout has the extra-flow column, so 1.00 reads it as 0.
        EXPECT_EQ(d.extraFlow, v110 ? 5 : 0);
        EXPECT_EQ(d.designFlow, 616.61);
        EXPECT_EQ(d.slope, 2);
        EXPECT_EQ(d.fall, 0.12);
    }
    // a cell the old table left empty stood for 0; but not for t1, which must be greater than 0
    QStringList lines{"室外详细计算文件，版本号1.10，", ""};
    lines += oldColumns(true);
    // Index 2 is the first column line, and +4 reaches the concentration-time line.
    lines[2 + 4] = "汇流时间min,10.00,";
    EXPECT_EQ(parseDetailFile(lines).segments[1].concentrationTime, 0);
    // Emptying both cells leaves segment 1 without t1, which must be greater than 0.
    lines[2 + 4] = "汇流时间min,,";
    try {
        parseDetailFile(lines);
        ADD_FAILURE() << "no t1 accepted";
    } catch (const CalcError &e) {
        EXPECT_EQ(e.message(), "数据文件第1个管段有误：地面集水时间t1“”应大于0");
    }
}

TEST(DetailDataFile, BadFilesAreRefusedWithTheLineAtFault)
{
    QStringList shortColumn{"室外详细计算文件，版本号1.10，", ""};
    shortColumn += oldColumns(true);
    shortColumn[7] = "管内时间min,1.50";
    QStringList fewColumns{"室外详细计算文件，版本号1.00，", ""};
    fewColumns += oldColumns(false).mid(0, 10);
    QStringList noCount = file120({kDitchRow});
    // Index 8 is the 管段数 line.
    noCount.removeAt(8);
    const BadFile cases[] = {
        {"empty file", {}, "该文件不是室外详细计算数据文件！！"},
        {"other file type", {"自定义暴雨强度公式"}, "该文件不是室外详细计算数据文件！！"},
        {"unknown version", QStringList{"室外详细计算文件，版本号2.00，"} + file120({kDitchRow}).mid(1),
         "数据文件第1行有误：不认识的数据文件版本，可读版本为1.40、1.30、1.20、1.10和1.00"},
        {"missing segment line", file120({kDitchRow, kDitchRow}).mid(0, 10) << "",
         "数据文件第9行有误：管段数为2，但文件中没有第2个管段的数据行"},
        // a claim far beyond the rows is refused after them, with nothing reserved for it
        {"count beyond the rows", file120({kDitchRow}, "2147483647"),
         "数据文件第9行有误：管段数为2147483647，但文件中没有第2个管段的数据行"},
        {"short row", file120({kDitchRow, "30|0.1|0"}), "数据文件第11行（管段“2-3”）有误：管段数据只有3项，应为24项"},
        {"not a number", file120({kDitchRow, QString(kDitchRow).replace("0.65", "0.6x")}),
         "数据文件第11行（管段“2-3”）有误：第8项“0.6x”不是有效的数值"},
        {"empty number in 1.20", file120({QString(kDitchRow).replace("|0.013|", "||")}),
         "数据文件第10行（管段“1-2”）有误：第14项“”不是有效的数值"},
        {"count not a number", file120({kDitchRow}, "x"), "数据文件第9行有误：管段数“x”不是有效的整数"},
        {"no segments", file120({}, "0"), "数据文件第9行有误：文件中没有管段数据"},
        {"no count line", noCount, "数据文件缺少“管段数”一行"},
        {"bad return period", QStringList(file120({kDitchRow})).replaceInStrings("重现期=3", "重现期=三"),
         "数据文件第4行有误：重现期“三”不是有效的数值"},
        {"old file, short column", shortColumn, "数据文件第8行有误：该列只有1个管段的数据，应有2个"},
        {"old file ends early", fewColumns, "数据文件第13行有误：旧版本数据文件应有18行列数据，文件提前结束"},
    };
    expectRefused(cases);
}

namespace {

// kDitchRow with item k (0-based) replaced.
QString rowWith(int k, const QString &value, const QString &row = kDitchRow)
{
    // Replaces one item in place, keeping the other 23 as in the valid row.
    QStringList items = row.split('|');
    items[k] = value;
    return items.join('|');
}

} // namespace

// Every value is checked where it is read, and a refusal names the line, the segment and the field.
TEST(DetailDataFile, ValuesOutOfRangeAreRefusedWithLineSegmentAndField)
{
    const QString trapezoid = rowWith(12, "梯形明沟");
    // A pipe row may have zero ditch roughness and width, because a pipe ignores the ditch fields.
    const QString pipeRow = rowWith(12, "钢筋混凝土管", rowWith(13, "0", rowWith(14, "0")));
    const struct {
        const char *name;
        QStringList lines;
        const char *message;
    } refused[] = {
        {"negative length", file120({kDitchRow, rowWith(0, "-120")}), "第11行（管段“2-3”）有误：管段长度“-120”应大于0"},
        {"no length", file120({rowWith(0, "0")}), "第10行（管段“1-2”）有误：管段长度“0”应大于0"},
        {"negative area", file120({rowWith(1, "-1")}), "汇水面积“-1”不能小于0"},
        {"return period 0", file120({rowWith(3, "0")}), "重现期“0”应大于0"},
        {"runoff coefficient 0", file120({rowWith(7, "0")}), "径流系数“0”应大于0"},
        {"negative extra flow", file120({rowWith(10, "-5")}), "附加流量“-5”不能小于0"},
        {"ditch without roughness", file120({rowWith(13, "0")}), "粗糙系数“0”应大于0"},
        {"ditch without width", file120({rowWith(14, "0")}), "明沟底宽“0”应大于0"},
        {"negative water depth", file120({rowWith(15, "-0.1")}), "有效水深“-0.1”不能小于0"},
        {"rectangular ditch with a side slope", file120({rowWith(16, "1.5")}), "边坡系数“1.5”应为0（矩形沟没有边坡）"},
        {"negative trapezoid side slope", file120({rowWith(16, "-1", trapezoid)}), "边坡系数“-1”不能小于0"},
        {"negative size", file120({rowWith(18, "-300", pipeRow)}), "管径“-300”不能小于0"},
        {"negative slope", file120({rowWith(20, "-3")}), "坡度“-3”不能小于0"},
        // its 15-digit text would round past the largest number: the file could not be read again
        {"largest number", file120({rowWith(21, "1.7976931348623157E308")}), "流速“1.79769313486232E308”超出数值范围"},
        {"header return period", QStringList(file120({kDitchRow})).replaceInStrings("重现期=3", "重现期=0"),
         "数据文件第4行有误：重现期“0”应大于0"},
        // shown with two decimals it would be 0.00
        {"header t1", QStringList(file120({kDitchRow})).replaceInStrings("t1=10", "t1=0.001"),
         "数据文件第5行有误：地面集水时间t1“0.001”应大于0"},
        {"header slope", QStringList(file120({kDitchRow})).replaceInStrings("默认坡度=2.5", "默认坡度=-1"),
         "数据文件第8行有误：默认坡度“-1”不能小于0"},
    };
    for (const auto &c : refused) {
        try {
            parseDetailFile(c.lines);
            ADD_FAILURE() << c.name << ": accepted";
        } catch (const CalcError &e) {
            // Most messages here omit the line number, so the check matches the fixed prefix and
            // the expected ending.
            EXPECT_TRUE(e.message().startsWith("数据文件第")) << c.name;
            EXPECT_TRUE(e.message().endsWith(QString::fromUtf8(c.message)))
                << c.name << ": " << e.message().toStdString();
        }
    }
    // an intermediate segment may collect no area of its own; ψ above 1 is for the design checks to
    // flag, and a file saved with it must reopen; slope 0 takes the default; a pipe ignores the
    // ditch fields
    const QString accepted[] = {rowWith(1, "0"),           rowWith(7, "1.5"),
                                rowWith(20, "0"),          rowWith(16, "2", trapezoid),
                                rowWith(16, "3", pipeRow), rowWith(0, "1e308")};
    // 1e308 is still a finite number after 15-digit rounding, so it reads back; the largest double
    // does not.
    for (const QString &row : accepted)
        EXPECT_NO_THROW(parseDetailFile(file120({kDitchRow, row}))) << row.toStdString();
}

// A file the reader refuses keeps its reason, in Chinese and naming the file.
TEST(DetailDataFile, UnreadableFilesSayWhyAndWhich)
{
    QTemporaryDir dir;
    const QString large = dir.filePath("large.txt");
    QFile sparse(large);
    ASSERT_TRUE(sparse.open(QIODevice::WriteOnly));
    // resize grows the file past the limit without writing data, so the size check fails before
    // any reading.
    ASSERT_TRUE(sparse.resize(kMaxDataFileBytes + 1));
    sparse.close();
    auto write = [&dir](const char *name, const QByteArray &bytes) {
        QFile f(dir.filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return f.fileName();
    };
    // A NUL inside GBK text makes the encoding unrecognisable. A UTF-16 file with a BOM decodes
    // but then holds a NUL, which gets its own message.
    const QByteArray gbk = toGbk(file120({kDitchRow}).join("\r\n"));
    QByteArray utf16("\xFF\xFE");
    // Copies each QChar's two in-memory bytes after the FF FE mark.
    for (const QChar ch : "室外详细计算文件，版本号1.20\r\n省=" + QString(QChar(0)) + "\r\n")
        utf16 += QByteArray::fromRawData(reinterpret_cast<const char *>(&ch), 2);
    const struct {
        QString path;
        const char *reason;
    } cases[] = {
        {dir.filePath("none.txt"), "文件不存在"},
        {dir.path(), "这是一个文件夹，不是文件"},
        {large, "文件过大（超过64 MB），未读取"},
        {write("nul.txt", gbk.left(40) + '\0' + gbk.mid(40)),
         "无法识别文件的编码（请存为GBK，或带BOM的UTF-8、UTF-16）"},
        {write("utf16.txt", utf16), "文件含有空字符（NUL），不是文本文件"},
    };
    for (const auto &c : cases) {
        try {
            readDetailFile(c.path);
            ADD_FAILURE() << c.reason << ": accepted";
        } catch (const CalcError &e) {
            // Each reason is wrapped with the file path exactly as it was passed in.
            EXPECT_EQ(e.message(), "无法读取数据文件“" + c.path + "”：" + QString::fromUtf8(c.reason));
        }
    }
}

// The writer refuses what the reader would, and keeps text GBK cannot hold.
TEST(DetailDataFile, SavesWhatCanBeReopened)
{
    QTemporaryDir dir;
    DetailFile f;
    // Köln cannot be held in GBK, so the writer must fall back to UTF-8 with a BOM rather than
    // write '?'.
    f.inputs = {"北京", "Köln", "3", "10", "PVC管", true, "2.5"};
    Segment s = parseSegmentRow(kDitchRow);
    s.material = QStringLiteral("Köln管材");
    f.segments = {s, parseSegmentRow(kDitchRow)};
    const QString path = dir.filePath("utf8.txt");
    writeDetailFile(path, f);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF" + QStringLiteral("室外详细计算文件").toUtf8()));
    EXPECT_FALSE(bytes.contains('?'));
    const DetailFile back = readDetailFile(path);
    EXPECT_EQ(back.inputs.city, "Köln");
    EXPECT_EQ(back.segments[0].material, "Köln管材");
    // Apart from the normalised header numbers, the reopened sheet yields the same lines.
    EXPECT_EQ(detailFileLines(back), detailFileLines(f)
                                         .replaceInStrings("重现期=3", "重现期=3.00")
                                         .replaceInStrings("t1=10", "t1=10.00")
                                         .replaceInStrings("默认坡度=2.5", "默认坡度=2.500"));

    // past the reader's limit nothing is written, and the file there stays as it was
    Segment huge = s;
    // Each name is a quarter of the limit in GBK bytes, so five segments come to 1.25 times the
    // limit.
    huge.material = QString(kMaxDataFileBytes / 8, QChar(0x7BA1)); // 管, two bytes in GBK
    f.segments = {huge, huge, huge, huge, huge};
    try {
        writeDetailFile(path, f);
        ADD_FAILURE() << "saved past the limit";
    } catch (const CalcError &e) {
        EXPECT_EQ(e.message(), "数据文件“" + path + "”将超过64 MB（5个管段），读取时会被拒绝，没有写入");
    }
    // Re-reads from the start and compares with the bytes read before the refused write.
    file.seek(0);
    EXPECT_EQ(file.readAll(), bytes);
}

namespace {

const QString kHeader130 = QStringLiteral("室外详细计算文件，版本号1.30，x");

// A version 1.30 file: the two branches 1→3 and 2→3 join and drain by 3→4.
QStringList file130(const QStringList &networkItems = {"1|3|10.2|10|1.5", "2|3|10.1|10|", "3|4|10|9.8|"},
                    const QStringList &options = {"管道连接方式=管顶平接", "下游设计流量不小于上游=-1",
                                                  "最小覆土深度=0.6"})
{
    QStringList l = file120({});
    l[0] = kHeader130;
    l.removeLast(); // 管段数
    l += options;
    l << QStringLiteral("管段数=%1").arg(networkItems.size());
    for (int i = 0; i < networkItems.size(); ++i)
        l << QStringLiteral("%1=").arg(i + 1) + kDitchRow + "|" + networkItems[i];
    return l;
}

} // namespace

TEST(DetailDataFile, Version130CarriesNodesGroundAndOptions)
{
    const DetailFile f = parseDetailFile(file130());
    EXPECT_EQ(f.inputs.network.connection, PipeConnection::CrownToCrown);
    // "-1" in the options reads as true.
    EXPECT_TRUE(f.inputs.network.flowNotBelowUpstream);
    EXPECT_EQ(f.inputs.network.minimumCover, 0.6);
    ASSERT_EQ(f.segments.size(), 3u);
    const Segment &s = f.segments[0];
    EXPECT_EQ(segmentLabel(s, 0), "1-3");
    ASSERT_TRUE(s.upstreamGround && s.downstreamGround && s.startDepth);
    EXPECT_EQ(*s.upstreamGround, 10.2);
    EXPECT_EQ(*s.downstreamGround, 10);
    EXPECT_EQ(*s.startDepth, 1.5);
    EXPECT_FALSE(f.segments[1].startDepth);
    // written back as read
    const QStringList written = detailFileLines(f);
    EXPECT_EQ(written.mid(8, 4),
              (QStringList{"管道连接方式=管顶平接", "下游设计流量不小于上游=-1", "最小覆土深度=0.6", "管段数=3"}));
    EXPECT_EQ(written[12], "1=" + kDitchRow + "|1|3|10.2|10|1.5");
    EXPECT_EQ(detailFileLines(parseDetailFile(written)), written);

    // a sheet using nothing new stays a 1.20 file that older programs read
    DetailFile plain = f;
    plain.inputs.network = {};
    for (Segment &seg : plain.segments) {
        seg.upstreamNode = seg.downstreamNode = QString();
        seg.upstreamGround = seg.downstreamGround = seg.startDepth = std::nullopt;
    }
    EXPECT_TRUE(detailFileLines(plain)[0].contains("版本号1.20"));
    EXPECT_EQ(detailFileLines(plain).size(), 12);
    // an option alone makes it 1.30; node texts holding the separator keep their quotes
    plain.inputs.network.connection = PipeConnection::WaterSurface;
    plain.segments[0].upstreamNode = "W|1";
    const QStringList lines = detailFileLines(plain);
    EXPECT_TRUE(lines[0].contains("版本号1.30"));
    EXPECT_TRUE(lines.contains("管道连接方式=水面平接"));
    EXPECT_EQ(parseDetailFile(lines).segments[0].upstreamNode, "W|1");
}

TEST(DetailDataFile, DamagedVersion130FilesAreRefusedNamingLineSegmentOrNode)
{
    QStringList noConnection = file130();
    noConnection.removeAt(8);
    // The 27th item is the upstream ground: 24 base items, then the two nodes.
    const BadFile cases[] = {
        {"cycle", file130({"1|2|||", "2|3|||", "3|1|||"}),
         "数据文件中的管网有误：管段“1-2”、“2-3”、“3-1”首尾相接成环，雨水无法排出"},
        {"split", file130({"1|2|||", "1|3|||"}),
         "数据文件中的管网有误：节点“1”有两个管段流出（管段“1-2”、“1-3”），管网不能分流"},
        {"two outfalls", file130({"1|2|||", "3|4|||"}),
         "数据文件中的管网有误：管网有2个出水口（节点“2”、“4”），应只有一个：请检查各管段的下游井号"},
        {"ground not a number", file130({"1|2|十|9|"}), "数据文件第13行（管段“1-2”）有误：第27项“十”不是有效的数值"},
        {"ground beyond any number", file130({"1|2|1e999|9|"}),
         "数据文件第13行（管段“1-2”）有误：第27项“1e999”不是有效的数值"},
        {"start depth zero", file130({"1|2|10|9|0"}), "数据文件第13行（管段“1-2”）有误：起点埋深“0”应大于0"},
        // absurd elevations and depths would print as -INF in 埋深 and 覆土
        {"ground above any city", file130({"1|2|1e308|9|"}),
         "数据文件第13行（管段“1-2”）有误：上游地面标高“1E308”应在-500～9000之间"},
        {"ground below any land", file130({"1|2|10|-1e4|"}),
         "数据文件第13行（管段“1-2”）有误：下游地面标高“-10000”应在-500～9000之间"},
        {"start depth beyond any manhole", file130({"1|2|10|9|1e308"}),
         "数据文件第13行（管段“1-2”）有误：起点埋深“1E308”不能大于100"},
        {"row without the network items", file130({"1|2"}),
         "数据文件第13行（管段“1-2”）有误：管段数据只有26项，应为29项"},
        {"unknown connection",
         file130({"1|2|||"}, {"管道连接方式=平接", "下游设计流量不小于上游=0", "最小覆土深度=0.7"}),
         "数据文件第9行有误：管道连接方式“平接”应为“管顶平接”或“水面平接”"},
        {"flow rule not a truth value",
         file130({"1|2|||"}, {"管道连接方式=管顶平接", "下游设计流量不小于上游=也许", "最小覆土深度=0.7"}),
         "数据文件第10行有误：“也许”不是有效的逻辑值"},
        {"negative minimum cover",
         file130({"1|2|||"}, {"管道连接方式=管顶平接", "下游设计流量不小于上游=0", "最小覆土深度=-1"}),
         "数据文件第11行有误：最小覆土深度“-1”不能小于0"},
        {"no connection line", noConnection, "数据文件缺少“管道连接方式”一行"},
    };
    expectRefused(cases);
}

// A damaged file is refused naming the line, never read with part of its data left behind.
TEST(DetailDataFile, DamageIsRefusedNamingTheLine)
{
    QStringList duplicated = file120({kDitchRow, kDitchRow});
    duplicated << "2=" + kDitchRow;
    QStringList junk = file120({kDitchRow});
    junk.insert(5, "这一行不是数据");
    QStringList blankLines = file120({kDitchRow});
    blankLines << ""
               << "  ";
    const BadFile cases[] = {
        {"count below the rows", file120({kDitchRow, kDitchRow, kDitchRow}, "1"),
         "数据文件第11行有误：管段数为1，但这一行的管段编号不在1～1之间"},
        {"a row twice", duplicated, "数据文件第12行有误：“2”一行与第11行重复"},
        {"a line of no name", junk, "数据文件第6行有误：“这一行不是数据”不是“名称=数值”形式的一行"},
        {"a 25th item", file120({kDitchRow + "|7"}), "数据文件第10行（管段“1-2”）有误：管段数据有25项，应为24项"},
        {"header return period beyond any standard",
         QStringList(file120({kDitchRow})).replaceInStrings("重现期=3", "重现期=1e300"),
         "数据文件第4行有误：重现期“1e300”不能大于1000"},
    };
    expectRefused(cases);
    EXPECT_EQ(parseDetailFile(blankLines).segments.size(), 1u); // blank lines are no damage
}

namespace {

// A version 1.40 file: file130's tree with coordinate lines after the rows.
QStringList file140(const QStringList &coordinateLines = {"检查井坐标数=2", "检查井坐标1=1|3512345.12|-512345.5",
                                                          "检查井坐标2=4|3512400|-512300.25"})
{
    QStringList l = file130();
    l[0] = QStringLiteral("室外详细计算文件，版本号1.40，x");
    return l + coordinateLines;
}

} // namespace

TEST(DetailDataFile, Version140CarriesNodeCoordinates)
{
    const DetailFile f = parseDetailFile(file140());
    ASSERT_EQ(f.coordinates.size(), 2);
    EXPECT_EQ(f.coordinates.value("1"), (PlanPoint{3512345.12, -512345.5}));
    EXPECT_EQ(f.coordinates.value("4"), (PlanPoint{3512400, -512300.25}));
    EXPECT_EQ(f.segments.size(), 3u);
    // written as the 1.30 file of its sheet with the coordinates after the rows, in the order the
    // rows name the nodes
    const QStringList as130 = detailFileLines(parseDetailFile(file130()));
    ASSERT_TRUE(as130[0].contains("版本号1.30"));
    QStringList expected = as130;
    // The writer replaces the header's trailing text with its own.
    expected[0] = QStringLiteral("室外详细计算文件，版本号1.40，https://yusuan.lanhe.example/");
    // Coordinates are written in the order the rows first name the nodes (1, 3, 2, 4). Node 3 has
    // none, so it is skipped.
    expected << "检查井坐标数=3"
             << "检查井坐标1=1|3512345.12|-512345.5"
             << "检查井坐标2=2|0|0"
             << "检查井坐标3=4|3512400|-512300.25";
    DetailFile more = f;
    more.coordinates.insert("2", PlanPoint{0, 0});
    EXPECT_EQ(detailFileLines(more), expected);
    EXPECT_EQ(detailFileLines(parseDetailFile(expected)), expected);

    // without coordinates of its nodes the sheet is the 1.30 file it was, line for line
    DetailFile without = f;
    // A coordinate for a node that no segment names is dropped, so the sheet stays 1.30.
    without.coordinates = {{"gone", PlanPoint{1, 2}}}; // a node no segment names any more
    EXPECT_EQ(detailFileLines(without), as130);
    // a sheet of chain-numbered segments holds none either: its rows stay 1.20 rows
    DetailFile chain = parseDetailFile(file120({kDitchRow}));
    // Chain-numbered rows name no nodes, so the coordinate is dropped and the file stays 1.20.
    chain.coordinates.insert("1", PlanPoint{1, 2});
    EXPECT_TRUE(detailFileLines(chain)[0].contains("版本号1.20"));
}

// The files of the examples, read and written again, come out byte for byte: coordinates change nothing for a sheet
// without them.
TEST(DetailDataFile, SheetsWithoutCoordinatesAreWrittenAsBefore)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const char *name : {"tree-named.txt", "line-calculated.txt"}) {
        SCOPED_TRACE(name);
        QFile original(QStringLiteral(YUSUAN_SOURCE_DIR "/tests/golden/detail/") + QString::fromLatin1(name));
        ASSERT_TRUE(original.open(QIODevice::ReadOnly));
        const QByteArray bytes = original.readAll();
        const QString copy = dir.filePath(QString::fromLatin1(name));
        // Read and written again, each example file must come out byte for byte.
        writeDetailFile(copy, readDetailFile(original.fileName()));
        QFile written(copy);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        EXPECT_EQ(written.readAll(), bytes);
    }
}

TEST(DetailDataFile, DamagedCoordinateLinesAreRefusedNamingTheLine)
{
    // The range check prints the value normalised, and the X and Y limits are ±100000000.
    const BadFile cases[] = {
        {"no count", file140({}), "数据文件缺少“检查井坐标数”一行"},
        {"count not a number", file140({"检查井坐标数=两"}), "数据文件第16行有误：检查井坐标数“两”不是有效的整数"},
        {"a line missing", file140({"检查井坐标数=2", "检查井坐标1=1|1|2"}),
         "数据文件第16行有误：检查井坐标数为2，但文件中没有第2个检查井的坐标行"},
        {"a line beyond the count", file140({"检查井坐标数=1", "检查井坐标1=1|1|2", "检查井坐标2=2|1|2"}),
         "数据文件第18行有误：检查井坐标数为1，但这一行的编号不在1～1之间"},
        {"Y missing", file140({"检查井坐标数=1", "检查井坐标1=1|1"}),
         "数据文件第17行有误：检查井坐标有2项，应为“井号|X|Y”3项"},
        {"X not a number", file140({"检查井坐标数=1", "检查井坐标1=1|东|2"}),
         "数据文件第17行有误：X坐标“东”不是有效的数值"},
        {"Y empty", file140({"检查井坐标数=1", "检查井坐标1=1|1|"}), "数据文件第17行有误：Y坐标“”不是有效的数值"},
        {"beyond the range", file140({"检查井坐标数=1", "检查井坐标1=1|1e9|2"}),
         "数据文件第17行有误：X坐标“1000000000”应在-100000000～100000000之间"},
        {"unknown node", file140({"检查井坐标数=1", "检查井坐标1=9|1|2"}),
         "数据文件第17行有误：井号“9”不是任何管段的上游或下游井号"},
        {"a node twice", file140({"检查井坐标数=2", "检查井坐标1=1|1|2", "检查井坐标2=1|3|4"}),
         "数据文件第18行有误：井号“1”与第17行重复"},
    };
    expectRefused(cases);
}
