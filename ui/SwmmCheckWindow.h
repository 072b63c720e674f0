#pragma once
// SWMM 动态校核: the storm asked for (the design P, or a higher one with ponding for the
// waterlogging check), and the engine's results beside the design in a table.
#include "intensity/DesignStorm.h"
#include "presenter/SwmmModelFile.h"

#include <QDialog>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QSpinBox;

struct SwmmCheckChoice {
    StormShape shape;
    std::optional<double> returnPeriod; // the waterlogging check's P
    double pondedArea = 0;              // m² per manhole
};

class SwmmCheckDialog : public QDialog {
    Q_OBJECT
public:
    // `designPeriod` is the outfall's P, `duration` the storm length the check proposes.
    SwmmCheckDialog(double designPeriod, int duration, QWidget *parent = nullptr);
    const SwmmCheckChoice &choice() const { return m_choice; } // valid once accepted
    void accept() override;

private:
    QLineEdit *m_peakRatioBox, *m_periodBox, *m_pondedBox;
    QSpinBox *m_durationBox, *m_stepBox;
    QCheckBox *m_waterlogging;
    QLabel *m_problem;
    double m_designPeriod;
    SwmmCheckChoice m_choice;
};

// The results: the storm, the notes and warnings, the table with surcharged conduits and
// flooded manholes marked, and the capacity classes.
class SwmmCheckWindow : public QDialog {
    Q_OBJECT
public:
    SwmmCheckWindow(const DynamicCheckOutcome &outcome, const QStringList &classLines, QWidget *parent = nullptr);
};
