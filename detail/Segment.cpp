#include "detail/Segment.h"

#include "common/NumberText.h"
#include "drainage/DitchKinds.h"

QString segmentLabel(int index) { return QString::number(index + 1) + QLatin1Char('-') + QString::number(index + 2); }

QString upstreamNodeOf(const Segment &s, int index)
{
    const QString node = s.upstreamNode.trimmed();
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
    return !s.upstreamNode.trimmed().isEmpty() || !s.downstreamNode.trimmed().isEmpty() || s.upstreamGround ||
           s.downstreamGround || s.startDepth;
}

namespace {

enum class Rule { Finite, Positive, NotNegative, Zero };

struct FieldRule {
    const char *name;
    double Segment::*field;
    Rule rule;
};

QString ruleProblem(const FieldRule &f, double value)
{
    // the text is built only for a refusal: a long line checks every field of every segment
    auto refused = [&f, value](const QString &why) {
        return QString::fromUtf8(f.name) + QStringLiteral("“") + generalNumberText(value) + QStringLiteral("”") + why;
    };
    if (!fitsGeneralNumberText(value))
        return refused(QStringLiteral("超出数值范围"));
    switch (f.rule) {
    case Rule::Positive:
        return value > 0 ? QString() : refused(QStringLiteral("应大于0"));
    case Rule::NotNegative:
        return value >= 0 ? QString() : refused(QStringLiteral("不能小于0"));
    case Rule::Zero:
        return value == 0 ? QString() : refused(QStringLiteral("应为0（矩形沟没有边坡）"));
    case Rule::Finite:
        break;
    }
    return {};
}

} // namespace

QString segmentInputProblem(const Segment &s)
{
    const QString material = s.material.trimmed();
    const bool ditch = isDitch(material);
    // a pipe keeps the ditch fields unused, and the chain computes a rectangular ditch without a side slope
    const Rule ditchPositive = ditch ? Rule::Positive : Rule::Finite;
    const Rule ditchNotNegative = ditch ? Rule::NotNegative : Rule::Finite;
    const Rule sideSlope = !ditch ? Rule::Finite : isTrapezoidDitch(material) ? Rule::NotNegative : Rule::Zero;
    const FieldRule rules[] = {
        {"管段长度", &Segment::length, Rule::Positive},
        {"本段面积", &Segment::ownArea, Rule::NotNegative},
        {"转输面积", &Segment::transferredArea, Rule::Finite},
        {"重现期", &Segment::returnPeriod, Rule::Positive},
        {"汇流时间", &Segment::concentrationTime, Rule::Finite},
        {"管内时间", &Segment::flowTime, Rule::Finite},
        {"暴雨强度", &Segment::intensity, Rule::Finite},
        {"径流系数", &Segment::runoffCoefficient, Rule::Positive},
        {"平均径流系数", &Segment::averageRunoff, Rule::Finite},
        {"单位流量", &Segment::unitFlow, Rule::Finite},
        {"附加流量", &Segment::extraFlow, Rule::NotNegative},
        {"设计流量", &Segment::designFlow, Rule::Finite},
        {"粗糙系数", &Segment::roughness, ditchPositive},
        {"沟底宽", &Segment::ditchWidth, ditchPositive},
        {"有效水深", &Segment::ditchDepth, ditchNotNegative},
        {"边坡系数", &Segment::sideSlope, sideSlope},
        {"管径", &Segment::nominalSize, Rule::NotNegative},
        {"内径", &Segment::innerDiameter, Rule::NotNegative},
        {"坡度", &Segment::slope, Rule::NotNegative},
        {"流速", &Segment::velocity, Rule::Finite},
        {"排水能力", &Segment::capacity, Rule::Finite},
        {"管道坡降", &Segment::fall, Rule::Finite},
    };
    for (const FieldRule &f : rules)
        if (const QString problem = ruleProblem(f, s.*f.field); !problem.isEmpty())
            return problem;
    struct OptionalRule {
        const char *name;
        std::optional<double> Segment::*field;
        Rule rule;
    };
    const OptionalRule optionalRules[] = {
        {"上端地面标高", &Segment::upstreamGround, Rule::Finite},
        {"下端地面标高", &Segment::downstreamGround, Rule::Finite},
        {"起点埋深", &Segment::startDepth, Rule::Positive},
    };
    for (const OptionalRule &f : optionalRules)
        if (const std::optional<double> &value = s.*f.field)
            if (const QString problem = ruleProblem({f.name, nullptr, f.rule}, *value); !problem.isEmpty())
                return problem;
    return {};
}
