#pragma once
// 文件 > 导出纵断面图 DXF…: the scales and which branches, then the file, for the sheet's menu and
// the profile window alike.
#include "detail/NetworkDrawing.h"

#include <QDialog>
#include <optional>

class DetailedLine;
class QComboBox;
class QSpinBox;

class DrawingExportDialog : public QDialog {
    Q_OBJECT
public:
    // `branchText`: the branch the profile window draws, as the first choice.
    explicit DrawingExportDialog(const QString &branchText, QWidget *parent = nullptr);
    // The options chosen: the profile from segment `branch` (-1: the main line), or every branch.
    DrawingRequest request(int branch) const;

private:
    QComboBox *m_branches;
    QSpinBox *m_horizontal, *m_vertical;
};

// Asks for the scales and branches of the line's drawing, the branch the profile window draws
// first; nothing when cancelled.
std::optional<DrawingRequest> askDrawingOptions(QWidget *parent, const DetailedLine &line);
