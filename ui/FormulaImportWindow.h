#pragma once
// 导入公式表: formulas pasted from a spreadsheet or read from a CSV file, one per row, shown in a
// preview grid with each row's check and its q at P = 5, t = 10. 保存 accepts the dialog with the
// good rows; the window that opened it saves them. Nothing is saved on 取消.
#include "catalogue/FormulaTable.h"

#include <QDialog>
#include <functional>

class QLabel;
class QPushButton;
class QTableWidget;

class FormulaImportWindow : public QDialog {
    Q_OBJECT
public:
    // `check` reads and checks a table's text (the presenter's checkFormulaTable).
    explicit FormulaImportWindow(std::function<FormulaTable(const QString &)> check, QWidget *parent = nullptr);

    // Checks a table's text and shows it, as a paste or an opened file does.
    void setTableText(const QString &text);
    const FormulaTable &table() const { return m_table; }
    QList<CustomFormulaFields> goodFormulas() const;

private:
    void paste();
    void openFile();
    void showTable();

    std::function<FormulaTable(const QString &)> m_check;
    FormulaTable m_table;
    QLabel *m_summary;
    QTableWidget *m_grid;
    QPushButton *m_saveButton;
};
