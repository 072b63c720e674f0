#pragma once
// 设计暴雨雨型: a Chicago hyetograph of the main window's city and formula for a P, duration, step
// and peak ratio the user sets; its table and chart, saved as CSV or as a SWMM rain gage.
#include "presenter/IntensityCurves.h"
#include "presenter/StormDesign.h"

#include "ui/ToolWindow.h"

class QChart;
class QChartView;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;

class StormWindow : public ToolWindow {
    Q_OBJECT
public:
    explicit StormWindow(const QString &programFolder, QWidget *parent = nullptr);
    ~StormWindow() override;

    // Takes the city and formula (and P, when given) of the main window and builds the storm.
    void showSelection(const CurveSelection &selection);
    // Builds the storm of the inputs shown; false (and the reason shown) when there is none.
    bool build();
    const StormOutcome &outcome() const { return m_outcome; }
    QChart *chart() const;
    // The files as the two save buttons write them; false with the reason shown when not written.
    bool saveCsv(const QString &path);
    bool saveSwmm(const QString &path);

private:
    void showOutcome();
    bool save(const QString &path, const QByteArray &bytes);

    CurveSession m_session;
    CurveSelection m_selection;
    double m_returnPeriod = 0;
    StormOutcome m_outcome;
    QLineEdit *m_returnPeriodBox;
    QSpinBox *m_durationBox;
    QSpinBox *m_stepBox;
    QLineEdit *m_peakRatioBox;
    QPushButton *m_buildButton, *m_csvButton, *m_swmmButton;
    QLabel *m_description;
    QChartView *m_view;
    QTableWidget *m_table;
};
