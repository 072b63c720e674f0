/*
 * Keeps a remembered window rectangle reachable on the current screens, and stores window geometry
 * and sizes in an ini file through IniFile. placeOnScreens drops empty screen areas, picks the
 * screen the frame covers most (or the nearest one) through screenFor and gapSquared, and moves or
 * shrinks the frame only when it is too big for that screen or its header strip leaves the union
 * of the screens. Each read and write function loads the file first and gives up when loading
 * reports a problem.
 */
#include "ui/WindowPlacement.h"

#include "common/IniFile.h"

#include <QRegion>
#include <limits>

namespace {

const QString kSection = QStringLiteral("WINDOW");
const QString kLeft = QStringLiteral("左"), kTop = QStringLiteral("上"), kWidth = QStringLiteral("宽"),
              kHeight = QStringLiteral("高");

// Squared distance between two rectangles; it is 0 on an axis where they overlap. QRect::right is
// left + width - 1, so for a spanning x 0..99 and b starting at x 150, dx is 51 and, with dy 0,
// the result is 2601.
qint64 gapSquared(const QRect &a, const QRect &b)
{
    const qint64 dx = qMax(0, qMax(b.left() - a.right(), a.left() - b.right()));
    const qint64 dy = qMax(0, qMax(b.top() - a.bottom(), a.top() - b.bottom()));
    return dx * dx + dy * dy;
}

const QRect &screenFor(const QRect &frame, const QList<QRect> &areas)
{
    // areas is never empty here; placeOnScreens returns early before calling otherwise.
    const QRect *best = &areas.front();
    qint64 bestCover = -1, bestGap = std::numeric_limits<qint64>::max();
    for (const QRect &a : areas) {
        const QRect common = a.intersected(frame);
        const qint64 cover = common.isEmpty() ? 0 : qint64(common.width()) * common.height();
        const qint64 gap = gapSquared(frame, a);
        // Coverage decides first; the gap breaks ties only among screens the frame does not touch
        // at all. Because bestCover starts at -1, the first screen is taken even with zero
        // coverage, and equal coverage keeps the earlier screen.
        if (cover > bestCover || (cover == 0 && bestCover == 0 && gap < bestGap)) {
            best = &a;
            bestCover = cover;
            bestGap = gap;
        }
    }
    return *best;
}

} // namespace

QRect placeOnScreens(const QRect &frame, int headerHeight, const QList<QRect> &availableAreas)
{
    QList<QRect> areas;
    for (const QRect &a : availableAreas)
        if (!a.isEmpty())
            areas << a;
    if (areas.isEmpty() || frame.isEmpty())
        return frame;

    const QRect &screen = screenFor(frame, areas);
    // The frame keeps its size unless it is wider or taller than the chosen screen, in which case
    // that dimension is cut to the screen's.
    const QSize size = frame.size().boundedTo(screen.size());
    QRegion reachable;
    for (const QRect &a : areas)
        reachable += a;
    // The header strip starts at the frame's top and is at least 1 pixel and at most the frame's
    // height tall.
    const QRect header(frame.topLeft(), QSize(frame.width(), qBound(1, headerHeight, frame.height())));
    // The test is against the union of all screens, so a header spanning two adjacent screens
    // still counts as reachable.
    if (size == frame.size() && QRegion(header).subtracted(reachable).isEmpty())
        return frame;

    QRect placed(frame.topLeft(), size);
    // Keeps the placed rectangle inside the screen: for a screen spanning x 0..1919 and a width of
    // 800, left is bounded to 0..1120. Since size never exceeds the screen, the lower bound never
    // exceeds the upper.
    placed.moveLeft(qBound(screen.left(), placed.left(), screen.right() + 1 - size.width()));
    placed.moveTop(qBound(screen.top(), placed.top(), screen.bottom() + 1 - size.height()));
    return placed;
}

std::optional<StoredWindowGeometry> readWindowGeometry(const QString &settingsFile)
{
    IniFile ini(settingsFile);
    ini.load();
    if (!ini.loadProblem().isEmpty())
        return std::nullopt;
    // INT_MIN marks a missing coordinate, because 0 and negative values are real positions for the
    // corner.
    constexpr int missing = std::numeric_limits<int>::min();
    const int left = ini.readInteger(kSection, kLeft, missing), top = ini.readInteger(kSection, kTop, missing);
    const int width = ini.readInteger(kSection, kWidth, 0), height = ini.readInteger(kSection, kHeight, 0);
    if (left == missing || top == missing || width <= 0 || height <= 0)
        return std::nullopt;
    return StoredWindowGeometry{{left, top}, {width, height}};
}

void writeWindowGeometry(const QString &settingsFile, const StoredWindowGeometry &geometry)
{
    IniFile ini(settingsFile);
    ini.load();
    // A file that failed to load is left as it is rather than rewritten with only this section.
    if (!ini.loadProblem().isEmpty())
        return;
    ini.writeInteger(kSection, kLeft, geometry.framePosition.x());
    ini.writeInteger(kSection, kTop, geometry.framePosition.y());
    ini.writeInteger(kSection, kWidth, geometry.size.width());
    ini.writeInteger(kSection, kHeight, geometry.size.height());
    ini.save();
}

std::optional<QSize> readWindowSize(const QString &settingsFile, const QString &section)
{
    IniFile ini(settingsFile);
    ini.load();
    if (!ini.loadProblem().isEmpty())
        return std::nullopt;
    // Width and height default to 0, so a missing key fails the positive check below.
    const int width = ini.readInteger(section, kWidth, 0), height = ini.readInteger(section, kHeight, 0);
    if (width <= 0 || height <= 0)
        return std::nullopt;
    return QSize(width, height);
}

void writeWindowSize(const QString &settingsFile, const QString &section, const QSize &size)
{
    IniFile ini(settingsFile);
    ini.load();
    if (!ini.loadProblem().isEmpty())
        return;
    ini.writeInteger(section, kWidth, size.width());
    ini.writeInteger(section, kHeight, size.height());
    ini.save();
}
