/*
 * Reads and writes the text data file of the detailed outdoor calculation. A header line names the
 * type and version, then "name=value" lines follow: the sheet inputs, the segment count, numbered
 * segment rows of 24 "|"-separated items (with 5 network items from 1.30 on), and coordinate lines
 * from 1.40 on. Files of 1.00 and 1.10, laid out one column per line, are first converted into
 * 1.20 lines and then parsed like any other file. Writing picks the lowest header that holds the
 * data. It checks the file with detailFileProblem first, so nothing the reader would refuse is
 * written. It then encodes, enforces the reader's size limit, and writes atomically.
 */
#include "detail/DetailDataFile.h"

#include "detail/SegmentRules.h"
#include "detail/SheetSchema.h"

#include "common/CalcError.h"
#include "common/NumberText.h"
#include "common/QuotedFields.h"
#include "common/TextFiles.h"
#include "drainage/DitchKinds.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QSet>

namespace {

// parseDetailFile accepts any first line that contains this text, then tells the version apart by
// its number.
const QString kFileType = QStringLiteral("室外详细计算文件");
// detailFileLines writes one of these three headers as the first line, 1.40 when there are
// coordinates and 1.30 when there is network data.
const QString kHeader120 = QStringLiteral("室外详细计算文件，版本号1.20，https://yusuan.lanhe.example/");
const QString kHeader130 = QStringLiteral("室外详细计算文件，版本号1.30，https://yusuan.lanhe.example/");
const QString kHeader140 = QStringLiteral("室外详细计算文件，版本号1.40，https://yusuan.lanhe.example/");
// 1.40: "检查井坐标数=n", then "检查井坐标1=井号|X|Y" … in the node order of the rows
const QString kCoordinateCountKey = QStringLiteral("检查井坐标数");
// A coordinate line's name is this key followed by its number from 1.
const QString kCoordinateKey = QStringLiteral("检查井坐标");
const QString kConnectionKey = QStringLiteral("管道连接方式");
const QString kFlowRuleKey = QStringLiteral("下游设计流量不小于上游");
const QString kMinimumCoverKey = QStringLiteral("最小覆土深度");
// Item k of a row is the field numberField maps k to. Items 12 and 17 are texts.
constexpr int kRowItems = 24;
constexpr int kNetworkItems = 5; // 上游井号|下游井号|上端地面标高|下端地面标高|起点埋深
// Both text items are read and written as text; numberField gives nullptr for them, and every
// caller branches on these indices before calling it.
constexpr int kMaterialItem = 12, kPrefixItem = 17;

// line is 1-based, as the file's lines are counted for the user.
QString lineError(int line, const QString &what)
{
    return QStringLiteral("数据文件第%1行有误：%2").arg(line).arg(what);
}

// The table is rebuilt on each call, pointing into s, so the pointer stays valid only as long as s
// does.
double *numberField(Segment &s, int item)
{
    double *fields[kRowItems] = {
        &s.length,      &s.ownArea,           &s.transferredArea, &s.returnPeriod, &s.concentrationTime, &s.flowTime,
        &s.intensity,   &s.runoffCoefficient, &s.averageRunoff,   &s.unitFlow,     &s.extraFlow,         &s.designFlow,
        nullptr,        &s.roughness,         &s.ditchWidth,      &s.ditchDepth,   &s.sideSlope,         nullptr,
        &s.nominalSize, &s.innerDiameter,     &s.slope,           &s.velocity,     &s.capacity,          &s.fall};
    return fields[item];
}

// A text item is quoted only when it would otherwise split or lose its quotes.
QString rowText(const QString &text)
{
    // Text containing "|", such as PE|HD, is wrapped in quotes. Inner quotes are doubled, so a
    // text starting with a quote, "a, is written as """a".
    if (!text.contains(QLatin1Char('|')) && !text.startsWith(QLatin1Char('"')))
        return text;
    QString q = text;
    q.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

// Keeps only the digits, or only the others. "d500" gives "500" with keepDigits and "d" without.
QString digitsOf(const QString &text, bool keepDigits)
{
    QString out;
    for (QChar ch : text)
        if ((ch >= QLatin1Char('0') && ch <= QLatin1Char('9')) == keepDigits)
            out += ch;
    return out;
}

// One 1.10 segment (its 19 column texts) as a 1.20 row, by the old table's display rules.
QStringList convertOldSegment(const QStringList &col)
{
    QStringList row;
    for (int k = 0; k <= 11; ++k)
        row << col[k];
    const QString material = col[12];
    const bool ditch = isDitch(material);
    if (ditch) {
        // For a ditch, the material name is everything before " n=". The roughness is the text
        // after "n=" up to the next space, and old cell 13 becomes the width.
        const int n = int(material.indexOf(QStringLiteral(" n=")));
        row << (n < 0 ? material : material.left(n));
        row << valueAfter(material, QStringLiteral("n="));
        row << col[13];
        // The depth is what follows "×" in old cell 14, so "0.8×0.6" gives 0.6. An empty cell, or
        // one without "×", gives 0.
        const int x = int(col[14].indexOf(QStringLiteral("×")));
        row << (col[14].trimmed().isEmpty() || x < 0 ? QStringLiteral("0") : col[14].mid(x + 1));
        row << (isTrapezoidDitch(material) ? valueAfter(material, QStringLiteral("m=")) : QStringLiteral("0"));
        // A ditch has no size prefix, and its nominal size and inner diameter are 0.
        row << QString() << QStringLiteral("0") << QStringLiteral("0");
    } else {
        // A pipe has no roughness, ditch sizes or side slope here. Old cell 13 splits into prefix
        // and nominal size, and old cell 14 becomes the inner diameter.
        row << material << QStringLiteral("0") << QStringLiteral("0") << QStringLiteral("0") << QStringLiteral("0");
        row << digitsOf(col[13], false) << digitsOf(col[13], true) << col[14];
    }
    for (int k = 15; k <= 18; ++k)
        row << col[k];
    return row;
}

// An item that may be left empty: not given.
std::optional<double> optionalNumber(const QStringList &items, int k)
{
    // A blank item is absent, not 0. The error names the item 1-based.
    if (items[k].trimmed().isEmpty())
        return std::nullopt;
    double v = 0;
    if (!parseNumber(items[k], v))
        throw CalcError(QStringLiteral("第%1项“%2”不是有效的数值").arg(k + 1).arg(items[k]));
    return v;
}

// The item count must match exactly: 24, or 29 with network items. Too few and too many get
// different messages.
Segment segmentFromItems(const QStringList &items, bool emptyIsZero, bool withNetwork = false)
{
    const int expected = kRowItems + (withNetwork ? kNetworkItems : 0);
    if (items.size() < expected)
        throw CalcError(QStringLiteral("管段数据只有%1项，应为%2项").arg(items.size()).arg(expected));
    if (items.size() > expected)
        throw CalcError(QStringLiteral("管段数据有%1项，应为%2项").arg(items.size()).arg(expected));
    Segment s;
    for (int k = 0; k < kRowItems; ++k) {
        if (k == kMaterialItem) {
            s.material = items[k];
        } else if (k == kPrefixItem) {
            s.sizePrefix = items[k];
        } else {
            // an old file keeps the table's texts, where an empty cell stood for 0
            if (emptyIsZero && items[k].trimmed().isEmpty())
                continue;
            double v = 0;
            if (!parseNumber(items[k], v))
                throw CalcError(QStringLiteral("第%1项“%2”不是有效的数值").arg(k + 1).arg(items[k]));
            *numberField(s, k) = v;
        }
    }
    if (withNetwork) {
        // Node names are trimmed. Ground levels and the start depth stay absent when blank.
        s.upstreamNode = items[kRowItems].trimmed();
        s.downstreamNode = items[kRowItems + 1].trimmed();
        s.upstreamGround = optionalNumber(items, kRowItems + 2);
        s.downstreamGround = optionalNumber(items, kRowItems + 3);
        s.startDepth = optionalNumber(items, kRowItems + 4);
    }
    return s;
}

struct NamedValue {
    QString value;
    int line = 0; // 1-based; 0 when missing
};

// Every "name=value" line after the first, by name without letter case; the first line of a name
// wins. Built in one pass, so that finding the rows of a long line costs no more than reading it.
class NamedValues {
public:
    explicit NamedValues(const QStringList &lines)
    {
        m_values.reserve(lines.size());
        for (int i = 1; i < lines.size(); ++i) {
            const int eq = int(lines[i].indexOf(QLatin1Char('=')));
            if (eq < 0) {
                // a line of no name is no part of the file's data: never passed over in silence
                if (!lines[i].trimmed().isEmpty() && m_fault.isEmpty())
                    m_fault = lineError(
                        i + 1, QStringLiteral("“%1”不是“名称=数值”形式的一行").arg(shortened(lines[i].trimmed())));
                continue;
            }
            // Names are case-folded, so "ABC=" and "abc=" count as one name repeated.
            const QString name = lines[i].left(eq).toCaseFolded();
            if (const auto first = m_values.constFind(name); first != m_values.constEnd()) {
                if (m_fault.isEmpty())
                    m_fault = lineError(
                        i + 1,
                        QStringLiteral("“%1”一行与第%2行重复").arg(shortened(lines[i].left(eq))).arg(first->line));
                continue;
            }
            // The value is stored untrimmed; each reader trims where it needs to.
            m_values.insert(name, NamedValue{lines[i].mid(eq + 1), i + 1});
        }
    }

    // The first line that is no name and value, or repeats a name; empty when there is none.
    const QString &fault() const { return m_fault; }

    // The line of the first segment row numbered above `count`; 0 when there is none.
    int rowBeyond(int count) const
    {
        int line = 0;
        for (auto it = m_values.constBegin(); it != m_values.constEnd(); ++it) {
            bool number = false;
            const int k = it.key().toInt(&number);
            if (number && (k > count || k < 1) && (!line || it->line < line))
                line = it->line;
        }
        return line;
    }

    NamedValue find(const QString &name) const { return m_values.value(name.toCaseFolded()); }

    NamedValue required(const QString &name) const
    {
        const NamedValue v = find(name);
        if (!v.line)
            throw CalcError(QStringLiteral("数据文件缺少“%1”一行").arg(name));
        return v;
    }

private:
    static QString shortened(const QString &text)
    {
        // Quoted names and lines are cut to 40 characters with an ellipsis, so messages stay
        // short.
        return text.size() > 40 ? text.left(40) + QStringLiteral("…") : text;
    }

    QHash<QString, NamedValue> m_values;
    QString m_fault;
};

// A header input as the window shows it, by its rule; converted: the value is a cell of the first
// segment of an old file, where empty stood for 0.
QString requiredInput(const NamedValues &values, SheetInput input, bool converted)
{
    // sheetInputProblem checks the text by the input's rule and fills the text as the window shows
    // it.
    const QString name = QString::fromUtf8(sheetInputRule(input).key);
    const NamedValue v = values.required(name);
    const QString text = converted && v.value.trimmed().isEmpty() ? QStringLiteral("0") : v.value;
    QString shown;
    if (QString problem = sheetInputProblem(input, text, &shown); !problem.isEmpty()) {
        // The converted file stood 0 in for an empty cell, so the message quotes the cell as it
        // was in the old file.
        if (converted && v.value.trimmed().isEmpty()) // the old file's empty cell, as it reads
            problem.replace(QStringLiteral("“0”"), QStringLiteral("“”"));
        throw CalcError(converted ? QStringLiteral("数据文件第1个管段有误：%1").arg(problem)
                                  : lineError(v.line, problem));
    }
    return shown;
}

// Accepts "true" and "false" in any letter case, or any number, where nonzero is true. The
// writer's "-1" therefore reads as true, and "0.0" reads as false.
bool readBool(const QString &text, bool &value)
{
    const QString t = text.trimmed();
    if (t.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0) {
        value = true;
        return true;
    }
    if (t.compare(QStringLiteral("false"), Qt::CaseInsensitive) == 0) {
        value = false;
        return true;
    }
    double x = 0;
    if (!parseNumber(t, x))
        return false;
    value = x != 0;
    return true;
}

// The network options of a version 1.30 file.
NetworkOptions readNetworkOptions(const NamedValues &values)
{
    NetworkOptions o;
    const NamedValue connection = values.required(kConnectionKey);
    const std::optional<PipeConnection> c = pipeConnectionFromText(connection.value);
    if (!c)
        throw CalcError(lineError(connection.line,
                                  QStringLiteral("管道连接方式“%1”应为“管顶平接”或“水面平接”").arg(connection.value)));
    o.connection = *c;
    const NamedValue rule = values.required(kFlowRuleKey);
    if (!readBool(rule.value, o.flowNotBelowUpstream))
        throw CalcError(lineError(rule.line, QStringLiteral("“%1”不是有效的逻辑值").arg(rule.value)));
    const NamedValue cover = values.required(kMinimumCoverKey);
    double minimumCover = 0;
    if (!parseNumber(cover.value, minimumCover))
        throw CalcError(
            lineError(cover.line, QStringLiteral("%1“%2”不是有效的数值").arg(kMinimumCoverKey, cover.value)));
    // the cover as the sheet shows it, as the window's options take it
    minimumCover = shownValue(SheetColumn::UpstreamCover, minimumCover);
    if (!fitsGeneralNumberText(minimumCover) || minimumCover < 0)
        throw CalcError(lineError(
            cover.line, QStringLiteral("%1“%2”%3")
                            .arg(kMinimumCoverKey, cover.value.trimmed(),
                                 minimumCover < 0 ? QStringLiteral("不能小于0") : QStringLiteral("超出数值范围"))));
    o.minimumCover = minimumCover;
    return o;
}

// The coordinate lines of a version 1.40 file, each for a node the segments name.
NodeCoordinates readCoordinates(const NamedValues &values, const SegmentList &segments)
{
    const NamedValue count = values.required(kCoordinateCountKey);
    bool ok = false;
    // The count must be a non-negative integer; 0 means no coordinate lines.
    const int n = count.value.trimmed().toInt(&ok);
    if (!ok || n < 0)
        throw CalcError(
            lineError(count.line, QStringLiteral("%1“%2”不是有效的整数").arg(kCoordinateCountKey, count.value)));
    // Nodes are checked against the names the segments use, so coordinates must be read after the
    // segments.
    const QStringList nodes = namedNodes(segments);
    const QSet<QString> known(nodes.begin(), nodes.end());
    // The line of each node already read, so a repeated node names the line it repeats.
    QHash<QString, int> lineOf;
    NodeCoordinates coordinates;
    for (int i = 1; i <= n; ++i) {
        const NamedValue row = values.find(kCoordinateKey + QString::number(i));
        if (!row.line)
            throw CalcError(lineError(
                count.line,
                QStringLiteral("%1为%2，但文件中没有第%3个检查井的坐标行").arg(kCoordinateCountKey).arg(n).arg(i)));
        const QStringList items = splitQuotedFields(row.value, QLatin1Char('|'));
        if (items.size() != 3)
            throw CalcError(
                lineError(row.line, QStringLiteral("检查井坐标有%1项，应为“井号|X|Y”3项").arg(items.size())));
        const QString name = items[0].trimmed();
        if (!known.contains(name))
            throw CalcError(lineError(row.line, QStringLiteral("井号“%1”不是任何管段的上游或下游井号").arg(name)));
        if (const auto first = lineOf.constFind(name); first != lineOf.constEnd())
            throw CalcError(lineError(row.line, QStringLiteral("井号“%1”与第%2行重复").arg(name).arg(*first)));
        double x = 0, y = 0;
        // Items 1 and 2 are parsed into x and y. The message names the axis and quotes the trimmed
        // text.
        for (const auto &[k, value] : {std::pair{1, &x}, std::pair{2, &y}})
            if (!parseNumber(items[k], *value))
                throw CalcError(lineError(row.line, QStringLiteral("%1“%2”不是有效的数值")
                                                        .arg(k == 1 ? QStringLiteral("X坐标") : QStringLiteral("Y坐标"),
                                                             items[k].trimmed())));
        if (const QString problem = coordinateProblem(x, y); !problem.isEmpty())
            throw CalcError(lineError(row.line, problem));
        lineOf.insert(name, row.line);
        coordinates.insert(name, PlanPoint{x, y});
    }
    // coordinate lines the count leaves out would be lost at the next save
    if (const NamedValue beyond = values.find(kCoordinateKey + QString::number(n + 1)); beyond.line)
        throw CalcError(lineError(
            beyond.line, QStringLiteral("%1为%2，但这一行的编号不在1～%2之间").arg(kCoordinateCountKey).arg(n)));
    return coordinates;
}

// withNetwork reads the 1.30 options and network items; withCoordinates also reads 1.40 coordinate
// lines. converted marks lines produced from a 1.00 or 1.10 file.
DetailFile parseVersion120(const QStringList &lines, bool converted, bool withNetwork = false,
                           bool withCoordinates = false)
{
    const NamedValues values(lines);
    // A nameless or repeated line rejects the file before any value is read, even where that name
    // is never used.
    if (!values.fault().isEmpty())
        throw CalcError(values.fault());
    DetailFile f;
    DetailFileInputs &in = f.inputs;
    // Province, city and default material may be missing; find then gives empty text.
    in.province = values.find(QStringLiteral("省")).value;
    in.city = values.find(QStringLiteral("市")).value;
    in.returnPeriod = requiredInput(values, SheetInput::ReturnPeriod, converted);
    in.inletTime = requiredInput(values, SheetInput::InletTime, converted);
    in.material = values.find(QStringLiteral("默认管道材质")).value;
    const NamedValue inner = values.required(QStringLiteral("按内径计算"));
    if (!readBool(inner.value, in.byInnerDiameter))
        throw CalcError(lineError(inner.line, QStringLiteral("“%1”不是有效的逻辑值").arg(inner.value)));
    in.defaultSlope = requiredInput(values, SheetInput::DefaultSlope, converted);
    if (withNetwork)
        in.network = readNetworkOptions(values);
    const NamedValue count = values.required(QStringLiteral("管段数"));
    bool ok = false;
    const int n = count.value.trimmed().toInt(&ok);
    // A count that is not an integer, or is negative, is rejected at its own line.
    if (!ok || n < 0)
        throw CalcError(lineError(count.line, QStringLiteral("管段数“%1”不是有效的整数").arg(count.value)));
    // A file with zero segments is rejected too.
    if (n == 0)
        throw CalcError(lineError(count.line, QStringLiteral("文件中没有管段数据")));
    // the count is the file's claim: rows are taken as long as the file has them, never room
    // reserved for a number nobody checked
    for (int i = 1; i <= n; ++i) {
        const NamedValue row = values.find(QString::number(i));
        if (!row.line)
            throw CalcError(
                lineError(count.line, QStringLiteral("管段数为%1，但文件中没有第%2个管段的数据行").arg(n).arg(i)));
        // a converted file's rows are no lines of the file: name the segment instead
        auto fault = [&](const QString &what) {
            return CalcError(converted ? QStringLiteral("数据文件第%1个管段有误：%2").arg(i).arg(what)
                                       : QStringLiteral("数据文件第%1行（管段“%2”）有误：%3")
                                             .arg(row.line)
                                             .arg(segmentLabel(i - 1), what));
        };
        Segment s;
        try {
            // A converted file reads blank cells as 0; a current file rejects them as not numbers.
            s = segmentFromItems(splitQuotedFields(row.value, QLatin1Char('|')), converted, withNetwork);
        } catch (const CalcError &e) {
            throw fault(e.message());
        }
        // Each row must also pass the same input checks as the window's rows.
        if (const QString problem = segmentInputProblem(s); !problem.isEmpty())
            throw fault(problem);
        f.segments.push_back(std::move(s));
    }
    // rows the count leaves out would be lost at the next save
    if (const int beyond = values.rowBeyond(n))
        throw CalcError(lineError(beyond, QStringLiteral("管段数为%1，但这一行的管段编号不在1～%1之间").arg(n)));
    if (withNetwork)
        if (const SegmentNetwork network = buildNetwork(f.segments); !network.error.isEmpty())
            throw CalcError(QStringLiteral("数据文件中的管网有误：") + network.error);
    if (withCoordinates)
        f.coordinates = readCoordinates(values, f.segments);
    return f;
}

// Version 1.10 (19 column lines) or 1.00 (18, without the additional flow) to 1.20 lines. The old
// lines keep their numbers in errors.
QStringList convertOldVersion(const QStringList &lines, bool version100)
{
    const int columns = version100 ? 18 : 19;
    if (lines.size() < 2 + columns)
        throw CalcError(lineError(int(lines.size()) + 1,
                                  QStringLiteral("旧版本数据文件应有%1行列数据，文件提前结束").arg(columns)));
    QVector<QStringList> cols;
    QVector<int> lineOf;
    for (int k = 0; k < columns; ++k) {
        cols << splitQuotedFields(lines[2 + k], QLatin1Char(','));
        lineOf << 3 + k;
    }
    // The segment count comes from column 0's fields minus its caption.
    const int n = int(cols[0].size()) - 1;
    if (version100) {
        // the additional-flow column came with 1.10: 0 for every segment
        QStringList extra{QStringLiteral("附加流量L/s")};
        for (int i = 0; i < n; ++i)
            extra << QStringLiteral("0");
        // Inserted at index 10 so the later columns line up with 1.10. Its line is 0, as no line
        // of the file holds it.
        cols.insert(10, extra);
        lineOf.insert(10, 0);
    }
    if (n <= 0)
        throw CalcError(lineError(3, QStringLiteral("文件中没有管段数据")));
    // Each column needs at least n segment fields; extra fields beyond n are ignored.
    for (int k = 0; k < cols.size(); ++k)
        if (cols[k].size() < n + 1)
            throw CalcError(lineError(
                lineOf[k], QStringLiteral("该列只有%1个管段的数据，应有%2个").arg(cols[k].size() - 1).arg(n)));
    auto item = [&cols](int column, int segment) { return cols[column][segment + 1]; };
    // The header inputs are taken from the first segment's cells. "按内径计算=-1" reads back as true.
    QStringList out{kHeader120,
                    QStringLiteral("省="),
                    QStringLiteral("市="),
                    QStringLiteral("重现期=") + item(3, 0),
                    QStringLiteral("地面集水时间t1=") + item(4, 0),
                    QStringLiteral("默认管道材质="),
                    QStringLiteral("按内径计算=-1"),
                    QStringLiteral("默认坡度=") + item(15, 0),
                    QStringLiteral("管段数=%1").arg(n)};
    for (int i = 0; i < n; ++i) {
        QStringList col;
        for (int k = 0; k < 19; ++k)
            col << item(k, i);
        const QStringList row = convertOldSegment(col);
        // the row's texts are joined as a 1.20 row would be; a text holding "|" keeps its quotes
        QStringList quoted;
        for (const QString &t : row)
            quoted << rowText(t);
        // Rows are numbered from 1, matching the count line.
        out << QStringLiteral("%1=").arg(i + 1) + quoted.join(QLatin1Char('|'));
    }
    return out;
}

} // namespace

// Items are written in the same order and count that segmentFromItems reads. numberField needs a
// non-const Segment, hence the copy. Absent network values are written empty, which optionalNumber
// reads back as absent.
QString formatSegmentRow(const Segment &s, bool withNetwork)
{
    QStringList items;
    Segment copy = s;
    for (int k = 0; k < kRowItems; ++k) {
        if (k == kMaterialItem)
            items << rowText(s.material);
        else if (k == kPrefixItem)
            items << rowText(s.sizePrefix);
        else
            items << generalNumberText(*numberField(copy, k));
    }
    if (withNetwork) {
        auto number = [](const std::optional<double> &v) { return v ? generalNumberText(*v) : QString(); };
        items << rowText(s.upstreamNode.trimmed()) << rowText(s.downstreamNode.trimmed()) << number(s.upstreamGround)
              << number(s.downstreamGround) << number(s.startDepth);
    }
    return items.join(QLatin1Char('|'));
}

// A bare 24-item row with no network items. A blank number is an error here, not 0.
Segment parseSegmentRow(const QString &text)
{
    return segmentFromItems(splitQuotedFields(text, QLatin1Char('|')), false);
}

// Inputs are written trimmed, and booleans as -1 or 0, which readBool reads back.
QStringList detailFileLines(const DetailFile &file)
{
    auto key = [](SheetInput input) { return QString::fromUtf8(sheetInputRule(input).key) + QLatin1Char('='); };
    const DetailFileInputs &in = file.inputs;
    const NodeCoordinates coordinates = usedCoordinates(file.segments, file.coordinates);
    // coordinates belong to named nodes, so a file that has them holds the nodes too
    const bool network = !coordinates.isEmpty() || usesNetwork(file.segments, in.network);
    QStringList lines{!coordinates.isEmpty() ? kHeader140
                      : network              ? kHeader130
                                             : kHeader120,
                      QStringLiteral("省=") + in.province,
                      QStringLiteral("市=") + in.city,
                      key(SheetInput::ReturnPeriod) + in.returnPeriod.trimmed(),
                      key(SheetInput::InletTime) + in.inletTime.trimmed(),
                      QStringLiteral("默认管道材质=") + in.material,
                      QStringLiteral("按内径计算=") + (in.byInnerDiameter ? QStringLiteral("-1") : QStringLiteral("0")),
                      key(SheetInput::DefaultSlope) + in.defaultSlope.trimmed()};
    if (network)
        lines << kConnectionKey + QLatin1Char('=') + pipeConnectionText(in.network.connection)
              << kFlowRuleKey + (in.network.flowNotBelowUpstream ? QStringLiteral("=-1") : QStringLiteral("=0"))
              << kMinimumCoverKey + QLatin1Char('=') + generalNumberText(in.network.minimumCover);
    lines << QStringLiteral("管段数=%1").arg(file.segments.size());
    for (size_t i = 0; i < file.segments.size(); ++i)
        lines << QStringLiteral("%1=").arg(i + 1) + formatSegmentRow(file.segments[i], network);
    if (!coordinates.isEmpty()) {
        // The count line is the number of coordinates. The lines follow in the order namedNodes
        // lists the nodes, numbered from 1 without gaps.
        lines << kCoordinateCountKey + QLatin1Char('=') + QString::number(coordinates.size());
        int k = 0;
        // in the order the rows name the nodes, so a file reads like its sheet
        for (const QString &node : namedNodes(file.segments))
            if (const auto it = coordinates.constFind(node); it != coordinates.constEnd())
                lines << kCoordinateKey + QString::number(++k) + QLatin1Char('=') + rowText(node) + QLatin1Char('|') +
                             generalNumberText(it->x) + QLatin1Char('|') + generalNumberText(it->y);
    }
    return lines;
}

DetailFile parseDetailFile(const QStringList &lines)
{
    if (lines.isEmpty() || !lines[0].contains(kFileType))
        throw CalcError(QStringLiteral("该文件不是室外详细计算数据文件！！"));
    const QString first = lines[0];
    if (first.contains(QStringLiteral("版本号1.00"), Qt::CaseInsensitive))
        return parseVersion120(convertOldVersion(lines, true), true);
    if (first.contains(QStringLiteral("版本号1.10"), Qt::CaseInsensitive))
        return parseVersion120(convertOldVersion(lines, false), true);
    if (first.contains(QStringLiteral("版本号1.20"), Qt::CaseInsensitive))
        return parseVersion120(lines, false);
    if (first.contains(QStringLiteral("版本号1.30"), Qt::CaseInsensitive))
        return parseVersion120(lines, false, true);
    if (first.contains(QStringLiteral("版本号1.40"), Qt::CaseInsensitive))
        return parseVersion120(lines, false, true, true);
    throw CalcError(lineError(1, QStringLiteral("不认识的数据文件版本，可读版本为1.40、1.30、1.20、1.10和1.00")));
}

// readTextLines reports the encoding it found; it is kept on the file so writeDetailFile saves in
// the same encoding.
DetailFile readDetailFile(const QString &path)
{
    QStringList lines;
    QString problem;
    TextEncoding encoding = TextEncoding::Gbk;
    if (!readTextLines(path, lines, &problem, kMaxDataFileBytes, &encoding))
        throw CalcError(QStringLiteral("无法读取数据文件“%1”：%2").arg(QDir::toNativeSeparators(path), problem));
    DetailFile file = parseDetailFile(lines);
    file.encoding = encoding;
    return file;
}

// Returns the first problem only, checked in this order: the three header inputs, an empty segment
// list, each segment, then each used coordinate.
QString detailFileProblem(const DetailFile &file)
{
    const DetailFileInputs &in = file.inputs;
    for (const auto &[input, text] :
         {std::pair{SheetInput::ReturnPeriod, &in.returnPeriod}, std::pair{SheetInput::InletTime, &in.inletTime},
          std::pair{SheetInput::DefaultSlope, &in.defaultSlope}})
        if (const QString problem = sheetInputProblem(input, *text); !problem.isEmpty())
            return problem;
    if (file.segments.empty())
        return QStringLiteral("文件中没有管段数据");
    for (size_t i = 0; i < file.segments.size(); ++i)
        if (const QString problem = segmentInputProblem(file.segments[i]); !problem.isEmpty())
            return QStringLiteral("管段“%1”：%2").arg(segmentLabel(file.segments[i], int(i)), problem);
    const NodeCoordinates coordinates = usedCoordinates(file.segments, file.coordinates);
    for (auto it = coordinates.constBegin(); it != coordinates.constEnd(); ++it)
        if (const QString problem = coordinateProblem(it->x, it->y); !problem.isEmpty())
            return QStringLiteral("检查井“%1”：%2").arg(it.key(), problem);
    return {};
}

// The reader's size limit is enforced before writing, so a saved file can always be opened again.
// writeFileAtomically is used so a failed write does not cut the old file short.
void writeDetailFile(const QString &path, const DetailFile &file)
{
    // what the reader would refuse is not written at all
    if (const QString problem = detailFileProblem(file); !problem.isEmpty())
        throw CalcError(problem);
    const QStringList lines = detailFileLines(file);
    const QByteArray bytes =
        file.encoding == TextEncoding::Gbk ? joinTextLines(lines) : encodeTextLines(lines, file.encoding);
    if (bytes.size() > kMaxDataFileBytes)
        throw CalcError(QStringLiteral("数据文件“%1”将超过%2 MB（%3个管段），读取时会被拒绝，没有写入")
                            .arg(QDir::toNativeSeparators(path))
                            .arg(kMaxDataFileBytes / (1024 * 1024))
                            .arg(file.segments.size()));
    writeFileAtomically(path, bytes);
}

// The day is written as eight digits: year, month and day.
QString defaultDetailFileName(const QDate &day)
{
    return QStringLiteral("室外详算数据") + day.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".txt");
}

// Takes the text after the first occurrence of key, up to the next space or the end. For "x
// n=0.013 m=1.5" with key "m=" it gives "1.5"; a missing key gives empty text.
QString valueAfter(const QString &text, const QString &key)
{
    const int at = int(text.indexOf(key));
    if (at < 0)
        return {};
    const int from = at + int(key.size());
    const int blank = int(text.indexOf(QLatin1Char(' '), from));
    return blank < 0 ? text.mid(from) : text.mid(from, blank - from);
}
