#pragma once
// The small stay-on-top window in which one segment is added, modified or inserted. It stays
// open for the next segment and closes when another window of the program becomes active.
#include "presenter/DetailedLine.h"

#include <QDialog>
#include <functional>

class QComboBox;
class QFormLayout;
class QLineEdit;
class QPushButton;

class SegmentDialog : public QDialog {
    Q_OBJECT
public:
    // confirmed: runs after a segment was written, to redraw the table.
    SegmentDialog(DetailedLine &line, const QStringList &materials, SegmentDialogMode mode, int row,
                  std::function<void()> confirmed, QWidget *parent);

    SegmentDialogMode mode() const { return m_mode; }
    QLineEdit *field(SegmentField f) const;
    QComboBox *materialBox() const { return m_material; }
    QComboBox *sizeBox() const { return m_size; }
    QPushButton *confirmButton() const { return m_confirm; }
    bool rowShown(SegmentField f) const;
    // The balloon of the last refused confirmation.
    const QString &lastBalloon() const { return m_lastBalloon; }
    void confirm();

protected:
    void changeEvent(QEvent *e) override;

private:
    void materialChanged();
    void layOut(bool addLayout);
    SegmentForm readForm() const;
    void showForm(const SegmentForm &f);

    DetailedLine &m_line;
    SegmentDialogMode m_mode;
    int m_row;
    std::function<void()> m_confirmed;
    bool m_materialChanged = false;
    QFormLayout *m_form;
    QLineEdit *m_length, *m_area, *m_returnPeriod, *m_runoff, *m_depth, *m_width, *m_sideSlope, *m_roughness, *m_slope,
        *m_extraFlow;
    QLineEdit *m_upstreamNode, *m_downstreamNode, *m_upstreamGround, *m_downstreamGround, *m_startDepth;
    QLineEdit *m_upstreamX, *m_upstreamY, *m_downstreamX, *m_downstreamY;
    QComboBox *m_lengthUnit, *m_areaUnit, *m_material, *m_size;
    QPushButton *m_confirm;
    QString m_lastBalloon;
};
