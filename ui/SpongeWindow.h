#pragma once
// 海绵城市与调蓄计算: five tabs (综合径流系数, 设计降雨量, 容积法, 调蓄池, 径流控制容积) over one report
// area, which prints and goes to PDF with the project heading like the main report.
#include "presenter/SpongePresenter.h"
#include "design/ProjectHeading.h"
#include "ui/ToolWindow.h"

#include <functional>

class NumberEdit;
class QComboBox;
class QChartView;
class QLabel;
class QPlainTextEdit;
class QTabWidget;
class QTableWidget;
class QLineSeries;
class QScatterSeries;

class SpongeWindow : public ToolWindow {
    Q_OBJECT
public:
    // The coefficient table is the user's (userDataFolder), else the program folder's.
    SpongeWindow(const QString &programFolder, const QString &userDataFolder, QWidget *parent = nullptr);

    // Who takes the weighted flow coefficient (送至主窗口ψ); without one the button stays hidden.
    void setFlowCoefficientReceiver(std::function<void(const QString &)> receiver);
    // Who lists the detailed sheet's segments and takes ψm for one of them (送至管段ψ): the sender
    // answers why the segment refused it, or nothing. Without them that row stays hidden.
    void setSegmentReceiver(std::function<QStringList()> labels,
                            std::function<QString(int segment, const QString &psi)> send);
    void setProjectHeading(const ProjectHeading &heading) { m_heading = heading; }

    const SpongePresenter &presenter() const { return m_presenter; }
    QTabWidget *tabs() const { return m_tabs; }

    // The buttons' actions, for the tests as for the user.
    void weighSite();
    void saveSurfaceTable();
    void loadRainfall(bool publishedTable);
    void findDesignDepth();
    void computeVolume(VolumeKind kind);
    void sendFlowCoefficient();
    void sendFlowCoefficientToSegment();
    // Lists the sheet's segments again, keeping the chosen one where it still is.
    void refreshSegments();

protected:
    bool event(QEvent *e) override;
    // What lies outside the window; the window tests replace these.
    virtual QString askRainfallPath(bool publishedTable);
    virtual QString askPdfPath();

private:
    QWidget *buildSiteTab();
    QWidget *buildDepthTab();
    QWidget *buildVolumeTab(VolumeKind kind);
    void showSite();
    void showVolumeTexts();
    void showCurve();
    void showReport();
    void showOutcome(bool ok);
    void printReport();
    void exportPdf();

    SpongePresenter m_presenter;
    ProjectHeading m_heading;
    std::function<void(const QString &)> m_flowReceiver;
    std::function<QStringList()> m_segmentLabels;
    std::function<QString(int, const QString &)> m_segmentSender;
    QComboBox *m_segmentBox;
    QWidget *m_segmentRow;
    QTabWidget *m_tabs;
    QTableWidget *m_siteTable;
    QLabel *m_siteResult, *m_rainfallFile, *m_problemLine;
    QWidget *m_sendButton;
    NumberEdit *m_rateEdit, *m_depthEdit;
    QChartView *m_chart;
    QLineSeries *m_curveSeries;
    QScatterSeries *m_targetSeries;
    QList<NumberEdit *> m_volumeEdits[3];
    QPlainTextEdit *m_report;
    bool m_showingSite = false;
};
