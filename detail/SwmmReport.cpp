/*
 * Reads the text of a SWMM report into a SwmmReport by finding sections by their headings framed
 * with asterisks and splitting the rows of their tables on whitespace. readSwmmReport first stops
 * at any line holding "ERROR". It then reads the routing continuity error, the link flow summary,
 * the conduit surcharge summary and the node flooding summary, in that order. The surcharge rows
 * can only be applied once the link rows exist, since each is matched to a link by id. A missing
 * section or a row that does not parse ends the reading with problem set.
 */
#include "detail/SwmmReport.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

namespace {

// The report's lines from the heading `title` (a line of its own between rows of asterisks) to
// the next such heading; none when the heading is missing.
std::optional<QStringList> sectionLines(const QStringList &lines, const QString &title)
{
    // A heading needs a line of asterisks above it, so the search runs from the second line to the
    // one before last. at = k + 2 skips the title and the rule under it: for "****", "Link Flow
    // Summary", "****", "", the section starts at index 3.
    qsizetype at = -1;
    for (qsizetype k = 1; k + 1 < lines.size() && at < 0; ++k)
        if (lines[k].trimmed().startsWith(title) && lines[k - 1].trimmed().startsWith(QLatin1Char('*')))
            at = k + 2;
    if (at < 0)
        return std::nullopt;
    QStringList out;
    // The section ends at the next heading's title: a non-blank line that starts with no asterisk
    // and is followed by a line starting with "****". The rule just above that title stays in the
    // output. Without a later heading, the section runs to the end of the file.
    for (qsizetype k = at; k < lines.size(); ++k) {
        if (k + 1 < lines.size() && lines[k + 1].trimmed().startsWith(QStringLiteral("****")) &&
            !lines[k].trimmed().isEmpty() && !lines[k].trimmed().startsWith(QLatin1Char('*')))
            break;
        out << lines[k];
    }
    return out;
}

// The data rows of a summary table: the lines after its second dashed rule, up to a blank line.
std::vector<QStringList> tableRows(const QStringList &section)
{
    // A rule is a non-empty line made only of dashes. The column headings between the first and
    // second rule are skipped. Rows follow the second rule, and a third rule or a blank line ends
    // them.
    std::vector<QStringList> rows;
    int rules = 0;
    for (const QString &line : section) {
        const QString trimmed = line.trimmed();
        if (!trimmed.isEmpty() && trimmed.count(QLatin1Char('-')) == trimmed.size()) {
            if (++rules > 2)
                break;
            continue;
        }
        if (rules < 2)
            continue;
        if (trimmed.isEmpty())
            break;
        rows.push_back(trimmed.split(QRegularExpression(QStringLiteral("\\s+"))));
    }
    return rows;
}

bool toNumber(const QString &text, double &value)
{
    bool ok = false;
    value = text.toDouble(&ok);
    return ok;
}

// The first line holding the label whose last space-separated token is a number gives the error.
// Lines whose last token is no number are passed over, and none gives nullopt.
std::optional<double> continuityError(const QStringList &section)
{
    for (const QString &line : section)
        if (line.contains(QStringLiteral("Continuity Error (%)"))) {
            double value = 0;
            if (toNumber(line.split(QLatin1Char(' '), Qt::SkipEmptyParts).constLast(), value))
                return value;
        }
    return std::nullopt;
}

} // namespace

// A linear search that returns the first link with the id. The pointer points into links and holds
// only while that vector is unchanged.
const SwmmLinkResult *SwmmReport::link(const QString &id) const
{
    for (const SwmmLinkResult &l : links)
        if (l.id == id)
            return &l;
    return nullptr;
}

const SwmmNodeResult *SwmmReport::floodedNode(const QString &id) const
{
    for (const SwmmNodeResult &n : floodedNodes)
        if (n.id == id)
            return &n;
    return nullptr;
}

