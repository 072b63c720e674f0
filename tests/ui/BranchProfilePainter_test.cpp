// The drawn profile keeps every manhole and every segment's label, however short a segment is:
// texts with no room at their place move aside and never overlap, on screen and on paper.
#include "print/BranchProfilePainter.h"
#include "print/PageFrame.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <vector>

namespace {

// A branch down a falling ground, one span per length, d400 pipes; `failing` marks one span.
BranchProfile branchOf(const std::vector<double> &lengths, int failing = -1)
{
    // For lengths {60, 50, 40}, the manholes stand at 0, 60, 110 and 150 m, with ground levels 10,
    // 9.88, 9.78 and 9.70. The inverts fall 8.5→8.32, 8.27→8.12 and 8.07→7.95, so lowest is 7.90.
    BranchProfile b;
    b.title = QStringLiteral("纵断面示意：Y1-Y2 至出水口 Y%1").arg(lengths.size() + 1);
    double distance = 0, invert = 8.5;
    b.manholes.push_back({QStringLiteral("Y1"), 0, 10.0});
    for (size_t i = 0; i < lengths.size(); ++i) {
        ProfileSpan s;
        s.segment = int(i);
        s.from = distance;
        // The chained assignment advances the running chainage and uses it as this span's
        // downstream end.
        s.to = distance += lengths[i];
        s.upstreamInvert = invert;
        // A fall of 0.003 per metre matches the 3.00‰ written in the label.
        s.downstreamInvert = invert -= lengths[i] * 0.003;
        invert -= 0.05; // a step at each manhole
        s.height = 0.4;
        s.label = QStringLiteral("L=%1 m  i=3.00‰  d400").arg(lengths[i]);
        s.fails = int(i) == failing;
        b.spans.push_back(s);
        // Each span adds the manhole at its downstream end, so there is always one more manhole
        // than there are spans.
        b.manholes.push_back({QStringLiteral("Y%1").arg(i + 2), distance, 10.0 - distance * 0.002});
    }
    // lowest includes the last 0.05 step, so it lies below the last span's downstream invert.
    b.lowest = invert;
    b.highest = 10.0;
    return b;
}

bool overlap(const QRectF &a, const QRectF &b)
{
    // Rectangles that only share an edge, or overlap by less than 0.01 in either direction, do not
    // count as overlapping.
    return a.intersected(b).width() > 0.01 && a.intersected(b).height() > 0.01;
}

// The colour must match exactly; an antialiased edge pixel of a near colour does not count.
bool hasColour(const QImage &image, QRgb colour)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == colour)
                return true;
    return false;
}

} // namespace

TEST(BranchProfilePainter, EveryManholeAndLabelStaysAndNoneOverlaps)
{
    const struct {
        const char *what;
        std::vector<double> lengths;
        QSize size;
    } cases[] = {
        {"a 6 m last segment", {60, 50, 40, 6}, {820, 420}},
        {"short segments in the middle", {80, 2, 3, 1, 90}, {820, 420}},
        {"a long branch in a small window", std::vector<double>(24, 30.0), {600, 380}},
        {"short and long on paper", {120, 0.5, 200, 4, 4, 60}, {3300, 2000}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const BranchProfile branch = branchOf(c.lengths);
        QImage image(c.size, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        // The drawing area is inset by 8 px on the left and right and 6 px at the top and bottom;
        // every text must stay inside it.
        const QRectF area = QRectF(QPointF(0, 0), QSizeF(c.size)).adjusted(8, 6, -8, -6);
        const ProfileTexts texts = paintBranchProfile(painter, area, branch, printFont(9));
        painter.end();
        // The painter returns one text rectangle for each manhole and for each span, in the
        // branch's order.
        ASSERT_EQ(texts.manholes.size(), branch.manholes.size());
        ASSERT_EQ(texts.spans.size(), branch.spans.size());
        for (size_t k = 0; k < texts.manholes.size(); ++k) {
            EXPECT_GE(texts.manholes[k].left(), area.left() - 0.01) << k;
            EXPECT_LE(texts.manholes[k].right(), area.right() + 0.01) << k;
            EXPECT_GT(texts.manholes[k].height(), 0) << k;
            if (k > 0) {
                EXPECT_FALSE(overlap(texts.manholes[k - 1], texts.manholes[k])) << k;
                // Manhole names that were moved aside must still read from left to right.
                EXPECT_LT(texts.manholes[k - 1].center().x(), texts.manholes[k].center().x()) << "in order " << k;
            }
        }
        for (size_t i = 0; i < texts.spans.size(); ++i) {
            EXPECT_GE(texts.spans[i].left(), area.left() - 0.01) << i;
            EXPECT_LE(texts.spans[i].right(), area.right() + 0.01) << i;
            // Every pair of span labels is checked, not just neighbours, because a label moved
            // aside may land beyond the next one.
            for (size_t j = i + 1; j < texts.spans.size(); ++j)
                EXPECT_FALSE(overlap(texts.spans[i], texts.spans[j])) << i << " and " << j;
        }
    }
}

TEST(BranchProfilePainter, AFailingSegmentIsDrawnInTheTablesMark)
{
    const QRgb mark = qRgb(156, 0, 6);
    // With -1, no span index matches, so nothing fails and the mark must be absent; with 1, the
    // second span fails.
    for (const int failing : {-1, 1}) {
        QImage image(820, 420, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        paintBranchProfile(painter, QRectF(8, 6, 804, 408), branchOf({60, 50, 40}, failing), printFont(9));
        painter.end();
        EXPECT_EQ(hasColour(image, mark), failing >= 0) << failing;
    }
}
