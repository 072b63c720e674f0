#pragma once
// 雨水管优化计算: the rain-pipe tool. It asks the tool logic of drainage/ and shows its answer.
#include "drainage/PipeTool.h"

#include <QDialog>
#include <QMessageBox>
#include <QStringList>
#include <memory>

class BalloonHint;
class NumberEdit;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;

// What the main window hands the tool when it opens it.
struct PipeToolPreset {
    QStringList materials; // the main window's material list (ditch kinds are dropped)
    int selected = -1;     // its selected material
    QString slopeText;     // its slope box, ‰
    double flowLs = 0;     // its flow per pipe, L/s
};

class PipeToolWindow : public QDialog {
    Q_OBJECT
public:
    PipeToolWindow(const PipeCatalogue &pipes, const PipeToolPreset &preset, QWidget *parent = nullptr);
    ~PipeToolWindow() override;

    // Runs the tool on the boxes as they are, as the 计算 button does.
    void calculate();

protected:
    // Message boxes go through here, so a test can record them instead.
    virtual void showMessage(const QString &text, const QString &caption, QMessageBox::Icon icon);

private:
    void materialChanged();
    void knownChanged();

    const PipeCatalogue &m_pipes;
    std::unique_ptr<PipeTool> m_tool;
    bool m_calculating = false;

    QComboBox *m_materialBox, *m_flowUnitBox, *m_sizeBox;
    NumberEdit *m_flowEdit, *m_slopeEdit;
    QCheckBox *m_byInnerCheck;
    QRadioButton *m_slopeKnown, *m_sizeKnown;
    QLabel *m_slopeLabel, *m_sizeLabel, *m_resultLine;
    QPushButton *m_calcButton, *m_closeButton;
    BalloonHint *m_balloon;
};
