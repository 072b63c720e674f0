#pragma once
// The detailed mode's segment panel: toolbar, table with its context menu, totals. It builds and
// lays out its widgets, shows the DetailedLine and hands every command to it; file dialogs and
// confirmations are asked here.
#include "presenter/DetailedLine.h"

#include <QObject>
#include <QPointer>
#include <functional>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableWidget;
class QWidget;
class SegmentDialog;
class BranchProfileWindow;

// What the window does with the data file (save, load) and unsaved work.
struct DetailFileCommands {
    std::function<void()> save, load;
    std::function<bool()> keepUnsavedWork;                   // false when the user cancels
    std::function<void()> tableShown;                        // after every redraw: the title shows unsaved work
    std::function<void(const QString &)> open;               // a written file, in the desktop's program
    std::function<QString(const QString &)> askWorkbookPath; // 输出结果's file, from a proposed one
    std::function<void()> exportDrawing;                     // 导出纵断面图 DXF…, also from the profile window
    std::function<QString()> askCoordinatePath;              // the CSV 导入检查井坐标 reads
};

class DetailPanel : public QObject {
    Q_OBJECT
public:
    // The panel is made a child of `home` (hidden until placed); run: the window's way of running
    // an intent and showing the new state.
    DetailPanel(CalculatorPresenter &presenter, CalculatorView *view, QWidget *home,
                std::function<void(const std::function<void()> &)> run, QWidget *window);

    QWidget *panel() const { return m_panel; }
    QTableWidget *table() const { return m_grid; }
    // The toolbar's buttons in their order on screen, for the window's tab chain.
    QList<QWidget *> buttons() const;
    // Arranges the toolbar, table and totals in the panel's size.
    void layoutPanel();

    DetailedLine &line() { return m_line; }
    void setFileCommands(DetailFileCommands commands) { m_fileCommands = std::move(commands); }
    SegmentDialog *dialog() const;
    QMenu *contextMenu() const { return m_menu; }
    // Redraws the table and the totals from the line.
    void refresh();
    // Shows at once whether the results still belong to the inputs on screen (after any intent of
    // the main window); cheap when nothing changed.
    void showResultState();
    // 1-based table row of the current segment; 0 for none.
    int currentRow() const;

    // commands (toolbar tags 1 … 6, menu items)
    void toolbar(int tag);
    void openDialog(SegmentDialogMode mode);
    void insertRow();
    void deleteRow();
    void moveUp();
    void moveDown();
    void clearAll();
    // 撤销 (Ctrl+Z) and 重做 (Ctrl+Y) of the table's edits
    void undo();
    void redo();
    void toggleMaximised();
    // 管网设置: the sheet-wide options of a tree; 纵断面示意: the drawn profile of a branch.
    void editNetworkOptions();
    void showProfile();
    // 导入检查井坐标: a CSV of node, X, Y for the sheet's manholes.
    void importCoordinates();
    BranchProfileWindow *profileWindow() const;

    // the sheet leaving the program: 打印计算书, 导出PDF and 复制 in the detailed mode
    void printSheet();
    void exportSheetPdf();
    // The selected rows, or every row when none is, with the header row, to the clipboard.
    void copyRows();

protected:
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void buildPanel(QWidget *home);
    void setCurrentRow(int row);
    // Greys results that are out of date, marks cells failing a design check.
    void markCells();

    CalculatorPresenter &m_presenter;
    CalculatorView *m_view;
    DetailedLine m_line;
    QWidget *m_panel = nullptr;
    QTableWidget *m_grid = nullptr;
    QPushButton *m_buttons[6] = {}; // btn_XiangSuan1 … btn_XiangSuan6, by tag
    QWidget *m_totals = nullptr;
    QLineEdit *m_totalLength = nullptr, *m_totalArea = nullptr;
    QLabel *m_status = nullptr; // out of date, or the design checks' summary
    std::function<void(const std::function<void()> &)> m_run;
    QWidget *m_window;
    QMenu *m_menu;
    QAction *m_maximise;
    QPointer<SegmentDialog> m_dialog;
    QPointer<QWidget> m_tableWindow;
    QPointer<BranchProfileWindow> m_profileWindow;
    bool m_shownOutOfDate = false;
    DetailFileCommands m_fileCommands;
};
