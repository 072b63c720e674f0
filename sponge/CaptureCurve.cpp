/*
 * Builds the rainfall capture curve α(X) either from a daily series or from a published table, and
 * answers questions along it. A daily series is read and checked first, and only its accepted days
 * go on to fromSeries. A published table is checked and stored point by point as it is read. Both
 * kinds of curve start at (0, 0) and rise strictly in depth and in α. ratioAt and depthAt rely on
 * that rise, since they interpolate linearly between neighbouring points. captureTargetProblem
 * checks a target share against the highest α the curve reaches.
 */
#include "sponge/CaptureCurve.h"

#include "common/NumberText.h"

#include <QRegularExpression>

#include <algorithm>
#include <map>
#include <utility>

namespace {

QStringList fieldsOf(const QString &line)
{
    // The separators are comma, tab, semicolon and the full-width comma; every field is trimmed.
    static const QRegularExpression separators(QStringLiteral("[,\\t;，]"));
    QStringList f = line.split(separators);
    for (QString &s : f)
        s = s.trimmed();
    return f;
}

QDate dateOf(const QString &text)
{
    // The formats are tried in order and the first valid date wins, so both 2001-01-01 and
    // 20010101 read.
    for (const char *format : {"yyyy-MM-dd", "yyyy-M-d", "yyyy/M/d", "yyyyMMdd", "yyyy.M.d"}) {
        const QDate d = QDate::fromString(text, QString::fromLatin1(format));
        if (d.isValid())
            return d;
    }
    return {};
}

// Up to ten line numbers, then "等".
QString lineList(const QList<int> &lines)
{
    QStringList shown;
    for (int i = 0; i < lines.size() && i < 10; ++i)
        shown << QString::number(lines[i]);
    return shown.join(QStringLiteral("、")) + (lines.size() > 10 ? QStringLiteral(" 等") : QString());
}

bool isHeading(const QStringList &f)
{
    double x = 0;
    // A line counts as a heading only when its first field is neither a number nor a date.
    return !f.isEmpty() && !parseNumber(f.value(0), x) && !dateOf(f.value(0)).isValid();
}

} // namespace

DailySeries readDailySeries(const QStringList &lines)
{
    DailySeries s;
    QList<int> unreadable, negative, absurd;
    std::map<QDate, QList<int>> byDate;
    bool first = true;
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        if (line.isEmpty())
            continue;
        const QStringList f = fieldsOf(line);
        // std::exchange clears the flag on the first non-empty line, so only that line may be
        // skipped as a heading.
        if (std::exchange(first, false) && isHeading(f))
            continue;
        DailyRainfall day;
        day.line = i + 1;
        day.date = dateOf(f.value(0));
        const QString mark = f.value(2);
        day.snow = mark == QStringLiteral("雪");
        // The optional third field must be empty, "雨" or "雪"; any other mark makes the line
        // unreadable.
        const bool markRead = mark.isEmpty() || day.snow || mark == QStringLiteral("雨");
        if (f.size() < 2 || f.size() > 3 || !day.date.isValid() || !parseNumber(f[1], day.depth) || !markRead) {
            unreadable << day.line;
            continue;
        }
        if (day.depth < 0)
            negative << day.line;
        else if (day.depth > kLargestDailyDepth)
            absurd << day.line;
        // Days with negative or absurd depths are still recorded, so duplicate dates among them
        // are found too; the problems below then empty the series.
        byDate[day.date] << day.line;
        s.days << day;
    }
    QStringList problems;
    if (!unreadable.isEmpty())
        problems
            << QStringLiteral("第 %1 行无法读取（应为“日期,降雨量mm”，如 2001-01-01,5.3）").arg(lineList(unreadable));
    if (!negative.isEmpty())
        problems << QStringLiteral("第 %1 行的降雨量为负").arg(lineList(negative));
    if (!absurd.isEmpty())
        problems << QStringLiteral("第 %1 行的日降雨量超过 %2 mm，不可信")
                        .arg(lineList(absurd), generalNumberText(kLargestDailyDepth));
    for (const auto &[date, at] : byDate)
        if (at.size() > 1) {
            problems << QStringLiteral("日期 %1 重复（第 %2 行）")
                            .arg(date.toString(QStringLiteral("yyyy-MM-dd")), lineList(at));
            // Only the earliest duplicated date is reported, because the map is ordered by date.
            break;
        }
    if (s.days.isEmpty() && problems.isEmpty())
        problems << QStringLiteral("没有日降雨资料");
    if (!problems.isEmpty()) {
        s.problem = problems.join(QLatin1Char('\n'));
        s.days.clear();
        return s;
    }
    // The span counts days inclusively, and byDate cannot be empty at this point because an empty
    // series already got a problem. For example, 2001-01-01 to 2001-12-30 gives 364 and the
    // short-year notice. 2001-01-01 to 2001-12-31 gives 365 and "约 1.0 年".
    const qint64 span = byDate.begin()->first.daysTo(byDate.rbegin()->first) + 1;
    if (span < kDaysOfAYear)
        s.notices << QStringLiteral("资料只有 %1 天，不足一年，结果没有代表性；宜用 %2 年以上的日降雨资料")
                         .arg(span)
                         .arg(kRecommendedYears);
    else if (span < qint64(kRecommendedYears) * kDaysOfAYear)
        s.notices << QStringLiteral("资料约 %1 年，不足 %2 年")
                         .arg(formatFixedDecimals(double(span) / 365.25, 1))
                         .arg(kRecommendedYears);
    return s;
}

