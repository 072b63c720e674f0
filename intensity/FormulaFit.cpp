/*
 * Fits storm-intensity coefficients to a P × t table of intensities. parseIntensityGrid turns
 * pasted text into an IntensityGrid. fitIntensityGrid turns the grid into Points, seeds each fit
 * with startingValues (a grid search over b with a closed-form log-linear regression) and refines
 * the seed in solve with Eigen's Levenberg–Marquardt, using Residuals for values and Jacobian.
 * accuracyOf scores any formula against the table. fitDescription and fittedFormulaFields turn a
 * FitResult into display lines or custom-formula fields; the latter needs the whole-table fit.
 */
#include "intensity/FormulaFit.h"

#include "common/NumberText.h"

#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <Eigen/Dense>
#include <unsupported/Eigen/NonLinearOptimization>

#include <algorithm>
#include <cmath>

namespace {

// One table cell ready for fitting. lgP is log10 of its return period; single-period fits set it
// to 0, where c is 0 anyway. period indexes the per-period means in startingValues.
struct Point {
    double lgP, t, q;
    int period; // the column of its return period, 0 … periods − 1
};

// Starting b values tried: at most this many, so that a table of long durations costs no more.
constexpr int kStartingSteps = 300;

// The residuals fitted − tabulated of q = A1(1 + C·lgP)/(t + b)^n (four parameters) or of
// A/(t + b)^n (three), with their derivatives, as the solver asks for them.
struct Residuals {
    using Scalar = double;
    using InputType = Eigen::VectorXd;
    using ValueType = Eigen::VectorXd;
    using JacobianType = Eigen::MatrixXd;
    // Dynamic sizes: the solver takes the dimensions from inputs() and values() at run time.
    enum { InputsAtCompileTime = Eigen::Dynamic, ValuesAtCompileTime = Eigen::Dynamic };

    // Borrowed, not owned: the vector must outlive the Residuals and the solver using it, as it
    // does inside solve.
    const std::vector<Point> &points;
    bool withC;

    // Three unknowns without C, so x holds a1, b, n and coefficients() fills c with 0.
    int inputs() const { return withC ? 4 : 3; }
    int values() const { return int(points.size()); }

    // the parameters in the order a1, c, b, n (c absent for a single period)
    FormulaCoefficients coefficients(const Eigen::VectorXd &x) const
    {
        return withC ? FormulaCoefficients{x[0], x[1], x[2], x[3]} : FormulaCoefficients{x[0], 0, x[1], x[2]};
    }

    // Fills f with fitted minus tabulated q for every point. For example, a1 = 10, c = 0.5, lgP =
    // 1, t = 5, b = 5 and n = 0.5 give 15/√10 ≈ 4.74, minus q. It returns 0 on every call.
    int operator()(const Eigen::VectorXd &x, Eigen::VectorXd &f) const
    {
        const FormulaCoefficients k = coefficients(x);
        for (size_t i = 0; i < points.size(); ++i) {
            const Point &p = points[i];
            // (t + b) at or below zero is outside the formula: steer the solver away from it
            f[Eigen::Index(i)] = p.t + k.b > 0 ? k.a1 * (1 + k.c * p.lgP) / std::pow(p.t + k.b, k.n) - p.q : 1e6;
        }
        return 0;
    }

