#pragma once
// The formula as a built-up fraction: "q=" left, numerator over a bar, base with its raised
// exponent below, unit right. Strategies may show a plain text in its place.
#include <QLabel>

class QFrame;

class FormulaDisplay : public QLabel {
    Q_OBJECT
public:
    explicit FormulaDisplay(QWidget *parent = nullptr);

    // Shows the fraction and centres base and exponent together under the numerator.
    void showFraction(const QString &left, const QString &top, const QString &bottom1, const QString &bottom2,
                      const QString &right);
    void showPlainText(const QString &caption);
    // The five texts of the fraction, left to right and top to bottom.
    QList<QLabel *> textParts() const { return {m_left, m_top, m_bottom1, m_bottom2, m_right}; }

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    void layoutParts();
    QLabel *m_left, *m_right, *m_top, *m_bottom1, *m_bottom2;
    QWidget *m_middle, *m_bottom;
    QFrame *m_bar;
    int m_topHeight = 0;
    int m_bottom1Width = 0;
};
