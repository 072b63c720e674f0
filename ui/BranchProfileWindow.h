#pragma once
// 纵断面示意: the drawn longitudinal profile of one branch of the detailed line, with a chooser
// for the segment the branch starts at, and the drawing saved as SVG or PNG. It redraws from the
// line whenever the table does while it is shown.
#include "detail/BranchProfile.h"

#include <QDialog>
#include <QWidget>

#include <functional>

class DetailedLine;
class QAction;
class QComboBox;
class QPushButton;

// Writes the drawing of `branch`, `size` pixels large, as SVG (a path ending in ".svg") or PNG
// (anything else, drawn at twice the pixels for print), atomically; false with the reason in
// `error` when it cannot be written.
bool saveBranchProfilePicture(const BranchProfile &branch, const QFont &font, const QSize &size, const QString &path,
                              QString *error);

class BranchProfileView : public QWidget {
    Q_OBJECT
public:
    explicit BranchProfileView(QWidget *parent = nullptr);
    void setBranch(BranchProfile branch);
    const BranchProfile &branch() const { return m_branch; }

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    BranchProfile m_branch;
};

class BranchProfileWindow : public QDialog {
    Q_OBJECT
public:
    // The window opens at the size it was left at, kept in `settingsFile` (none: not remembered).
    BranchProfileWindow(DetailedLine &line, const QString &settingsFile, QWidget *parent);
    // Lists the line's segments again and draws the chosen branch.
    void refresh();
    QComboBox *branchBox() const { return m_branches; }
    BranchProfileView *view() const { return m_view; }
    QPushButton *saveButton() const { return m_save; }
    // Asks for a file and writes the drawing there.
    void savePicture();
    // What 文件 > 导出纵断面图 DXF… runs: the main window's export, the same from either window.
    void setDrawingExport(std::function<void()> run);

protected:
    void hideEvent(QHideEvent *e) override;

private:
    DetailedLine &m_line;
    QString m_settingsFile;
    std::function<void()> m_exportDrawing;
    QAction *m_exportAction = nullptr;
    QComboBox *m_branches;
    QPushButton *m_save;
    BranchProfileView *m_view;
};