CaptureCurve CaptureCurve::fromSeries(const QList<DailyRainfall> &days, QString &problem)
{
    CaptureCurve c;
    std::vector<double> kept;
    for (const DailyRainfall &d : days) {
        // first and last cover every day, including dry and snow days.
        if (!c.first.isValid() || d.date < c.first)
            c.first = d.date;
        if (!c.last.isValid() || d.date > c.last)
            c.last = d.date;
        if (d.snow)
            ++c.snowDays;
        else if (d.depth <= kNoRunoffDepth)
            ++c.dryDays;
        else
            kept.push_back(d.depth);
    }
    c.wetDays = int(kept.size());
    // On refusal a fresh curve is returned, so the counts gathered so far are lost.
    if (c.wetDays < kFewestWetDays) {
        problem = QStringLiteral("日降雨量大于 %1 mm 的雨天只有 %2 天，少于 %3 天，不能计算")
                      .arg(generalNumberText(kNoRunoffDepth))
                      .arg(c.wetDays)
                      .arg(kFewestWetDays);
        return CaptureCurve();
    }
    // Each kept depth is above 2 mm, so with at least ten of them the total is positive and the
    // division below is safe.
    std::sort(kept.begin(), kept.end());
    for (double x : kept)
        c.total += x;
    // α(X) = (Σ of days ≤ X + X × number of days > X) / Σ of all days, at each distinct depth
    c.m_points << CapturePoint{0, 0};
    double below = 0;
    for (size_t i = 0; i < kept.size(); ++i) {
        below += kept[i];
        // Equal depths are merged, so there is one point per distinct depth. For kept {3, 5, 5,
        // 10} the total is 23, and the points are (3, 12/23), (5, 18/23) and (10, 1).
        if (i + 1 < kept.size() && kept[i + 1] == kept[i])
            continue;
        const double above = double(kept.size() - i - 1);
        c.m_points << CapturePoint{kept[i], (below + kept[i] * above) / c.total};
    }
    return c;
}

CaptureCurve CaptureCurve::fromPublishedTable(const QStringList &lines, QString &problem)
{
    CaptureCurve c;
    c.m_fromTable = true;
    c.m_points << CapturePoint{0, 0};
    bool first = true;
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        if (line.isEmpty())
            continue;
        const QStringList f = fieldsOf(line);
        if (std::exchange(first, false) && isHeading(f))
            continue;
        double percent = 0, depth = 0;
        if (f.size() != 2 || !parseNumber(f[0], percent) || !parseNumber(f[1], depth)) {
            problem = QStringLiteral("第 %1 行无法读取（应为“年径流总量控制率%,设计降雨量mm”，如 75,25.3）").arg(i + 1);
            return CaptureCurve();
        }
        const CapturePoint &previous = c.m_points.last();
        // Each pair must rise strictly over the previous one, starting from (0, 0), which also
        // keeps the interpolations from dividing by zero. For example, 75,25.3 becomes the point
        // (25.3, 0.75).
        if (!(percent > 0 && percent <= 100) || !(depth > 0) || percent / 100 <= previous.ratio ||
            depth <= previous.depth) {
            problem =
                QStringLiteral("第 %1 行：控制率须在 0～100% 之间、设计降雨量须大于 0，且两者都逐行增大").arg(i + 1);
            return CaptureCurve();
        }
        c.m_points << CapturePoint{depth, percent / 100};
    }
    // A file that holds only a heading or blank lines leaves just (0, 0).
    if (c.m_points.size() < 2) {
        problem = QStringLiteral("表中没有控制率与设计降雨量");
        return CaptureCurve();
    }
    return c;
}

double CaptureCurve::ratioAt(double depth) const
{
    if (isEmpty() || depth <= 0)
        return 0;
    for (qsizetype i = 1; i < m_points.size(); ++i) {
        const CapturePoint &a = m_points[i - 1], &b = m_points[i];
        if (depth <= b.depth)
            return a.ratio + (b.ratio - a.ratio) * (depth - a.depth) / (b.depth - a.depth);
    }
    return m_points.last().ratio;
}

std::optional<double> CaptureCurve::depthAt(double ratio) const
{
    // Targets of zero or below, and targets above the last point's α, have no depth on the curve.
    if (isEmpty() || !(ratio > 0) || ratio > highestRatio())
        return std::nullopt;
    for (qsizetype i = 1; i < m_points.size(); ++i) {
        const CapturePoint &a = m_points[i - 1], &b = m_points[i];
        if (ratio <= b.ratio)
            return a.depth + (b.depth - a.depth) * (ratio - a.ratio) / (b.ratio - a.ratio);
    }
    return std::nullopt;
}

CaptureCurve captureCurveOf(const QStringList &lines, bool publishedTable, QString &problem, QStringList &notices)
{
    // A table never sets notices; a series replaces them with its own, even when it is then
    // refused.
    if (publishedTable)
        return CaptureCurve::fromPublishedTable(lines, problem);
    const DailySeries series = readDailySeries(lines);
    problem = series.problem;
    notices = series.notices;
    if (!problem.isEmpty())
        return CaptureCurve();
    return CaptureCurve::fromSeries(series.days, problem);
}

QString captureTargetProblem(double percent, const CaptureCurve &curve)
{
    // Both bounds are excluded, so 100% is refused even though a series reaches α = 1.
    if (!(percent > 0 && percent < 100))
        return QStringLiteral("年径流总量控制率须大于 0 且小于 100%：%1%").arg(generalNumberText(percent));
    if (percent / 100 > curve.highestRatio())
        return QStringLiteral("年径流总量控制率 %1% 超出%2所能达到的 %3%")
            .arg(generalNumberText(percent), curve.fromTable() ? QStringLiteral("表中") : QStringLiteral("资料"),
                 generalNumberText(roundDigits(2, curve.highestRatio() * 100)));
    return {};
}
