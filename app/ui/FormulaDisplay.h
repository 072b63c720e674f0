#pragma once
// The formula as a built-up fraction: "q=" left, numerator over a bar, base with its raised
// exponent below, unit right. Strategies may show a plain text in its place.
#include <QLabel>

class QFrame;

class TFormulaDisplay : public QLabel {
    Q_OBJECT
public:
    explicit TFormulaDisplay(QWidget *parent = nullptr);

    // Shows the fraction and centres base and exponent together under the numerator.
    void showFraction(const QString &left, const QString &top, const QString &bottom1, const QString &bottom2,
                      const QString &right);
    void showPlainText(const QString &caption);

    QLabel *LabelFormulaLeft, *LabelFormulaRight, *LabelFormulaTop, *LabelFormulaBottom1, *LabelFormulaBottom2;
    QWidget *PanelMid, *PanelBottom;
    QFrame *Bevel1;

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    void layoutParts();
    int m_topHeight = 0;
    int m_bottom1Width = 0;
};
