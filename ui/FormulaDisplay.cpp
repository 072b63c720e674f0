/*
 * A label that shows either a plain caption as its own text, or a formula drawn from child
 * widgets. The formula layout places a left label, a middle panel holding the numerator, a bar and
 * a bottom row split into base and exponent, and a right label. layoutParts positions every part
 * from the current size, m_topHeight and m_bottom1Width. showFraction centres the base and
 * exponent together under the numerator, while a resize moves the numerator height and resets the
 * split to the middle.
 */
#include "ui/FormulaDisplay.h"

#include "font/ReportFont.h"

#include <QFontMetrics>
#include <QFrame>

namespace {
constexpr int kSideGap = 2;  // between "q=" / unit and the fraction
constexpr int kInnerGap = 1; // numerator, base and exponent keep off the fraction's edges
constexpr int kBarHeight = 2;
// This pixel size applies to the side labels, the numerator and the base; the exponent uses the
// smaller size below.
constexpr int kFormulaPixels = 14;
constexpr int kExponentPixels = 11;

QFont plainTextFont()
{
    QFont f;
    f.setFamilies({QStringLiteral("宋体"), QStringLiteral("SimSun"), QStringLiteral("Noto Serif CJK SC"),
                   QStringLiteral("Noto Sans CJK SC")});
    f.setPixelSize(14);
    return f;
}

QLabel *makeLabel(QWidget *parent, const char *name, int pixels, Qt::Alignment align)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    l->setFont(mainWindowFont(pixels));
    l->setAlignment(align);
    return l;
}
} // namespace

FormulaDisplay::FormulaDisplay(QWidget *parent) : QLabel(parent)
{
    setObjectName(QStringLiteral("PanelFormula"));
    setFont(plainTextFont());
    setAlignment(Qt::AlignCenter);
    m_left = makeLabel(this, "LabelFormulaLeft", kFormulaPixels, Qt::AlignLeft | Qt::AlignVCenter);
    m_right = makeLabel(this, "LabelFormulaRight", kFormulaPixels, Qt::AlignLeft | Qt::AlignVCenter);
    m_middle = new QWidget(this);
    m_middle->setObjectName(QStringLiteral("PanelMid"));
    m_top = makeLabel(m_middle, "LabelFormulaTop", kFormulaPixels, Qt::AlignCenter);
    m_bar = new QFrame(m_middle);
    m_bar->setObjectName(QStringLiteral("Bevel1"));
    m_bar->setFrameShape(QFrame::HLine);
    m_bar->setFrameShadow(QFrame::Plain);
    m_bottom = new QWidget(m_middle);
    m_bottom->setObjectName(QStringLiteral("PanelBottom"));
    m_bottom1 = makeLabel(m_bottom, "LabelFormulaBottom1", kFormulaPixels, Qt::AlignRight | Qt::AlignVCenter);
    m_bottom2 = makeLabel(m_bottom, "LabelFormulaBottom2", kExponentPixels, Qt::AlignLeft | Qt::AlignTop);
}

void FormulaDisplay::showFraction(const QString &left, const QString &top, const QString &bottom1,
                                  const QString &bottom2, const QString &right)
{
    // The label's own text is cleared, so a previous caption does not show behind the fraction.
    setText(QString());
    m_left->setText(left);
    m_top->setText(top);
    m_bottom1->setText(bottom1);
    m_bottom2->setText(bottom2);
    m_right->setText(right);
    for (QWidget *w : {static_cast<QWidget *>(m_left), m_middle, static_cast<QWidget *>(m_right)})
        w->show();
    // The first layout pass gives m_top its width, which the split is computed from. For example,
    // a top width of 200 with w1 = 60 and w2 = 20 gives (200 − 80)/2 + 60 = 120. The right-aligned
    // base then ends at 120 and the exponent follows, centring the pair; the second pass applies
    // this.
    layoutParts();
    const int w1 = QFontMetrics(m_bottom1->font()).horizontalAdvance(bottom1);
    const int w2 = QFontMetrics(m_bottom2->font()).horizontalAdvance(bottom2);
    m_bottom1Width = (m_top->width() - (w1 + w2)) / 2 + w1;
    layoutParts();
}

void FormulaDisplay::showPlainText(const QString &caption)
{
    m_left->hide();
    m_middle->hide();
    m_right->hide();
    setText(caption);
}

void FormulaDisplay::resizeEvent(QResizeEvent *e)
{
    QLabel::resizeEvent(e);
    // Until the next calculation centres it again, the denominator splits at the middle.
    m_topHeight = height() / 2 - 1;
    layoutParts();
    m_bottom1Width = m_bottom->width() / 2;
    // The split is taken from m_bottom's width, which is known only after the first pass.
    layoutParts();
}

void FormulaDisplay::layoutParts()
{
    const int h = height();
    const int leftW = QFontMetrics(m_left->font()).horizontalAdvance(m_left->text());
    const int rightW = QFontMetrics(m_right->font()).horizontalAdvance(m_right->text());
    m_left->setGeometry(0, 0, leftW, h);
    m_right->setGeometry(width() - rightW, 0, rightW, h);
    // Each width is clamped at 0, so a display narrower than the two side labels gives empty parts
    // rather than negative sizes.
    const int midW = qMax(0, width() - leftW - rightW - 2 * kSideGap);
    m_middle->setGeometry(leftW + kSideGap, 0, midW, h);
    m_top->setGeometry(kInnerGap, 0, qMax(0, midW - 2 * kInnerGap), m_topHeight);
    m_bar->setGeometry(0, m_topHeight, midW, kBarHeight);
    const int bottomTop = m_topHeight + kBarHeight;
    m_bottom->setGeometry(0, bottomTop, midW, qMax(0, h - bottomTop));
    // The base width is kept between 0 and the middle width less the inner gap, so an old split
    // cannot push the exponent out of the panel after a shrink.
    const int b1 = qBound(0, m_bottom1Width, qMax(0, midW - kInnerGap));
    m_bottom1->setGeometry(kInnerGap, 0, b1, m_bottom->height());
    m_bottom2->setGeometry(kInnerGap + b1, 0, qMax(0, midW - b1 - 2 * kInnerGap), m_bottom->height());
}