    // Analytic Jacobian, one row per point: ∂/∂a1 = (1 + c·lgP)(t + b)^−n, ∂/∂c = a1·lgP(t +
    // b)^−n, ∂/∂b = −n·top(t + b)^−n−1, ∂/∂n = −top(t + b)^−n·ln(t + b).
    int df(const Eigen::VectorXd &x, Eigen::MatrixXd &j) const
    {
        const FormulaCoefficients k = coefficients(x);
        for (size_t i = 0; i < points.size(); ++i) {
            const Point &p = points[i];
            const Eigen::Index r = Eigen::Index(i);
            // Clamping the base keeps pow and log finite when b pushes t + b to zero or below.
            const double base = std::max(p.t + k.b, 1e-9);
            const double power = std::pow(base, -k.n);
            const double top = k.a1 * (1 + k.c * p.lgP);
            // Columns advance in the same order as x, skipping the c column when withC is false.
            int col = 0;
            j(r, col++) = (1 + k.c * p.lgP) * power;
            if (withC)
                j(r, col++) = k.a1 * p.lgP * power;
            j(r, col++) = -k.n * top * power / base;
            j(r, col) = -top * power * std::log(base);
        }
        return 0;
    }
};

// Starting values: for each b of a grid, ln q = ln A_P − n·ln(t + b) is linear in ln A_P (one per
// period) and n; the b with the least squared error wins, and A_P = A1 + A1·C·lgP gives A1, C.
// With one common slope and an intercept per period the least squares have a closed form (the
// slope from the deviations from each period's means), so each b costs one pass over the points.
std::optional<FormulaCoefficients> startingValues(const std::vector<Point> &points, const QList<double> &lgPs)
{
    // periods is the number of distinct period indices; every Point.period must be below it, or
    // the mean vectors are indexed out of range.
    const size_t periods = size_t(lgPs.size());
    double minT = HUGE_VAL;
    for (const Point &p : points)
        minT = std::min(minT, p.t);
    std::vector<double> x(points.size()), y(points.size());
    for (size_t i = 0; i < points.size(); ++i)
        y[i] = std::log(points[i].q);
    std::vector<double> meanX(periods), meanY(periods), count(periods);
    double bestError = HUGE_VAL, bestB = 0, bestN = 0;
    std::vector<double> bestIntercepts;
    // lowB keeps t + b at least 0.1·minT for every point, so each log is defined. With minT = 5:
    // lowB = −4.5, (60 + 4.5)/300 = 0.215, so step = 0.25 and about 259 b values are tried.
    const double lowB = -0.9 * minT, highB = 60;
    const double step = std::max(0.25, (highB - lowB) / kStartingSteps);
    for (double b = lowB; b <= highB; b += step) {
        std::fill(meanX.begin(), meanX.end(), 0.0);
        std::fill(meanY.begin(), meanY.end(), 0.0);
        std::fill(count.begin(), count.end(), 0.0);
        for (size_t i = 0; i < points.size(); ++i) {
            const Point &p = points[i];
            x[i] = std::log(p.t + b);
            meanX[size_t(p.period)] += x[i];
            meanY[size_t(p.period)] += y[i];
            ++count[size_t(p.period)];
        }
        for (size_t j = 0; j < periods; ++j) {
            // The max with 1 avoids dividing by zero for a period that has no points.
            meanX[j] /= std::max(count[j], 1.0);
            meanY[j] /= std::max(count[j], 1.0);
        }
        double sxy = 0, sxx = 0;
        for (size_t i = 0; i < points.size(); ++i) {
            const size_t j = size_t(points[i].period);
            sxy += (x[i] - meanX[j]) * (y[i] - meanY[j]);
            sxx += (x[i] - meanX[j]) * (x[i] - meanX[j]);
        }
        // sxx is zero when no period has two different durations, so no slope exists; the negated
        // test also skips NaN.
        if (!(sxx > 0))
            continue;
        // The fitted line is ln q = ln A − n·x, so the common slope is −n.
        const double n = -sxy / sxx;
        double error = 0;
        for (size_t i = 0; i < points.size(); ++i) {
            const size_t j = size_t(points[i].period);
            // Residual against the per-period line whose intercept is meanY + n·meanX, as stored
            // below.
            const double r = y[i] - meanY[j] + n * (x[i] - meanX[j]);
            error += r * r;
        }
        if (std::isfinite(error) && std::isfinite(n) && error < bestError) {
            bestError = error;
            bestB = b;
            bestN = n;
            bestIntercepts.resize(periods);
            for (size_t j = 0; j < periods; ++j)
                bestIntercepts[j] = meanY[j] + n * meanX[j]; // ln A_P
        }
    }
    // Empty only when no b gave a finite error and slope; the caller then reports no convergence.
    if (bestIntercepts.empty())
        return std::nullopt;
    FormulaCoefficients k{std::exp(bestIntercepts[0]), 0, bestB, bestN};
    // A_P = A1 + A1·C·lgP is a straight line in lgP, so its intercept is A1 and its slope is A1·C.
    // For example, A = 100 at lgP = 0 and 150 at lgP = 1 give slope 50, A1 = 100 and C = 0.5.
    if (periods > 1) {
        // A_P against lgP by least squares
        double sumL = 0, sumA = 0;
        for (size_t j = 0; j < periods; ++j) {
            sumL += lgPs[qsizetype(j)];
            sumA += std::exp(bestIntercepts[j]);
        }
        const double meanL = sumL / double(periods), meanA = sumA / double(periods);
        double sla = 0, sll = 0;
        for (size_t j = 0; j < periods; ++j) {
            const double dl = lgPs[qsizetype(j)] - meanL;
            sla += dl * (std::exp(bestIntercepts[j]) - meanA);
            sll += dl * dl;
        }
        const double slope = sll > 0 ? sla / sll : 0;
        k.a1 = meanA - slope * meanL;
        k.c = k.a1 != 0 ? slope / k.a1 : 0;
    }
    return k;
}

// Refines a starting point by Levenberg–Marquardt and returns the coefficients only if the solver
// stopped on a tolerance and the result is usable.
std::optional<FormulaCoefficients> solve(const std::vector<Point> &points, bool withC, const FormulaCoefficients &start)
{
    Residuals residuals{points, withC};
    Eigen::VectorXd x(residuals.inputs());
    if (withC)
        x << start.a1, start.c, start.b, start.n;
    else
        x << start.a1, start.b, start.n;
    Eigen::LevenbergMarquardt<Residuals> lm(residuals);
    // Caps the solver at 2000 residual evaluations.
    lm.parameters.maxfev = 2000;
    const auto status = lm.minimize(x);
    using namespace Eigen::LevenbergMarquardtSpace;
    // the tolerance statuses mean no further reduction is possible: the least squares are reached
    const bool reached = status == RelativeReductionTooSmall || status == RelativeErrorTooSmall ||
                         status == RelativeErrorAndReductionTooSmall || status == CosinusTooSmall ||
                         status == FtolTooSmall || status == XtolTooSmall || status == GtolTooSmall;
    const FormulaCoefficients k = residuals.coefficients(x);
    double minT = HUGE_VAL;
    for (const Point &p : points)
        minT = std::min(minT, p.t);
    // Refused when b leaves t + b ≤ 0 at the shortest duration, where the formula has no value.
    if (!reached || !x.allFinite() || minT + k.b <= 0)
        return std::nullopt;
    return k;
}

} // namespace

