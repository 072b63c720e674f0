#pragma once
// 暴雨强度曲线: q against t for P 1 … 100 of the main window's city, each point from the calculation
// driver, the current P and t marked; units and log axes switchable, saved as PNG.
#include "presenter/IntensityCurves.h"

#include "ui/ToolWindow.h"

class QCheckBox;
class QChart;
class QChartView;
class QComboBox;
class QPushButton;

class CurveWindow : public ToolWindow {
    Q_OBJECT
public:
    explicit CurveWindow(const QString &programFolder, QWidget *parent = nullptr);
    ~CurveWindow() override;

    // Computes the curves of the selection and draws them.
    void showSelection(const CurveSelection &selection);
    // Draws the computed curves again in the chosen unit and axes.
    void redraw();
    bool savePng(const QString &path);
    QChart *chart() const;
    const IntensityTable &table() const { return m_table; }

    enum class Unit { LitresPerSecondHectare, MillimetresPerMinute, MillimetresPerHour };

private:
    void saveClicked();

    CurveSession m_session;
    CurveSelection m_selection;
    IntensityTable m_table;
    std::optional<Intensity> m_current; // q at the current P and t
    QComboBox *m_unitBox;
    QCheckBox *m_logAxes;
    QPushButton *m_saveButton;
    QChartView *m_view;
};

// The value of an intensity in a unit of the window.
double intensityIn(const Intensity &q, CurveWindow::Unit unit);
