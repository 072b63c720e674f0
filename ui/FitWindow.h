#pragma once
// 暴雨强度公式拟合: a P × t intensity table pasted from a spreadsheet or read from a CSV file,
// fitted to q = A1(1 + C·lgP)/(t + b)^n (or A/(t + b)^n per return period); the coefficients,
// the two accuracy figures and the fitted values beside the table's.
#include "intensity/FormulaFit.h"

#include "ui/ToolWindow.h"

#include <functional>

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
    // Saves a fitted formula; false with the reason in `message`, else what was saved.
    using Saver = std::function<bool(const CustomFormulaFields &formula, QString &message)>;
    void setSaver(Saver saver) { m_saver = std::move(saver); }
    // 保存为自定义公式 for this province and city (asked for by the button); the outcome shown.
    bool saveAsCustomFormula(const QString &province, const QString &city);

private:
    void openFile();
    void showResult();
    void askPlaceAndSave();

    Saver m_saver;
    QString m_tableName; // the file's name, for the saved formula's source
    std::optional<IntensityGrid> m_grid;
    FitResult m_result;
    QPlainTextEdit *m_input;
    QComboBox *m_unitBox;
    QCheckBox *m_singlePeriod;
    QPushButton *m_openButton, *m_fitButton, *m_saveButton;
    QLabel *m_summary, *m_saveStatus;
    QTableWidget *m_table;
};
