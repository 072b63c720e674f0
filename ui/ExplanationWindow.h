#pragma once
// The explanation behind an input's label button: one page, sized to its text, that a click
// anywhere or Esc closes.
#include "ui/InputExplanations.h"

#include <QDialog>

class QTextBrowser;

class ExplanationWindow : public QDialog {
    Q_OBJECT
public:
    explicit ExplanationWindow(QWidget *parent = nullptr);

    // Shows the topic's page titled caption, centred on the parent window, modal.
    void showTopic(InputTopic topic, const QString &caption);
    InputTopic topic() const { return m_topic; }

protected:
    bool eventFilter(QObject *watched, QEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    void fitToPage();

    QTextBrowser *m_page;
    InputTopic m_topic = InputTopic::None;
};
