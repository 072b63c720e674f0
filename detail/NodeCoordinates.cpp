/*
 * Handles manhole coordinates for the calculation sheet. It lists the node names the segments use,
 * keeps only the coordinates of those nodes, checks each segment's length against the distance
 * between its ends, and reads a "井号,X,Y" text into a CoordinateImport. readCoordinateFile reads a
 * file's lines and passes them to parseCoordinateLines, and coordinateImportSummary reports the
 * result. An import is all or nothing: any faulty line leaves its coordinates and unknown names
 * empty and sets only the problem text.
 */
#include "detail/NodeCoordinates.h"

#include "detail/SegmentNetwork.h"
#include "detail/SegmentRules.h"
#include "detail/SheetSchema.h"

#include "common/NumberText.h"
#include "common/QuotedFields.h"
#include "common/TextFiles.h"

#include <QDir>
#include <QHash>
#include <QSet>
#include <cmath>

namespace {

// A file of many faults is named by its first few; the user fixes them and reads it again.
constexpr int kNamedBadLines = 5;

// Returns nullopt whenever parseNumber refuses the text, so callers test for presence instead of
// passing a flag.
std::optional<double> numberOf(const QString &text)
{
    double v = 0;
    if (!parseNumber(text, v))
        return std::nullopt;
    return v;
}

} // namespace

// Names are trimmed and blank ones skipped. Each name appears once, where it was first met, with a
// segment's upstream node before its downstream one.
QStringList namedNodes(const SegmentList &segments)
{
    QStringList nodes;
    QSet<QString> seen;
    for (const Segment &s : segments)
        for (const QString &node : {s.upstreamNode.trimmed(), s.downstreamNode.trimmed()})
            if (!node.isEmpty() && !seen.contains(node)) {
                seen.insert(node);
                nodes << node;
            }
    return nodes;
}

NodeCoordinates usedCoordinates(const SegmentList &segments, const NodeCoordinates &coordinates)
{
    NodeCoordinates used;
    for (const QString &node : namedNodes(segments))
        if (const auto it = coordinates.constFind(node); it != coordinates.constEnd())
            used.insert(node, *it);
    return used;
}

SegmentChecks planLengthChecks(const SegmentList &segments, const NodeCoordinates &coordinates)
{
    SegmentChecks checks;
    for (int i = 0; i < int(segments.size()); ++i) {
        const Segment &s = segments[size_t(i)];
        const auto a = coordinates.constFind(s.upstreamNode.trimmed());
        const auto b = coordinates.constFind(s.downstreamNode.trimmed());
        if (s.upstreamNode.trimmed().isEmpty() || s.downstreamNode.trimmed().isEmpty() || a == coordinates.constEnd() ||
            b == coordinates.constEnd())
            continue;
        // both as the sheet shows them, so the listed numbers are the ones compared
        const double length = shownValue(SheetColumn::Length, s.length);
        const double distance = shownValue(SheetColumn::Length, std::hypot(b->x - a->x, b->y - a->y));
        const double difference = std::abs(length - distance);
        if (std::round(difference * 100) <= std::round(kPlanLengthTolerance * 100))
            continue;
        checks.append({i, columnIndex(SheetColumn::Length), SegmentRule::PlanLength,
                       QStringLiteral("管段“%1”：管段长度 %2 m 与两端检查井坐标间距 %3 m 相差 %4 m，超过 %5 m")
                           .arg(segmentLabel(s, i), formatDigits(2, length), formatDigits(2, distance),
                                formatDigits(2, difference), generalNumberText(kPlanLengthTolerance))});
    }
    return checks;
}

