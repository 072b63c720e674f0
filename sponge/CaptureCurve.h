#pragma once
// 年径流总量控制率 and 设计降雨量: the share α(X) of a year's rain that is captured when every day is
// held back up to a depth X, from a daily rainfall series or from a city's published (α, H) table,
// and the depth of a target share.
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Days at or below this depth make no runoff and are left out of the curve.
constexpr double kNoRunoffDepth = 2.0; // mm
// A daily depth beyond this is taken for a mistake in the data, not for rain.
constexpr double kLargestDailyDepth = 1500.0; // mm
// Fewer wet days than this give no curve worth the name.
constexpr int kFewestWetDays = 10;
// A series shorter than a year is told; the method wants 30 years or more.
constexpr int kDaysOfAYear = 365;
constexpr int kRecommendedYears = 30;

struct DailyRainfall {
    QDate date;
    double depth = 0; // mm
    bool snow = false;
    int line = 0; // in the file, from 1
};

struct DailySeries {
    QList<DailyRainfall> days;
    QString problem;     // the series is refused: nothing may be computed from it
    QStringList notices; // told, but the series is used
};

// Lines "日期,降雨量mm[,雪]" (comma, tab or semicolon between), an optional heading line first.
// Dates as 2001-01-01, 2001/1/1 or 20010101; zero is a dry day; a third field "雪" marks snow.
// Refused: unreadable lines (by line number), negative or absurd depths, duplicate dates.
DailySeries readDailySeries(const QStringList &lines);

struct CapturePoint {
    double depth = 0; // X, mm
    double ratio = 0; // α(X), 0…1
};

class CaptureCurve {
public:
    // From the days of a series: days at or below kNoRunoffDepth and snow days are dropped;
    // problem when fewer than kFewestWetDays remain.
    static CaptureCurve fromSeries(const QList<DailyRainfall> &days, QString &problem);
    // From lines "α%,H mm" (an optional heading line first), both rising.
    static CaptureCurve fromPublishedTable(const QStringList &lines, QString &problem);

    // (0, 0), then one point per distinct depth of the series (α is linear between them) or per
    // pair of the table, depth rising.
    const QList<CapturePoint> &points() const { return m_points; }
    bool isEmpty() const { return m_points.size() < 2; }
    bool fromTable() const { return m_fromTable; }

    // α at a depth, interpolated linearly; the last point's α beyond it.
    double ratioAt(double depth) const;
    // The depth at which α reaches ratio (0 < ratio), interpolated linearly between the points;
    // none when the curve does not reach it.
    std::optional<double> depthAt(double ratio) const;
    // The highest α the curve reaches (1 for a series).
    double highestRatio() const { return m_points.isEmpty() ? 0 : m_points.last().ratio; }

    // What the series held: wet days kept, days dropped at or below 2 mm, snow days, the total.
    int wetDays = 0, dryDays = 0, snowDays = 0;
    double total = 0; // mm, of the days kept
    QDate first, last;

private:
    QList<CapturePoint> m_points;
    bool m_fromTable = false;
};

// The curve of a file's lines: a published table of (α, H) pairs, or a daily series. `problem`
// when it is refused (then the curve is empty); `notices` of a series that is used nonetheless.
CaptureCurve captureCurveOf(const QStringList &lines, bool publishedTable, QString &problem, QStringList &notices);

// Why a target share in percent cannot be met on the curve, or empty.
QString captureTargetProblem(double percent, const CaptureCurve &curve);