// For each column, the RMS over its rows of (fitted − tabulated)·toMmPerMinute, and that RMS as a
// percentage of the column's mean. Both are divided by columns, so the results are averages.
// Example: one column, differences ±0.1, q of 1 and 3: RMS 0.1, mean 2, relative 5 %.
FitAccuracy accuracyOf(const IntensityGrid &grid, double toMmPerMinute,
                       const std::function<double(int row, int column)> &value)
{
    FitAccuracy a;
    const int columns = int(grid.returnPeriods.size()), rows = int(grid.durations.size());
    for (int j = 0; j < columns; ++j) {
        double squares = 0, sum = 0;
        for (int i = 0; i < rows; ++i) {
            const double q = grid.values[size_t(i)][size_t(j)];
            const double d = (value(i, j) - q) * toMmPerMinute;
            squares += d * d;
            sum += q * toMmPerMinute;
        }
        const double rms = std::sqrt(squares / rows);
        a.meanAbsoluteRms += rms / columns;
        a.meanRelativeRms += rms / (sum / rows) * 100 / columns;
    }
    return a;
}

// With c = 0 the return period drops out, which is why single-period fits are evaluated at P = 1.
double FormulaCoefficients::at(double returnPeriod, double duration) const
{
    return a1 * (1 + c * std::log10(returnPeriod)) / std::pow(duration + b, n);
}