SwmmReport readSwmmReport(const QByteArray &bytes)
{
    SwmmReport report;
    // names are ASCII; a stray byte elsewhere must not stop the reading
    const QStringList lines = QString::fromLatin1(bytes).remove(QLatin1Char('\r')).split(QLatin1Char('\n'));
    // The whole file is checked for an engine error before any section is read.
    for (const QString &line : lines)
        if (line.contains(QStringLiteral("ERROR"))) {
            report.engineError = line.trimmed();
            return report;
        }
    // Each early return goes through here: problem is set, so valid() is false, and a copy of the
    // report as filled so far is returned.
    auto missing = [&report](const QString &title) {
        report.problem = QStringLiteral("SWMM 报告文件中没有“%1”一节，不能读取（请使用 SWMM 5.2）").arg(title);
        return report;
    };
    // Runoff continuity is optional: a missing section or number leaves it empty without setting
    // problem.
    if (const auto runoff = sectionLines(lines, QStringLiteral("Runoff Quantity Continuity")))
        report.runoffContinuityError = continuityError(*runoff);
    const QString routingTitle = QStringLiteral("Flow Routing Continuity");
    const auto routing = sectionLines(lines, routingTitle);
    if (!routing)
        return missing(routingTitle);
    // The routing continuity error, unlike the runoff one, is required.
    const std::optional<double> routingError = continuityError(*routing);
    if (!routingError)
        return missing(routingTitle + QStringLiteral(" / Continuity Error (%)"));
    report.routingContinuityError = *routingError;

    const QString linkTitle = QStringLiteral("Link Flow Summary");
    const auto linkSection = sectionLines(lines, linkTitle);
    if (!linkSection)
        return missing(linkTitle);
    // Columns 3 and 4 (day and time of the peak) are not read. A row with fewer than 8 tokens
    // refuses the whole report.
    for (const QStringList &r : tableRows(*linkSection)) {
        // name, type, flow, days, hr:min, velocity, max/full flow, max/full depth
        SwmmLinkResult link;
        link.id = r.value(0);
        if (r.size() < 8 || !toNumber(r[2], link.maxFlow) || !toNumber(r[5], link.maxVelocity) ||
            !toNumber(r[6], link.fullFlowRatio) || !toNumber(r[7], link.fullDepthRatio))
            return missing(linkTitle + QStringLiteral(" / ") + r.join(QLatin1Char(' ')));
        report.links.push_back(link);
    }

    const QString surchargeTitle = QStringLiteral("Conduit Surcharge Summary");
    const auto surcharge = sectionLines(lines, surchargeTitle);
    if (!surcharge)
        return missing(surchargeTitle);
    // Maps each link id to its index in links; with a duplicate id, QHash::insert keeps the later
    // index.
    QHash<QString, qsizetype> linkAt;
    for (qsizetype k = 0; k < qsizetype(report.links.size()); ++k)
        linkAt.insert(report.links[size_t(k)].id, k);
    for (const QStringList &r : tableRows(*surcharge)) {
        // name, hours full at both ends, upstream, downstream, above normal flow, capacity limited
        double upstream = 0, downstream = 0;
        // A surcharged conduit that is absent from the link table refuses the report. The larger
        // of the upstream and downstream hours full is kept: 0.5 and 1.2 give 1.2. Conduits not
        // listed keep 0.
        if (r.size() < 6 || !toNumber(r[2], upstream) || !toNumber(r[3], downstream) || !linkAt.contains(r[0]))
            return missing(surchargeTitle + QStringLiteral(" / ") + r.join(QLatin1Char(' ')));
        report.links[size_t(linkAt.value(r[0]))].hoursSurcharged = std::max(upstream, downstream);
    }

    const QString floodingTitle = QStringLiteral("Node Flooding Summary");
    const auto flooding = sectionLines(lines, floodingTitle);
    if (!flooding)
        return missing(floodingTitle);
    // Only the name, hours, maximum rate and volume columns are read; the time columns and the
    // ponded depth are not.
    for (const QStringList &r : tableRows(*flooding)) {
        // name, hours, maximum rate, days, hr:min, volume in 10^6 ltr, maximum ponded depth
        SwmmNodeResult node;
        node.id = r.value(0);
        if (r.size() < 6 || !toNumber(r[1], node.hoursFlooded) || !toNumber(r[2], node.maxFloodRate) ||
            !toNumber(r[5], node.floodVolume))
            return missing(floodingTitle + QStringLiteral(" / ") + r.join(QLatin1Char(' ')));
        // The volume column is in 10^6 litres, which is 1000 m³: 0.012 becomes 12 m³.
        node.floodVolume *= 1000;
        report.floodedNodes.push_back(node);
    }
    return report;
}
