#pragma once
// The design storm a SWMM model export is driven by: r, duration and step, checked before it closes.
#include "intensity/DesignStorm.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QSpinBox;

class SwmmExportDialog : public QDialog {
    Q_OBJECT
public:
    explicit SwmmExportDialog(QWidget *parent = nullptr);
    // valid after the dialog was accepted
    StormShape shape() const { return m_shape; }

    void accept() override;

private:
    QLineEdit *m_peakRatioBox;
    QSpinBox *m_durationBox, *m_stepBox;
    QLabel *m_problem;
    StormShape m_shape;
};
