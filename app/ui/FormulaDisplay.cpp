/*
 * Draws a formula as a built-up fraction made of child labels placed by hand, or falls back to the
 * label's own centred text. showFraction fills the five labels, shows the three top-level parts
 * and clears the own text; showPlainText hides the parts and sets the text. All placement goes
 * through layoutParts, which reads two remembered values: m_topHeight, the numerator's height, set
 * on resize, and m_bottom1Width, the split between base and exponent, reset on resize and
 * recomputed by showFraction.
 */
#include "app/ui/FormulaDisplay.h"

#include "app/ui/MainFont.h"

#include <QFontMetrics>
#include <QFrame>

namespace {
constexpr int kSideGap = 2;     // between "q=" / unit and the fraction
constexpr int kInnerGap = 1;    // numerator, base and exponent keep off the fraction's edges
constexpr int kBarHeight = 2;
constexpr int kFormulaPixels = 14;
constexpr int kExponentPixels = 11;

// Font of the plain caption: a 14 px serif CJK family, unlike the fraction parts, which use the
// main window font.
QFont PlainTextFont()
{
    QFont f;
    f.setFamilies({QStringLiteral("宋体"), QStringLiteral("SimSun"), QStringLiteral("Noto Serif CJK SC"),
                   QStringLiteral("Noto Sans CJK SC")});
    f.setPixelSize(14);
    return f;
}

QLabel *MakeLabel(QWidget *parent, const char *name, int pixels, Qt::Alignment align)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    l->setFont(MainWindowFont(pixels));
    l->setAlignment(align);
    return l;
}
} // namespace

TFormulaDisplay::TFormulaDisplay(QWidget *parent) : QLabel(parent)
{
    setObjectName(QStringLiteral("PanelFormula"));
    setFont(PlainTextFont());
    setAlignment(Qt::AlignCenter);
    LabelFormulaLeft = MakeLabel(this, "LabelFormulaLeft", kFormulaPixels, Qt::AlignLeft | Qt::AlignVCenter);
    LabelFormulaRight = MakeLabel(this, "LabelFormulaRight", kFormulaPixels, Qt::AlignLeft | Qt::AlignVCenter);
    PanelMid = new QWidget(this);
    PanelMid->setObjectName(QStringLiteral("PanelMid"));
    LabelFormulaTop = MakeLabel(PanelMid, "LabelFormulaTop", kFormulaPixels, Qt::AlignCenter);
    Bevel1 = new QFrame(PanelMid);
    Bevel1->setObjectName(QStringLiteral("Bevel1"));
    Bevel1->setFrameShape(QFrame::HLine);
    Bevel1->setFrameShadow(QFrame::Plain);
    PanelBottom = new QWidget(PanelMid);
    PanelBottom->setObjectName(QStringLiteral("PanelBottom"));
    LabelFormulaBottom1 =
        MakeLabel(PanelBottom, "LabelFormulaBottom1", kFormulaPixels, Qt::AlignRight | Qt::AlignVCenter);
    LabelFormulaBottom2 = MakeLabel(PanelBottom, "LabelFormulaBottom2", kExponentPixels, Qt::AlignLeft | Qt::AlignTop);
}

void TFormulaDisplay::showFraction(const QString &left, const QString &top, const QString &bottom1,
                                 const QString &bottom2, const QString &right)
{
    // The own text is cleared so an earlier plain caption does not show through behind the
    // fraction.
    setText(QString());
    LabelFormulaLeft->setText(left);
    LabelFormulaTop->setText(top);
    LabelFormulaBottom1->setText(bottom1);
    LabelFormulaBottom2->setText(bottom2);
    LabelFormulaRight->setText(right);
    for (QWidget *w : {static_cast<QWidget *>(LabelFormulaLeft), PanelMid, static_cast<QWidget *>(LabelFormulaRight)})
        w->show();
    // The first layout gives LabelFormulaTop its width at the current size; the split is then
    // chosen so base and exponent sit centred together under it. With top width 200, w1 30 and w2
    // 10: (200 − 40) / 2 + 30 = 110, so the right-aligned base ends at x 111 and the exponent runs
    // to about 121, a pair centred at 101 like the numerator.
    layoutParts();
    const int w1 = QFontMetrics(LabelFormulaBottom1->font()).horizontalAdvance(bottom1);
    const int w2 = QFontMetrics(LabelFormulaBottom2->font()).horizontalAdvance(bottom2);
    m_bottom1Width = (LabelFormulaTop->width() - (w1 + w2)) / 2 + w1;
    layoutParts();
}

void TFormulaDisplay::showPlainText(const QString &caption)
{
    LabelFormulaLeft->hide();
    PanelMid->hide();
    LabelFormulaRight->hide();
    setText(caption);
}

void TFormulaDisplay::resizeEvent(QResizeEvent *e)
{
    QLabel::resizeEvent(e);
    // Until the next calculation centres it again, the denominator splits at the middle.
    m_topHeight = height() / 2 - 1;
    layoutParts();
    // PanelBottom's width is known only after the first layoutParts, so the split is taken between
    // two layouts.
    m_bottom1Width = PanelBottom->width() / 2;
    layoutParts();
}

void TFormulaDisplay::layoutParts()
{
    const int h = height();
    const int leftW = QFontMetrics(LabelFormulaLeft->font()).horizontalAdvance(LabelFormulaLeft->text());
    const int rightW = QFontMetrics(LabelFormulaRight->font()).horizontalAdvance(LabelFormulaRight->text());
    LabelFormulaLeft->setGeometry(0, 0, leftW, h);
    LabelFormulaRight->setGeometry(width() - rightW, 0, rightW, h);
    // qMax keeps the widths from going negative when the left and right texts are wider than the
    // label.
    const int midW = qMax(0, width() - leftW - rightW - 2 * kSideGap);
    PanelMid->setGeometry(leftW + kSideGap, 0, midW, h);
    LabelFormulaTop->setGeometry(kInnerGap, 0, qMax(0, midW - 2 * kInnerGap), m_topHeight);
    Bevel1->setGeometry(0, m_topHeight, midW, kBarHeight);
    const int bottomTop = m_topHeight + kBarHeight;
    PanelBottom->setGeometry(0, bottomTop, midW, qMax(0, h - bottomTop));
    // The split is clamped so the base label never reaches past the middle panel's right edge.
    const int b1 = qBound(0, m_bottom1Width, qMax(0, midW - kInnerGap));
    LabelFormulaBottom1->setGeometry(kInnerGap, 0, b1, PanelBottom->height());
    LabelFormulaBottom2->setGeometry(kInnerGap + b1, 0, qMax(0, midW - b1 - 2 * kInnerGap), PanelBottom->height());
}
