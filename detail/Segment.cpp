/*
 * Derives the labels and node names a segment is shown with, and finds the first value of a
 * segment that cannot be calculated or saved. A segment with empty node texts falls back to the
 * chain's numbers, so segment 0 is "1-2" and segment 4 is "5-6"; typed texts are trimmed first.
 * segmentInputProblem checks four groups in turn: the inputs, the computed results, the two sizes,
 * and the optional ground levels and start depth. It returns the message of the first failure, so
 * the order of these tables decides which problem the user sees.
 */
#include "detail/Segment.h"

#include "detail/SegmentRules.h"

#include "common/NumberText.h"
#include "drainage/DitchKinds.h"

// Only the index counts here: index 2 gives "3-4", whatever node texts the segment holds.
QString segmentLabel(int index) { return QString::number(index + 1) + QLatin1Char('-') + QString::number(index + 2); }

QString upstreamNodeOf(const Segment &s, int index)
{
    const QString node = s.upstreamNode.trimmed();
    // Text of only spaces counts as empty, so "  " at index 0 yields "1".
    return node.isEmpty() ? QString::number(index + 1) : node;
}

QString downstreamNodeOf(const Segment &s, int index)
{
    const QString node = s.downstreamNode.trimmed();
    return node.isEmpty() ? QString::number(index + 2) : node;
}

QString segmentLabel(const Segment &s, int index)
{
    return upstreamNodeOf(s, index) + QLatin1Char('-') + downstreamNodeOf(s, index);
}

bool usesNetworkFields(const Segment &s)
{
    // Any typed node, ground level or start depth makes this true. An optional holding 0 still
    // counts, since only its presence is tested.
    return !s.upstreamNode.trimmed().isEmpty() || !s.downstreamNode.trimmed().isEmpty() || s.upstreamGround ||
           s.downstreamGround || s.startDepth;
}

namespace {

QString finiteProblem(const char *name, double value)
{
    // Checks only that the value fits the number text form, with no range rule; this serves
    // computed or unused fields.
    if (fitsGeneralNumberText(value))
        return {};
    return QString::fromUtf8(name) + QStringLiteral("“") + generalNumberText(value) + QStringLiteral("”超出数值范围");
}

} // namespace

QString segmentInputProblem(const Segment &s)
{
    const QString material = s.material.trimmed();
    // Ditch or pipe is decided on the trimmed material text, the same way the chain decides it.
    const bool ditch = isDitch(material);
    // the inputs by their rules; a pipe keeps the ditch fields unused
    struct Input {
        SegmentInput input;
        // Pointer to member, so one loop reads each field through the table.
        double Segment::*field;
        bool applies;
    };
    const Input inputs[] = {
        {SegmentInput::Length, &Segment::length, true},
        {SegmentInput::Area, &Segment::ownArea, true},
        {SegmentInput::ReturnPeriod, &Segment::returnPeriod, true},
        {SegmentInput::Runoff, &Segment::runoffCoefficient, true},
        {SegmentInput::ExtraFlow, &Segment::extraFlow, true},
        {SegmentInput::Roughness, &Segment::roughness, ditch},
        {SegmentInput::DitchWidth, &Segment::ditchWidth, ditch},
        {SegmentInput::DitchDepth, &Segment::ditchDepth, ditch},
        {SegmentInput::SideSlope, &Segment::sideSlope, ditch},
        {SegmentInput::Slope, &Segment::slope, true},
    };
    for (const Input &f : inputs) {
        const double value = s.*f.field;
        const InputRule &rule = segmentInputRule(f.input);
        // For a pipe the four ditch fields must still be representable numbers, but their range
        // rules are skipped. A pipe with a ditch width of 0 therefore passes, whatever the width
        // rule demands.
        const QString problem = f.applies ? inputProblem(rule, value) : finiteProblem(rule.label, value);
        if (!problem.isEmpty())
            return problem;
    }
    // the chain computes a rectangular ditch without a side slope
    if (ditch && !isTrapezoidDitch(material) && s.sideSlope != 0)
        return QString::fromUtf8(segmentInputRule(SegmentInput::SideSlope).label) + QStringLiteral("“") +
               generalNumberText(s.sideSlope) + QStringLiteral("”应为0（矩形沟没有边坡）");
    // what the chain computes need only be a number the file can hold
    const std::pair<const char *, double Segment::*> results[] = {
        {"转输面积", &Segment::transferredArea},   {"汇流时间", &Segment::concentrationTime},
        {"管内时间", &Segment::flowTime},          {"暴雨强度", &Segment::intensity},
        {"平均径流系数", &Segment::averageRunoff}, {"单位流量", &Segment::unitFlow},
        {"设计流量", &Segment::designFlow},        {"流速", &Segment::velocity},
        {"排水能力", &Segment::capacity},          {"管道坡降", &Segment::fall},
    };
    // Results are only required to be finite and representable, not within an input range.
    for (const auto &[name, field] : results)
        if (const QString problem = finiteProblem(name, s.*field); !problem.isEmpty())
            return problem;
    // The sizes may be 0, as on an unsized segment, but not negative. The message tests the sign
    // first, so -INF is reported as below 0 rather than as out of range.
    for (const auto &[name, field] :
         {std::pair{"管径", &Segment::nominalSize}, std::pair{"内径", &Segment::innerDiameter}})
        if (!fitsGeneralNumberText(s.*field) || s.*field < 0)
            return QString::fromUtf8(name) + QStringLiteral("“") + generalNumberText(s.*field) +
                   (s.*field < 0 ? QStringLiteral("”不能小于0") : QStringLiteral("”超出数值范围"));
    const std::pair<SegmentInput, std::optional<double> Segment::*> optionals[] = {
        {SegmentInput::UpstreamGround, &Segment::upstreamGround},
        {SegmentInput::DownstreamGround, &Segment::downstreamGround},
        {SegmentInput::StartDepth, &Segment::startDepth},
    };
    // An absent optional is skipped; a present one must meet the same rule as a typed input.
    for (const auto &[input, field] : optionals)
        if (const std::optional<double> &value = s.*field)
            if (const QString problem = inputProblem(segmentInputRule(input), *value); !problem.isEmpty())
                return problem;
    return {};
}
