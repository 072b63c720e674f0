/*
 * Pairs each segment with its conduit's results in a parsed SWMM report, which is found by the
 * link id the export gave that segment. It also pairs the segment with any flooding at its
 * upstream manhole, found through the node-text-to-id map. The first segment without a conduit
 * result ends the check with a problem, and no notes are written. Otherwise the rows are followed
 * by continuity notes, warnings and totals. swmmCheckCells turns a row into the twelve cells under
 * swmmCheckHeaders.
 */
#include "detail/SwmmCheck.h"

#include "common/NumberText.h"

#include <QHash>

#include <cmath>

SwmmCheck swmmCheck(const SegmentList &segments, const std::vector<QString> &linkIds, const QStringList &nodeTexts,
                    const QStringList &nodeIds, const SwmmReport &report)
{
    SwmmCheck check;
    QHash<QString, QString> idOf;
    // Pairs texts with ids up to the shorter list; a repeated text keeps the id inserted last.
    for (qsizetype k = 0; k < nodeTexts.size() && k < nodeIds.size(); ++k)
        idOf.insert(nodeTexts[k], nodeIds[k]);
    int surcharged = 0, flooded = 0;
    double floodVolume = 0;
    // Runs to the shorter of segments and linkIds, so a segment with no link id gets no row.
    for (size_t i = 0; i < segments.size() && i < linkIds.size(); ++i) {
        const Segment &s = segments[i];
        const SwmmLinkResult *link = report.link(linkIds[i]);
        if (!link) {
            // The rows built so far stay in check.rows, but callers see the problem, and the notes
            // stay empty.
            check.problem =
                QStringLiteral("SWMM 报告中没有管段“%1”（%2）的结果").arg(segmentLabel(s, int(i)), linkIds[i]);
            return check;
        }
        SwmmCheckRow row;
        row.segment = int(i);
        row.label = segmentLabel(s, int(i));
        row.designFlow = s.designFlow;
        row.capacity = s.capacity;
        row.maxFlow = link->maxFlow;
        row.fullFlowRatio = link->fullFlowRatio;
        row.fullDepthRatio = link->fullDepthRatio;
        row.hoursSurcharged = link->hoursSurcharged;
        row.node = upstreamNodeOf(s, int(i));
        // Only a node the report lists as flooded fills the two flood fields; otherwise they stay
        // 0, so flooded() is false for this row.
        if (const SwmmNodeResult *node = report.floodedNode(idOf.value(row.node))) {
            row.floodVolume = node->floodVolume;
            row.hoursFlooded = node->hoursFlooded;
        }
        // The totals count rows, so "flooded" counts the segments whose upstream manhole flooded.
        surcharged += row.surcharged() ? 1 : 0;
        flooded += row.flooded() ? 1 : 0;
        floodVolume += row.floodVolume;
        check.rows.push_back(row);
    }
    // Always adds a note; it also adds a warning when the absolute error exceeds
    // kContinuityWarning. For example, -1.25 gives both, because the sign is ignored.
    const auto continuity = [&check](const QString &what, double error) {
        check.notes << QStringLiteral("%1连续性误差：%2%").arg(what, formatFixedDecimals(error, 3));
        if (std::abs(error) > kContinuityWarning)
            check.warnings << QStringLiteral("警告：%1连续性误差 %2% 超过 %3%，结果可信度低，请检查模型")
                                  .arg(what, formatFixedDecimals(error, 3), formatG(kContinuityWarning));
    };
    // The runoff error is reported only when the report has one; the routing error is always
    // reported.
    if (report.runoffContinuityError)
        continuity(QStringLiteral("地表径流"), *report.runoffContinuityError);
    continuity(QStringLiteral("管网演算"), report.routingContinuityError);
    check.notes << QStringLiteral("超载管段 %1 个，溢流检查井 %2 个，溢流总量 %3 m³")
                       .arg(surcharged)
                       .arg(flooded)
                       .arg(formatFixedDecimals(floodVolume, 1));
    return check;
}

const QStringList &swmmCheckHeaders()
{
    // The twelve headers are in the same order as the cells of swmmCheckCells.
    static const QStringList headers = {
        QStringLiteral("管段编号"),        QStringLiteral("设计流量L/s"),   QStringLiteral("排水能力L/s"),
        QStringLiteral("SWMM最大流量L/s"), QStringLiteral("最大/设计流量"), QStringLiteral("最大/满管流量"),
        QStringLiteral("最大/满管水深"),   QStringLiteral("超载时间h"),     QStringLiteral("上游检查井"),
        QStringLiteral("溢流量m³"),        QStringLiteral("溢流时间h"),     QStringLiteral("校核结论"),
    };
    return headers;
}

QStringList swmmCheckCells(const SwmmCheckRow &r)
{
    QStringList verdict;
    if (r.surcharged())
        verdict << QStringLiteral("超载");
    if (r.flooded())
        verdict << QStringLiteral("检查井溢流");
    return {
        r.label,
        formatFixedDecimals(r.designFlow, 2),
        formatFixedDecimals(r.capacity, 2),
        formatFixedDecimals(r.maxFlow, 2),
        r.designFlow > 0 ? formatFixedDecimals(r.maxFlow / r.designFlow, 2) : QStringLiteral("-"),
        formatFixedDecimals(r.fullFlowRatio, 2),
        formatFixedDecimals(r.fullDepthRatio, 2),
        formatFixedDecimals(r.hoursSurcharged, 2),
        r.node,
        formatFixedDecimals(r.floodVolume, 1),
        formatFixedDecimals(r.hoursFlooded, 2),
        verdict.isEmpty() ? QStringLiteral("通过") : verdict.join(QStringLiteral("、")),
    };
}