// Row 1 is the label cell plus return periods; each later row is a duration and one intensity per
// period. The first fault found ends the parse.
std::optional<IntensityGrid> parseIntensityGrid(const QString &text, QString &problem)
{
    QStringList lines;
    for (const QString &line : text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n"))))
        if (!line.trimmed().isEmpty())
            lines << line;
    if (lines.size() < 2) {
        problem = QStringLiteral("表中至少要有重现期一行和降雨历时一行");
        return std::nullopt;
    }
    // a spreadsheet's paste is tab-separated; a CSV file uses commas
    const QChar separator = lines[0].contains(QLatin1Char('\t')) ? QLatin1Char('\t') : QLatin1Char(',');
    const auto cellsOf = [separator](const QString &line) {
        QStringList cells = line.split(separator);
        for (QString &c : cells)
            c = c.trimmed().remove(QLatin1Char('"'));
        // Trailing empty cells, from trailing separators, are dropped so they do not count as
        // columns.
        while (!cells.isEmpty() && cells.last().isEmpty())
            cells.removeLast();
        return cells;
    };
    IntensityGrid grid;
    const QStringList header = cellsOf(lines[0]);
    // The size check uses only the header width times the number of data lines, so an oversized
    // table is refused before any cell is parsed.
    const qint64 values = qint64(std::max<qsizetype>(header.size() - 1, 0)) * (lines.size() - 1);
    if (values > kMaxFitTableValues) {
        problem = QStringLiteral("表中有 %1 个降雨历时 × %2 个重现期，共 %3 个强度值，多于可拟合的 %4 个")
                      .arg(lines.size() - 1)
                      .arg(header.size() - 1)
                      .arg(values)
                      .arg(kMaxFitTableValues);
        return std::nullopt;
    }
    QSet<double> periodsSeen, durationsSeen;
    for (int c = 1; c < header.size(); ++c) {
        double p = 0;
        if (!parseNumber(header[c], p) || !(p > 0)) {
            problem = QStringLiteral("第 1 行第 %1 列“%2”不是大于 0 的重现期（年）").arg(c + 1).arg(header[c]);
            return std::nullopt;
        }
        // Duplicate periods are detected by exact equality of the parsed numbers.
        if (periodsSeen.contains(p)) {
            problem = QStringLiteral("第 1 行第 %1 列：重现期 %2 年出现了两次").arg(c + 1).arg(header[c]);
            return std::nullopt;
        }
        periodsSeen.insert(p);
        grid.returnPeriods << p;
    }
    if (grid.returnPeriods.isEmpty()) {
        problem = QStringLiteral("第 1 行应为一个标签格和各重现期（年）");
        return std::nullopt;
    }
    for (int r = 1; r < lines.size(); ++r) {
        const QStringList cells = cellsOf(lines[r]);
        double t = 0;
        if (!parseNumber(cells.value(0), t) || !(t > 0)) {
            problem = QStringLiteral("第 %1 行第 1 列“%2”不是大于 0 的降雨历时（分钟）").arg(r + 1).arg(cells.value(0));
            return std::nullopt;
        }
        if (durationsSeen.contains(t)) {
            problem = QStringLiteral("第 %1 行：降雨历时 %2 分钟出现了两次").arg(r + 1).arg(cells.value(0));
            return std::nullopt;
        }
        // Checked after the duration, so a short or long row reports its count against the
        // header's.
        if (cells.size() != grid.returnPeriods.size() + 1) {
            problem = QStringLiteral("第 %1 行有 %2 个强度值，第 1 行有 %3 个重现期")
                          .arg(r + 1)
                          .arg(cells.size() - 1)
                          .arg(grid.returnPeriods.size());
            return std::nullopt;
        }
        std::vector<double> row;
        for (int c = 1; c < cells.size(); ++c) {
            double q = 0;
            if (!parseNumber(cells[c], q) || !(q > 0)) {
                problem = QStringLiteral("第 %1 行第 %2 列“%3”不是大于 0 的强度值").arg(r + 1).arg(c + 1).arg(cells[c]);
                return std::nullopt;
            }
            row.push_back(q);
        }
        // A duration is recorded only once its whole row has parsed, keeping returnPeriods,
        // durations and values aligned.
        durationsSeen.insert(t);
        grid.durations << t;
        grid.values.push_back(std::move(row));
    }
    return grid;
}

// Either one A/(t + b)^n fit per column, failing as a whole if any column fails, or one
// four-parameter fit over all cells. Checks on the table's size come first.
FitResult fitIntensityGrid(const IntensityGrid &grid, double toMmPerMinute, bool singlePeriod)
{
    FitResult result;
    const int columns = int(grid.returnPeriods.size()), rows = int(grid.durations.size());
    if (singlePeriod) {
        // Four durations are required for three parameters, so each column has more points than
        // unknowns.
        if (rows < 4) {
            result.problem =
                QStringLiteral("每个重现期只有 %1 个降雨历时，少于 4 个，不能拟合 A、b、n 三个参数").arg(rows);
            return result;
        }
        for (int j = 0; j < columns; ++j) {
            std::vector<Point> points;
            for (int i = 0; i < rows; ++i)
                points.push_back({0, grid.durations[i], grid.values[size_t(i)][size_t(j)], 0});
            // A single period: every point has period 0 and lgP 0, so startingValues returns c =
            // 0.
            const std::optional<FormulaCoefficients> start = startingValues(points, {0.0});
            const std::optional<FormulaCoefficients> k = start ? solve(points, false, *start) : std::nullopt;
            if (!k) {
                result.problem =
                    QStringLiteral("重现期 P=%1 年的拟合没有收敛，没有结果").arg(formatG(grid.returnPeriods[j]));
                // One column's failure discards the fits of the earlier columns, so perPeriod is
                // either full or empty.
                result.perPeriod.clear();
                return result;
            }
            result.perPeriod.push_back(*k);
        }
        result.accuracy = accuracyOf(
            grid, toMmPerMinute, [&](int i, int j) { return result.perPeriod[size_t(j)].at(1, grid.durations[i]); });
        return result;
    }
    if (columns < 2) {
        result.problem = QStringLiteral("表中只有一个重现期，不能拟合 C；请按单一重现期拟合");
        return result;
    }
    // Four parameters need at least five values, and three durations give the b and n terms more
    // than two points per period.
    if (rows * columns < 5 || rows < 3) {
        result.problem = QStringLiteral("表中只有 %1 个强度值（%2 个降雨历时），不足以拟合 A1、C、b、n 四个参数")
                             .arg(rows * columns)
                             .arg(rows);
        return result;
    }
    std::vector<Point> points;
    QList<double> lgPs;
    for (int j = 0; j < columns; ++j)
        lgPs << std::log10(grid.returnPeriods[j]);
    // Points go row by row, each tagged with its column, which is the index into lgPs.
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < columns; ++j)
            points.push_back({lgPs[j], grid.durations[i], grid.values[size_t(i)][size_t(j)], j});
    const std::optional<FormulaCoefficients> start = startingValues(points, lgPs);
    result.general = start ? solve(points, true, *start) : std::nullopt;
    if (!result.general) {
        result.problem = QStringLiteral("拟合没有收敛，没有结果；请检查表中的数值与单位");
        return result;
    }
    const FormulaCoefficients &k = *result.general;
    result.accuracy =
        accuracyOf(grid, toMmPerMinute, [&](int i, int j) { return k.at(grid.returnPeriods[j], grid.durations[i]); });
    return result;
}