// Line numbers in messages count every line from 1, blank ones included. A BOM is stripped only at
// the start of the first line. A blank line is skipped without using up the header chance.
CoordinateImport parseCoordinateLines(const QStringList &lines, const QStringList &nodes)
{
    CoordinateImport out;
    const QSet<QString> known(nodes.begin(), nodes.end());
    QHash<QString, int> lineOf; // name → the line that placed it
    QStringList bad;
    int badCount = 0;
    auto fault = [&](int line, const QString &what) {
        if (++badCount <= kNamedBadLines)
            bad << QStringLiteral("第%1行%2").arg(line).arg(what);
    };
    NodeCoordinates taken;
    bool firstRow = true;
    for (int k = 0; k < lines.size(); ++k) {
        const int line = k + 1;
        QString text = lines[k];
        if (k == 0 && text.startsWith(QChar(0xFEFF)))
            text.remove(0, 1);
        if (text.trimmed().isEmpty())
            continue;
        // a spreadsheet's copy is tab-separated, its CSV comma-separated
        const QChar separator =
            text.contains(QLatin1Char(',')) || !text.contains(QLatin1Char('\t')) ? QLatin1Char(',') : QLatin1Char('\t');
        bool unclosed = false;
        QStringList fields = splitQuotedFields(text, separator, &unclosed);
        // Trailing empty fields are dropped only down to three, so "J1,1,2,," is accepted.
        while (fields.size() > 3 && fields.last().trimmed().isEmpty())
            fields.removeLast();
        const bool header = firstRow;
        // The header chance ends at the first non-blank line, even when that line is then refused.
        firstRow = false;
        if (unclosed) {
            fault(line, QStringLiteral("引号没有结束"));
            continue;
        }
        if (fields.size() != 3) {
            fault(line, QStringLiteral("有%1项，应为“井号,X,Y”3项").arg(fields.size()));
            continue;
        }
        const QString name = fields[0].trimmed();
        const std::optional<double> x = numberOf(fields[1]), y = numberOf(fields[2]);
        // the first line may name the columns
        if (header && !x && !y)
            continue;
        if (name.isEmpty()) {
            fault(line, QStringLiteral("没有井号"));
            continue;
        }
        if (!x || !y) {
            fault(line, QStringLiteral("%1“%2”不是有效的数值")
                            .arg(!x ? QStringLiteral("X坐标") : QStringLiteral("Y坐标"),
                                 (!x ? fields[1] : fields[2]).trimmed()));
            continue;
        }
        if (const QString problem = coordinateProblem(x, y); !problem.isEmpty()) {
            fault(line, problem);
            continue;
        }
        // Duplicates are caught among all names, including ones not in the sheet. The message
        // names the line that placed the name first.
        if (const auto first = lineOf.constFind(name); first != lineOf.constEnd()) {
            fault(line, QStringLiteral("井号“%1”与第%2行重复").arg(name).arg(*first));
            continue;
        }
        lineOf.insert(name, line);
        // Names unknown to the sheet are listed but not imported. The list is cleared below if any
        // line was faulty.
        if (known.contains(name))
            taken.insert(name, PlanPoint{*x, *y});
        else
            out.unknownNodes << name;
    }
    if (badCount > 0) {
        out.problem = QStringLiteral("坐标文件有误：") + bad.join(QStringLiteral("；"));
        // Every fault is counted but only the first five are named. With eight faults, five are
        // listed and "另有3行" is added.
        if (badCount > kNamedBadLines)
            out.problem += QStringLiteral("；另有%1行有误").arg(badCount - kNamedBadLines);
        out.unknownNodes.clear();
        return out;
    }
    out.coordinates = taken;
    return out;
}

CoordinateImport readCoordinateFile(const QString &path, const QStringList &nodes)
{
    QStringList lines;
    QString problem;
    if (!readTextLines(path, lines, &problem)) {
        CoordinateImport refused;
        // The path is shown with the platform's separators, followed by the reason the read gave.
        refused.problem = QStringLiteral("无法读取坐标文件“%1”：%2").arg(QDir::toNativeSeparators(path), problem);
        return refused;
    }
    return parseCoordinateLines(lines, nodes);
}

QString coordinateImportSummary(const CoordinateImport &import)
{
    // The count covers only the coordinates imported, so names not in the sheet do not count.
    QString text = QStringLiteral("已导入%1个检查井的坐标").arg(import.coordinates.size());
    if (!import.unknownNodes.isEmpty())
        text += QStringLiteral("；以下井号不在计算表中，没有导入：") + quotedList(import.unknownNodes);
    return text;
}
