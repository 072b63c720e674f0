/*
 * Judges calculated segments against design rules and turns the findings into marks and messages.
 * checkSegments walks the segments once and appends one SegmentCheck per finding, holding the
 * segment, the sheet column to mark, the rule and the text. isMarked, checkSummary and checkLines
 * only read that list. Runoff is judged on every segment; capacity, size against upstream and
 * velocity are judged only when velocity or capacity is nonzero.
 */
#include "detail/SegmentChecks.h"

#include "detail/SegmentNetwork.h"
#include "detail/SheetSchema.h"

#include "common/CalcError.h"
#include "common/NumberText.h"
#include "design/DesignWarnings.h"
#include "drainage/DitchKinds.h"
#include "drainage/Hydraulics.h"
#include "drainage/PipeCatalogue.h"

#include <QHash>
#include <QSet>

namespace {

using C = SheetColumn;

QString segmentName(const Segment &s, int index) { return QStringLiteral("管段“%1”").arg(segmentLabel(s, index)); }

// The size the calculation used for a pipe, or 0 for a ditch or a segment not yet sized.
double calculationSize(const Segment &s, bool byInner)
{
    // A ditch yields 0, so it is never compared as a pipe that is smaller than, or larger than, an
    // upstream one.
    if (isDitch(s.material.trimmed()))
        return 0;
    return byInner ? s.innerDiameter : s.nominalSize;
}

} // namespace

SegmentChecks checkSegments(const SegmentList &segments, const SegmentNetwork &network, bool byInner,
                            const PipeCatalogue &pipes)
{
    SegmentChecks checks;
    // A material whose limit cannot be read is cached with 0, so its lookup is not retried for
    // each segment.
    QHash<QString, double> maxVelocity; // per material, read once
    auto add = [&checks, &segments](int index, C column, SegmentRule rule, const QString &text) {
        checks.append({index, columnIndex(column), rule,
                       segmentName(segments[size_t(index)], index) + QStringLiteral("：") + text});
    };
    for (int i = 0; i < int(segments.size()); ++i) {
        const Segment &s = segments[size_t(i)];
        const QString material = s.material.trimmed();
        const bool ditch = isDitch(material);
        const double psi = shownValue(C::Runoff, s.runoffCoefficient);
        // ψ = 0 and ψ = 1.2 are flagged, ψ = 1 passes, and NaN fails the > 0 test.
        if (!(psi > 0) || psi > 1)
            add(i, C::Runoff, SegmentRule::RunoffCoefficient,
                QStringLiteral("径流系数 ψ=%1 不在 0～1 之间（不含 0）").arg(formatG(psi)));

        if (s.velocity == 0 && s.capacity == 0)
            continue; // not calculated: nothing below can be judged
        const double capacity = shownValue(C::Capacity, s.capacity), flow = shownValue(C::DesignFlow, s.designFlow);
        // The comparison uses the values after shownValue, the same ones the message prints.
        if (capacity < flow)
            add(i, C::Capacity, SegmentRule::Capacity,
                QStringLiteral("排水能力 %1 L/s 小于设计流量 %2 L/s")
                    .arg(columnText(C::Capacity, capacity), columnText(C::DesignFlow, flow)));

        // the largest pipe coming in; a line that forms no tree is compared row by row
        int upstreamIndex = -1;
        double upstream = 0;
        // Keeps the largest incoming size and its index; on equal sizes the first one met stays.
        auto compare = [&](int k) {
            if (const double size = calculationSize(segments[size_t(k)], byInner); size > upstream) {
                upstream = size;
                upstreamIndex = k;
            }
        };
        // Without a tree, each segment is compared only with the row above it, and the first row
        // with none.
        if (network.error.isEmpty()) {
            for (int k : network.incoming[size_t(i)])
                compare(k);
        } else if (i > 0) {
            compare(i - 1);
        }
        const double here = calculationSize(s, byInner);
        // Unsized segments and ditches give 0 and are skipped. A 400 mm pipe below a 500 mm pipe
        // is flagged.
        if (here > 0 && upstream > 0 && here < upstream)
            add(i, C::Size, SegmentRule::SmallerThanUpstream,
                QStringLiteral("管径 %1 mm 小于上游管段“%2”的管径 %3 mm")
                    .arg(formatG(here), segmentLabel(segments[size_t(upstreamIndex)], upstreamIndex),
                         formatG(upstream)));

        const double shown = shownValue(C::Velocity, s.velocity);
        if (!ditch) {
            if (shown < kMinFullPipeVelocity)
                add(i, C::Velocity, SegmentRule::MinimumVelocity, pipeVelocityTooLow(QStringLiteral("管道"), shown));
            if (!maxVelocity.contains(material)) {
                double limit = 0; // unknown material: no maximum to hold it to
                // An unknown material leaves the limit at 0, which turns the maximum check off for
                // it.
                try {
                    limit = maximumPipeVelocity(pipes.readMaterial(material));
                } catch (const CalcError &) {
                }
                maxVelocity.insert(material, limit);
            }
            const double limit = maxVelocity.value(material);
            if (limit > 0 && shown > limit)
                add(i, C::Velocity, SegmentRule::MaximumVelocity,
                    pipeVelocityTooHigh(QStringLiteral("管道"), shown, limit));
        } else if (isOpenDitch(material) && shown < kMinOpenDitchVelocity) {
            // Only open ditches have a minimum velocity here; other ditches get no velocity check.
            add(i, C::Velocity, SegmentRule::MinimumVelocity, openDitchVelocityTooLow(QStringLiteral("明沟"), shown));
        }
    }
    return checks;
}

bool isMarked(const SegmentChecks &checks, int segment, int column)
{
    // Linear scan; a cell is marked if any finding names it.
    for (const SegmentCheck &c : checks)
        if (c.segment == segment && c.column == column)
            return true;
    return false;
}

QString checkSummary(const SegmentChecks &checks)
{
    if (checks.isEmpty())
        return {};
    // Sets count each segment once, so a segment with three findings adds 1 to its group.
    QSet<int> failing, disagreeing;
    for (const SegmentCheck &c : checks)
        (isDesignRule(c.rule) ? failing : disagreeing).insert(c.segment);
    QStringList parts;
    if (!failing.isEmpty())
        parts << QStringLiteral("%1 个管段不满足设计要求").arg(failing.size());
    // a length the plan contradicts is the data's fault, not the design's
    if (!disagreeing.isEmpty())
        parts << QStringLiteral("%1 个管段长度与检查井坐标不符").arg(disagreeing.size());
    // With both groups the result reads "2 个管段不满足设计要求；1 个管段长度与检查井坐标不符".
    return parts.join(QStringLiteral("；"));
}

QStringList checkLines(const SegmentChecks &checks)
{
    QStringList lines;
    if (checks.isEmpty())
        return lines;
    // The summary comes first, then each finding's text in the order checkSegments added them.
    lines << checkSummary(checks);
    for (const SegmentCheck &c : checks)
        lines << c.text;
    return lines;
}