// Assumes fitted() is true: without a general fit it indexes perPeriod by column.
double FitResult::valueAt(const IntensityGrid &grid, int row, int column) const
{
    const double t = grid.durations[row];
    return general ? general->at(grid.returnPeriods[column], t) : perPeriod[size_t(column)].at(1, t);
}

namespace {
// what is shown is what is saved
QString coefficient(double x) { return formatMaxDecimals(x, 4); }
QString rmsTexts(const FitAccuracy &a)
{
    return QStringLiteral("平均绝对均方差 %1 mm/min，平均相对均方差 %2 %")
        .arg(formatFixedDecimals(a.meanAbsoluteRms, 4), formatFixedDecimals(a.meanRelativeRms, 2));
}
} // namespace

// An unfitted result gives an empty list, so callers can show nothing.
QStringList fitDescription(const FitResult &fit, const IntensityGrid &grid, bool perMinute)
{
    if (!fit.fitted())
        return {};
    const QString symbol = perMinute ? QStringLiteral("i") : QStringLiteral("q");
    const QString unit = perMinute ? QStringLiteral("mm/min") : QStringLiteral("L/(s·hm²)");
    QStringList lines;
    if (fit.general) {
        const FormulaCoefficients &k = *fit.general;
        lines << QStringLiteral("%1 = A1(1 + C·lgP)/(t + b)^n（%2）").arg(symbol, unit);
        lines << QStringLiteral("A1=%1 C=%2 b=%3 n=%4")
                     .arg(coefficient(k.a1), coefficient(k.c), coefficient(k.b), coefficient(k.n));
    } else {
        lines << QStringLiteral("%1 = A/(t + b)^n，每个重现期一个（%2）").arg(symbol, unit);
        for (size_t j = 0; j < fit.perPeriod.size(); ++j) {
            const FormulaCoefficients &k = fit.perPeriod[j];
            lines << QStringLiteral("P=%1 A=%2 b=%3 n=%4")
                         .arg(formatG(grid.returnPeriods[int(j)]), coefficient(k.a1), coefficient(k.b),
                              coefficient(k.n));
        }
    }
    lines << QStringLiteral("平均绝对均方差 %1 mm/min").arg(formatFixedDecimals(fit.accuracy.meanAbsoluteRms, 4));
    lines << QStringLiteral("平均相对均方差 %1 %").arg(formatFixedDecimals(fit.accuracy.meanRelativeRms, 2));
    // the limits a standard sets for these figures could not be confirmed: no verdict is given
    lines << QStringLiteral("（两项精度只给出数值，不判断是否合格）");
    return lines;
}

