#pragma once
// The segment panel shown on its own, as large as the table (室外详算, F11): the panel moves in
// while the window is open and goes back to its place afterwards.
#include <QDialog>
#include <functional>

class DetailTableWindow : public QDialog {
    Q_OBJECT
public:
    // relayout: arranges the panel's children after its size changed.
    DetailTableWindow(QWidget *panel, int tableWidth, std::function<void()> relayout, QWidget *parent);
    ~DetailTableWindow() override;

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    QWidget *m_panel;
    QWidget *m_home;
    QRect m_homeGeometry;
    std::function<void()> m_relayout;
};
