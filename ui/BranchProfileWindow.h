#pragma once
// 纵断面示意: the drawn longitudinal profile of one branch of the detailed line, with a chooser
// for the segment the branch starts at. It redraws from the line whenever the table does.
#include "detail/BranchProfile.h"

#include <QDialog>
#include <QWidget>

class DetailedLine;
class QComboBox;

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
    BranchProfileWindow(DetailedLine &line, QWidget *parent);
    // Lists the line's segments again and draws the chosen branch.
    void refresh();
    QComboBox *branchBox() const { return m_branches; }
    BranchProfileView *view() const { return m_view; }

private:
    DetailedLine &m_line;
    QComboBox *m_branches;
    BranchProfileView *m_view;
};
