#pragma once
// 矩形(梯形)明沟计算: the ditch tool. It asks the tool logic of drainage/ and shows its answer.
#include "drainage/DitchTool.h"

#include <QDialog>

class BalloonHint;
class NumberEdit;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;

class DitchToolWindow : public QDialog {
    Q_OBJECT
public:
    explicit DitchToolWindow(QWidget *parent = nullptr);

    // Runs the tool on the boxes as they are, as the 计算 button does.
    void calculate();

private:
    void kindChanged();
    void knownChanged();
    NumberEdit *editFor(DitchToolInput input) const;

    bool m_calculating = false;
    QComboBox *m_kindBox, *m_flowUnitBox;
    NumberEdit *m_widthEdit, *m_roughnessEdit, *m_gradientEdit, *m_sideSlopeEdit, *m_depthEdit, *m_flowEdit;
    QLabel *m_sideSlopeLabel, *m_depthLabel, *m_depthUnit, *m_flowLabel, *m_resultLine, *m_warningLine;
    QRadioButton *m_depthKnown, *m_flowKnown;
    BalloonHint *m_balloon;
};