// Dereferences fit.general without a check: only a whole-table fit may be passed.
CustomFormulaFields fittedFormulaFields(const FitResult &fit, const IntensityGrid &grid, bool perMinute,
                                        const QString &tableName)
{
    const FormulaCoefficients &k = *fit.general;
    // The parser never returns a grid without periods or durations, so both minmax_element results
    // can be dereferenced.
    const auto [lowP, highP] = std::minmax_element(grid.returnPeriods.begin(), grid.returnPeriods.end());
    const auto [lowT, highT] = std::minmax_element(grid.durations.begin(), grid.durations.end());
    CustomFormulaFields f;
    f.type = customFormulaType(perMinute ? 1 : 0, 0, 0);
    f.a1 = coefficient(k.a1);
    f.c = coefficient(k.c);
    f.b = coefficient(k.b);
    f.n = coefficient(k.n);
    const QStringList bounds{formatG(*lowP), formatG(*highP), formatG(*lowT), formatG(*highT)};
    // the title names the range for people, as the catalogue's titles do; the report shows it
    f.title = QStringLiteral("拟合公式(P=%1~%2年,t=%3~%4min)").arg(bounds[0], bounds[1], bounds[2], bounds[3]);
    // The condition uses the same four bounds as the title, so the range people read matches the
    // one that is checked.
    f.condition = QStringLiteral("P≥%1|P≤%2|T≥%3|T≤%4").arg(bounds[0], bounds[1], bounds[2], bounds[3]);
    f.source = QStringLiteral("拟合（%1；%2）").arg(tableName, rmsTexts(fit.accuracy));
    return f;
}
