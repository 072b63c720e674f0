#pragma once
// 暴雨强度公式拟合: a P × t intensity table pasted from a spreadsheet or read from a CSV file,
// fitted to q = A1(1 + C·lgP)/(t + b)^n (or A/(t + b)^n per return period); the coefficients,
// the two accuracy figures and the fitted values beside the table's.
#include "intensity/FormulaFit.h"

#include "ui/ToolWindow.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

class FitWindow : public ToolWindow {
    Q_OBJECT
public:
    explicit FitWindow(QWidget *parent = nullptr);

    // Puts a table's text in the input box, as a paste or an opened file does.
    void setTableText(const QString &text);
    // Fits the table in the box; false (and the reason shown) when there is no fit.
    bool fit();
    const FitResult &result() const { return m_result; }

private:
    void openFile();
    void showResult();

    std::optional<IntensityGrid> m_grid;
    FitResult m_result;
    QPlainTextEdit *m_input;
    QComboBox *m_unitBox;
    QCheckBox *m_singlePeriod;
    QPushButton *m_openButton, *m_fitButton;
    QLabel *m_summary;
    QTableWidget *m_table;
};
